// The parameter map written out block by block, built once on first use; see ParameterMap.h.
// Controls are bound at the template block of their page: block 2 for both microphones, 6 for the outputs
// (the right channel's delay and mute at 9 and 15).

#include "model/ParameterMap.h"

#include <map>
#include <utility>

namespace sonexa {

namespace {

// ValueKind numbers carried by the controls of the map.
constexpr int kKindBandType = 1;
constexpr int kKindEqFrequency = 2;
constexpr int kKindEqGain = 3;
constexpr int kKindEqQ = 4;
constexpr int kKindInputGain = 5;

// Upper end shared by the gain bars of all strips; the lower end comes from the strip itself, so
// the dynamic EQ can run 60 to 180.
constexpr int kGainBarMaximum = 180;

// Collects the whole map in its constructor. A control's properties go into infos once per name,
// while bindings tie parameter slots to control names, so one control can serve several slots and
// one slot several controls. Code that runs inside the constructor must not call Data(), because
// the static object there is still being built.
struct MapData {
  std::vector<SlotBinding> bindings;
  std::vector<ControlInfo> infos;
  // Holds positions in infos rather than pointers, since infos reallocates while it grows. The
  // transparent comparator lets FindControlInfo search with a string_view without building a
  // string.
  std::map<std::string, size_t, std::less<>> byName;
  std::vector<EqStripLayout> strips;

  // The first description of a name wins and later ones are dropped without notice. Shared
  // controls rely on this: the placeholder edit, the Q edits and the right channel's delay bar are
  // described repeatedly but get one entry each.
  void Describe(ControlInfo info) {
    if (byName.count(info.name)) return;
    // The size is read before the push, so it is the position the new entry is about to take.
    // Swapping the two statements would make every lookup land one entry too far.
    byName.emplace(info.name, infos.size());
    infos.push_back(std::move(info));
  }
  // Unlike Describe, this drops no duplicates: each call adds a binding. The extra number tells
  // apart several controls in the Extra table of one slot, such as the four type labels of an EQ
  // band, numbered 0 to 3.
  void Bind(int block, int index, BindingTable table, int extra, const std::string& control) {
    bindings.push_back(SlotBinding{MakeAddress(block, index), table, extra, control});
  }

  // A reserved slot without a visible control.
  void Placeholder(int block, int index) {
    ControlInfo info;
    info.name = kPlaceholderEdit;
    info.type = ControlType::Edit;
    info.hint = "0";
    Describe(info);
    // The same name stands in for both the control and its pane, so lookups in either table find
    // an entry for a reserved slot.
    Bind(block, index, BindingTable::Primary, 0, kPlaceholderEdit);
    Bind(block, index, BindingTable::Secondary, 0, kPlaceholderEdit);
  }

  // A track bar with its value pane; the pane's Hint is its ValueKind ("0" on the volume panes).
  void Bar(int block, int index, const std::string& bar, int minimum, int maximum, int kind,
           ControlOwner owner = ControlOwner::Page, const std::string& barHint = {}) {
    ControlInfo info;
    info.name = bar;
    info.type = ControlType::TrackBar;
    info.hint = barHint;
    info.minimum = minimum;
    info.maximum = maximum;
    info.owner = owner;
    Describe(info);
    ControlInfo pane;
    // The bar's name has to contain "Bar". Without it PaneNameFor would return the name unchanged,
    // Describe would drop the pane as a duplicate, and both bindings would point at the bar.
    pane.name = PaneNameFor(bar);
    pane.type = ControlType::ValuePane;
    pane.hint = std::to_string(kind);
    // The kind is set on the pane and not on the bar, whose own hint is free for other uses such
    // as the volume roles of block 29.
    pane.valueKind = kind;
    pane.minimum = minimum;
    pane.maximum = maximum;
    pane.owner = owner;
    Describe(pane);
    // Describe takes its argument by value and moves from that copy, so the names are still intact
    // here.
    Bind(block, index, BindingTable::Primary, 0, info.name);
    Bind(block, index, BindingTable::Secondary, 0, pane.name);
  }

