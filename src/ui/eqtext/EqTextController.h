// The EQ of the page shown as filter text ("Filter 1: ON PK Fc 63.0 Hz Gain -3.5 dB Q 4.000"), from
// "导入EQ" / "导出EQ" in the menu of the graph panel's tool strip. An import is read and planned whole and
// shown in a dialog (each filter as read and as the processor will hold it) before anything is written;
// an unreadable file, a broken line, more filters than bands or a cancel write nothing. Accepted, every
// write goes through the write path one per acknowledgement (offline: stored, not sent) and the page and
// its graph follow the model's announcement. An export writes the processor's values as the page shows
// them.
#pragma once

#include <QObject>
#include <QString>

#include "model/ParameterModel.h"
#include "presets/EqImport.h"
#include "presets/FilterText.h"
#include "ui/window/WindowViews.h"

namespace sonexa::link {
class LinkController;
}

namespace sonexa::ui {

class Dialogs;
class Language;

// The user's message for a filter text line that cannot be read, naming the line, and for a text the page
// cannot take, naming the counts; in the language of the moment.
QString FilterTextErrorText(const presets::FilterTextError& error, const Language& language);
QString ImportErrorText(const presets::ImportError& error, const Language& language);

class EqTextController : public QObject {
  Q_OBJECT

 public:
  EqTextController(ParameterModel& model, link::LinkController& link, const ChannelToolsView& tools,
                   const Language& language, Dialogs& dialogs, QObject* parent = nullptr);

  // The menu's actions: choose a file, then import or export it.
  void onImportChosen();
  void onExportChosen();
  // Imports a filter text file onto the EQ of the page shown, after the dialog; true when it was written.
  bool ImportFile(const QString& path);
  // Writes the EQ of the page shown to a filter text file; true when it was saved.
  bool ExportFile(const QString& path);

  // The EQ the page shows, in the language of the moment ("主输出左 (唱歌)", "Main L (Sing)").
  QString shownEqName() const;

 private:
  void onModelChanged(const ModelChange& change);
  // The actions' texts in the language of the moment.
  void showTexts();
  // Import is usable unless the outputs shown are under automatic control.
  void updateImportAction(int manualFlag);
  // Where the page's EQ lives in the processor under the current selection (its first band's type).
  ParamAddress targetOfShownPage() const;

  ParameterModel& model_;
  link::LinkController& link_;
  ChannelToolsView tools_;
  const Language& language_;
  Dialogs& dialogs_;
};

}  // namespace sonexa::ui
