// The language switch; see LanguageController.h.
#include "ui/language/LanguageController.h"

#include <QToolButton>

#include "ui/ControlData.h"
#include "ui/LanguageTable.h"
#include "ui/Style.h"
#include "ui/link/LinkPresenter.h"

namespace sonexa::ui {

LanguageController::LanguageController(ParameterModel& model, Language& language,
                                       const ControlRegistry& controls, const PageBarView& bar,
                                       LinkPresenter& presenter, QObject* parent)
    : QObject(parent),
      model_(model),
      language_(language),
      controls_(controls),
      bar_(bar),
      presenter_(presenter) {
  QToolButton* button = bar_.languageButton;
  // The button shows the selected tab look only while pressed.
  connect(button, &QToolButton::pressed, this, [button] { setTabSelected(button, true); });
  connect(button, &QToolButton::released, this, [button] { setTabSelected(button, false); });
  connect(button, &QToolButton::clicked, this, [this] { onLanguageButtonClicked(); });
}

void LanguageController::onLanguageButtonClicked() {
  SwitchLanguage(1 - language_.flag());
  // The page is selected again, which rewrites the captions of the shared page controls; the sheet
  // shown does not change.
  model_.Notify({ChangeKind::PageChanged, ChangeCause::Language, -1, 0, model_.page().PageBlock});
}

void LanguageController::SwitchLanguage(int languageFlag) {
  if (languageFlag == language_.flag()) return;
  language_.setFlag(languageFlag);
  // The button's Tag names the language its next click switches to.
  setTag(bar_.languageButton, 1 - language_.flag());
  applyLanguage(controls_, language_.flag());
  applyFixedTexts(controls_, language_.flag(), false);
  presenter_.languageChanged();
  emit languageChanged(language_.flag());
}

}  // namespace sonexa::ui