  // A numeric edit; kind 5 edits (music input gains) carry spin buttons in the extra table.
  void Edit(int block, int index, const std::string& name, int kind, const std::string& spin = {}) {
    ControlInfo info;
    info.name = name;
    info.type = ControlType::Edit;
    info.hint = std::to_string(kind);
    info.valueKind = kind;
    Describe(info);
    Bind(block, index, BindingTable::Primary, 0, name);
    // An empty spin name means no spin buttons. Strip uses that for the Q edits and places the
    // spin itself, because the edit is bound to two slots and the spin to one.
    if (!spin.empty()) SpinAt(block, index, spin);
  }

  void SpinAt(int block, int index, const std::string& spin) {
    ControlInfo info;
    info.name = spin;
    info.type = ControlType::SpinButtons;
    Describe(info);
    Bind(block, index, BindingTable::Extra, 0, spin);
  }

  void Combo(int block, int index, const std::string& name, ItemList items, const std::string& hint = {},
             ControlOwner owner = ControlOwner::Page) {
    ControlInfo info;
    info.name = name;
    info.type = ControlType::ComboBox;
    info.hint = hint;
    info.items = items;
    info.owner = owner;
    Describe(info);
    Bind(block, index, BindingTable::Primary, 0, name);
  }

  // High-pass and low-pass type boxes carry the role 20 / 21 in their Hint.
  void Crossover(int block, int hpTypeIndex, const std::string& hpBox, const std::string& hpBar,
                 int lpTypeIndex, const std::string& lpBox, const std::string& lpBar) {
    // The frequency slot directly follows its type slot, so callers pass type indexes alone: 4 and
    // 6 for music cover slots 4 to 7. FilterSlotsOf repeats these positions, and LocateBand
    // depends on the two agreeing, so change them together.
    Combo(block, hpTypeIndex, hpBox, ItemList::Crossover, "20");
    Bar(block, hpTypeIndex + 1, hpBar, 0, 361, 6);
    Combo(block, lpTypeIndex, lpBox, ItemList::Crossover, "21");
    Bar(block, lpTypeIndex + 1, lpBar, 0, 361, 6);
  }

  // A two-state bitmap button (phase, mute, EQ pass); it starts released, Hint "0".
  void Toggle(int block, int index, const std::string& name, ControlOwner owner = ControlOwner::Page) {
    ControlInfo info;
    info.name = name;
    info.type = ControlType::BitmapButton;
    info.hint = "0";
    info.owner = owner;
    Describe(info);
    Bind(block, index, BindingTable::Primary, 0, name);
  }

