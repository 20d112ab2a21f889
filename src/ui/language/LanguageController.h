// The language button: switches every text of the window between Chinese and English. Bilingual
// controls swap caption and Hint, picture buttons take their fixed texts, and the texts set at run time
// follow because the page is selected again (announced on the model) and the link's presenter re-applies
// its texts. Start-up is always Chinese; nothing is stored between runs.
#pragma once

#include <QObject>

#include "model/ParameterModel.h"
#include "ui/window/WindowViews.h"

namespace sonexa::ui {

class ControlRegistry;
class Language;
class LinkPresenter;

class LanguageController : public QObject {
  Q_OBJECT

 public:
  LanguageController(ParameterModel& model, Language& language, const ControlRegistry& controls,
                     const PageBarView& bar, LinkPresenter& presenter, QObject* parent = nullptr);

  void onLanguageButtonClicked();
  // Sets the language (1 Chinese, 0 English) and rewrites every text; nothing happens when it is already
  // the language shown.
  void SwitchLanguage(int languageFlag);

 signals:
  void languageChanged(int languageFlag);

 private:
  ParameterModel& model_;
  Language& language_;
  const ControlRegistry& controls_;
  PageBarView bar_;
  LinkPresenter& presenter_;
};

}  // namespace sonexa::ui
