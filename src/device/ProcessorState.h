// The simulated processor's lasting memory: 31 rows of parameter words, 22 presets, passwords and
// device identity. Control registers are words of row 30, exactly where the real processor keeps them.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "device/SimulatorSettings.h"
#include "model/ParameterImage.h"

namespace sonexa::device {

using MemoryImage = std::array<std::array<std::uint16_t, kRowCells>, kBlockCount>;

struct Preset {
  MemoryImage memory{};  // blocks 0..29 are loaded; block 30 is left alone
  std::string name;      // at most 20 characters

  bool operator==(const Preset&) const = default;
};

// Everything the processor keeps across power cycles. Word registers (current preset, input
// level, panel lock, administrator flag, input select) live in memory row 30 like on the processor.
struct ProcessorState {
  MemoryImage memory{};
  std::array<Preset, kPresetCount> presets{};
  std::string systemPassword;
  std::string panelPassword;
  std::array<std::uint8_t, 4> deviceId{};

  bool operator==(const ProcessorState&) const = default;
};

// Parameter memory of a processor as it leaves the factory: flat EQs at the default band
// frequencies, open crossovers, unity levels, no delays, mid volumes.
MemoryImage FactoryMemory();

// A complete first-start state built from the settings: presets are the factory memory with a
// few recognisable differences each, the current memory is the current preset's.
ProcessorState InitialState(const SimulatorSettings& settings);

}  // namespace sonexa::device
