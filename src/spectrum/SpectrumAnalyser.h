// The spectrum view's state and analysis: the on flag, the 11-tick cycle of the 10 ms timer, the latest
// captured buffer and the 2048-point spectrum of its first 1024 samples. Everything here runs on the ui
// thread; the capture hands over only complete buffers (see spectrum/qt/AudioCapture.h).

#pragma once

#include <array>
#include <cstdint>
#include <future>
#include <optional>
#include <span>
#include <vector>

#include "spectrum/CacheAligned.h"
#include "spectrum/Complex.h"
#include "spectrum/FFT.h"

namespace sonexa::spectrum {

inline constexpr int kAnalysisLength = 2048;  // FFT length; the samples are zero-padded to it
inline constexpr int kSamplesUsed = 1024;     // samples taken from the latest buffer per analysis
inline constexpr int kBinWidth = 23;          // nominal Hz per bin when a bin is picked for a frequency

// What one tick of the cycle did.
enum class SpectrumStep {
  Idle,      // nothing (spectrum off, an ordinary tick, or an analysis skipped for want of samples)
  Analysed,  // a new spectrum is in output()
  Draw,      // the caller draws the bars from output() now
};

// What the spectrum button asks of the caller.
struct SpectrumButtonOutcome {
  bool showNoDeviceMessage = false;  // "Audio device is not detected"
  bool redrawWithoutBars = false;    // redraw the page graph at once, without bars
};

class SpectrumAnalyser {
 public:
  SpectrumAnalyser();

  bool on() const { return on_; }
  // Position in the 11-tick cycle; switching off and on does not reset it.
  int tick() const { return tick_; }

  // The spectrum button was clicked and now shows `buttonOn`. Without an audio input the spectrum stays
  // off and every click asks for the message.
  SpectrumButtonOutcome ButtonClicked(bool buttonOn, bool audioInputReady);

  // A complete captured buffer. Kept as the latest buffer while the spectrum is on and no point is being
  // dragged; dropped otherwise, and when empty.
  void OnSamples(std::span<const std::uint8_t> buffer, bool dragging);
  std::span<const std::uint8_t> sampleBuffer() const { return sampleBuffer_; }

  // One tick of the 10 ms timer (the caller skips ticks while a point is dragged). While on, the tick
  // counts up: on tick 5 the latest buffer is analysed, past tick 10 the count restarts at 0 and the
  // caller is asked to draw.
  SpectrumStep Cycle();

  // Gets the transform ready for the analyses to come (the spectrum was switched on): a plan from FFTW's
  // model at once (about a millisecond), and the measured plan made on a thread of its own (50 to 100 ms,
  // once), which the analyses take over when it is done. Without this call the first analysis makes the
  // measured plan itself.
  void PrepareTransform();
  // The analyses run on the measured plan (from now on, the same bits for the same samples).
  bool transformMeasured() const { return plan_.has_value() && !planning_.valid(); }

  // The latest 1024 samples (unsigned bytes, silence 128) as x / 128 - 1 in the real parts of a zero-padded
  // 2048-point input, transformed, with bins 0, 1 and 2 scaled by 0.1 k^3. Returns false and keeps the
  // last spectrum when fewer than 1024 samples are held (nothing captured yet, or a short buffer).
  bool AnalyseSpectrum();

  // The spectrum (all zeros until the first analysis) and the magnitude of one of its bins.
  const std::array<Complex, kAnalysisLength>& output() const { return output_; }
  float Magnitude(int bin) const { return ComplexAbs(output_[bin]); }

 private:
  // The transform's plan: FFTW's quick one while planning_ makes the measured one, the measured one after.
  std::optional<FftPlan> plan_;
  std::future<FftPlan> planning_;
  bool on_ = false;
  int tick_ = 0;
  std::vector<std::uint8_t> sampleBuffer_;
  alignas(kCacheLine) std::array<Complex, kAnalysisLength> input_{};
  alignas(kCacheLine) std::array<Complex, kAnalysisLength> output_{};
};

}  // namespace sonexa::spectrum
