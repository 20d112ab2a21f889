// Conversion of captured PCM to the analyser's format, unsigned 8-bit mono at 48000 Hz (silence 128),
// for input devices that refuse that format. Feed it any number of bytes at a time: a partial frame is
// kept until the rest arrives, and the resampling carries its phase across calls.

#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace sonexa::spectrum {

inline constexpr int kCaptureRate = 48000;

enum class SampleFormat { UInt8, Int16, Int32, Float };  // native byte order

struct PcmFormat {
  int sampleRate = kCaptureRate;
  int channels = 1;
  SampleFormat sampleFormat = SampleFormat::UInt8;
};

// Channels are averaged into one, samples scaled to -1 .. 1 and, when the rate is not 48000 Hz,
// resampled by linear interpolation; the result is rounded to unsigned bytes (x * 128 + 128, clamped).
class PcmConverter {
 public:
  explicit PcmConverter(PcmFormat from);

  // Appends the converted samples of `bytes` to `out`.
  void Convert(std::span<const std::uint8_t> bytes, std::vector<std::uint8_t>& out);

 private:
  double ReadFrame(const std::uint8_t* frame) const;  // mono value of one frame, -1 .. 1
  void Emit(double value, std::vector<std::uint8_t>& out) const;

  PcmFormat from_;
  int frameBytes_;
  std::vector<std::uint8_t> partial_;  // bytes of an incomplete frame
  double step_;                        // input frames per output sample
  double phase_ = 0.0;                 // where the next output lies after the previous input frame, 0 .. 1
  double previous_ = 0.0;
  bool started_ = false;
};

}  // namespace sonexa::spectrum
