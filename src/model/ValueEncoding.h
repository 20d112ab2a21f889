// Value encoding: how a raw parameter value is shown, typed, clamped and stepped, by its control's kind.
// Nothing here touches a widget: ShowValue and CommitEditText come back as plans the ui carries out.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "model/ParameterImage.h"

// How raw parameter values are shown, typed, clamped and stepped. Every parameter is a small
// non-negative integer (the raw value); the kind code carried in a control's Hint decides its text with
// unit, its range, how typed text turns back into a raw value and how arrow keys, spin buttons and the
// wheel step it. The widget side (which control shows what, the track bar kept in step) lives in the ui;
// the rules themselves are here.
namespace sonexa {

// Kind codes as carried in a control's Hint. Kinds 1..5 belong to edit boxes and band-type combo boxes,
// 6..26 to the read-only value panes beside track bars. 0 (or an empty Hint) means no encoding; 7, 13
// and 19 are not used.
enum ValueKind : int {
  kKindNone = 0,
  kKindBandType = 1,           // 0 bypass, 1 peaking, 2 low shelf, 3 high shelf (combo item)
  kKindEqFrequency = 2,        // FrequencyTable + "Hz"
  kKindEqGain = 3,             // raw / 5 - 24 dB, one decimal
  kKindEqQ = 4,                // QTable, no unit
  kKindInputGain = 5,          // raw / 2 - 10 dB, one decimal
  kKindFilterFrequency = 6,    // FrequencyTable + "Hz"
  kKindPercent = 8,            // raw %
  kKindMixLevel = 9,           // raw % (doubled on the subwoofer's music level)
  kKindEchoRightDelay = 10,    // raw - 50 %
  kKindEchoTime = 11,          // raw x 2 ms
  kKindReverbTime = 12,        // raw x 62.5 ms
  kKindOutputLimit = 14,       // raw - 20 dBu
  kKindRatio = 15,             // RatioTable
  kKindRelease = 16,           // ReleaseTable
  kKindAttack = 17,            // AttackTable + "ms"
  kKindOutputDelay = 18,       // raw / 10 ms, one decimal
  kKindDynamicThreshold = 20,  // raw - 60 dBu
  kKindPitch = 21,             // raw - 7
  kKindMicInputGain = 22,      // raw / 2 - 10 dB, whole decibels
  kKindFeedback = 23,          // raw
  kKindNoiseGate = 24,         // raw - 90 dB
  kKindMicLimit = 25,          // raw - 34 dB
  kKindEchoPreDelay = 26,      // raw - 100 ms
};

// Smallest and largest raw value.
struct ValueRange {
  int minimum = 0;
  int maximum = 0;
  bool operator==(const ValueRange&) const = default;
};

// Kinds in use: 1..6, 8..12, 14..18, 20..26.
bool isValueKind(int kind);
// Kinds of edit boxes and band-type boxes (1..5) and of value panes (6..26).
inline bool isEditKind(int kind) {
  return kind >= 1 && kind <= 5;
}
inline bool isPaneKind(int kind) {
  return kind >= 6 && isValueKind(kind);
}

// The kind read from a Hint text: a whole decimal number, 0 for an empty or unreadable Hint.
int kindFromHint(std::string_view hint);

// Full raw range of a kind (0..maximum); {0, 0} for a kind not in use.
ValueRange kindRange(int kind);

// Page-dependent limits of the EQ edits.
inline constexpr int kDynamicEqBlock = 1;
inline constexpr int kDynamicEqGainFloor = 60;  // -12.0 dB
inline constexpr int kShelfQMaximum = 24;       // 1.60
// A band type of 2 or more is a shelf.
inline bool isShelfType(int bandType) {
  return bandType >= 2;
}
// Lowest raw gain of a gain edit at this page address: 60 on the dynamic-EQ page, else 0.
int gainFloor(int address);
// Range that a user change of this kind at this page address is clamped to. bandType is the type of
// the band the address belongs to (only kind 4 reads it).
ValueRange editRange(int kind, int address, int bandType);

// Typed number to raw value:
//  kind 2 - the nearest FrequencyTable entry, an exact tie going to the lower one, 361 above 20200;
//  kind 3 - Round((number + 24) x 5);
//  kind 4 - the first QTable index whose value is not below the number, 101 above 128.00;
//  kind 5 - Round((number + 10) x 2);
//  other kinds - the number unchanged.
// Round takes halves to even. The result may lie outside the kind's range; showing clamps it.
double TextToRaw(int kind, double number);

// Step codes of CommitEditText and ShowValue: 0 none, 1 one up, 11 one down (-1 is read as down).
inline constexpr int kStepNone = 0;
inline constexpr int kStepUp = 1;
inline constexpr int kStepDown = 11;
// +1, -1 or 0 for a step code.
int stepDelta(int step);

// True when a value of this kind at this page address is shown doubled: the music level (index below 2)
// of the output page while it shows the subwoofer (output blocks 21..23).
bool doublesMusicLevel(int kind, int address, int currentOutputBlock);

// Text of a raw value with its unit ("1.2dB", "1000Hz", "Atk x 4", "-1dB"). The raw value is clamped to
// the kind's full range first. Decimal values round halves away from zero. Kind 1 gives the item index;
// a kind not in use gives an empty text.
std::string RawToText(int kind, int raw, bool doubled = false);

// The control classes ShowValue serves.
enum class ShowTarget {
  Edit,         // edit box: kinds 1..26
  Pane,         // value pane: kinds 6..26
  BandTypeBox,  // band-type combo box: kind 1
};

// What ShowValue is asked to do. address is the control's page address already passed through
// ResolveQField.
struct ShowRequest {
  ShowTarget target = ShowTarget::Edit;
  int kind = kKindNone;
  int address = 0;
  int step = kStepNone;
  bool fromImage = false;  // true: a refresh shows the stored value; nothing is written
  double raw = 0;          // value to show (a whole number)
  int bandType = 0;        // view-image type of the band of address (read by kind 4 user changes)
  int viewValue = 0;       // view-image value at address; kind 4 from the image shows this, not raw
  int currentOutputBlock = 6;
  bool refreshRunning = false;  // a page refresh is running
};

// What ShowValue does for a request; the ui carries it out on the widgets.
struct ShowPlan {
  bool handled = false;            // false: the control is left alone
  int value = 0;                   // clamped whole raw value (J): stored, written, selected, bar position
  std::string text;                // text for the edit or pane (empty for a band-type box)
  bool selectItem = false;         // kind 1: select combo item `value`
  bool storeNow = false;           // kinds 1..4: StoreParameter(address, value) at once
  bool write = false;              // user change: SetParameter(address, value)
  bool selectBand = false;         // kinds 2..5: the band of address becomes its page's selected band
  bool becomeCurrentEdit = false;  // kind 2: the edit bound at address becomes CurrentEdit
  bool recordLastEdit = false;     // kinds 1..6 outside a refresh: LastEdit := (address, value)
  bool trimStoredQ = false;        // kind 4 from the image: the stored Q was above 100; store 100 back
};

// The rules of ShowValue: clamping (with the dynamic-EQ gain floor and the shelf Q limit), stepping,
// the text, and which of store, write, band selection and LastEdit follow.
ShowPlan planShowValue(const ShowRequest& request);

// A ShowRequest for a control with this Tag, its image-dependent parts filled in: the address passed
// through ResolveQField, the type of its band and the view-image value at the resolved address (both
// read for Q edits), and the output block shown.
ShowRequest makeShowRequest(ShowTarget target, int kind, ParamAddress tag, int step, bool fromImage,
                            double raw, const ParameterImage& image, const SelectionState& selection,
                            bool refreshRunning);

// Typed text reduced to a number: only "-", "." and the digits are kept, in order, and what is left must
// read as a decimal number ("-3.5", "12", ".5", "7."). Nothing for "abc", "1-2", "." or "-".
std::optional<double> parseTypedNumber(std::string_view text);

// The outcome of committing an edit's text.
enum class CommitAction {
  Restore,      // put LastAcceptedText back; nothing is written
  ReportError,  // the edit has no kind: show "error", then restore
  Show,         // ShowValue(CurrentEdit, step, false, raw); then LastAcceptedText := the edit's new text
};

struct CommitPlan {
  CommitAction action = CommitAction::Restore;
  double raw = 0;
};

// The rules of CommitEditText for the current edit's text and kind (the caller has already returned
// when CurrentEdit is the placeholder edit).
CommitPlan planCommitEditText(std::string_view text, int kind);

// The last EQ-related change, which the response graph follows.
struct LastEdit {
  int address = 0;
  int value = 0;
  bool operator==(const LastEdit&) const = default;
};

// Editing state shared by all edit boxes apart from the current edit itself (a widget the ui keeps).
struct EditingState {
  std::string lastAcceptedText;  // restored into the current edit when typed text is rejected
  LastEdit lastEdit;
};

}  // namespace sonexa
