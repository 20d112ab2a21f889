// Presets and parameter files on the system sheet; see PresetsAndFilesController.h.
#include "ui/presets/PresetsAndFilesController.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QToolButton>

#include "link/LinkController.h"
#include "model/Registers.h"
#include "presets/ParameterFolder.h"
#include "presets/PresetNames.h"
#include "ui/Dialogs.h"
#include "ui/LanguageTable.h"
#include "ui/Style.h"
#include "ui/presets/CompareDialog.h"

namespace sonexa::ui {

namespace {

// Connects the preset and file widgets to the parameter model and the link. Preset entries are
// counted from 0: those below 16 are shown by number, those from 16 on as MF presets, and the ways
// to load one end in loadSelectedPreset, which works on the entry selected in the list. Model
// changes come back through onModelChanged, which rebuilds the list and the button looks. On the
// file side fileNames_ mirrors the grid's rows, and a file is read and checked completely before
// its words reach the model and the upload starts.
constexpr int kFirstFactoryPreset = 16;
// Item 0 of that list is entry 4 and item 11 is entry 15, the last one before the factory presets.
constexpr int kFirstListedPreset = 4;  // the list of SysModeBox2 starts at mode 5

QString Text(const std::string& s) {
  return QString::fromStdString(s);
}

}  // namespace

PresetsAndFilesController::PresetsAndFilesController(ParameterModel& model, link::LinkController& link,
                                                     const RightPanelView& view,
                                                     const HiddenPartsView& hidden, const Language& language,
                                                     Dialogs& dialogs, QObject* parent)
    : QObject(parent),
      model_(model),
      link_(link),
      view_(view),
      hidden_(hidden),
      language_(language),
      dialogs_(dialogs) {
  // QComboBox emits activated only for a choice by the user, so code that sets the index itself
  // has to call onPresetSelected afterwards.
  connect(view_.presetList, &QComboBox::activated, this, [this] { onPresetSelected(); });
  connect(view_.loadPreset, &QToolButton::clicked, this, [this] { onLoadPresetClicked(); });
  connect(view_.savePreset, &QToolButton::clicked, this, [this] { onSavePresetClicked(); });
  // A user button's index is already its preset entry; the factory buttons below need the offset,
  // so button 1 loads entry 17.
  for (std::size_t i = 0; i < view_.userPresets.size(); ++i)
    connect(view_.userPresets[i], &QToolButton::clicked, this, [this, i] { onQuickLoadClicked(int(i)); });
  for (std::size_t i = 0; i < view_.factoryPresets.size(); ++i) {
    connect(view_.factoryPresets[i], &QToolButton::clicked, this,
            [this, i] { onQuickLoadClicked(kFirstFactoryPreset + int(i)); });
  }
  connect(view_.morePresets, &QComboBox::activated, this, [this](int item) { onMorePresetsChosen(item); });
  connect(view_.fileList, &QTableWidget::cellClicked, this, [this](int row, int) { onFileRowClicked(row); });
  connect(view_.saveFile, &QToolButton::clicked, this, [this] { onSaveFileClicked(); });
  connect(view_.loadFile, &QToolButton::clicked, this, [this] { onLoadFileClicked(); });
  if (view_.compareFile)
    connect(view_.compareFile, &QAction::triggered, this, [this] { onCompareFileChosen(); });
  showTexts();
  model_.Subscribe([this](const ModelChange& change) { onModelChanged(change); });
  updatePresetButtons();
}

void PresetsAndFilesController::showTexts() {
  if (view_.compareFile) view_.compareFile->setText(language_.text(UiText::CompareAction));
}

// A language change only renews the menu text, a refresh shows the processor's current preset
// again, and changed stores rebuild the list around the entry selected before the rebuild.
void PresetsAndFilesController::onModelChanged(const ModelChange& change) {
  if (change.kind == ChangeKind::PageChanged && change.cause == ChangeCause::Language) {
    showTexts();
  } else if (change.kind == ChangeKind::ShowingStates) {
    ShowCurrentPreset();
  } else if (change.kind == ChangeKind::StoresChanged) {
    // A preset was stored: its new name shows, the entry stays selected.
    BuildModeList(selectedEntry());
    // The rebuild selects the entry in code, which raises no activated signal, so the name edit is
    // filled here.
    onPresetSelected();
  }
}

// ---------------------------------------------------------------------------------------------------------
// Presets

int PresetsAndFilesController::selectedEntry() const {
  return view_.presetList->currentIndex();
}

void PresetsAndFilesController::updatePresetButtons() {
  // Without a selected entry (before the first download) there is nothing to load or save.
  const bool chosen = selectedEntry() >= 0;
  view_.loadPreset->setEnabled(chosen);
  view_.savePreset->setEnabled(chosen);
}

// Rebuilds the entries from the names in the stores. The blocker keeps clearing and refilling from
// reaching listeners as selection changes. The name edit is left alone, so callers follow up with
// onPresetSelected.
void PresetsAndFilesController::BuildModeList(int entry) {
  const QSignalBlocker blocker(view_.presetList);
  view_.presetList->clear();
  for (int k = 0; k < kPresetCount; ++k)
    view_.presetList->addItem(Text(presets::PresetEntryText(k, model_.stores().PresetNames[std::size_t(k)])));
  // Adding the first item to an empty combo box selects it, so the index is set even when nothing
  // should be selected. An entry outside the list, such as -1, clears the selection.
  view_.presetList->setCurrentIndex(entry >= 0 && entry < kPresetCount ? entry : -1);
  updatePresetButtons();
}

// Takes the name out of the entry's displayed text, not out of the stores. Without a selection it
// returns early and the name edit keeps its text.
void PresetsAndFilesController::onPresetSelected() {
  const int entry = selectedEntry();
  if (entry < 0) return;
  const std::string text = view_.presetList->currentText().toStdString();
  view_.presetName->setText(Text(presets::PresetNameFromEntry(entry, text)));
  updatePresetButtons();
}

// Brings the list, the quick buttons and the list of further presets to the same current preset. A
// value of -1 matches none of them: nothing is selected and the quick buttons are up.
void PresetsAndFilesController::ShowCurrentPreset() {
  // Before the first download the processor's current preset is not known.
  const int current =
      model_.stores().Downloaded ? model_.image().device(kControlBlock, AddressIndex(PresetRegister)) : -1;
  BuildModeList(current);
  onPresetSelected();
  for (std::size_t i = 0; i < view_.userPresets.size(); ++i)
    setButtonLook(view_.userPresets[i], current == int(i) ? ButtonLook::Down : ButtonLook::Up);
  // With entry 18 current, the button at index 2 is down and the others are up.
  for (std::size_t i = 0; i < view_.factoryPresets.size(); ++i) {
    setButtonLook(view_.factoryPresets[i],
                  current == kFirstFactoryPreset + int(i) ? ButtonLook::Down : ButtonLook::Up);
  }
  const QSignalBlocker blocker(view_.morePresets);
  // Entry 9 selects item 5. Entries 0 to 3 and those from 16 on have their own buttons, so they
  // clear this list.
  view_.morePresets->setCurrentIndex(
      current >= kFirstListedPreset && current < kFirstFactoryPreset ? current - kFirstListedPreset : -1);
}

void PresetsAndFilesController::onLoadPresetClicked() {
  loadSelectedPreset();
}

// Last step of the load button, the quick buttons and the list of further presets. The entry must
// be selected beforehand, because both the question and the number sent are taken from the list.
void PresetsAndFilesController::loadSelectedPreset() {
  const int entry = selectedEntry();
  if (entry < 0) return;
  const QString question =
      language_.text(UiText::PresetLoadQuestion) + view_.presetList->currentText() + QStringLiteral("?");
  if (!dialogs_.ask(question, language_.text(UiText::CaptionConfirm))) return;
  // Offline this only stores the number; online the processor's acknowledgement starts a fresh download.
  link_.pipeline().SetParameter(PresetRegister, entry);
}

// Saves the name in the edit under the selected entry. The refusals come first, each with its own
// message, so the question appears only when the save can go ahead; nothing is changed before it
// is answered with yes.
void PresetsAndFilesController::onSavePresetClicked() {
  const int entry = selectedEntry();
  if (entry < 0) return;
  const QString caption = language_.text(UiText::CaptionConfirm);
  // Saving needs the administrator mode, which this register holds as 1.
  if (model_.image().view(kControlBlock, AddressIndex(AdminModeRegister)) != 1) {
    dialogs_.inform(language_.text(UiText::PresetSaveUserMode), caption);
    return;
  }
  // Entries from 16 on can be overwritten only while the hidden tab is revealed.
  if (entry >= kFirstFactoryPreset && !model_.page().HiddenTabRevealed) {
    dialogs_.inform(language_.text(UiText::PresetSaveFactory), caption);
    return;
  }
  if (!link_.Online()) {
    dialogs_.inform(language_.text(UiText::PresetSaveOffline), caption);
    return;
  }
  // The name is cut before the question, so the user confirms the length that will be stored.
  const QString name = view_.presetName->text().left(int(kPresetNameLength));
  // The slot is counted from 1 within its group: entry 2 reads "3" and entry 17 reads "MF2".
  const QString slot = entry < kFirstFactoryPreset
                           ? QString::number(entry + 1)
                           : QStringLiteral("MF%1").arg(entry - kFirstFactoryPreset + 1);
  const QString question =
      language_.text(UiText::PresetSaveQuestion) + slot + QStringLiteral("-") + name + QStringLiteral("?");
  if (!dialogs_.ask(question, caption)) return;
  // The processor stores names as bytes; characters outside Latin-1 travel as '?'.
  const std::string bytes = name.toLatin1().toStdString();
  // The stores take the name before it is sent, because BuildModeList reads it from there when the
  // list is rebuilt.
  model_.stores().PresetNames[std::size_t(entry)] = bytes;
  link_.pipeline().SendPresetSave(entry, bytes);
}

// Unlike the load button, a quick button does nothing while offline, and it returns before the
// selection moves. If the list is still empty the index stays at -1 and loadSelectedPreset stops
// there.
void PresetsAndFilesController::onQuickLoadClicked(int entry) {
  if (!link_.Online()) return;
  view_.presetList->setCurrentIndex(entry);
  onPresetSelected();
  loadSelectedPreset();
}

// Item 3 becomes entry 7. There is no online check here, so a choice made offline still reaches
// the question.
void PresetsAndFilesController::onMorePresetsChosen(int item) {
  view_.presetList->setCurrentIndex(item + kFirstListedPreset);
  onPresetSelected();
  loadSelectedPreset();
}

// ---------------------------------------------------------------------------------------------------------
// Parameter files

void PresetsAndFilesController::setFileFolder(const std::filesystem::path& folder) {
  // Only the folder and the tooltip change here; the grid shows the new folder's files after the
  // next FillFileList.
  folder_ = folder;
  view_.fileList->setToolTip(language_.text(UiText::FileFolderHint) +
                             QString::fromStdString(folder.string()));
}

// Grid and fileNames_ are emptied and filled together, so that row n always belongs to
// fileNames_[n]; the click, save and compare code relies on this.
void PresetsAndFilesController::FillFileList() {
  view_.fileList->setRowCount(0);
  fileNames_.clear();
  for (const std::string& file : presets::ListParameterFiles(folder_)) {
    // The count before the insertion is the new row's index, and it is also the number shown in
    // the first column, which therefore starts at 0.
    const int row = view_.fileList->rowCount();
    const QString stem = Text(presets::FileStem(file));
    view_.fileList->insertRow(row);
    view_.fileList->setItem(row, 0, new QTableWidgetItem(QString::number(row)));
    view_.fileList->setItem(row, 1, new QTableWidgetItem(stem));
    fileNames_.append(stem);
  }
  // Moving the current cell in code emits no cellClicked, so the name field is set directly. With
  // no files it keeps its text.
  if (!fileNames_.isEmpty()) {
    view_.fileList->setCurrentCell(0, 1);
    view_.fileName->setText(fileNames_.first());
  }
}

void PresetsAndFilesController::onFileRowClicked(int row) {
  if (row < 0 || row >= fileNames_.size()) return;
  view_.fileName->setText(fileNames_[row]);
  view_.fileName->setFocus();
}

// Checks the name, asks before replacing a listed file, writes the model's image and then lists
// the folder again. Each failure returns before the next step.
void PresetsAndFilesController::onSaveFileClicked() {
  const QString name = view_.fileName->text();
  if (name.isEmpty()) return;
  const std::string utf8 = name.toStdString();
  const presets::NameCheck check = presets::ValidateFileName(utf8);
  if (check != presets::NameCheck::Ok) {
    // The last branch takes every result not named above it, so a new NameCheck value would show
    // the control character text until it gets its own branch.
    const UiText reason = check == presets::NameCheck::PathSeparator ? UiText::FileNameSeparator
                          : check == presets::NameCheck::DotDot      ? UiText::FileNameDotDot
                          : check == presets::NameCheck::TooLong     ? UiText::FileNameTooLong
                          : check == presets::NameCheck::Empty       ? UiText::FileNameEmpty
                                                                     : UiText::FileNameControl;
    dialogs_.inform(language_.text(UiText::FileNameInvalid) + language_.text(reason),
                    QApplication::applicationDisplayName());
    return;
  }
  // The question is evaluated only for a name already in the list; a new name is saved without
  // asking.
  if (fileNames_.contains(name) &&
      !dialogs_.ask(language_.text(UiText::FileOverwriteQuestion),
                    language_.text(UiText::FileOverwriteCaption), Dialogs::Buttons::OkCancel))
    return;
  const presets::SaveResult result = presets::SaveParameterFile(folder_, utf8, model_.image());
  if (result.status != presets::SaveStatus::Saved) {
    dialogs_.inform(language_.text(UiText::FileSaveFailed) + Text(result.detail),
                    QApplication::applicationDisplayName());
    return;
  }
  FillFileList();
  // FillFileList has just moved the selection and the name field to the first file, so both are
  // put back on the saved one. If the name is not listed, the first file stays selected.
  const int row = fileNames_.indexOf(name);
  if (row >= 0) {
    view_.fileList->setCurrentCell(row, 1);
    view_.fileName->setText(name);
  }
}

// Shared by loading and comparing, which differ only in the caption. A result other than Loaded is
// reported here, so callers simply stop on false.
bool PresetsAndFilesController::ReportUnloadable(const presets::LoadResult& result, const QString& caption) {
  switch (result.status) {
    case presets::LoadStatus::Loaded:
      return true;
    case presets::LoadStatus::NotFound:
    case presets::LoadStatus::InvalidName:
      dialogs_.inform(language_.text(UiText::FileNotFound), caption);
      return false;
    // For format errors and corrupted files the message stays general and the detail goes to the
    // log, which may be absent. An unreadable file carries its detail in the message itself.
    case presets::LoadStatus::FormatError:
      dialogs_.inform(language_.text(UiText::FileFormatError), caption);
      if (hidden_.diagnosticLog) hidden_.diagnosticLog->appendPlainText(Text(result.detail));
      return false;
    case presets::LoadStatus::Corrupted:
      dialogs_.inform(language_.text(UiText::FileCorrupted), caption);
      if (hidden_.diagnosticLog) hidden_.diagnosticLog->appendPlainText(Text(result.detail));
      return false;
    case presets::LoadStatus::Unreadable:
      dialogs_.inform(language_.text(UiText::FileUnreadable) + Text(result.detail), caption);
      return false;
  }
  // Reached only by a value outside the cases above, which counts as not loaded.
  return false;
}

void PresetsAndFilesController::onLoadFileClicked() {
  const QString name = view_.fileName->text();
  const QString question = language_.text(UiText::FileLoadQuestion) + name + QStringLiteral(" ?");
  if (!dialogs_.ask(question, language_.text(UiText::CaptionConfirm))) return;
  const presets::LoadResult result = presets::ReadParameterFile(folder_, name.toStdString());
  // Up to here neither the model nor the log has taken anything from the file, so a file that
  // fails leaves the setup as it was.
  if (!ReportUnloadable(result, QApplication::applicationDisplayName())) return;
  // The file's lines go to the diagnostic log, as the processor's values would.
  if (hidden_.diagnosticLog) {
    // Clearing waits for a successful read, so details logged for an earlier failed file remain
    // until then.
    hidden_.diagnosticLog->clear();
    for (const presets::FileEntry& entry : result.entries)
      hidden_.diagnosticLog->appendPlainText(QStringLiteral("%1 %2").arg(entry.address).arg(entry.value));
  }
  // The file's words are one group in the model, shown at once; online the whole image goes up,
  // offline it waits for the processor's return.
  model_.storeGroup(presets::FileWords(result.entries), ChangeCause::FileLoad);
  // The upload follows storeGroup because the image has to hold the file's words before it is
  // sent.
  link_.UploadAll();
}

std::vector<cli::Difference> PresetsAndFilesController::onCompareFileChosen() {
  // The grid's current row wins over the typed name, which is used only when no row is current.
  const int row = view_.fileList->currentRow();
  const QString name = row >= 0 && row < fileNames_.size() ? fileNames_[row] : view_.fileName->text();
  if (name.isEmpty()) return {};
  const presets::LoadResult result = presets::ReadParameterFile(folder_, name.toStdString());
  const QString caption = language_.text(UiText::CompareCaption).arg(name);
  if (!ReportUnloadable(result, caption)) return {};
  // The file over the current image (what a load would make of it) against the current image.
  const ParameterImage& current = model_.image();
  // Words the file does not contain keep their current values and so produce no difference. The
  // result is a separate image; the model is not changed.
  const ParameterImage file = cli::ImageWithWords(current, presets::FileWords(result.entries));
  // The file goes first, so that its values end up as textA, which the dialog shows in the file's
  // column.
  std::vector<cli::Difference> differences = cli::DiffSetups(file, current, model_.stores());
  CompareDialog dialog(name, differences, language_, view_.fileList->window());
  dialogs_.confirm(dialog);
  return differences;
}

}  // namespace sonexa::ui
