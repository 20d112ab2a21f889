// The processor's parameter memory as the PC keeps it: 31 blocks of 16-bit words, held twice (the device
// image in the processor's own order, the view image as the pages show the selected channel), plus the
// address map that turns the address a page control carries into the address where the value lives.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace sonexa {

// A parameter address: block number in the high byte, parameter index in the low byte.
using ParamAddress = int;

inline constexpr int kBlockCount = 31;        // blocks 0..30 (30 is the control block)
inline constexpr int kRowCells = 165;         // cells per row of either image, indexes 0..164
inline constexpr int kControlBlock = 30;      // block of the control registers
inline constexpr int kDataBlockCount = 30;    // blocks 0..29 carry parameters and are transferred whole
inline constexpr int kOutputModeIndex = 161;  // block 0 index holding the output mode
inline constexpr int kMusicLinkIndex = 8;     // block 0 index holding the music left/right link mode
inline constexpr int kDynamicEqBase = 258;    // EqBaseTable value marking the dynamic-EQ layout (block 1)

// Builds an address from block and index.
constexpr ParamAddress MakeAddress(int block, int index) {
  return block * 256 + index;
}
// Block part of an address (address div 256, signed).
constexpr int AddressBlock(ParamAddress a) {
  return a / 256;
}
// Index part of an address (address mod 256, 0..255 for non-negative addresses).
constexpr int AddressIndex(ParamAddress a) {
  return a % 256;
}

// Number of parameters per block; bounds block transfers and the pull into the view image.
inline constexpr std::array<int, kBlockCount> BlockSizeTable = {
    164, 60, 114, 114, 48, 45,              // 0..5
    70,  70, 70,  70,  70, 70, 70, 70, 70,  // 6..14
    70,  70, 70,  70,  70, 70, 70, 70, 70,  // 15..23
    48,  26, 26,  26,  37, 10, 21};         // 24..30

// Template blocks that have a page row in the view image, in refresh order.
inline constexpr std::array<int, 12> PageBlockList = {0, 1, 2, 4, 5, 6, 25, 26, 27, 28, 29, 30};

// First EQ parameter index per block (258 marks the dynamic-EQ layout); 0 for blocks without bands.
inline constexpr std::array<int, kBlockCount> EqBaseTable = {10, 258, 15, 15, 14, 11,              // 0..5
                                                             21, 21,  21, 21, 21, 21, 21, 21, 21,  // 6..14
                                                             21, 21,  21, 21, 21, 21, 21, 21, 21,  // 15..23
                                                             14, 1,   1,  1,  0,  0,  0};          // 24..30

// Number of EQ bands per block; 0 for blocks without bands.
inline constexpr std::array<int, kBlockCount> EqBandCountTable = {
    15, 3,  20, 20, 7,  7,               // 0..5
    10, 10, 10, 10, 10, 10, 10, 10, 10,  // 6..14
    10, 10, 10, 10, 10, 10, 10, 10, 10,  // 15..23
    7,  5,  5,  5,  0,  0,  0};          // 24..30

// The five consecutive fields of an EQ band, in address order.
enum EqField : int { kEqType = 0, kEqFrequency = 1, kEqGain = 2, kEqPeakQ = 3, kEqShelfQ = 4 };
inline constexpr int kEqFieldCount = 5;

// The raw values of one EQ band.
struct EqBand {
  int32_t type = 0;
  int32_t frequency = 0;
  int32_t gain = 0;
  int32_t peakQ = 0;
  int32_t shelfQ = 0;
  friend bool operator==(const EqBand&, const EqBand&) = default;
};

// Index within the block of field `field` of band `band` (both from 0) for a block whose EqBaseTable is
// `base`.
constexpr int EqBandAddress(int base, int band, int field) {
  return base == kDynamicEqBase ? 10 * band + field + 2 : base + 5 * band + field;
}

