// The exponential sine sweep a measurement plays, its inverse filter, and the deconvolution of a
// recording into an impulse response and a magnitude (and phase) response. A response is relative to
// what was played: 0 dB means the path from output to input passes the sweep at its own level.

#pragma once

#include <complex>
#include <cstddef>
#include <span>
#include <vector>

#include "measure/Measurement.h"

namespace sonexa::measure {

struct SweepSettings {
  int sampleRate = 48000;
  double startHz = 20;
  double endHz = 20000;
  double seconds = 4;      // 1 to 8 s in the window and on the command line
  double levelDbfs = -12;  // peak level of the sweep
  double fadeInSeconds = 0.05;
  double fadeOutSeconds = 0.01;
};

// x(t) = A sin(2 pi f1 L (exp(t / L) - 1)), L = T / ln(f2 / f1), with half-Hann fades at both ends.
std::vector<float> MakeSweep(const SweepSettings& settings);

struct ImpulseResponse {
  int sampleRate = 48000;
  std::vector<double> samples;
  std::size_t zeroIndex = 0;  // the sample that stands for time 0 (a path without delay peaks here)
  std::size_t peak = 0;       // the largest |sample| at or after zeroIndex
};

// Holds the inverse filter of one sweep: the sweep reversed in time, its amplitude rising 6 dB per octave
// so that sweep * inverse is a band-limited impulse, scaled to unity gain in the middle of the band and
// for a sweep at full scale (the settings' level is taken out again).
class SweepDeconvolver {
 public:
  explicit SweepDeconvolver(const SweepSettings& settings);

  const SweepSettings& settings() const { return settings_; }
  const std::vector<double>& inverse() const { return inverse_; }

  // Linear convolution of the recording with the inverse filter by FFT. The recording holds the sweep
  // somewhere after its start (the path's delay); the response's zero lies at inverse().size() - 1.
  ImpulseResponse Deconvolve(std::span<const float> recording) const;

 private:
  SweepSettings settings_;
  std::vector<double> inverse_;
  mutable std::size_t cachedLength_ = 0;  // the FFT length the inverse's spectrum below was taken at
  mutable std::vector<std::complex<double>> inverseSpectrum_;
};

struct ResponseWindow {
  double beforePeakSeconds = 0.05;  // kept before the peak (rises with a half-Hann)
  double afterPeakSeconds = 0.5;    // kept after the peak (the last fifth falls with a half-Hann)
  double lowHz = 20;
  double highHz = 20000;
  int pointsPerOctave = 96;
};

// The windowed impulse response's magnitude (dB) and phase (degrees, time zero at the peak) on a
// logarithmic grid from lowHz to highHz.
Measurement ResponseFromImpulse(const ImpulseResponse& ir, const ResponseWindow& window = {});

// Frequencies f_k = low * 2^(k / perOctave) up to high.
std::vector<double> LogFrequencyGrid(double lowHz, double highHz, int perOctave);

// Bins of an FFT (bin k at k * binHz) onto the grid: a grid point whose share of the octave (1/perOctave
// wide) covers two or more bins gets their power average, any other one the linear interpolation of the
// complex bins around it. The phase is filled when withPhase.
Measurement BinsToLogGrid(std::span<const std::complex<double>> bins, double binHz,
                          const std::vector<double>& grid, int perOctave, bool withPhase);

// Power average of measurements (several sweeps or microphone positions): 10 log10 of the mean of
// 10^(dB/10), on the first measurement's frequencies (the others interpolated onto them). The phase is
// kept only for a single measurement. An empty list gives an empty measurement.
Measurement PowerAverage(std::span<const Measurement> measurements);

}  // namespace sonexa::measure
