// Default band frequencies per block class and the EQ reset of both images; see EqDefaults.h.
// The music EQ's right-channel bank (indexes 85..159) is reset in the device image too, whatever the link.

#include "model/EqDefaults.h"

#include <cstddef>
#include <vector>

namespace sonexa {

namespace {

// Produces the flat EQ for blocks 0..27, either written into both images or returned as lists of
// device words. The writers share one walk: a block's EQ base and band count come from the tables,
// EqBandAddress gives the index and DefaultBandField the value. They differ in addressing:
// ResetAllEqImages and EqResetWords follow the current selection, while AllEqDefaultWords uses
// each block's own addresses. The music EQ has a second bank for its right channel, which the two
// whole-device functions fill as well.
const std::vector<int>& FrequencyRow(int blockClass) {
  static const std::vector<int> music{2, 25, 49, 73, 96, 120, 144, 167, 187, 215, 238, 262, 287, 309, 333};
  static const std::vector<int> microphone{2,   25,  49,  73,  96,  120, 144, 167, 187, 215,
                                           238, 262, 287, 299, 313, 323, 333, 343, 353, 360};
  static const std::vector<int> effect{2, 50, 100, 150, 200, 250, 300};
  static const std::vector<int> output{2, 32, 62, 92, 122, 152, 182, 212, 242, 272};
  static const std::vector<int> hidden{2, 70, 140, 210, 280};
  static const std::vector<int> dynamicEq{20, 129, 280};
  // An empty row puts every band out of range, so an unknown class ends as -1 in
  // DefaultBandFrequency.
  static const std::vector<int> none;
  switch (blockClass) {
    case 0:
      return music;
    case 1:
      return microphone;
    case 2:
      return effect;
    case 3:
      return output;
    case 4:
      return hidden;
    case 8:
      return dynamicEq;
    default:
      return none;
  }
}

// First index of the music right-channel EQ in block 0.
constexpr int kMusicRightBase = 85;

}  // namespace

int DefaultBandFrequency(int blockClass, int band) {
  const std::vector<int>& row = FrequencyRow(blockClass);
  // The test is made on signed values, before the cast could turn a negative band into a huge
  // index. For class 8, band 1 gives 129 and band 3 gives -1.
  if (band < 0 || band >= static_cast<int>(row.size())) return -1;
  return row[static_cast<std::size_t>(band)];
}

// Only the frequency depends on block and band; the other fields are the same everywhere. An
// unknown field gives 0, and a band its class does not have gives a frequency of -1.
int DefaultBandField(int block, int band, int field) {
  switch (field) {
    case kEqType:
      return kDefaultBandType;
    case kEqFrequency:
      return DefaultBandFrequency(BlockClass(MakeAddress(block, 0)), band);
    // Index 0 is a placeholder, as the address serves only to look up the block's class.
    case kEqGain:
      return kDefaultBandGain;
    case kEqPeakQ:
      return kDefaultPeakQ;
    case kEqShelfQ:
      return kDefaultShelfQ;
    default:
      return 0;
  }
}

void ResetAllEqImages(ParameterImage& image, const SelectionState& selection) {
  for (int block = 0; block <= 27; ++block) {
    const int base = EqBaseTable[static_cast<std::size_t>(block)];
    const int bands = EqBandCountTable[static_cast<std::size_t>(block)];
    // A block with a band count of zero is passed over without a write.
    for (int band = 0; band < bands; ++band) {
      for (int field = 0; field < kEqFieldCount; ++field) {
        const int index = EqBandAddress(base, band, field);
        const int value = DefaultBandField(block, band, field);
        // The view image is addressed by page, so it takes the plain index, while the device cell
        // depends on the selected bank.
        image.setView(block, index, value);
        image.setDevice(block, BankTransform(block, index, selection), value);
        // Keeps the offset within the EQ and moves it to the right bank: base + 7 becomes 92. This
        // write does not depend on the selection.
        if (block == 0) image.setDevice(0, index - base + kMusicRightBase, value);
      }
    }
  }
}

}  // namespace sonexa

namespace sonexa {

std::vector<WordValue> EqResetWords(int block, const SelectionState& selection) {
  std::vector<WordValue> words;
  // Both tables are indexed by block below, so other blocks must leave here with an empty list.
  if (block < 0 || block > 27) return words;
  const int base = EqBaseTable[static_cast<std::size_t>(block)];
  const int bands = EqBandCountTable[static_cast<std::size_t>(block)];
  for (int band = 0; band < bands; ++band) {
    for (int field = 0; field < kEqFieldCount; ++field) {
      const int index = EqBandAddress(base, band, field);
      // The selection decides the target address, so the music EQ yields words for one bank only,
      // unlike in AllEqDefaultWords.
      words.push_back({DeviceAddress(MakeAddress(block, index), selection), DefaultBandField(block, band, field)});
    }
  }
  return words;
}

std::vector<WordValue> AllEqDefaultWords() {
  std::vector<WordValue> words;
  // Every EQ in its own block (no channel selection applies), the music EQ in both banks.
  for (int block = 0; block <= 27; ++block) {
    const int base = EqBaseTable[static_cast<std::size_t>(block)];
    const int bands = EqBandCountTable[static_cast<std::size_t>(block)];
    for (int band = 0; band < bands; ++band) {
      for (int field = 0; field < kEqFieldCount; ++field) {
        const int index = EqBandAddress(base, band, field);
        const int value = DefaultBandField(block, band, field);
        words.push_back({MakeAddress(block, index), value});
        // Each left-bank word is followed directly by its right-bank twin, so the two banks
        // alternate in the list.
        if (block == 0) words.push_back({MakeAddress(0, index - base + kMusicRightBase), value});
      }
    }
  }
  return words;
}

}  // namespace sonexa