  // Expands one strip into the controls of all its bands. Slot positions come from EqBandAddress,
  // and control names from the strip's patterns with the band number appended, so band 0 of music
  // gets MusFreEdit1 at slot 11.
  void Strip(const EqStripLayout& strip) {
    strips.push_back(strip);
    // The table is indexed without a range check, so the strip's block must be 0 to 30. For block
    // 1 the value is the layout marker 258, not a slot, which is why positions go through
    // EqBandAddress instead of being added up here.
    const int base = EqBaseTable[strip.block];
    for (int band = 0; band < strip.bandCount; ++band) {
      const auto at = [&](int field) { return EqBandAddress(base, band, field); };
      const auto name = [&](const std::string& pattern) { return BandControlName(pattern, band); };

      ControlInfo typeBox;
      typeBox.name = name(strip.typeBox);
      typeBox.type = ControlType::ComboBox;
      typeBox.hint = std::to_string(kKindBandType);
      typeBox.valueKind = kKindBandType;
      typeBox.items = ItemList::BandType;
      Describe(typeBox);
      Bind(strip.block, at(kEqType), BindingTable::Primary, 0, typeBox.name);
      // The order bypass, peak, low shelf, high shelf has to match the BandType texts in
      // ItemTexts, since the position k becomes both the label's hint and its number in the Extra
      // table.
      const std::string labels[4] = {strip.bypassLabel, strip.peakLabel, strip.lowShelfLabel,
                                     strip.highShelfLabel};
      for (int k = 0; k < 4; ++k) {
        ControlInfo label;
        label.name = name(labels[k]);
        label.type = ControlType::Label;
        label.hint = std::to_string(k);
        Describe(label);
        Bind(strip.block, at(kEqType), BindingTable::Extra, k, label.name);
      }

      Edit(strip.block, at(kEqFrequency), name(strip.frequencyEdit), kKindEqFrequency);

      Edit(strip.block, at(kEqGain), name(strip.gainEdit), kKindEqGain);
      ControlInfo gainBar;
      gainBar.name = name(strip.gainBar);
      gainBar.type = ControlType::TrackBar;
      gainBar.minimum = strip.gainMinimum;
      gainBar.maximum = kGainBarMaximum;
      gainBar.vertical = true;
      Describe(gainBar);
      // The gain edit already holds the Primary binding of this slot, so the bar goes into the
      // Extra table.
      Bind(strip.block, at(kEqGain), BindingTable::Extra, 0, gainBar.name);

      // One Q edit serves both Q slots of the band.
      Edit(strip.block, at(kEqPeakQ), name(strip.qEdit), kKindEqQ);
      // Adds a binding but no new description, as the name was already described for the peak-Q
      // slot. ResolveQField later decides which of the two slots is meant.
      Edit(strip.block, at(kEqShelfQ), name(strip.qEdit), kKindEqQ);
      SpinAt(strip.block, at(strip.spinOnShelf ? kEqShelfQ : kEqPeakQ), name(strip.qSpin));

      // Described but not bound: the number label shows no parameter, just the band number counted
      // from 1.
      ControlInfo number;
      number.name = name(strip.numberLabel);
      number.type = ControlType::Label;
      number.hint = std::to_string(band + 1);
      Describe(number);
    }
    if (!strip.scrollBar.empty()) {
      ControlInfo bar;
      bar.name = strip.scrollBar;
      bar.type = ControlType::ScrollBar;
      bar.minimum = 0;
      // The highest first visible band: music with 15 bands and 9 visible scrolls 0 to 6, the
      // microphone with 20 and 8 scrolls 0 to 12. Strips that pass 0 visible bands also pass no
      // scroll bar name and never get here.
      bar.maximum = strip.bandCount - strip.visibleBands;
      Describe(bar);
    }
  }

