// The parameter map: which control shows which parameter of the processor, as the pages present it.
// Plain data, fixed at build time. The ui builds its widgets from the control descriptions and fills its
// binding tables from the slot bindings; the address helpers here (LocateBand, ResolveQField) need no
// widgets at all.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "model/ParameterImage.h"
#include "model/ParameterModel.h"

namespace sonexa {

// The kind of control that shows a parameter or accompanies one; the ui maps each to one widget class.
enum class ControlType : int {
  Edit,          // numeric text edit (also the hidden placeholder edit)
  ComboBox,      // drop-down list
  TrackBar,      // slider
  ValuePane,     // read-only text showing a track bar's value
  SpinButtons,   // up/down pair that steps an edit
  Label,         // text label (band-type and band number labels)
  BitmapButton,  // two-state button keeping its state "0"/"1" in its Hint
  PushButton,    // plain button (dynamic-EQ trigger buttons)
  ScrollBar,     // band-strip scroll bar
};

// Fixed item lists of combo boxes.
enum class ItemList : int {
  None,            // filled at run time (or empty)
  Crossover,       // 13 high-pass / low-pass filter types
  BandType,        // "BYPSS", "PEQ", "LSEQ", "HSEQ"
  DynamicTrigger,  // "关闭", "低启动", "高启动"
  InputLevel,      // "0dB", "3dB", "6dB"
  InputSelect,     // "Auto", "IN1", "IN2", "OPTI"
};

// Texts of a fixed item list, in item order.
const std::vector<std::string>& ItemTexts(ItemList list);

// Who creates a control: the page builder, or the main window's own panels (the tables still bind it).
enum class ControlOwner : int { Page, Window };

// One control named by the map, with what it needs at creation.
struct ControlInfo {
  std::string name;
  ControlType type = ControlType::Edit;
  std::string hint;   // Hint at creation: a ValueKind, a role or a state; empty for none
  int valueKind = 0;  // ValueKind of edits, panes and band-type boxes, else 0
  int minimum = 0;    // track bar and scroll bar range
  int maximum = 0;
  ItemList items = ItemList::None;
  bool vertical = false;  // vertical track bars (EQ gain bars)
  ControlOwner owner = ControlOwner::Page;
};

// The three binding tables of a slot: the control that shows and edits the value, its read-only value
// pane, and up to four companions (band-type labels, gain bar, spin buttons, trigger buttons).
enum class BindingTable : int { Primary, Secondary, Extra };

struct SlotBinding {
  ParamAddress address = 0;  // page address of the slot
  BindingTable table = BindingTable::Primary;
  int extra = 0;        // sub-slot 0..3 in the extra table
  std::string control;  // objectName of the control
};

// The value pane beside a track bar is named like the bar with "Pane" for its last "Bar".
std::string PaneNameFor(const std::string& bar);

// Name of the hidden edit that fills reserved slots without a visible control.
inline constexpr const char* kPlaceholderEdit = "Example";

// Every slot binding of the map, in no particular order. A control may be bound at several slots.
const std::vector<SlotBinding>& ParameterMapBindings();

// Every control the map binds or the band strips hold (labels, spin buttons, scroll bars included), each
// once.
const std::vector<ControlInfo>& ControlInfos();
// The description of a named control, or nullptr.
const ControlInfo* FindControlInfo(std::string_view name);

// A band strip: the EQ bands of one page, one panel per band, all named by one pattern with the band
// number (from 1) appended.
struct EqStripLayout {
  int block = 0;       // template block the strip is bound at
  int bandCount = 0;   // band panels
  int blockClass = 0;  // selects the band number labels
  std::string typeBox, bypassLabel, peakLabel, lowShelfLabel, highShelfLabel;
  std::string frequencyEdit, gainEdit, qEdit, gainBar, qSpin, numberLabel;
  bool spinOnShelf = false;  // spin buttons bound at the shelf-Q slot instead of the peaking-Q slot
  int gainMinimum = 0;       // lowest raw gain of the gain bar
  int visibleBands = 0;      // bands in view at once when the strip scrolls, 0 when all fit
  std::string scrollBar;     // band-strip scroll bar, empty when all bands fit
  std::string scrollBox;     // the scrolled strip, empty when all bands fit
};

// The strips of the music, microphone, echo, reverb, output, hidden-EQ and dynamic-EQ pages.
const std::vector<EqStripLayout>& EqStrips();
// The strip bound at a template block, or nullptr.
const EqStripLayout* EqStripForBlock(int block);
// Name of a strip control for band `band` (from 0): the pattern with band + 1 appended.
std::string BandControlName(const std::string& pattern, int band);
// Width in pixels of one band panel; a strip scrolls by this much per scroll-bar step.
inline constexpr int kBandPanelWidth = 65;

// Ordered control lists.
enum class ControlListId : int {
  PageTabs,        // the ten page tab buttons
  EffectTabs,      // echo A, echo B, reverb
  HiddenTabs,      // music, microphone A, microphone B variants of the hidden EQ
  OutputModes,     // sing, disco, decode
  ChannelCopy,     // left, same, right
  UserPresets,     // the four user preset buttons
  FactoryPresets,  // the six factory preset buttons
};
const std::vector<std::string>& ControlList(ControlListId list);
// Band number labels of a BlockClass (0..5 and 8), in band order; empty for other classes.
const std::vector<std::string>& BandNumberLabels(int blockClass);

// Where an address lies in the EQ of its block.
inline constexpr int kNoBandField = 255;
struct BandLocation {
  int band = 0;
  int field = kNoBandField;  // 0 type, 1 frequency, 2 gain, 3 peaking Q, 4 shelf Q, 255 not in a band
};
// Band and field of an address. The high-pass and low-pass filters are the bands after the last EQ band
// (field 0 for their type and frequency slots); the dynamic-EQ block has its bands 10 indexes apart.
// Indexes before the first band or past the last give band 0, field 255.
BandLocation LocateBand(ParamAddress a);
// For an EQ Q slot: the peaking-Q or shelf-Q address of its band, chosen by the band's type in the view
// image (below 2 peaking, else shelf). Any other address comes back unchanged.
ParamAddress ResolveQField(ParamAddress a, const ParameterImage& image);

// The device-image addresses of every low-pass frequency slot, and the value they are seeded with before
// the first download (20200 Hz), so that an unread image does not cut the response curve at 19.7 Hz.
std::vector<ParamAddress> LowPassFrequencyAddresses();
inline constexpr int kLowPassSeed = 360;
// The same seed as device words, to store through the model.
std::vector<WordValue> LowPassSeedWords();
void SeedLowPassFrequencies(ParameterImage& image);

}  // namespace sonexa
