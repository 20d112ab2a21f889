// The averaging spectrum analyser: Hann-windowed FFTs of the input with half overlap, their power
// averaged exponentially (a time constant) or without end (every block counts the same), read out as a
// measurement on a 1/48-octave grid. With pink compensation the 3 dB per octave fall of pink noise in a
// constant-bandwidth spectrum is added back, so pink noise through a flat path reads flat.

#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "measure/Measurement.h"

namespace sonexa::measure {

enum class AveragingMode { Exponential, Infinite };

class AveragingAnalyser {
 public:
  explicit AveragingAnalyser(int sampleRate = 48000, int fftLength = 8192);

  void setMode(AveragingMode mode, double timeConstantSeconds = 1.0);
  AveragingMode mode() const { return mode_; }
  void reset();
  // Adds samples of the input (mono, full scale 1.0); every fftLength / 2 samples make one block.
  void feed(std::span<const float> samples);
  int blocks() const { return blocks_; }

  // The average so far in dB (a full-scale sine gives 0 dB in its own bin), from 20 Hz to 20 kHz,
  // 48 points per octave; pinkCompensated adds 10 log10(f / 1 kHz). Empty before the first block.
  Measurement average(bool pinkCompensated) const;

 private:
  int sampleRate_;
  std::size_t length_;
  AveragingMode mode_ = AveragingMode::Exponential;
  double timeConstant_ = 1.0;
  std::vector<double> window_;
  std::vector<float> pending_;
  std::vector<double> power_;  // per bin, the average so far
  int blocks_ = 0;
  double windowGain_ = 1;  // sum of the window: a full-scale sine's bin magnitude is windowGain_ / 2
};

}  // namespace sonexa::measure