  MapData() {
    // Block 0, music.
    Edit(0, 0, "MusGain1Edit", kKindInputGain, "MusGain1UpDown");
    Edit(0, 1, "MusGain2Edit", kKindInputGain, "MusGain2UpDown");
    Edit(0, 2, "MusGain3Edit", kKindInputGain, "MusGain3UpDown");
    Bar(0, 3, "MusPitchBar", 0, 14, 21);
    Crossover(0, 4, "MusHPTypeBox", "MusHPFREBar", 6, "MusLPTypeBox", "MusLPFREBar");
    // Slot 8 is kMusicLinkIndex, the setting BankTransform consults, so moving this control means
    // changing that constant too.
    Toggle(0, 8, "MusEQAllpassBtn", ControlOwner::Window);
    // The placeholders of the blocks with EQ bands fill the slots not taken by other controls
    // before the bands: here slot 9, between the filters ending at 7, the button at 8 and the EQ
    // base 10.
    Placeholder(0, 9);
    Strip(
        MakeStrip(0, 15, 0, "Mus", "MusQUpDownBtn", "MusEQPointLabel", 9, "MusPanScrollBar", "MusScrollBox"));

    // Block 1, dynamic EQ: three bands, each with a trigger type and its own dynamics.
    Placeholder(1, 0);
    for (int band = 0; band < 3; ++band) {
      // Each band takes ten slots: the trigger at first, the five EQ fields at first + 1 to first
      // + 5, the dynamics at first + 6 to first + 9. Band 1 starts at 11, so its EQ fields are 12
      // to 16, the same slots EqBandAddress gives for base 258.
      const int first = 1 + 10 * band;
      const std::string n = std::to_string(band + 1);
      Combo(1, first, "DEQTypeBox" + n, ItemList::DynamicTrigger);
      const std::string triggers[3] = {"DEQTYpeOffBtn" + n, "DEQTYpeBelowBtn" + n, "DEQTYpeAboveBtn" + n};
      for (int k = 0; k < 3; ++k) {
        ControlInfo button;
        button.name = triggers[k];
        button.type = ControlType::PushButton;
        Describe(button);
        Bind(1, first, BindingTable::Extra, k, button.name);
      }
      Bar(1, first + 6, "DEQRmsLevelBar" + n, 0, 60, 20);
      Bar(1, first + 7, "DEQRmsAttackBar" + n, 0, 19, 17);
      Bar(1, first + 8, "DEQRmsReleaseBar" + n, 0, 7, 16);
      Bar(1, first + 9, "DEQRmsRatioBar" + n, 0, 40, 15);
    }
    {
      // Filled in by hand because several names break the prefix pattern of MakeStrip, for example
      // DEQLEQBtn for the low shelf and DEQGainBar for the gain bar.
      EqStripLayout deq;
      deq.block = 1;
      deq.bandCount = 3;
      deq.blockClass = 8;
      deq.typeBox = "DEQModeBox";
      deq.bypassLabel = "DEQBYBtn";
      deq.peakLabel = "DEQPEQBtn";
      deq.lowShelfLabel = "DEQLEQBtn";
      deq.highShelfLabel = "DEQHEQBtn";
      deq.frequencyEdit = "DEQFreEdit";
      deq.gainEdit = "DEQGainEdit";
      deq.qEdit = "DEQQEdit";
      deq.gainBar = "DEQGainBar";
      deq.qSpin = "DEQQUpDownBtn";
      deq.numberLabel = "DEQPointLabel";
      deq.gainMinimum = 60;
      Strip(deq);
    }

    // Blocks 2 and 3, microphones (bound at block 2).
    Bar(2, 0, "MicInputGainBar", 0, 40, 22);
    Bar(2, 1, "MicFBEBar", 0, 4, 23);
    Bar(2, 2, "MicNoiseLevelBar", 0, 60, 24);
    Bar(2, 3, "MicNoiseAttackBar", 0, 19, 17);
    Bar(2, 4, "MicNoiseReleaseBar", 0, 7, 16);
    Bar(2, 5, "MicRmsLevelBar", 0, 34, 25);
    Bar(2, 6, "MicRmsAttackBar", 0, 19, 17);
    Bar(2, 7, "MicRmsReleaseBar", 0, 7, 16);
    Bar(2, 8, "MicRmsRatioBar", 0, 40, 15);
    Crossover(2, 9, "MicHPTypeBox", "MicHPFreBar", 11, "MicLPTypeBox", "MicLPFreBar");
    Placeholder(2, 13);
    Placeholder(2, 14);
    Strip(
        MakeStrip(2, 20, 1, "Mic", "MIcQUpDownBtn", "MicEQPointLabel", 8, "MicPanScrollBar", "MicScrollBox"));

    // Blocks 4 and 24, echoes (bound at block 4).
    Bar(4, 0, "EchoEffLevelBar", 0, 100, 8);
    Toggle(4, 1, "EchoEffPhaseBtn");
    Bar(4, 2, "EchoDirectLevelBar", 0, 100, 8);
    Toggle(4, 3, "EchoDirectPhaseBtn");
    Bar(4, 4, "EchoPreDelayBar", 0, 250, 26);
    Bar(4, 5, "EchoTimeBar", 0, 250, 11);
    Bar(4, 6, "EchoRepeatBar", 0, 90, 8);
    Bar(4, 7, "EchoRPreDelayBar", 0, 50, 8);
    Bar(4, 8, "EchoRTimeBar", 0, 100, 10);
    Crossover(4, 9, "EchoHPTypeBox", "EchoHPFreBar", 11, "EchoLPTypeBox", "EchoLPFreBar");
    Placeholder(4, 13);
    Strip(MakeStrip(4, 7, 2, "Echo", "EchoQUpDownBtn", "EffEQPointLabel", 0, {}, {}));

    // Block 5, reverb.
    Bar(5, 0, "RvbEffLevelBar", 0, 100, 8);
    Toggle(5, 1, "RvbEffPhaseBtn");
    Bar(5, 2, "RvbDirectLevelBar", 0, 100, 8);
    Toggle(5, 3, "RvbDirectPhaseBtn");
    Bar(5, 4, "RvbPreDelayBar", 0, 100, 11);
    Bar(5, 5, "RvbTimeBar", 0, 80, 12);
    Crossover(5, 6, "RvbHPTypeBox", "RvbHPFreBar", 8, "RvbLPTypeBox", "RvbLPFreBar");
    Placeholder(5, 10);
    Strip(MakeStrip(5, 7, 5, "Rvb", "RvbQUpDownBtn", "RvbEQPointLabel", 0, {}, {}));

    // Blocks 6 to 23, outputs (bound at block 6; the right channel's delay and mute at blocks 9 and 15).
    const char* mixer[5] = {"Mus", "Mic", "EchoA", "EchoB", "Rvb"};
    for (int k = 0; k < 5; ++k) {
      // Level and phase alternate per source: Mus takes slots 0 and 1, Mic 2 and 3, up to Rvb at 8
      // and 9.
      Bar(6, 2 * k, std::string("Main") + mixer[k] + "LevelBar", 0, 200, 9);
      Toggle(6, 2 * k + 1, std::string("Main") + mixer[k] + "PhaseBtn");
    }
    Bar(6, 10, "MainLdelayBar", 0, 500, 18);
    Toggle(6, 11, "MainLmuteBtn");
    // Both passes use the same two names, so each control is described once and bound in both
    // blocks.
    for (int block : {9, 15}) {
      Bar(block, 10, "MainRdelayBar", 0, 500, 18);
      Toggle(block, 11, "MainRmuteBtn");
    }
    Bar(6, 12, "MainRmsLevelBar", 0, 34, 14);
    Bar(6, 13, "MainRmsAttackBar", 0, 19, 17);
    Bar(6, 14, "MainRmsReleaseBar", 0, 7, 16);
    Bar(6, 15, "MainRmsRatioBar", 0, 40, 15);
    Crossover(6, 16, "MainHPTypeBox", "MainMusHPFreBar", 18, "MainLPTypeBox", "MainMusLPFreBar");
    Placeholder(6, 20);
    Strip(MakeStrip(6, 10, 3, "Main", "MainQUpDownBtn", "MainEQPointLabel", 5, "MainPanScrollBar",
                    "MainScrollBox"));

    // Blocks 25 to 27, hidden EQ (bound at block 25); its spin buttons sit on the shelf-Q slot.
    Placeholder(25, 0);
    {
      EqStripLayout hidden = MakeStrip(25, 5, 4, "Hint", "HintQUpDownBtn", "HintEQPointLabel", 0, {}, {});
      // MakeStrip leaves this field at its default, so it must be set before Strip reads it. Band
      // 0 then has its spin buttons at slot 5 (base 1 plus field 4) instead of slot 4.
      hidden.spinOnShelf = true;
      Strip(hidden);
    }

    // Block 29, volumes of the right-hand panel: current, start and maximum of each source.
    const char* volumes[9] = {"SysMicNormalVolBar", "SysMusNormalVolBar", "SysEffNormalVolBar",
                              "SysMicStartVolBar",  "SysMicMaxVolBar",    "SysMusStartVolBar",
                              "SysMusMaxVolBar",    "SysEffStartVolBar",  "SysEffMaxVolBar"};
    // Goes into the bar's hint, parallel to the names above: 0 current, 1 start, 2 maximum. Both
    // arrays must keep the slot order of block 29.
    const char* roles[9] = {"0", "0", "0", "1", "2", "1", "2", "1", "2"};
    for (int index = 0; index < 9; ++index) {
      Bar(29, index, volumes[index], 0, 84, 0, ControlOwner::Window, roles[index]);
    }

    // Block 30, control block: the preset box on the right-hand panel, the input boxes on the music page.
    Combo(30, 2, "SysModeBox", ItemList::None, {}, ControlOwner::Window);
    Combo(30, 3, "SysMusInputLevelBox", ItemList::InputLevel);
    Combo(30, 20, "SysInputBox", ItemList::InputSelect);
  }

