// Pink noise by Paul Kellet's refined filter; the output RMS is calibrated once by running a separate
// generator, so the level setting holds whatever the seed.

#include "measure/PinkNoise.h"

#include <algorithm>
#include <cmath>

namespace sonexa::measure {

// Each channel keeps its filter state between Fill calls, so consecutive blocks join without a
// break. The constructor measures a throwaway Channel through the same Next and turns its RMS into
// unitGain_. setLevel combines that with the wanted level into gain_, which Fill applies before
// clamping, so setLevel can only run once unitGain_ is known.
PinkNoise::PinkNoise(int channels, double levelDbfs, std::uint32_t seed) {
  for (int c = 0; c < std::max(1, channels); ++c) {
    Channel ch;
    ch.random.seed(seed * 7919u + static_cast<std::uint32_t>(c) * 104729u + 17u);
    state_.push_back(ch);
  }
  Channel probe;
  probe.random.seed(seed ^ 0x5a5a5a5au);
  // The slowest section (0.99886) has a time constant near 877 samples; these discarded samples
  // let it settle from zero before power is measured.
  for (int i = 0; i < 16384; ++i) Next(probe);
  double power = 0;
  constexpr int kProbe = 1 << 16;
  for (int i = 0; i < kProbe; ++i) {
    const double v = Next(probe);
    power += v * v;
  }
  unitGain_ = 1.0 / std::sqrt(power / kProbe);
  setLevel(levelDbfs);
}

void PinkNoise::setLevel(double levelDbfs) {
  gain_ = unitGain_ * std::pow(10.0, levelDbfs / 20.0);
}

double PinkNoise::Next(Channel& c) {
  const double white = std::uniform_real_distribution<double>(-1.0, 1.0)(c.random);
  double* b = c.b;
  b[0] = 0.99886 * b[0] + white * 0.0555179;
  b[1] = 0.99332 * b[1] + white * 0.0750759;
  b[2] = 0.96900 * b[2] + white * 0.1538520;
  b[3] = 0.86650 * b[3] + white * 0.3104856;
  b[4] = 0.55000 * b[4] + white * 0.5329522;
  b[5] = -0.7616 * b[5] - white * 0.0168980;
  const double pink = b[0] + b[1] + b[2] + b[3] + b[4] + b[5] + b[6] + white * 0.5362;
  // Stored after the sum, so each output uses the previous sample's white value here.
  b[6] = white * 0.115926;
  return pink;
}

void PinkNoise::Fill(float* interleaved, std::size_t frames) {
  const std::size_t n = state_.size();
  for (std::size_t f = 0; f < frames; ++f)
    for (std::size_t c = 0; c < n; ++c)
      interleaved[f * n + c] = static_cast<float>(std::clamp(Next(state_[c]) * gain_, -1.0, 1.0));
}

}  // namespace sonexa::measure
