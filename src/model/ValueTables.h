// The processor's fixed value tables: frequencies, Q, ratio, release and attack, each entry with its text.
// A raw value indexes a table; lookups through the helpers here clamp the index, so they never run off.
#pragma once

#include <array>
#include <cstddef>

// Constant value tables of the processor's parameters. A raw value that indexes one of these tables is
// shown as the entry's text; the numeric value is what the response graph and the frequency lookup use.
namespace sonexa {

// One entry of a numeric table: the value and the exact text shown for it. The value equals the text.
struct TableEntry {
  float value;
  const char* text;
};

// EQ and filter frequencies in hertz: 362 steps of 1/36 octave, index 204 being 1000 Hz. Below 1000 Hz
// the texts carry one decimal ("19.7", "125.0"), from 1000 Hz up none ("1000", "20600").
inline constexpr int kFrequencyCount = 362;
inline constexpr int kFrequencyMaxIndex = 361;
inline constexpr int kFrequency1kIndex = 204;
extern const std::array<TableEntry, kFrequencyCount> FrequencyTable;

// EQ Q (peaking bandwidth or shelf slope), twelfth-octave steps from 0.40 to 128.00, two decimals.
inline constexpr int kQCount = 101;
inline constexpr int kQMaxIndex = 100;
extern const std::array<TableEntry, kQCount> QTable;

// Compressor and limiter ratio, 1.0 .. 100.
inline constexpr int kRatioCount = 41;
extern const std::array<TableEntry, kRatioCount> RatioTable;

// Release time as a multiple of the attack time.
inline constexpr int kReleaseCount = 8;
extern const std::array<const char*, kReleaseCount> ReleaseTable;

// Attack time in milliseconds, 0.5 .. 400.
inline constexpr int kAttackCount = 20;
extern const std::array<TableEntry, kAttackCount> AttackTable;

// Index clamped into a table of n entries.
constexpr int clampIndex(int index, std::size_t n) {
  return index < 0 ? 0 : (index >= static_cast<int>(n) ? static_cast<int>(n) - 1 : index);
}

// Frequency in hertz and text of a frequency index; the index is clamped to 0..361.
inline float frequencyHz(int index) {
  return FrequencyTable[clampIndex(index, FrequencyTable.size())].value;
}
inline const char* frequencyText(int index) {
  return FrequencyTable[clampIndex(index, FrequencyTable.size())].text;
}

// Q value of a Q index; the index is clamped to 0..100.
inline float qValue(int index) {
  return QTable[clampIndex(index, QTable.size())].value;
}

}  // namespace sonexa
