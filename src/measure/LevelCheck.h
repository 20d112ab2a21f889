// The level check of a sweep measurement: the input must not clip, and the sweep must stand at least
// 10 dB above the noise floor recorded before it. A failed check keeps nothing; the state says why and the
// window or the command line words it.

#pragma once

#include <span>

namespace sonexa::measure {

enum class LevelState {
  Ok,
  Clipping,        // a sample reached full scale
  NearNoiseFloor,  // the signal lies less than kMinimumSignalToNoiseDb above the noise floor
};

inline constexpr double kMinimumSignalToNoiseDb = 10.0;
inline constexpr double kClipLevel = 0.999;  // |sample| at or above this counts as clipped
inline constexpr double kSilenceDbfs = -140.0;

struct LevelReport {
  LevelState state = LevelState::Ok;
  double peakDbfs = kSilenceDbfs;    // largest |sample| of noise and signal
  double signalDbfs = kSilenceDbfs;  // RMS of the loudest part of the signal, signalSeconds long
  double noiseDbfs = kSilenceDbfs;   // RMS of the noise recording
};

// noise: the input before anything was played; signal: the input while (and after) the sweep played,
// whose loudest signalSeconds are taken as the sweep (the path's delay is unknown).
LevelReport CheckLevels(std::span<const float> noise, std::span<const float> signal, int sampleRate,
                        double signalSeconds);

// Only the clipping part, for the noise before the sweep starts and for a running input.
LevelState CheckClipping(std::span<const float> samples);

}  // namespace sonexa::measure
