// The processor's presets and the parameter files on the PC, on the system sheet. Presets: the list of the
// 22 presets with their names, the current preset after every refresh, load (with the question, followed
// by a fresh download when the processor acknowledges it), save in administrator mode, and the quick-load
// buttons. Files: the list of parameter files, save (atomic, asking before overwriting) and load (verified
// whole before anything changes, then uploaded when the link is up), and a file compared with the current
// setup.
#pragma once

#include <QObject>
#include <filesystem>

#include "cli/SetupDiff.h"
#include "model/ParameterModel.h"
#include "presets/ParameterFolder.h"
#include "ui/window/WindowViews.h"

namespace sonexa::link {
class LinkController;
}

namespace sonexa::ui {

class Dialogs;
class Language;

class PresetsAndFilesController : public QObject {
  Q_OBJECT

 public:
  PresetsAndFilesController(ParameterModel& model, link::LinkController& link, const RightPanelView& view,
                            const HiddenPartsView& hidden, const Language& language, Dialogs& dialogs,
                            QObject* parent = nullptr);

  // --- Presets ---
  // Fills the preset list with the 22 entries ("3-KTV", "MF2-DISCO") and selects `entry`.
  void BuildModeList(int entry);
  // The list, the current preset and the quick buttons as the image holds them.
  void ShowCurrentPreset();
  // The name part of the selected entry into the name edit.
  void onPresetSelected();
  void onLoadPresetClicked();
  void onSavePresetClicked();
  // Quick loads: a user preset button (0..3), a factory preset button (16..21), the list of modes 5..16.
  void onQuickLoadClicked(int entry);
  void onMorePresetsChosen(int item);

  // --- Parameter files ---
  // The folder of the parameter files, set up at start-up.
  void setFileFolder(const std::filesystem::path& folder);
  const std::filesystem::path& fileFolder() const { return folder_; }
  // Lists the files of the folder in the grid; the name field takes the first one.
  void FillFileList();
  void onFileRowClicked(int row);
  void onSaveFileClicked();
  void onLoadFileClicked();
  // "Compare with current…" of the grid's context menu: the file of the current row (else the name typed),
  // its differences from the current setup listed in a dialog. Returns the differences shown (none when
  // the file cannot be read, which is reported).
  std::vector<cli::Difference> onCompareFileChosen();
  // The grid's menu in the language shown now.
  void retranslate() { showTexts(); }

 private:
  // A parameter file that could not be read: says why (the file's detail to the diagnostic log) and
  // returns false; true for a file read whole.
  bool ReportUnloadable(const presets::LoadResult& result, const QString& caption);
  void onModelChanged(const ModelChange& change);
  void showTexts();
  void loadSelectedPreset();
  void updatePresetButtons();
  int selectedEntry() const;

  ParameterModel& model_;
  link::LinkController& link_;
  RightPanelView view_;
  HiddenPartsView hidden_;
  const Language& language_;
  Dialogs& dialogs_;
  std::filesystem::path folder_;
  QStringList fileNames_;
};

}  // namespace sonexa::ui
