// Preset list texts: numbering of user and factory modes and the prefix lengths that go with it.
// Prefixes are ASCII, so byte offsets are character offsets whatever the name holds.

#include "presets/PresetNames.h"

namespace sonexa::presets {
namespace {

bool IsPresetNumber(int number) {
  return number >= 0 && number < kPresetCount;
}

}  // namespace

std::string PresetEntryText(int number, std::string_view name) {
  if (!IsPresetNumber(number)) return {};
  const std::string prefix = number < kUserPresetCount ? std::to_string(number + 1)
                                                       : "MF" + std::to_string(number - kUserPresetCount + 1);
  return prefix + "-" + std::string(name);
}

std::string PresetNameFromEntry(int entry, std::string_view entryText) {
  if (!IsPresetNumber(entry)) return {};
  const std::size_t prefixLength = entry <= 8 ? 2 : entry < kUserPresetCount ? 3 : 4;
  if (entryText.size() <= prefixLength) return {};
  return std::string(entryText.substr(prefixLength));
}

}  // namespace sonexa::presets
