// Every text of the program in Chinese and English, in one table: the captions of the window's
// controls, the fixed texts of the picture buttons, and every text set at run time (status texts,
// messages, questions), keyed by text ids. Every bilingual control carries its text id from the moment it
// is built, and a language switch shows each control the text of its id in the new language. Picture
// buttons, whose Hints hold states, get fixed texts by name.
#pragma once

#include <QList>
#include <QString>
#include <vector>

#include "link/LinkView.h"

class QObject;
class QWidget;

namespace sonexa::ui {

class ControlRegistry;

// Texts set at run time. Each has a Chinese and an English wording.
enum class UiText {
  // Status label of the link.
  StatusSearching,
  StatusLinking,
  StatusOnline,
  StatusOffline,
  StatusLoading,
  StatusSaving,
  StatusUploading,
  StatusReconnecting,
  // Captions of message boxes.
  CaptionNotice,   // "提示" / "Confirm"
  CaptionConfirm,  // "Confirm" in both languages (questions)
  // Messages of the link.
  MessageConnectFailed,
  MessageLinkLost,
  MessagePresetSaved,
  // The processor answered while the PC holds changes it has not received: Yes writes the PC's settings
  // to the processor, No takes the processor's.
  UnsentChangesQuestion,
  // The status dialog.
  DialogCaption,
  DialogWarning,
  // The connect button.
  LinkButtonLinked,
  LinkButtonUnlinked,
  // An edit box without a kind.
  EditError,
  // The spectrum button without an audio input.
  NoAudioDevice,
  // Presets: the questions start with these texts (the entry and "?" follow).
  PresetLoadQuestion,  // "模式切换为" / "Load Mode to"
  PresetSaveQuestion,  // "保存当前模式为 " / "Save Mode to "
  PresetSaveUserMode,  // the save refused in user mode
  PresetSaveFactory,   // the save refused on a factory slot
  PresetSaveOffline,   // the save refused without a link
  // Parameter files.
  FileOverwriteQuestion,
  FileOverwriteCaption,
  FileLoadQuestion,  // the name and " ?" follow
  FileNotFound,
  FileFormatError,
  FileCorrupted,
  FileUnreadable,   // the reason follows
  FileSaveFailed,   // the reason follows
  FileNameInvalid,  // the reason follows
  FileNameEmpty,
  FileNameSeparator,
  FileNameDotDot,
  FileNameControl,
  FileNameTooLong,
  FileFolderHint,  // the grid's tooltip; the folder follows
  // Passwords and locks.
  WrongPassword,
  PasswordsDiffer,
  Unlocked,
  // EQ import and export as filter text. Texts with %1, %2 take QString::arg.
  EqImportCaption,  // the dialog's and the file dialog's caption
  EqExportCaption,  // the file dialog's caption
  EqFileFilter,     // the file dialog's filter ("Filter text (*.txt)")
  EqImportFile,     // %1 the file name
  EqImportOnto,     // %1 the page's name
  EqImportPreamp,   // %1 the preamp in dB
  EqImportOffline,  // the values are kept on the PC only
  EqImportOk,
  EqImportCancel,
  EqColumnFilter,
  EqColumnTarget,
  EqColumnFrequency,
  EqColumnGain,
  EqColumnQ,
  EqTargetBand,  // %1 the band number
  EqTargetHighPass,
  EqTargetLowPass,
  EqTargetSkipped,
  EqTargetBands,  // %1 the band numbers ("11–15")
  EqFlat,         // what becomes of the bands no filter takes
  EqMarkLowest,   // after a frequency below the table
  EqMarkHighest,  // after a frequency above the table
  EqMarkLimit,    // after a gain or Q held at its limit
  EqMarkDefault,  // after a Q the line did not give
  EqLineError,    // %1 line number, %2 the line, %3 why
  EqMissingColon,
  EqMissingOnOff,
  EqNoType,
  EqUnknownType,    // %1 the type as written
  EqUnknownField,   // %1 the word
  EqRepeatedField,  // %1 the field
  EqMissingNumber,
  EqBadNumber,     // %1 the text
  EqDecimalComma,  // %1 the number as written
  EqWrongUnit,     // %1 the unit
  EqMissingFc,
  EqMissingGain,
  EqMissingQ,
  EqNotPositive,  // %1 "Fc" or "Q"
  EqBadPreamp,
  EqNotAnEqPage,
  EqTooManyFilters,  // %1 filters, %2 bands
  EqNoFilterSlots,   // %1 filters
  EqTwoHighPass,     // %1 filters
  EqTwoLowPass,      // %1 filters
  EqPageChanged,     // the page shown changed while the dialog was open
  // Undo and redo: the tooltips (%1 the step) and the names of steps.
  HistoryUndo,
  HistoryRedo,
  HistoryNothingToUndo,
  HistoryNothingToRedo,
  StepEqReset,
  StepCopy,
  StepFileLoad,
  StepEqImport,
  StepRemote,
  StepAutoEq,
  StepAbSwitch,  // %1 the slot
  StepSetting,   // %1 block.index of a parameter without an EQ name
  StepWords,     // %1 the number of parameters
  FieldType,
  FieldFrequency,
  FieldGain,
  FieldQ,
  PageSystem,
  // A/B setup slots.
  SetupStore,       // %1 the slot
  SetupSaveFile,    // %1 the slot
  SetupFileFilter,  // the save dialog's filter ("Parameter files (*.Nddt)")
  SetupEmpty,       // %1 the slot
  SetupSwitching,   // %1 the slot, %2 words written, %3 words in all
  SetupSwitched,    // %1 the slot, %2 words
  SetupSlotTip,     // %1 the slot
  // Comparing a parameter file with the current setup.
  CompareAction,
  CompareCaption,  // %1 the file
  CompareSame,
  CompareColumnPage,
  CompareColumnControl,
  CompareColumnFile,
  CompareColumnCurrent,
  CompareClose,
  // Names of the EQs the pages show, for the import dialog and the suggested export file name.
  EqPageMusic,
  EqPageMusicRight,
  EqPageDynamicEq,
  EqPageMicA,
  EqPageMicB,
  EqPageEchoA,
  EqPageEchoB,
  EqPageReverb,
  EqPageMainLeft,
  EqPageMainRight,
  EqPageSurroundLeft,
  EqPageSurroundRight,
  EqPageCentre,
  EqPageSubwoofer,
  EqPageHiddenMusic,
  EqPageHiddenMicA,
  EqPageHiddenMicB,
  EqModeSing,
  EqModeDisco,
  EqModeDecode,
  // The measurement panel. Texts with %1, %2 take QString::arg.
  MeasureCaption,
  MeasureOutput,
  MeasureInput,
  MeasureDefaultDevice,
  MeasureLength,
  MeasureLevel,
  MeasureAverages,
  MeasureChannel,
  MeasureCalibration,
  MeasureNoCalibration,
  MeasureChoose,
  MeasureStart,
  MeasureStop,
  MeasurePink,
  MeasureAnalyser,
  MeasureExponential,
  MeasureInfinite,
  MeasureKeepAverage,
  MeasureSmoothing,
  MeasureSmoothingNone,
  MeasureAlign,
  MeasureAlignNone,
  MeasureColumnName,
  MeasureColumnTime,
  MeasureColumnChannel,
  MeasureImport,
  MeasureSave,
  MeasureDelete,
  MeasureFileFilter,
  MeasureSweepOf,
  MeasureDone,
  MeasureStopped,
  MeasureNoOutput,
  MeasureNoInput,
  MeasureOutputFailed,
  MeasureInputFailed,
  MeasureNothingPlayed,
  MeasureClipping,
  MeasureNearNoise,
  MeasureFileError,
  MeasureFileWholeError,
  MeasureProblemCannotOpen,
  MeasureProblemNoPoints,
  MeasureProblemNotANumber,
  MeasureProblemMissingColumn,
  MeasureProblemNoFrequency,
  MeasureProblemNoMagnitude,
  MeasureProblemNotPositive,
  MeasureProblemNotRising,
  MeasureProblemCannotWrite,
  // The automatic EQ section of the measurement panel.
  AutoEqCaption,
  AutoEqMeasurement,
  AutoEqNoneChosen,
  AutoEqTarget,
  AutoEqTargetFlat,
  AutoEqTargetHouse,
  AutoEqTargetFile,
  AutoEqBassRise,
  AutoEqBelow,
  AutoEqTrebleFall,
  AutoEqAbove,
  AutoEqNoTargetFile,
  AutoEqRange,
  AutoEqLargestBoost,
  AutoEqShelves,
  AutoEqBandsAtMost,
  AutoEqAllFree,
  AutoEqFreeBands,
  AutoEqBandTip,  // band, type, frequency, gain, Q
  AutoEqFit,
  AutoEqApply,
  AutoEqCancel,
  AutoEqColumnBand,
  AutoEqColumnType,
  AutoEqColumnFrequency,
  AutoEqColumnGain,
  AutoEqPredicted,  // %1 the measurement
  AutoEqTargetCurve,
  AutoEqNotAnEqPage,
  AutoEqOutputsAutomatic,
  AutoEqPanelLocked,
  AutoEqChooseMeasurement,
  AutoEqAllProtected,
  AutoEqReady,  // %1 the EQ of the page shown
  AutoEqFitting,
  AutoEqResult,  // before, after, range, deviation, where
  AutoEqNothingHelps,
  AutoEqProblemNoMeasurement,
  AutoEqProblemBadRange,
  AutoEqProblemRangeNotMeasured,
  AutoEqProblemBadTarget,
  AutoEqProblemBadBoost,
  AutoEqPageChanged,
  AutoEqApplied,  // %1 the words stored
  AutoEqStep,  // the undo step; %1 the EQ
  // The remote dialog (sonexa --serve).
  RemoteCaption,
  RemoteAddress,     // the page's address follows
  RemoteToken,       // the token follows
  RemoteLoopback,    // served on this PC only: no token needed
  RemoteOpen,        // served to the network: the token is needed
  RemoteCopy,
  RemoteClose,
  // The port choice beside the connect button.
  PortAutomatic,      // search every serial port
  PortSerial,         // the button's caption while every serial port is searched
  PortNetwork,        // the menu entry that asks for a network address
  PortNetworkPrompt,  // the question for it
  PortNotNetwork,     // %1 the text typed, %2 why
  PortChoiceHint,     // %1 the port searched
  // Not a text: the number of texts above. Keep it last.
  Count,
};

// A text in both languages (UTF-8).
struct TextPair {
  const char* chinese;
  const char* english;
};
const TextPair& textPair(UiText text);

// The language of the moment: 1 Chinese (the start), 0 English. One instance for the program, owned by
// Program and switched by the language controller; everything that shows a run-time text reads it when
// the text is shown.
class Language {
 public:
  int flag() const { return flag_; }
  bool chinese() const { return flag_ == 1; }
  void setFlag(int flag) { flag_ = flag == 1 ? 1 : 0; }
  // The text in the current language, and in the other one (for a bilingual control's Hint).
  QString text(UiText id) const { return pick(textPair(id)); }
  QString otherText(UiText id) const { return pickOther(textPair(id)); }
  QString pick(const TextPair& pair) const;
  QString pickOther(const TextPair& pair) const;
  QString pick(const char* chinese, const char* english) const { return pick(TextPair{chinese, english}); }

