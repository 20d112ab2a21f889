// Finding, showing and typing one parameter the way the window does; see ParameterAccess.h.
#include "cli/ParameterAccess.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>

#include "cli/JsonText.h"
#include "model/PageSelection.h"
#include "model/ParameterIds.h"
#include "model/Registers.h"
#include "model/ValueEncoding.h"
#include "presets/PresetNames.h"

namespace sonexa::cli {
namespace {

// Turns a name, an id or a device address into a ParameterRef, reads the value behind it, and
// turns typed text into a raw value. Lookups draw on a catalog built once from the parameter map's
// bindings. Reading and planning take the ref together with an image prepared by PulledFor for the
// same selection; from these they resolve first the page slot, then the device address. Problems
// come back as text in the error field of Lookup or ValuePlan, and planning a value writes
// nothing.
constexpr int kWordMaximum = 65535;
constexpr int kLastMirroredRegister = 20;  // control-block indexes 0..20 have a cell in either image

// A slot of the parameter map with a control of its own.
struct Slot {
  const ControlInfo* control = nullptr;
  // The control bound to the same slot in the secondary table; for a track bar its value kind
  // decides the text shown for the position.
  const ControlInfo* pane = nullptr;
};

// Where a named device address is reached from.
struct Entry {
  // Page and mode are stored because the page address alone does not name a device block; together
  // they let SelectionFor rebuild the selection that leads back to it.
  Page page = Page::System;
  int mode = 0;
  ParamAddress pageAddress = 0;
};

// The maps are ordered, so a walk over byDevice runs by rising device address. The std::less<> on
// names allows a lookup by string_view without building a string first.
struct Catalog {
  std::map<ParamAddress, Slot> slots;                                   // by page address
  std::map<std::string, std::vector<ParamAddress>, std::less<>> names;  // every bound name -> its slots
  std::map<ParamAddress, Entry> byDevice;                               // every named device address

