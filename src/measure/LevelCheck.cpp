// Level check: the signal's level is the RMS of its loudest 50 ms blocks that together last as long as the
// sweep, so the check needs no knowledge of where in the recording the sweep arrived.

#include "measure/LevelCheck.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace sonexa::measure {
namespace {

// Judges a recording from three figures: the peak of noise and signal together, the RMS of the
// noise, and the RMS of the signal's loudest blocks. CheckLevels() derives all three and then
// picks the state, while CheckClipping() applies the same clip limit to a peak alone. The decibel
// conversion has a floor at kSilenceDbfs, so silence gives a finite number that can be subtracted.
double ToDb(double rms) {
  return rms > 0 ? std::max(kSilenceDbfs, 20 * std::log10(rms)) : kSilenceDbfs;
}

double Peak(std::span<const float> s) {
  double peak = 0;
  for (float v : s) peak = std::max(peak, static_cast<double>(std::fabs(v)));
  return peak;
}

}  // namespace

LevelState CheckClipping(std::span<const float> samples) {
  return Peak(samples) >= kClipLevel ? LevelState::Clipping : LevelState::Ok;
}

LevelReport CheckLevels(std::span<const float> noise, std::span<const float> signal, int sampleRate,
                        double signalSeconds) {
  LevelReport r;
  const double peak = std::max(Peak(noise), Peak(signal));
  r.peakDbfs = ToDb(peak);

  double noisePower = 0;
  for (float v : noise) noisePower += static_cast<double>(v) * v;
  r.noiseDbfs =
      noise.empty() ? kSilenceDbfs : ToDb(std::sqrt(noisePower / static_cast<double>(noise.size())));

  // This is 2400 samples at 48 kHz; the minimum of 1 keeps the loop below advancing at rates under
  // 20.
  const std::size_t block = std::max<std::size_t>(1, static_cast<std::size_t>(sampleRate) / 20);
  std::vector<double> blocks;
  for (std::size_t at = 0; at + block <= signal.size(); at += block) {
    double p = 0;
    for (std::size_t i = at; i < at + block; ++i) p += static_cast<double>(signal[i]) * signal[i];
    blocks.push_back(p / static_cast<double>(block));
  }
  std::sort(blocks.begin(), blocks.end(), std::greater<>());
  // A 5 s sweep at 48 kHz takes 240000 / 2400 = 100 blocks. The upper bound is at least 1 because
  // clamp needs ordered bounds even when no whole block fitted.
  const std::size_t take = std::clamp<std::size_t>(
      static_cast<std::size_t>(signalSeconds * sampleRate / static_cast<double>(block)), 1,
      std::max<std::size_t>(1, blocks.size()));
  double sum = 0;
  for (std::size_t i = 0; i < std::min(take, blocks.size()); ++i) sum += blocks[i];
  r.signalDbfs = blocks.empty() ? kSilenceDbfs : ToDb(std::sqrt(sum / static_cast<double>(take)));

  // Clipping is tested first and hides a poor noise margin; two silent recordings differ by 0 dB
  // and count as NearNoiseFloor.
  if (peak >= kClipLevel) {
    r.state = LevelState::Clipping;
  } else if (r.signalDbfs - r.noiseDbfs < kMinimumSignalToNoiseDb) {
    r.state = LevelState::NearNoiseFloor;
  }
  return r;
}

}  // namespace sonexa::measure