 private:
  int flag_ = 1;
};

// The status label's text for a link state, and the text of a link message.
UiText statusText(link::LinkStatus status);
UiText messageText(link::LinkMessage message);

// The text of a control in both languages, under its text id ("mic.limiter", "band.gain", "tab.main").
// Builders give a control its text id when they create it; switching the language shows every control
// the text of its id again, so nothing of the other language is kept in the control itself. `names`
// lists, comma-separated, the controls that builders create by name and that take the text by that name
// (see giveNamedTexts); nullptr when builders name the text as they create the control.
struct ControlText {
  const char* id;
  const char* chinese;
  const char* english;
  const char* names;
};
const std::vector<ControlText>& controlTexts();
const ControlText* controlText(const QString& id);
// The id of the text with exactly these two wordings, or an empty text.
QString textIdOf(const QString& chinese, const QString& english);

// Fixed texts of picture buttons, set by every language switch.
struct FixedText {
  const char* name;
  const char* chinese;
  const char* english;
};
const std::vector<FixedText>& fixedTexts();

// LinkBtn's caption: "断开"/"Unlink" while online, "联机"/"Link" otherwise.
QString linkButtonText(int languageFlag, bool online);

// Caption of a label, button, group box or tab sheet (a tab sheet's caption is its tab text).
QString controlCaption(const QObject* control);
void setControlCaption(QObject* control, const QString& caption);
// Controls whose captions are texts at all: labels, buttons, group boxes and tab sheets.
bool hasCaption(const QObject* control);

// Gives a control its text id and shows the text in the given language.
void setTextId(QObject* control, const QString& id, int languageFlag);
// The control's text id; empty for none.
QString textId(const QObject* control);
// A text set at run time in both languages (status texts, the captions a page changes): kept on the
// control in place of a text id, shown in the given language.
void setBilingualText(QObject* control, const QString& chinese, const QString& english, int languageFlag);
// Whether the control shows a text of both languages (a text id or a text set at run time).
bool isBilingual(const QObject* control);
// A bilingual control's text in a language; empty for other controls.
QString bilingualText(const QObject* control, int languageFlag);

// Gives the controls that texts name by control name their text ids. Builders run it on what they built.
// Returns the number of controls given a text.
int giveNamedTexts(const ControlRegistry& controls, int languageFlag);

// Shows every bilingual control's text in the language.
void applyLanguage(const ControlRegistry& controls, int languageFlag);
void applyLanguage(const QList<QWidget*>& controls, int languageFlag);

// Sets the fixed texts of the picture buttons (and LinkBtn) for the given language.
void applyFixedTexts(const ControlRegistry& controls, int languageFlag, bool linkOnline);

}  // namespace sonexa::ui
