#pragma once

#include <QString>
#include <vector>

class QObject;
class QWidget;

// Every text of the main window exists in Chinese and English. A bilingual control carries the text of
// the current language as its caption and the other language's text in its Hint; switching the
// language swaps the two. Picture buttons, whose Hints hold states, get fixed texts instead.
namespace sonexa::ui {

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
// The status dialog's texts.
QString statusDialogCaption(int languageFlag);
QString statusDialogWarning(int languageFlag);

// Caption of a label, button, group box or tab sheet (a tab sheet's caption is its tab text).
QString controlCaption(const QObject* control);
void setControlCaption(QObject* control, const QString& caption);

// Whether a control takes part in the caption/Hint swap.
bool isBilingual(const QObject* control);
// Sets the caption and Hint of a bilingual control from its two texts for the given language.
void setBilingualText(QObject* control, const QString& chinese, const QString& english, int languageFlag);

// Gives every control of the window that carries a pair its caption in the given language and the
// other text in its Hint, and marks it bilingual. Run once, after all pages are built. Returns the
// number of controls marked.
int installLanguageTexts(QWidget* window, int languageFlag);

// Swaps caption and Hint of every bilingual control of the window.
void swapBilingualTexts(QWidget* window);

// Sets the fixed texts of the picture buttons (and LinkBtn) for the given language.
void applyFixedTexts(QWidget* window, int languageFlag, bool linkOnline);

}  // namespace sonexa::ui
