// Texts of the processor's preset list: entry k is "k+1-name" for the user modes 0..15 and "MFn-name" for
// the factory modes 16..21. The name is found again by the length of the entry's prefix, not by its "-".
#pragma once

#include <string>
#include <string_view>

#include "model/Registers.h"

namespace sonexa::presets {

// Of the kPresetCount presets, numbers 0..15 are the user modes 1..16 and 16..21 the factory modes MF1..MF6.
inline constexpr int kUserPresetCount = 16;

// List text of preset `number` with its name ("3-KTV" for 2, "MF2-DISCO" for 17); empty outside 0..21.
std::string PresetEntryText(int number, std::string_view name);

// The name part of the text of list entry `entry`: what follows its prefix of 2 (entries 0..8), 3 (9..15)
// or 4 (16..21) characters; empty when the text is not longer than that, or outside 0..21.
std::string PresetNameFromEntry(int entry, std::string_view entryText);

}  // namespace sonexa::presets
