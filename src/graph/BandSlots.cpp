// Filling the band slots from the view image. The filter layout of a block is taken from the parameter
// map's high-pass and low-pass type boxes, so the graph and the pages always agree on where filters live.
#include "graph/BandSlots.h"

#include <string_view>

#include "model/ParameterMap.h"
#include "model/ValueTables.h"

namespace sonexa::graph {

namespace {

// Added to the result of BuildBandSlots as a flag, so the caller gets the last EQ slot and the
// presence of filters in one number.
constexpr int kWithFilters = 200;

// Index part of the primary binding of a named control, or -1.
int BoundIndex(std::string_view control) {
  // The first primary binding with this name wins; bindings from other tables are passed over even
  // if the name matches.
  for (const SlotBinding& binding : ParameterMapBindings()) {
    if (binding.table == BindingTable::Primary && binding.control == control)
      return AddressIndex(binding.address);
  }
  return -1;
}

FilterIndexes TypeBoxes(std::string_view highPassBox, std::string_view lowPassBox) {
  return {BoundIndex(highPassBox), BoundIndex(lowPassBox)};
}

struct FilterLayouts {
  FilterIndexes music = TypeBoxes("MusHPTypeBox", "MusLPTypeBox");
  FilterIndexes microphone = TypeBoxes("MicHPTypeBox", "MicLPTypeBox");
  FilterIndexes echo = TypeBoxes("EchoHPTypeBox", "EchoLPTypeBox");
  FilterIndexes reverb = TypeBoxes("RvbHPTypeBox", "RvbLPTypeBox");
  FilterIndexes output = TypeBoxes("MainHPTypeBox", "MainLPTypeBox");
};

const FilterLayouts& Layouts() {
  // Built on the first call and kept, so the binding list is searched once per type box and not on
  // every redraw.
  static const FilterLayouts layouts;
  return layouts;
}

int ViewCell(const ParameterImage::Row& view, int index) {
  // A control that was not found has index -1 and reads as 0 here, instead of indexing outside the
  // row.
  return index >= 0 && index < kRowCells ? view[static_cast<std::size_t>(index)] : 0;
}

// The filters take the two slots right after the bands, so bands + 1 must stay below kSlotCount.
// The q and curve members are not written and keep their earlier values.
void LoadFilters(BandSlotTable& table, int block, int bands, const FilterIndexes& filters,
                 const ParameterImage::Row& view) {
  const int highPassFrequency = filters.highPassType + 1;
  BandSlot& highPass = table[static_cast<std::size_t>(bands)];
  highPass.type = 100 + ViewCell(view, filters.highPassType);
  highPass.gain = 0;
  if (ViewCell(view, highPassFrequency) == kHighPassOffIndex) {
    // Being off overrides the type read above: plain 100 whatever crossover type the view holds.
    highPass.type = 100;
    highPass.frequency = kHighPassOffHz;
  } else {
    highPass.frequency = frequencyHz(ViewCell(view, highPassFrequency));
  }
  highPass.frequencyAddress = MakeAddress(block, highPassFrequency);
  highPass.gainAddress = kNoAddress;
  highPass.qAddress = kNoAddress;
  // The filter's slot moves with the band count, while this entry is fixed. With 10 bands the
  // values sit in slot 10 and slot 20 receives just the address.
  table[kHighPassPoint].frequencyAddress = highPass.frequencyAddress;

  const int lowPassFrequency = filters.lowPassType + 1;
  BandSlot& lowPass = table[static_cast<std::size_t>(bands + 1)];
  lowPass.type = 200 + ViewCell(view, filters.lowPassType);
  lowPass.gain = 0;
  lowPass.frequency = frequencyHz(ViewCell(view, lowPassFrequency));
  // Must follow the type assignment above, which would otherwise undo it. The frequency needs no
  // override, since the last table index already gives the off frequency.
  if (ViewCell(view, lowPassFrequency) == kLowPassOffIndex) lowPass.type = 200;
  lowPass.frequencyAddress = MakeAddress(block, lowPassFrequency);
  lowPass.gainAddress = kNoAddress;
  lowPass.qAddress = kNoAddress;
  table[kLowPassPoint].frequencyAddress = lowPass.frequencyAddress;
}

void LoadBand(BandSlot& slot, int block, int base, int band, const ParameterImage::Row& view) {
  auto address = [&](int field) { return EqBandAddress(base, band, field); };
  slot.type = ViewCell(view, address(kEqType));
  slot.frequency = frequencyHz(ViewCell(view, address(kEqFrequency)));
  // Steps of 0.2 dB from -24 dB: cell 0 gives -24, 120 gives 0 and 240 gives +24.
  slot.gain = static_cast<float>(ViewCell(view, address(kEqGain)) / 5.0 - 24.0);
  // Types 0 and 1 read the peaking Q; higher types read the shelf field.
  const int qField = slot.type > 1 ? kEqShelfQ : kEqPeakQ;
  slot.q = qValue(ViewCell(view, address(qField)));
  slot.frequencyAddress = MakeAddress(block, address(kEqFrequency));
  slot.gainAddress = MakeAddress(block, address(kEqGain));
  slot.qAddress = MakeAddress(block, address(kEqPeakQ));
}

}  // namespace

// The indexes are relative to a block, so blocks sharing a layout return the same pair;
// LoadFilters adds the block number when it makes the addresses.
std::optional<FilterIndexes> FilterIndexesOf(int block) {
  const FilterLayouts& layouts = Layouts();
  switch (block) {
    case 0:
      return layouts.music;
    case 2:
    case 3:
      return layouts.microphone;
    case 4:
    case 24:
      return layouts.echo;
    case 5:
      return layouts.reverb;
    case 6:
      return layouts.output;
    default:
      return std::nullopt;
  }
}

int BuildBandSlots(BandSlotTable& table, int band, int block, const ParameterImage::Row& view) {
  if (block < 0 || block >= kBlockCount) return 0;
  const int bands = EqBandCountTable[static_cast<std::size_t>(block)];
  if (bands == 0) return 0;
  const int base = EqBaseTable[static_cast<std::size_t>(block)];

  const std::optional<FilterIndexes> filters = FilterIndexesOf(block);
  if (filters) LoadFilters(table, block, bands, *filters, view);

  for (int i = 0; i < bands; ++i) {
    // A band number outside the block that is not kAllBands reloads no band, though the filters
    // above are still refreshed.
    if (band == kAllBands || band == i) LoadBand(table[static_cast<std::size_t>(i)], block, base, i, view);
  }
  // Ten bands with filters return 9 + 200 = 209; without filters, 9.
  return bands - 1 + (filters ? kWithFilters : 0);
}

}  // namespace sonexa::graph