  // Derives the regular control names from the prefix. The spin and number label patterns are
  // passed separately because they do not always follow it, as EffEQPointLabel on the Echo strip
  // shows. The names are still patterns here; Strip appends the band number.
  static EqStripLayout MakeStrip(int block, int bands, int blockClass, const std::string& prefix,
                                 const std::string& spin, const std::string& numberLabel, int visible,
                                 const std::string& scrollBar, const std::string& scrollBox) {
    EqStripLayout strip;
    strip.block = block;
    strip.bandCount = bands;
    strip.blockClass = blockClass;
    strip.typeBox = prefix + "ModeBox";
    strip.bypassLabel = prefix + "BYBtn";
    strip.peakLabel = prefix + "PEQBtn";
    strip.lowShelfLabel = prefix + "LSQBtn";
    strip.highShelfLabel = prefix + "HSQBtn";
    strip.frequencyEdit = prefix + "FreEdit";
    strip.gainEdit = prefix + "GainEdit";
    strip.qEdit = prefix + "QEdit";
    strip.gainBar = prefix + "EQGainBar";
    strip.qSpin = spin;
    strip.numberLabel = numberLabel;
    strip.visibleBands = visible;
    strip.scrollBar = scrollBar;
    strip.scrollBox = scrollBox;
    return strip;
  }
};

// The function-local static is built on the first call, and C++ makes that initialization
// thread-safe. The object is const from then on, so references and pointers handed out by the
// functions below stay valid until the program ends.
const MapData& Data() {
  static const MapData data;
  return data;
}

// Both ends are included; a last number below the first gives an empty list.
std::vector<std::string> Numbered(const std::string& pattern, int first, int last) {
  std::vector<std::string> names;
  for (int n = first; n <= last; ++n) names.push_back(pattern + std::to_string(n));
  return names;
}

// The slots of the high-pass and low-pass filters of a template block: HP type, HP frequency, LP type,
// LP frequency; -1 for blocks without filters.
struct FilterSlots {
  // An index from a non-negative address is 0 to 255, so -1 can never match one and needs no
  // separate test in LocateBand.
  int hpType = -1, hpFrequency = -1, lpType = -1, lpFrequency = -1;
};

// Takes a template block, so pass real blocks through TemplateBlock first: block 3 given directly
// would look like a block without filters.
FilterSlots FilterSlotsOf(int templateBlock) {
  switch (templateBlock) {
    case 0:
      return {4, 5, 6, 7};
    case 2:
      return {9, 10, 11, 12};
    case 4:
      return {9, 10, 11, 12};
    case 5:
      return {6, 7, 8, 9};
    case 6:
      return {16, 17, 18, 19};
    default:
      return {};
  }
}

// The block whose page layout a block shares.
int TemplateBlock(int block) {
  if (block == 3) return 2;
  if (block == 24) return 4;
  if (block >= 6 && block <= 23) return 6;
  if (block == 26 || block == 27) return 25;
  return block;
}

}  // namespace

const std::vector<std::string>& ItemTexts(ItemList list) {
  static const std::vector<std::string> none;
  static const std::vector<std::string> crossover = {
      "Bypass",      "6dB 1st ",         "12dB Besse",     "12dB Butterworth", "12dB Link-Riley",
      "18dB Bessel", "18dB Butterworth", "24dB Bessel",    "24dB Butterworth", "24dB Link-Riley",
      "36dB Bessel", "36dB Butterworth", "36dB Link-Riley"};
  static const std::vector<std::string> bandType = {"BYPSS", "PEQ", "LSEQ", "HSEQ"};
  static const std::vector<std::string> trigger = {"关闭", "低启动", "高启动"};
  static const std::vector<std::string> inputLevel = {"0dB", "3dB", "6dB"};
  static const std::vector<std::string> inputSelect = {"Auto", "IN1", "IN2", "OPTI"};
  switch (list) {
    case ItemList::Crossover:
      return crossover;
    case ItemList::BandType:
      return bandType;
    case ItemList::DynamicTrigger:
      return trigger;
    case ItemList::InputLevel:
      return inputLevel;
    case ItemList::InputSelect:
      return inputSelect;
    // None, like any value outside the enumeration, falls through to the shared empty list, so
    // callers always get a valid reference.
    case ItemList::None:
      break;
  }
  return none;
}

std::string PaneNameFor(const std::string& bar) {
  std::string pane = bar;
  // Replaces the last "Bar" and keeps what follows it, so DEQRmsLevelBar1 becomes
  // DEQRmsLevelPane1.
  const auto at = pane.rfind("Bar");
  if (at != std::string::npos) pane.replace(at, 3, "Pane");
  return pane;
}

const std::vector<SlotBinding>& ParameterMapBindings() {
  return Data().bindings;
}

const std::vector<ControlInfo>& ControlInfos() {
  return Data().infos;
}

const ControlInfo* FindControlInfo(std::string_view name) {
  const auto& data = Data();
  const auto it = data.byName.find(name);
  // Returns null for an unknown name.
  return it == data.byName.end() ? nullptr : &data.infos[it->second];
}

const std::vector<EqStripLayout>& EqStrips() {
  return Data().strips;
}

// Finds a strip just under the block it was recorded at, which is the template block. Block 6
// gives the output strip, while block 7 gives null although it has the same layout.
const EqStripLayout* EqStripForBlock(int block) {
  for (const auto& strip : Data().strips) {
    if (strip.block == block) return &strip;
  }
  return nullptr;
}

std::string BandControlName(const std::string& pattern, int band) {
  // Bands count from 0 in the code and from 1 in control names.
  return pattern + std::to_string(band + 1);
}

const std::vector<std::string>& ControlList(ControlListId list) {
  static const std::vector<std::string> pageTabs = {
      "FormMusTabBtn",  "FormDYNBtn",    "FormMICATabBtn", "FormMICBTabBtn", "FormEFFTabBtn",
      "FormMAINTabBtn", "FormSURTabBtn", "FormCENTabBtn",  "FormSUBTabBtn",  "FormHintTabBtn"};
  static const std::vector<std::string> effectTabs = {"EchoAToolButton", "EchoBToolButton", "RvbToolButton"};
  static const std::vector<std::string> hiddenTabs = {"HintMusBtn", "HintMicABtn", "HintMicBBtn"};
  static const std::vector<std::string> outputModes = {"SingModeBtn", "DiscoModeBtn", "CodeModeBtn"};
  static const std::vector<std::string> channelCopy = {"LeftBtn", "SameBtn", "RightBtn"};
  static const std::vector<std::string> userPresets = Numbered("SysModeBtn", 1, 4);
  static const std::vector<std::string> factoryPresets = [] {
    // The first factory button carries no number, so the list runs SysFactoryBtn, SysFactoryBtn2,
    // up to SysFactoryBtn6.
    std::vector<std::string> names = {"SysFactoryBtn"};
    for (const auto& name : Numbered("SysFactoryBtn", 2, 6)) names.push_back(name);
    return names;
  }();
  switch (list) {
    case ControlListId::PageTabs:
      return pageTabs;
    case ControlListId::EffectTabs:
      return effectTabs;
    case ControlListId::HiddenTabs:
      return hiddenTabs;
    case ControlListId::OutputModes:
      return outputModes;
    case ControlListId::ChannelCopy:
      return channelCopy;
    case ControlListId::UserPresets:
      return userPresets;
    case ControlListId::FactoryPresets:
      return factoryPresets;
  }
  // Reached for a value outside the enumeration; the result is then the page tabs, not an empty
  // list.
  return pageTabs;
}

const std::vector<std::string>& BandNumberLabels(int blockClass) {
  static const std::vector<std::string> none;
  static const std::vector<std::vector<std::string>> byClass = [] {
    // One list for each block class 0 to 8. No strip uses classes 6 and 7, so those stay empty. A
    // strip with a class above 8 would write past the end, so enlarge this when adding one.
    std::vector<std::vector<std::string>> lists(9);
    for (const auto& strip : Data().strips) {
      lists[static_cast<size_t>(strip.blockClass)] = Numbered(strip.numberLabel, 1, strip.bandCount);
    }
    return lists;
  }();
  if (blockClass < 0 || blockClass >= static_cast<int>(byClass.size())) return none;
  return byClass[static_cast<size_t>(blockClass)];
}

// Turns an address into a band and a field. The filters count as two extra bands after the real
// ones: in music, with 15 bands, slots 4 and 5 give band 15 and slots 6 and 7 give band 16, with
// field 0 for type and frequency alike. Addresses that belong to neither give a default
// BandLocation.
BandLocation LocateBand(ParamAddress a) {
  const int block = AddressBlock(a);
  const int index = AddressIndex(a);
  // Must come before the table lookups below. The sign needs its own test because division rounds
  // toward zero: address -5 would yield block 0 and pass a check on the block alone.
  if (a < 0 || block >= kBlockCount) return {};
  const int layout = TemplateBlock(block);
  const int bands = EqBandCountTable[block];

  const FilterSlots filters = FilterSlotsOf(layout);
  if (index == filters.hpType || index == filters.hpFrequency) return {bands, 0};
  if (index == filters.lpType || index == filters.lpFrequency) return {bands + 1, 0};

  if (EqBaseTable[block] == kDynamicEqBase) {
    for (int band = 0; band < bands; ++band) {
      const int first = EqBandAddress(kDynamicEqBase, band, 0);
      // The bands are not contiguous here, so each is tested on its own. Slot 14 is band 1, field
      // 2 (gain), while slot 11 (trigger) and slots 17 to 20 (dynamics) match no band.
      if (index >= first && index < first + kEqFieldCount) return {band, index - first};
    }
    return {};
  }
  const int base = EqBaseTable[block];
  if (bands == 0 || index < base || index >= base + kEqFieldCount * bands) return {};
  // In an output block, with base 21, slot 33 is 12 past the base, which gives band 2, field 2,
  // the gain.
  return {(index - base) / kEqFieldCount, (index - base) % kEqFieldCount};
}

// Redirects an address on either Q slot of a band to the one its current filter type uses; other
// addresses come back unchanged, filter slots included, since LocateBand reports those as field 0.
ParamAddress ResolveQField(ParamAddress a, const ParameterImage& image) {
  const BandLocation at = LocateBand(a);
  if (at.field != kEqPeakQ && at.field != kEqShelfQ) return a;
  // Stepping back by the field number lands on the band's type slot, as the five fields are
  // consecutive in both layouts.
  const ParamAddress type = a - at.field;
  // Types 0 and 1 (bypass, peak) use the peak Q, types 2 and up the shelf Q. For microphone band 0
  // the type is at 527; if it holds 2, address 530 becomes 531.
  return image.viewAt(type) < 2 ? type + kEqPeakQ : type + kEqShelfQ;
}

// Lists real device blocks, not templates, so each channel gets its own address. Block 1 has no
// filters and is skipped, leaving 24 addresses from 7 (block 0) to 6156 (block 24, slot 12).
std::vector<ParamAddress> LowPassFrequencyAddresses() {
  std::vector<ParamAddress> addresses;
  for (int block = 0; block <= 24; ++block) {
    const FilterSlots filters = FilterSlotsOf(TemplateBlock(block));
    if (filters.lpFrequency >= 0) addresses.push_back(MakeAddress(block, filters.lpFrequency));
  }
  return addresses;
}

// Writes to the device image alone; the view image keeps its old values until something copies
// them over. Existing low-pass frequencies are overwritten, so call this before loading real ones.
void SeedLowPassFrequencies(ParameterImage& image) {
  for (ParamAddress a : LowPassFrequencyAddresses()) image.setDeviceAt(a, kLowPassSeed);
}

}  // namespace sonexa
