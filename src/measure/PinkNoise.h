// Pink noise for listening tests and the averaged spectrum: white noise through a filter with a 3 dB per
// octave slope (a well-known set of seven first-order sections, flat to 1/4 dB from 10 Hz up at 48 kHz).
// Every channel has a generator of its own with its own seed, so the channels are uncorrelated.

#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace sonexa::measure {

class PinkNoise {
 public:
  // levelDbfs: RMS level of each channel, an RMS of 1.0 being 0 dBFS. Samples are kept within [-1, 1].
  PinkNoise(int channels, double levelDbfs, std::uint32_t seed = 1);

  int channels() const { return static_cast<int>(state_.size()); }
  void setLevel(double levelDbfs);
  // Fills frames * channels() interleaved samples.
  void Fill(float* interleaved, std::size_t frames);

 private:
  struct Channel {
    std::mt19937 random;
    double b[7] = {};
  };
  double Next(Channel& c);

  std::vector<Channel> state_;
  double unitGain_ = 1;  // makes the filter's output RMS 1.0
  double gain_ = 1;
};

}  // namespace sonexa::measure
