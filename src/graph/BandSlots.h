// The response graph's band slots: the EQ bands and the high-pass and low-pass filters of the page shown,
// read from the view image, each with its curve. Slots live as long as the graph and keep their values
// between redraws, so a slot that is not reloaded still holds what an earlier page left in it.
#pragma once

#include <array>
#include <optional>

#include "graph/FilterResponse.h"
#include "model/ParameterImage.h"

namespace sonexa::graph {

inline constexpr int kSlotCount = 22;      // slots 0..21, one per point
inline constexpr int kHighPassPoint = 20;  // HPF; its slot entry always holds the high-pass frequency address
inline constexpr int kLowPassPoint = 21;   // LPF; its slot entry always holds the low-pass frequency address
inline constexpr int kAllBands = 100;      // band number that asks for every slot of the page
inline constexpr ParamAddress kNoAddress = -1;

// A high-pass filter at frequency index 0 is off: drawn flat at this frequency.
inline constexpr float kHighPassOffHz = 19.0f;
inline constexpr int kHighPassOffIndex = 0;
// A low-pass filter at the last frequency index (20600 Hz) is off: drawn flat there.
inline constexpr int kLowPassOffIndex = 361;

// One slot. The addresses are page addresses of the parameters a dragged point edits; the ui finds their
// controls. A filter slot has only a frequency address, whose control is the filter's value pane.
struct BandSlot {
  float gain = 0;         // dB
  float frequency = 0;    // Hz
  float q = 0;            // peaking Q or shelf slope, as QTable shows it
  SlotTypeCode type = 0;  // 0..99 EQ band, 100 + crossover type high-pass, 200 + crossover type low-pass
  ResponseCurve curve{};
  ParamAddress frequencyAddress = kNoAddress;
  ParamAddress gainAddress = kNoAddress;
  ParamAddress qAddress = kNoAddress;
};

using BandSlotTable = std::array<BandSlot, kSlotCount>;

// Parameter indexes of the high-pass and low-pass type of a block's filters (the index part of the
// type boxes' addresses); each filter's frequency follows its type.
struct FilterIndexes {
  int highPassType = 0;
  int lowPassType = 0;
};
// The filters of blocks 0, 2, 3, 4, 24, 5 and 6; nothing for a block without filters.
std::optional<FilterIndexes> FilterIndexesOf(int block);

// Refreshes the slots of the page block from its view-image row: the filter slots on every call, the EQ
// band `band` (or every band for kAllBands). Returns the last EQ slot (bands - 1), plus 200 when the page
// has filters in the two slots after it; 0 for a block without bands (the control block).
int BuildBandSlots(BandSlotTable& table, int band, int block, const ParameterImage::Row& view);

}  // namespace sonexa::graph