  // Built in three steps that depend on each other: the slots, then the names of those slots, then
  // the device addresses the slots reach under each page and output mode.
  Catalog() {
    for (const SlotBinding& b : ParameterMapBindings()) {
      // Placeholders are skipped here and in the pass below, so they neither take over a slot nor
      // become a name users can type.
      if (b.control == kPlaceholderEdit) continue;
      const ControlInfo* info = FindControlInfo(b.control);
      if (b.table == BindingTable::Primary) {
        slots[b.address].control = info;
      } else if (b.table == BindingTable::Secondary) {
        slots[b.address].pane = info;
      }
    }
    // A second pass, because a binding from any table counts as a name only where the first pass
    // made a slot, and that is known only once all slots are in.
    for (const SlotBinding& b : ParameterMapBindings()) {
      if (b.control == kPlaceholderEdit || !slots.count(b.address)) continue;
      std::vector<ParamAddress>& list = names[b.control];
      // A control bound to the same address through two tables is listed once.
      if (std::find(list.begin(), list.end(), b.address) == list.end()) list.push_back(b.address);
    }
    for (int mode = kModeSing; mode <= kModeDecode; ++mode) {
      for (const PageInfo& page : Pages()) {
        const SelectionState selection = SelectionFor(page.page, mode);
        for (const auto& [address, slot] : slots) {
          if (!PageShowsBlock(page.page, AddressBlock(address))) continue;
          // emplace keeps the first entry, so a device address reached from several pages belongs
          // to the lowest mode and, within it, to the earliest page in the table. What Music and
          // MusicRight share is therefore reported under Music.
          byDevice.emplace(DeviceAddress(address, selection), Entry{page.page, mode, address});
        }
      }
    }
  }
};

// Built on first use rather than at program start, so it does not depend on the order in which
// static tables of other files are set up. After that it is only read.
const Catalog& TheCatalog() {
  static const Catalog catalog;
  return catalog;
}

std::string Lower(std::string_view text) {
  std::string out(text);
  // The cast to unsigned char is needed because std::tolower is undefined for negative values,
  // which UTF-8 bytes become where char is signed.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

// Lowers the letters as well, so that "Atk x 4" and "ATKX4" both become "atkx4" and compare equal.
std::string WithoutSpaces(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (!std::isspace(static_cast<unsigned char>(c)))
      out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return out;
}

// A whole decimal number of at most nine digits, no sign, no spaces.
std::optional<int> WholeNumber(std::string_view text) {
  // Nine digits reach at most 999999999, which fits a 32-bit int, so the loop below cannot
  // overflow.
  if (text.empty() || text.size() > 9) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

// at() throws for an address without a slot. Callers pass addresses taken from the catalog's names
// or byDevice, and both hold only addresses that are in slots. The ref does not follow the band
// type until FindByName says so.
ParameterRef RefAt(ParamAddress pageAddress, Page page, int mode) {
  const Slot& slot = TheCatalog().slots.at(pageAddress);
  ParameterRef ref;
  ref.control = slot.control;
  ref.pane = slot.pane;
  ref.page = page;
  ref.selection = SelectionFor(page, mode);
  ref.pageAddress = pageAddress;
  return ref;
}

// Type of the band a Q slot belongs to, 0 for any other slot.
int BandTypeAt(ParamAddress slot, const ParameterImage& pulled) {
  const BandLocation where = LocateBand(slot);
  if (where.field != kEqPeakQ && where.field != kEqShelfQ) return 0;
  // The field number is the offset within the band, so subtracting it gives the band's first cell,
  // where the type is kept. The cell is read from the page view, which must have been loaded for
  // the ref's selection.
  return pulled.viewAt(slot - where.field);
}

// The band type a Q slot's range is judged by: the band's own type for a Q edit named by name, the
// slot's own field for a slot reached by id or address.
int QRangeType(const ParameterRef& ref, ParamAddress slot, const ParameterImage& pulled) {
  if (ref.followsBandType) return BandTypeAt(slot, pulled);
  // Here the slot itself decides: a shelf Q counts as type 2 whatever type the band has at the
  // moment, and any other slot as 0.
  return LocateBand(slot).field == kEqShelfQ ? 2 : 0;
}

// The words of a switch without a value control (EQ pass, links, sound mode, ...), empty otherwise.
const std::vector<std::string>& SwitchWords(const ParameterRef& ref) {
  // The function returns a reference, so the empty case needs a list that outlives the call.
  static const std::vector<std::string> none;
  if (ref.named()) return none;
  const ParameterIdInfo* info = ParameterIdAt(DeviceAddress(ref.pageAddress, ref.selection));
  return info ? info->choices : none;
}

// Reads ref.control without a test; callers ask named() first.
bool IsPaneBar(const ParameterRef& ref) {
  return ref.control->type == ControlType::TrackBar && ref.pane && isPaneKind(ref.pane->valueKind);
}

// Reads ref.pane without a test, so it may be called only when IsPaneBar is true.
bool Doubled(const ParameterRef& ref, ParamAddress slot) {
  return doublesMusicLevel(ref.pane->valueKind, slot, ref.selection.CurrentOutputBlock);
}

// The text ShowValue gives a raw value of this kind at this slot when it comes from the image. The
// request is the window's own, kept at the slot asked for and at the device image's value (a Q slot read
// by address shows its own value, and the view's cell past a block's size is never pulled).
std::string ShownText(ShowTarget target, int kind, ParamAddress slot, int raw, const ParameterRef& ref,
                      const ParameterImage& pulled) {
  ShowRequest request =
      makeShowRequest(target, kind, slot, kStepNone, true, raw, pulled, ref.selection, false);
  request.address = slot;
  request.viewValue = raw;
  return planShowValue(request).text;
}

// The number a text of the window stands for ("-3.0dB" -> -3, "Atk x 4" -> 4).
double ShownNumber(const std::string& text) {
  // A text without a readable number counts as 0.
  return parseTypedNumber(text).value_or(0.0);
}

// The unit a kind's texts end in ("dB", "Hz", "%", "ms", "dBu"), empty when they end in a digit.
std::string UnitOf(int kind) {
  // The unit is whatever follows the last digit or point in the text of the kind's minimum:
  // "-24.0dB" gives "dB", a text ending in a digit gives an empty unit, and so does one with no
  // digit at all.
  const std::string text = RawToText(kind, kindRange(kind).minimum);
  const std::size_t last = text.find_last_of("0123456789.");
  return last == std::string::npos ? std::string() : text.substr(last + 1);
}

// A typed number: an optional "-", digits with at most one ".", then optionally the kind's unit. The value
// is read as the window's edit path reads it.
std::optional<double> TypedNumber(std::string_view typed, const std::string& unit) {
  std::string_view text = Trim(typed);
  // The unit is cut off in any letter case, and a space before it goes too: "-3 db" leaves "-3". A
  // unit typed alone is not cut; its letters are refused in the loop below.
  if (!unit.empty() && text.size() > unit.size() &&
      Lower(text.substr(text.size() - unit.size())) == Lower(unit)) {
    text = Trim(text.substr(0, text.size() - unit.size()));
  }
  // Only a minus may lead; "+3" fails at its first character.
  std::size_t pos = text.size() && text[0] == '-' ? 1 : 0;
  bool point = false;
  bool digit = false;
  for (; pos < text.size(); ++pos) {
    if (text[pos] == '.' && !point) {
      point = true;
    } else if (text[pos] >= '0' && text[pos] <= '9') {
      digit = true;
    } else {
      return std::nullopt;
    }
  }
  // Catches what passes the loop without being a number: an empty text, "-", "." and "-.".
  if (!digit) return std::nullopt;
  return parseTypedNumber(text);
}

// Both limits are inclusive and hold for the raw value. PlanValue checks against them and
// DescribeValues reports them, so the range shown is the one enforced.
ValueRange RawRange(const ParameterRef& ref, ParamAddress slot, const ParameterImage& pulled) {
  if (!ref.named()) {
    const auto& words = SwitchWords(ref);
    // Three words give 0..2; a slot without words may hold anything up to kWordMaximum.
    return {0, words.empty() ? kWordMaximum : static_cast<int>(words.size()) - 1};
  }
  switch (ref.control->type) {
    case ControlType::Edit:
      return editRange(ref.control->valueKind, slot, QRangeType(ref, slot, pulled));
    case ControlType::ComboBox:
      // The preset list takes its texts from the stores and not from the control's items, so its
      // length comes from kPresetCount.
      if (slot == PresetRegister) return {0, kPresetCount - 1};
      // An empty item list gives 0..-1, a range that no number fits.
      return {0, static_cast<int>(ItemTexts(ref.control->items).size()) - 1};
    case ControlType::TrackBar:
      return {ref.control->minimum, ref.control->maximum};
    case ControlType::BitmapButton:
      return {0, 1};
    default:
      return {0, 0};
  }
}

// What the control takes, for error messages: "-24.0dB..12.0dB", "one of BYPSS, PEQ, LSEQ, HSEQ".
std::string RangeText(const ParameterRef& ref, ParamAddress slot, const ValueRange& range) {
  auto span = [](const std::string& low, const std::string& high) { return low + ".." + high; };
  if (!ref.named()) {
    std::string words;
    for (const std::string& word : SwitchWords(ref)) words += (words.empty() ? "" : ", ") + word;
    if (!words.empty()) return "one of " + words + " or a number " + span("0", std::to_string(range.maximum));
    return span(std::to_string(range.minimum), std::to_string(range.maximum));
  }
  switch (ref.control->type) {
    case ControlType::Edit:
      return span(RawToText(ref.control->valueKind, range.minimum),
                  RawToText(ref.control->valueKind, range.maximum));
    case ControlType::ComboBox: {
      std::string items;
      for (const std::string& item : ItemTexts(ref.control->items))
        items += (items.empty() ? "" : ", ") + std::string(Trim(item));
      return "one of " + items + " or an item number " + span("0", std::to_string(range.maximum));
    }
    case ControlType::TrackBar:
      // The limits are spelled with the same doubling the pane uses, so the message quotes numbers
      // that can be typed back.
      if (IsPaneBar(ref)) {
        const bool doubled = Doubled(ref, slot);
        return span(RawToText(ref.pane->valueKind, range.minimum, doubled),
                    RawToText(ref.pane->valueKind, range.maximum, doubled));
      }
      return span(std::to_string(range.minimum), std::to_string(range.maximum));
    case ControlType::BitmapButton:
      return "0 (off) or 1 (on)";
    default:
      return {};
  }
}

ValuePlan Refused(std::string error) {
  ValuePlan plan;
  plan.error = std::move(error);
  return plan;
}

ValuePlan Accepted(int raw) {
  ValuePlan plan;
  plan.raw = raw;
  return plan;
}

}  // namespace

// An exact name wins; otherwise letter case is ignored. With a page given, the control must be on
// it. Without one, the first page in table order that shows the control is taken.
Lookup FindByName(std::string_view name, std::optional<Page> page, int outputMode) {
  const Catalog& catalog = TheCatalog();
  Lookup lookup;
  auto found = catalog.names.find(name);
  if (found == catalog.names.end()) {
    // A name typed in another letter case, when only one control fits.
    const std::string wanted = Lower(name);
    // The scan counts all matches instead of stopping at the first. If two names differ only in
    // letter case, a third spelling matches both and is refused rather than resolved to either of
    // them.
    int matches = 0;
    for (auto it = catalog.names.begin(); it != catalog.names.end(); ++it) {
      if (Lower(it->first) == wanted) {
        found = it;
        ++matches;
      }
    }
    if (matches != 1) {
      lookup.error = "no parameter is called " + JsonString(name) + " (see \"dump\" for the names)";
      return lookup;
    }
  }
  const std::vector<ParamAddress>& slots = found->second;
  auto onPage = [&](Page p) {
    std::optional<ParamAddress> best;
    for (ParamAddress a : slots) {
      // A control bound at two slots stands for the higher one, as its Tag does.
      if (PageShowsBlock(p, AddressBlock(a)) && (!best || a > *best)) best = a;
    }
    return best;
  };
  std::optional<ParamAddress> slot;
  Page chosen = Page::System;
  if (page) {
    slot = onPage(*page);
    chosen = *page;
    if (!slot) {
      lookup.error = found->first + " is not on page " + std::string(InfoOf(*page).name);
      return lookup;
    }
  } else {
    for (const PageInfo& info : Pages()) {
      if ((slot = onPage(info.page))) {
        chosen = info.page;
        break;
      }
    }
  }
  ParameterRef ref = RefAt(*slot, chosen, outputMode);
  // Only a lookup by name sets this. A Q edit named by name moves between the peak and shelf field
  // as the band type changes, while a Q reached by id or address stays on its own cell.
  ref.followsBandType = ref.control->type == ControlType::Edit && ref.control->valueKind == kKindEqQ;
  lookup.ref = ref;
  return lookup;
}

// The text is tried as it stands, then completed with an output mode. Only the existence of the id
// is asked here, so one mode is enough for the test.
bool IsParameterId(std::string_view text) {
  if (FindParameterId(text)) return true;
  return FindParameterId(IdWithOutputMode(text, kModeSing)) != nullptr;
}

Lookup FindById(std::string_view id, int outputMode) {
  const ParameterIdInfo* info = FindParameterId(IdWithOutputMode(id, outputMode));
  if (!info) {
    Lookup lookup;
    lookup.error = "no parameter has the id " + JsonString(id) + " (see \"list\" for the ids)";
    return lookup;
  }
  // From here the id acts like its address: page and mode come from the address lookup, and a Q
  // slot does not follow the band type.
  return FindByAddress(info->deviceAddress);
}

Lookup FindByAddress(ParamAddress deviceAddress) {
  const Catalog& catalog = TheCatalog();
  Lookup lookup;
  // Addresses with a control come first, with the page and mode the catalog recorded. That mode
  // belongs to the address and may differ from the one the processor is in.
  if (const auto it = catalog.byDevice.find(deviceAddress); it != catalog.byDevice.end()) {
    lookup.ref = RefAt(it->second.pageAddress, it->second.page, it->second.mode);
    return lookup;
  }
  const int block = AddressBlock(deviceAddress);
  const int index = AddressIndex(deviceAddress);
  // The block is checked before it is used as an index into BlockSizeTable, so the order of these
  // conditions matters.
  const bool data =
      block >= 0 && block < kDataBlockCount && index < BlockSizeTable[static_cast<std::size_t>(block)];
  const bool reg = block == kControlBlock && index <= kLastMirroredRegister;
  if (deviceAddress < 0 || (!data && !reg)) {
    lookup.error = "the processor has no parameter at " + AddressText(deviceAddress);
    return lookup;
  }
  // A selection under which the address reaches itself, so that a write lands there.
  ParameterRef ref;
  ref.pageAddress = deviceAddress;
  // The break below leaves only the page loop; the test of lookup.ref is what ends the mode loop
  // after a hit.
  for (int mode = kModeSing; mode <= kModeDecode && !lookup.ref; ++mode) {
    for (const PageInfo& info : Pages()) {
      const SelectionState selection = SelectionFor(info.page, mode);
      // Most selections can redirect an address to another block, so the search looks for one that
      // maps it to itself. Modes are tried in rising order and pages in table order, and the first
      // fit is kept.
      if (DeviceAddress(deviceAddress, selection) == deviceAddress) {
        ref.page = info.page;
        ref.selection = selection;
        lookup.ref = ref;
        break;
      }
    }
  }
  if (!lookup.ref) lookup.error = "no page reaches " + AddressText(deviceAddress);
  return lookup;
}

// Takes "0x" with one to four hex digits, or a decimal block and index such as "3.12". Whether the
// block really has that index is left to FindByAddress.
std::optional<ParamAddress> ParseAddress(std::string_view text) {
  // A bare "0x" is too short to enter here and is refused below for want of a dot.
  if (text.size() > 2 && (text.substr(0, 2) == "0x" || text.substr(0, 2) == "0X")) {
    const std::string_view digits = text.substr(2);
    if (digits.size() > 4) return std::nullopt;
    int value = 0;
    for (char c : digits) {
      if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
      // "1F" is read as 1, then 1 * 16 + ('f' - 'a' + 10) = 31.
      value =
          value * 16 + (std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::tolower(c) - 'a' + 10);
    }
    if (AddressBlock(value) > kControlBlock) return std::nullopt;
    return value;
  }
  const std::size_t dot = text.find('.');
  if (dot == std::string_view::npos) return std::nullopt;
  // WholeNumber refuses an empty half and a second dot, so "3.", ".5" and "1.2.3" all end as
  // nullopt.
  const std::optional<int> block = WholeNumber(text.substr(0, dot));
  const std::optional<int> index = WholeNumber(text.substr(dot + 1));
  if (!block || !index || *block > kControlBlock || *index > 255) return std::nullopt;
  return MakeAddress(*block, *index);
}

std::string AddressText(ParamAddress address) {
  char text[16];
  // The mask keeps the text at four digits even for a negative address, so -1 appears as 0xFFFF
  // and the buffer suffices.
  std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(address) & 0xFFFFu);
  return text;
}

// Works on a copy, so the caller's image keeps the page view it had. The result fits only refs
// with the same selection.
ParameterImage PulledFor(const ParameterImage& image, const SelectionState& selection) {
  ParameterImage pulled = image;
  LoadPageView(pulled, selection, selection.OutputMode);
  return pulled;
}

// The answer depends on the band type held in the image, so it must be asked again after that type
// has changed.
ParamAddress SlotAddress(const ParameterRef& ref, const ParameterImage& pulled) {
  return ref.followsBandType ? ResolveQField(ref.pageAddress, pulled) : ref.pageAddress;
}

ParamAddress DeviceAddressOf(const ParameterRef& ref, const ParameterImage& pulled) {
  return DeviceAddress(SlotAddress(ref, pulled), ref.selection);
}

Reading ReadParameter(const ParameterRef& ref, const ParameterImage& pulled, const DeviceStores& stores) {
  Reading reading;
  const ParamAddress slot = SlotAddress(ref, pulled);
  reading.address = DeviceAddress(slot, ref.selection);
  // Taken from the device cell and left unclamped, even where the text below shows something else.
  reading.raw = pulled.deviceAt(reading.address);
  reading.text = std::to_string(reading.raw);
  reading.id = IdForDeviceAddress(reading.address);
  reading.values = DescribeValues(ref, pulled);
  if (!ref.named()) return reading;
  reading.name = ref.control->name;
  reading.page = InfoOf(ref.page).name;
  const int raw = reading.raw;
  switch (ref.control->type) {
    case ControlType::Edit:
      reading.text = ShownText(ShowTarget::Edit, ref.control->valueKind, slot, raw, ref, pulled);
      break;
    case ControlType::TrackBar: {
      // The bar holds the value within its own range; its pane shows what the bar holds.
      const int held = std::clamp(raw, ref.control->minimum, ref.control->maximum);
      // With a bar of 0..180, a raw value of 200 is shown as 180 while reading.raw stays 200.
      reading.text = IsPaneBar(ref)
                         ? ShownText(ShowTarget::Pane, ref.pane->valueKind, slot, held, ref, pulled)
                         : std::to_string(held);
      break;
    }
    case ControlType::ComboBox: {
      // A value the list does not hold shows as no selection.
      reading.text.clear();
      if (slot == PresetRegister) {
        if (raw >= 0 && raw < kPresetCount)
          reading.text = presets::PresetEntryText(raw, stores.PresetNames[static_cast<std::size_t>(raw)]);
      } else if (const auto& items = ItemTexts(ref.control->items);
                 raw >= 0 && raw < static_cast<int>(items.size())) {
        reading.text = items[static_cast<std::size_t>(raw)];
      }
      break;
    }
    case ControlType::BitmapButton:
      // Any value other than 0 counts as on.
      reading.text = raw != 0 ? "1" : "0";
      break;
    default:
      break;
  }
  return reading;
}

std::vector<Reading> ReadAllNamed(const ParameterImage& image, const DeviceStores& stores) {
  // Preparing an image copies it whole and loads a view, so it is done once per pair of page and
  // mode and then shared by that pair's readings.
  std::map<std::pair<Page, int>, ParameterImage> pulled;
  std::vector<Reading> readings;
  for (const auto& [device, entry] : TheCatalog().byDevice) {
    const ParameterRef ref = RefAt(entry.pageAddress, entry.page, entry.mode);
    const auto key = std::make_pair(entry.page, entry.mode);
    auto view = pulled.find(key);
    if (view == pulled.end()) view = pulled.emplace(key, PulledFor(image, ref.selection)).first;
    readings.push_back(ReadParameter(ref, view->second, stores));
  }
  return readings;
}

std::vector<Reading> ReadAllIds(const ParameterImage& image, const DeviceStores& stores) {
  std::map<std::pair<Page, int>, ParameterImage> pulled;
  std::vector<Reading> readings;
  for (const ParameterIdInfo& info : ParameterIdTable()) {
    const Lookup lookup = FindByAddress(info.deviceAddress);
    // An id whose address leads to no parameter is left out without a message.
    if (!lookup.ref) continue;
    const ParameterRef& ref = *lookup.ref;
    // Page and mode suffice as the key because SelectionFor builds the whole selection from these
    // two.
    const auto key = std::make_pair(ref.page, ref.selection.OutputMode);
    auto view = pulled.find(key);
    if (view == pulled.end()) view = pulled.emplace(key, PulledFor(image, ref.selection)).first;
    readings.push_back(ReadParameter(ref, view->second, stores));
  }
  return readings;
}

ValueSpace DescribeValues(const ParameterRef& ref, const ParameterImage& pulled) {
  ValueSpace space;
  const ParamAddress slot = SlotAddress(ref, pulled);
  const ValueRange raw = RawRange(ref, slot, pulled);
  space.rawMinimum = raw.minimum;
  space.rawMaximum = raw.maximum;
  // Spells both raw limits in the kind's own text and takes the unit from the same kind, so the
  // three always agree.
  auto span = [&](int kind, bool doubled) {
    space.unit = UnitOf(kind);
    space.range = RawToText(kind, raw.minimum, doubled) + ".." + RawToText(kind, raw.maximum, doubled);
  };
  if (!ref.named()) {
    space.choices = SwitchWords(ref);
    if (space.choices.empty()) space.range = std::to_string(raw.minimum) + ".." + std::to_string(raw.maximum);
    return space;
  }
  switch (ref.control->type) {
    case ControlType::Edit:
      span(ref.control->valueKind, false);
      break;
    case ControlType::TrackBar:
      if (IsPaneBar(ref)) {
        span(ref.pane->valueKind, Doubled(ref, slot));
      } else {
        space.range = std::to_string(raw.minimum) + ".." + std::to_string(raw.maximum);
      }
      break;
    case ControlType::ComboBox:
      if (slot == PresetRegister) {
        // Raw 0..15 are presets 1..16, and 16..21 are MF1..MF6, as PresetDisplayNumber counts
        // them.
        space.range = "0..21 (presets 1..16, MF1..MF6)";
      } else {
        for (const std::string& item : ItemTexts(ref.control->items)) space.choices.emplace_back(Trim(item));
      }
      break;
    case ControlType::BitmapButton:
      space.choices = {"off", "on"};
      break;
    default:
      break;
  }
  return space;
}

// Refusals that depend only on the address come first, then the "raw:" form, then the reading that
// suits the control's type. Nothing is clamped: a value that does not fit gives an error naming
// what the parameter takes.
ValuePlan PlanValue(const ParameterRef& ref, std::string_view typed, const ParameterImage& pulled) {
  const ParamAddress slot = SlotAddress(ref, pulled);
  const ParamAddress device = DeviceAddress(slot, ref.selection);
  const std::string label = ref.named() ? ref.control->name : AddressText(device);
  const std::string_view text = Trim(typed);
  if (device == PresetRegister) return Refused("the current preset is changed with \"preset load\"");
  // Of the control block only the input level and input select registers can be set. The test
  // stands before the "raw:" form, so that form is bound by it too.
  if (AddressBlock(device) == kControlBlock && device != InputLevelRegister && device != InputSelectRegister)
    return Refused("register " + AddressText(device) + " cannot be set from here");
  if (text.empty()) return Refused("no value given for " + label);

  const ValueRange range = RawRange(ref, slot, pulled);
  const std::string takes = label + " takes " + RangeText(ref, slot, range);
  auto inRange = [&](int raw) { return raw >= range.minimum && raw <= range.maximum; };
  auto outOfRange = [&] { return Refused(JsonString(text) + " is out of range: " + takes); };
  auto notAValue = [&] { return Refused(JsonString(text) + " is not a value: " + takes); };

  // "raw:105" skips the conversion but not the range check. "raw:" with nothing after it is
  // treated as ordinary text.
  if (text.size() > 4 && Lower(text.substr(0, 4)) == "raw:") {
    const std::optional<int> raw = WholeNumber(Trim(text.substr(4)));
    if (!raw) return notAValue();
    if (!inRange(*raw))
      return Refused("raw value " + std::to_string(*raw) + " is out of range: " + label + " holds " +
                     std::to_string(range.minimum) + ".." + std::to_string(range.maximum));
    return Accepted(*raw);
  }

  if (!ref.named()) {
    const auto& words = SwitchWords(ref);
    for (std::size_t i = 0; i < words.size(); ++i) {
      // Only the typed side is lowered, so a word can match only if the id table spells it in
      // lower case.
      if (Lower(text) == words[i]) return Accepted(static_cast<int>(i));
    }
    const std::optional<int> raw = WholeNumber(text);
    if (!raw) return notAValue();
    return inRange(*raw) ? Accepted(*raw) : outOfRange();
  }

  switch (ref.control->type) {
    case ControlType::Edit: {
      // As the window's edit path: the typed number through the kind's conversion, but refused instead of
      // clamped when it lies outside what the edit can show.
      const int kind = ref.control->valueKind;
      const std::optional<double> number = TypedNumber(text, UnitOf(kind));
      if (!number) return notAValue();
      // Compared in the unit shown and before the conversion, so on an edit of -24.0dB..12.0dB a
      // typed 13 is refused instead of becoming the maximum.
      if (*number < ShownNumber(RawToText(kind, range.minimum)) ||
          *number > ShownNumber(RawToText(kind, range.maximum)))
        return outOfRange();
      // For the gain shown as an example in JsonText.h, a typed -3 becomes raw 105.
      const double raw = TextToRaw(kind, *number);
      // The slot's range is checked once more on the converted value, since the first test
      // compared only the shown numbers. The cast below drops any fraction.
      if (raw < range.minimum || raw > range.maximum) return outOfRange();
      return Accepted(static_cast<int>(raw));
    }
    case ControlType::ComboBox: {
      const auto& items = ItemTexts(ref.control->items);
      // Texts are tried before numbers, so an item whose text is itself a number wins over the
      // item with that position.
      for (std::size_t i = 0; i < items.size(); ++i) {
        if (Lower(Trim(items[i])) == Lower(text)) return Accepted(static_cast<int>(i));
      }
      const std::optional<int> raw = WholeNumber(text);
      if (!raw) return notAValue();
      return inRange(*raw) ? Accepted(*raw) : outOfRange();
    }
    case ControlType::TrackBar: {
      if (!IsPaneBar(ref)) {
        const std::optional<int> raw = WholeNumber(text);
        if (!raw) return notAValue();
        return inRange(*raw) ? Accepted(*raw) : outOfRange();
      }
      // A number as the pane shows it: the position whose text is nearest (the lower one on a tie).
      const int kind = ref.pane->valueKind;
      const bool doubled = Doubled(ref, slot);
      // A first pass compares whole texts without regard to spaces or case. It accepts texts such
      // as "Atk x 4", which TypedNumber would refuse because of the letters in front.
      for (int raw = range.minimum; raw <= range.maximum; ++raw) {
        if (WithoutSpaces(RawToText(kind, raw, doubled)) == WithoutSpaces(text)) return Accepted(raw);
      }
      const std::optional<double> number = TypedNumber(text, UnitOf(kind));
      if (!number) return notAValue();
      // This test takes the shown numbers to rise with the raw value, so the texts of the two raw
      // limits bound what may be typed.
      if (*number < ShownNumber(RawToText(kind, range.minimum, doubled)) ||
          *number > ShownNumber(RawToText(kind, range.maximum, doubled)))
        return outOfRange();
      int best = range.minimum;
      double bestDistance = std::numeric_limits<double>::infinity();
      for (int raw = range.minimum; raw <= range.maximum; ++raw) {
        const double distance = std::fabs(ShownNumber(RawToText(kind, raw, doubled)) - *number);
        // Strictly smaller, so an equal distance does not replace the earlier position. Between
        // 0.0 and 0.5 a typed 0.25 stays at 0.0.
        if (distance < bestDistance) {
          best = raw;
          bestDistance = distance;
        }
      }
      return Accepted(best);
    }
    case ControlType::BitmapButton: {
      // Exactly these four words count; "2" is reported as not a value rather than as out of
      // range.
      const std::string word = Lower(text);
      if (word == "0" || word == "off") return Accepted(0);
      if (word == "1" || word == "on") return Accepted(1);
      return notAValue();
    }
    default:
      return notAValue();
  }
}

// Returns the number counted from 0: "1" gives 0, "16" gives 15, "MF1" gives 16 and "mf6" gives
// 21. Spaces are not trimmed, and a leading zero as in "07" is refused.
std::optional<int> ParsePresetNumber(std::string_view text) {
  if (text.size() == 3 && Lower(text.substr(0, 2)) == "mf" && text[2] >= '1' && text[2] <= '6')
    return presets::kUserPresetCount + (text[2] - '1');
  if (text.empty() || text.size() > 2 || text[0] == '0') return std::nullopt;
  const std::optional<int> number = WholeNumber(text);
  if (!number || *number < 1 || *number > presets::kUserPresetCount) return std::nullopt;
  return *number - 1;
}

// The reverse of ParsePresetNumber: 15 gives "16" and 16 gives "MF1". The number is not checked,
// so callers must keep it within 0..21; 22 would come out as "MF7".
std::string PresetDisplayNumber(int number) {
  if (number < presets::kUserPresetCount) return std::to_string(number + 1);
  return "MF" + std::to_string(number - presets::kUserPresetCount + 1);
}

}  // namespace sonexa::cli
