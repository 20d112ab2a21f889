// Factory memory and the first-start state of the simulated processor; see ProcessorState.h.
// Each preset differs from the factory memory in two words (echo A level, music volume), so a test can
// tell which one was loaded.

#include "device/ProcessorState.h"

#include <algorithm>
#include <vector>

namespace sonexa::device {
namespace {

// Field values of a flat band: peaking, 0.0 dB, Q 1.00 and shelf Q 0.71.
constexpr std::uint16_t kBandType = 1;
constexpr std::uint16_t kBandGain = 120;
constexpr std::uint16_t kBandQ = 16;
constexpr std::uint16_t kBandShelfQ = 10;
constexpr std::uint16_t kLowPassOpen = 360;  // 20200 Hz
constexpr std::uint16_t kHighPassOpen = 0;   // 19.7 Hz

const std::vector<std::uint16_t> kMusicFreqs{2,   25,  49,  73,  96,  120, 144, 167,
                                             187, 215, 238, 262, 287, 309, 333};
const std::vector<std::uint16_t> kMicFreqs{2,   25,  49,  73,  96,  120, 144, 167, 187, 215,
                                           238, 262, 287, 299, 313, 323, 333, 343, 353, 360};
const std::vector<std::uint16_t> kEffectFreqs{2, 50, 100, 150, 200, 250, 300};
const std::vector<std::uint16_t> kOutputFreqs{2, 32, 62, 92, 122, 152, 182, 212, 242, 272};
const std::vector<std::uint16_t> kHiddenFreqs{2, 70, 140, 210, 280};
const std::vector<std::uint16_t> kDynamicFreqs{20, 129, 280};

// Bands of five consecutive words (type, frequency, gain, Q, shelf Q) starting at `base`,
// `stride` words apart.
void FlatBands(std::array<std::uint16_t, kRowCells>& row, int base, int stride,
               const std::vector<std::uint16_t>& freqs) {
  for (std::size_t band = 0; band < freqs.size(); ++band) {
    const std::size_t at = base + stride * band;
    row[at] = kBandType;
    row[at + 1] = freqs[band];
    row[at + 2] = kBandGain;
    row[at + 3] = kBandQ;
    row[at + 4] = kBandShelfQ;
  }
}

void Set(std::array<std::uint16_t, kRowCells>& row, int first, std::initializer_list<std::uint16_t> values) {
  std::copy(values.begin(), values.end(), row.begin() + first);
}

}  // namespace

MemoryImage FactoryMemory() {
  MemoryImage m{};

  // Music input: gains 0 dB, key centred, crossovers open, both EQ banks flat, manual output
  // control in sing mode, nothing linked.
  auto& music = m[0];
  Set(music, 0, {20, 20, 20, 7, 0, kHighPassOpen, 0, kLowPassOpen, 0, 0});
  FlatBands(music, 10, 5, kMusicFreqs);
  FlatBands(music, 85, 5, kMusicFreqs);
  Set(music, 160, {1, 0, 0, 0});

  // Dynamic EQ: triggers off, three flat bands with threshold, attack, release and ratio; the
  // second set repeats the first.
  for (int set = 0; set < 2; ++set) {
    const int offset = 30 * set;
    for (int band = 0; band < 3; ++band) {
      Set(m[1], offset + 1 + 10 * band, {0});
      Set(m[1], offset + 7 + 10 * band, {30, 8, 2, 10});
    }
    FlatBands(m[1], offset + 2, 10, kDynamicFreqs);
  }

  // Microphones A and B: input level, feedback off, gate, limiter open, crossovers open.
  for (int block : {2, 3}) {
    Set(m[block], 0, {20, 0, 10, 8, 2, 34, 8, 2, 10, 0, kHighPassOpen, 0, kLowPassOpen, 0, 0});
    FlatBands(m[block], 15, 5, kMicFreqs);
  }

  // Echo A and B: half effect, full direct sound, 200 ms delay.
  for (int block : {4, 24}) {
    Set(m[block], 0, {50, 0, 100, 0, 20, 100, 40, 10, 50, 0, kHighPassOpen, 0, kLowPassOpen, 0});
    FlatBands(m[block], 14, 5, kEffectFreqs);
  }

  // Reverb: 1.5 s.
  Set(m[5], 0, {40, 0, 100, 0, 10, 24, 0, kHighPassOpen, 0, kLowPassOpen, 0});
  FlatBands(m[5], 11, 5, kEffectFreqs);

  // Outputs: every source at 100 %, no delay, unmuted, limiter open, crossovers open.
  for (int block = 6; block <= 23; ++block) {
    Set(m[block], 0,
        {100, 0, 100, 0, 100, 0, 100, 0, 100, 0, 0, 0, 34, 8, 2, 10, 0, kHighPassOpen, 0, kLowPassOpen, 0});
    FlatBands(m[block], 21, 5, kOutputFreqs);
  }

  // Hidden EQs: pass off, five flat bands.
  for (int block = 25; block <= 27; ++block) FlatBands(m[block], 1, 5, kHiddenFreqs);

  // Volumes: current 42 of 84, start 30, maximum 72 for microphone, music and effect; follow off.
  Set(m[29], 0, {42, 42, 42, 30, 72, 30, 72, 30, 72, 0});
  return m;
}

ProcessorState InitialState(const SimulatorSettings& settings) {
  ProcessorState s;
  const MemoryImage factory = FactoryMemory();
  for (int n = 0; n < kPresetCount; ++n) {
    Preset& p = s.presets[n];
    p.memory = factory;
    p.memory[kControlBlock].fill(0);
    // Each preset sounds a little different so that loading one shows: echo A level and music volume.
    p.memory[4][0] = static_cast<std::uint16_t>(30 + 3 * n);
    p.memory[29][1] = static_cast<std::uint16_t>(30 + n);
    p.name = settings.presetNames[n].substr(0, kPresetNameLength);
  }
  const int current = std::clamp(settings.currentPreset, 0, kPresetCount - 1);
  s.memory = s.presets[current].memory;
  auto& reg = s.memory[kControlBlock];
  reg[2] = static_cast<std::uint16_t>(current);
  reg[3] = static_cast<std::uint16_t>(settings.inputLevel);
  reg[4] = static_cast<std::uint16_t>(settings.panelLock);
  reg[8] = static_cast<std::uint16_t>(settings.adminMode);
  reg[20] = static_cast<std::uint16_t>(settings.inputSelect);
  s.systemPassword = settings.systemPassword;
  s.panelPassword = settings.panelPassword;
  s.deviceId = settings.deviceId;
  return s;
}

}  // namespace sonexa::device