// Which channel the pages show; read by the address transforms. One object owns it for the whole program.
struct SelectionState {
  int CurrentMicBlock = 2;      // 2 microphone A, 3 microphone B
  int CurrentEffectBlock = 4;   // 4 echo A, 24 echo B, 5 reverb
  int CurrentHiddenBlock = 25;  // 25 music, 26 microphone A, 27 microphone B
  int CurrentOutputBlock = 6;   // device block of the output channel shown (6..23)
  int OutputMode = 0;           // 0 sing, 1 disco, 2 decode
  int MusicLink = 0;            // music left/right link mode 0..2; the bank transform acts above 1
};

// Output modes, in the order of their buttons.
enum OutputModeValue : int { kModeSing = 0, kModeDisco = 1, kModeDecode = 2 };

// The two copies of the processor's memory. Cells hold raw values 0..65535; all start at zero.
// Reads outside the 31 x 165 rows give 0 and writes there are ignored (the setters report false).
class ParameterImage {
 public:
  using Row = std::array<int32_t, kRowCells>;
  using Rows = std::array<Row, kBlockCount>;

  // Both images hold the same values.
  bool operator==(const ParameterImage&) const = default;

  // True when block and index name a cell of either image.
  static constexpr bool Contains(int block, int index) {
    return block >= 0 && block < kBlockCount && index >= 0 && index < kRowCells;
  }

  // Device image cell, or 0 outside the rows.
  int32_t device(int block, int index) const;
  // Device image cell at an address, or 0 outside the rows.
  int32_t deviceAt(ParamAddress a) const { return device(AddressBlock(a), AddressIndex(a)); }
  // Stores into the device image; false (and nothing stored) outside the rows.
  bool setDevice(int block, int index, int32_t value);
  // Stores into the device image at an address; false outside the rows.
  bool setDeviceAt(ParamAddress a, int32_t value) {
    return setDevice(AddressBlock(a), AddressIndex(a), value);
  }

  // View image cell, or 0 outside the rows.
  int32_t view(int block, int index) const;
  // View image cell at an address, or 0 outside the rows.
  int32_t viewAt(ParamAddress a) const { return view(AddressBlock(a), AddressIndex(a)); }
  // Stores into the view image; false outside the rows.
  bool setView(int block, int index, int32_t value);
  // Stores into the view image at an address; false outside the rows.
  bool setViewAt(ParamAddress a, int32_t value) { return setView(AddressBlock(a), AddressIndex(a), value); }

  // Whole rows, for block transfers, files and page refreshes. The block must be 0..30.
  const Row& deviceRow(int block) const { return device_.at(static_cast<std::size_t>(block)); }
  Row& deviceRow(int block) { return device_.at(static_cast<std::size_t>(block)); }
  const Row& viewRow(int block) const { return view_.at(static_cast<std::size_t>(block)); }
  Row& viewRow(int block) { return view_.at(static_cast<std::size_t>(block)); }

  // All rows of each image.
  const Rows& deviceRows() const { return device_; }
  Rows& deviceRows() { return device_; }
  const Rows& viewRows() const { return view_; }
  Rows& viewRows() { return view_; }

  // Sets every cell of both images to zero.
  void Clear();

 private:
  Rows device_{};
  Rows view_{};
};

// Page address -> address with the block replaced by the device block of the current selection.
ParamAddress ChannelTransform(ParamAddress a, const SelectionState& s);
// Index within block `block` after the music bank transform (second EQ bank while the link mode is above 1).
int BankTransform(int block, int index, const SelectionState& s);
// Page address -> device address for the current selection (channel, then bank transform).
ParamAddress DeviceAddress(ParamAddress a, const SelectionState& s);
// The device block whose EQ a page shows: the selected microphone, effect, output or hidden channel for
// those pages (page blocks 2, 4, 6 and 25), the page's own block otherwise.
int EqChannelBlock(int pageBlock, const SelectionState& s);
// Stores a value in the view image at the page address and in the device image at its device address.
void StoreParameter(ParameterImage& image, const SelectionState& s, ParamAddress a, int32_t value);
// Class 0..8 of the address's block: picks default EQ frequencies and the look of value controls.
int BlockClass(ParamAddress a);
// Reads band `band` of block `block` from the view image (EqBaseTable layout); zeros for a block without
// bands.
EqBand ViewEqBand(const ParameterImage& image, int block, int band);

}  // namespace sonexa
