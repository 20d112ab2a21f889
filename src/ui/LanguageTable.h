// Every text of the program in Chinese and English, in one table: the captions of the window's
// controls, the fixed texts of the picture buttons, and every text set at run time (status texts,
// messages, questions), keyed by what they say. A bilingual control carries the text of the current
// language as its caption and the other language's text in its Hint; switching the language swaps the
// two. Picture buttons, whose Hints hold states, get fixed texts instead.
#pragma once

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

// One Chinese caption with its English text. `names` lists, comma-separated, the controls known to
// carry the pair; every other control whose caption equals `chinese` gets the pair as well, unless
// `byNameOnly` is set (for texts such as "0" or "确定" that other controls show too). `count` is how
// many controls of the window carry the pair.
struct LanguagePair {
  const char* chinese;
  const char* english;
  const char* names;
  int count;
  bool byNameOnly;
};
const std::vector<LanguagePair>& languagePairs();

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

// Whether a control takes part in the caption/Hint swap.
bool isBilingual(const QObject* control);
// Sets the caption and Hint of a bilingual control from its two texts for the given language.
void setBilingualText(QObject* control, const QString& chinese, const QString& english, int languageFlag);

// Gives every registered control that carries a pair its caption in the given language and the other
// text in its Hint, and marks it bilingual. Run once, after all pages are built. Returns the number of
// controls marked.
int installLanguageTexts(const ControlRegistry& controls, int languageFlag);
// Only the first step of installLanguageTexts: the pairs that name their controls. Marking those again
// later changes nothing, so a window whose hidden sheets come later gives its first controls their texts
// with this and runs installLanguageTexts once every control exists.
int installNamedLanguageTexts(const ControlRegistry& controls, int languageFlag);

// Swaps caption and Hint of every bilingual registered control.
void swapBilingualTexts(const ControlRegistry& controls);

// Sets the fixed texts of the picture buttons (and LinkBtn) for the given language.
void applyFixedTexts(const ControlRegistry& controls, int languageFlag, bool linkOnline);

}  // namespace sonexa::ui
