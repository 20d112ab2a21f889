// One processor parameter as the console tool reads and writes it: found by its id (music.eq3.gain), by
// the name of the control that shows it in the window or by its device address, shown with the window's
// text, and typed as a user would type it into that control. Plain functions on a device image; nothing
// here sends.
//
// A parameter is reached through a page (a selection of the window) and the page address of its slot,
// exactly as the window reaches it, so the device address, the text (Q slot by band type, the
// subwoofer's doubled music level) and the clamping are the window's own.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/PageNames.h"
#include "model/DeviceStores.h"
#include "model/ParameterImage.h"
#include "model/ParameterMap.h"

namespace sonexa::cli {

// Where a parameter is and what shows it.
struct ParameterRef {
  const ControlInfo* control = nullptr;  // the control that shows and edits it; nullptr: no named control
  const ControlInfo* pane = nullptr;     // the value pane beside a track bar
  Page page = Page::System;              // the page that shows it (any page that reaches it when unnamed)
  SelectionState selection;              // the window's selection on that page
  ParamAddress pageAddress = 0;          // the slot's page address
  bool followsBandType = false;          // a Q edit named by name: its band's type picks the Q slot

  bool named() const { return control != nullptr; }
};

// A lookup: the parameter, or why there is none.
struct Lookup {
  std::optional<ParameterRef> ref;
  std::string error;
};

// By the name of a control bound to the parameter (the edit, track bar, pane, combo box or button; names
// are matched exactly, else case-insensitively when that is unambiguous). Without `page` the first page
// that shows the control is taken (mic-a for the microphone page, main-l for the outputs, ...); a page
// that does not show the control is an error. Output pages address the output mode given.
Lookup FindByName(std::string_view name, std::optional<Page> page, int outputMode);
// By parameter id ("music.eq3.gain"); output ids may leave out their sound mode ("out.sub.hpf.freq"),
// which then is `outputMode`. The parameter comes as FindByAddress gives its device address.
Lookup FindById(std::string_view id, int outputMode);
// True when the text is an id or an output id without its sound mode.
bool IsParameterId(std::string_view text);
// By device address. Named parameters come with their control and a page that reaches them (output blocks
// of every output mode are reachable); other addresses must lie in blocks 0..29 below the block's size or
// be control-block registers 0..20.
Lookup FindByAddress(ParamAddress deviceAddress);
// "B.I" with decimal block and index ("0.12"), or "0x" and four hexadecimal digits ("0x000C").
std::optional<ParamAddress> ParseAddress(std::string_view text);
// "0x000C".
std::string AddressText(ParamAddress address);

// The device image pulled into its view for the parameter's page, as the window's page refresh does.
ParameterImage PulledFor(const ParameterImage& image, const SelectionState& selection);

// The page address a write goes to: a Q edit named by name resolved by its band's type in `pulled`.
ParamAddress SlotAddress(const ParameterRef& ref, const ParameterImage& pulled);
ParamAddress DeviceAddressOf(const ParameterRef& ref, const ParameterImage& pulled);

// What a parameter takes: its unit, its range as the window shows it or its choices, and its raw range.
struct ValueSpace {
  std::string unit;                  // "dB", "Hz", "%", ...; empty for none
  std::string range;                 // "-24.0dB..12.0dB"; empty when `choices` says it
  std::vector<std::string> choices;  // item texts or switch words for the raw values 0, 1, ...
  int rawMinimum = 0;
  int rawMaximum = 0;
};
// Judged at the slot the parameter reads in `pulled`; an EQ Q slot reached by id or address takes the
// range of its own field (the shelf Q 0.40..1.60, the peaking Q 0.40..128.00).
ValueSpace DescribeValues(const ParameterRef& ref, const ParameterImage& pulled);

// A parameter as the window shows it.
struct Reading {
  std::string id;            // empty: the address has no id
  std::string name;          // empty: no named control
  std::string page;          // empty when unnamed
  ParamAddress address = 0;  // device address
  int raw = 0;
  std::string text;  // the window's text; the raw number without a named control
  ValueSpace values;
};
// Reads the parameter from `pulled` (see PulledFor). Edits and panes show the text of their kind (panes
// after their track bar's range), combo boxes their item, buttons "0" or "1", the preset box "3-KTV".
Reading ReadParameter(const ParameterRef& ref, const ParameterImage& pulled, const DeviceStores& stores);
// Every named parameter of every page, once per device address, in address order.
std::vector<Reading> ReadAllNamed(const ParameterImage& image, const DeviceStores& stores);
// Every parameter with an id, in the order of the id table.
std::vector<Reading> ReadAllIds(const ParameterImage& image, const DeviceStores& stores);

// A typed value turned into the raw value to write, or why it cannot be written.
struct ValuePlan {
  std::optional<int> raw;
  std::string error;
};
// Edits take a number as the window's edit path does (digits, "-", "." and the kind's unit, then the
// kind's conversion), track bars a number as their pane shows it (the nearest value the pane can show),
// combo boxes an item text or index, buttons 0/1/on/off, addresses without a control a whole number.
// "raw:N" gives the raw value itself. Numbers outside what the control can show, and raw values outside
// its range, are refused rather than clamped. The current preset and the other control-block registers
// (but the input level and input select) are refused.
ValuePlan PlanValue(const ParameterRef& ref, std::string_view typed, const ParameterImage& pulled);

// Preset numbers as users count them: "1".."16" for the user modes (0..15), "MF1".."MF6" for the
// factory modes (16..21, letters in either case).
std::optional<int> ParsePresetNumber(std::string_view text);
std::string PresetDisplayNumber(int number);

}  // namespace sonexa::cli
