// Filter text import and export of the page shown; see EqTextController.h.
#include "ui/eqtext/EqTextController.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QToolButton>
#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>

#include "graph/PointDrag.h"
#include "link/LinkController.h"
#include "link/WritePipeline.h"
#include "model/PageSelection.h"
#include "presets/ParameterFolder.h"
#include "ui/Dialogs.h"
#include "ui/LanguageTable.h"
#include "ui/eqtext/EqImportDialog.h"

namespace sonexa::ui {

namespace {

// Block 0 holds the manual flag; onModelChanged compares parameter changes with this address.
constexpr ParamAddress kManualAddress = MakeAddress(0, kManualFlagIndex);
// Import and export pass the same key with their file questions, so both refer to one folder
// entry.
const QString kFolderKey = QStringLiteral("eqText/folder");

// The EQ a page block shows under a selection.
UiText eqOfPage(int pageBlock, const SelectionState& s) {
  // The page block tells the kind of page, and the selection tells which of its channels is shown.
  // A block not listed here has no EQ name and falls to the default text.
  switch (pageBlock) {
    case 0:
      return s.MusicLink == kLinkRight ? UiText::EqPageMusicRight : UiText::EqPageMusic;
    case 1:
      return UiText::EqPageDynamicEq;
    case 2:
      return s.CurrentMicBlock == 3 ? UiText::EqPageMicB : UiText::EqPageMicA;
    case 4:
      return s.CurrentEffectBlock == 24 ? UiText::EqPageEchoB : UiText::EqPageEchoA;
    case 5:
      return UiText::EqPageReverb;
    case 6: {
      // Output blocks 6..23: three output modes of main L, main R, surround L, surround R, centre, sub.
      constexpr UiText kChannels[] = {UiText::EqPageMainLeft,     UiText::EqPageMainRight,
                                      UiText::EqPageSurroundLeft, UiText::EqPageSurroundRight,
                                      UiText::EqPageCentre,       UiText::EqPageSubwoofer};
      // Three consecutive blocks belong to one channel: block 13 gives (13 - 6) / 3 = 2, surround
      // left, and block 23 gives 5, the subwoofer. The clamp keeps the index inside the array for
      // a block outside 6..23.
      const int channel = std::clamp((s.CurrentOutputBlock - 6) / 3, 0, 5);
      return kChannels[channel];
    }
    case 25:
      return s.CurrentHiddenBlock == 26   ? UiText::EqPageHiddenMicA
             : s.CurrentHiddenBlock == 27 ? UiText::EqPageHiddenMicB
                                          : UiText::EqPageHiddenMusic;
    default:
      return UiText::EqNotAnEqPage;
  }
}

// The output mode whose blocks the outputs page shows.
UiText outputModeOf(const SelectionState& s) {
  constexpr UiText kModes[] = {UiText::EqModeSing, UiText::EqModeDisco, UiText::EqModeDecode};
  // The remainder picks the mode within a channel's three blocks: block 13 gives 7 % 3 = 1, disco.
  // The clamp is needed because the remainder of a negative number is negative in C++, so block 4
  // would give -2.
  return kModes[std::clamp((s.CurrentOutputBlock - 6) % 3, 0, 2)];
}

// Going through QFileInfo keeps names with non-ASCII letters intact, which a narrow string might
// not on Windows. A relative path is resolved against the current directory.
std::filesystem::path fileSystemPath(const QString& path) {
  return QFileInfo(path).filesystemAbsoluteFilePath();
}

}  // namespace

// Builds the reason first, with the offending piece of text where there is one, then sets it into
// the common sentence with the line number and the line itself. A new FilterTextProblem needs a
// case here, or its reason stays empty.
QString FilterTextErrorText(const presets::FilterTextError& error, const Language& language) {
  using presets::FilterTextProblem;
  const QString detail = QString::fromStdString(error.detail);
  QString why;
  switch (error.problem) {
    case FilterTextProblem::MissingColon:
      why = language.text(UiText::EqMissingColon);
      break;
    case FilterTextProblem::MissingOnOff:
      why = language.text(UiText::EqMissingOnOff);
      break;
    case FilterTextProblem::UnknownType:
      // Empty detail means that the type is absent; otherwise the unknown word is quoted.
      why = detail.isEmpty() ? language.text(UiText::EqNoType)
                             : language.text(UiText::EqUnknownType).arg(detail);
      break;
    case FilterTextProblem::UnknownField:
      why = language.text(UiText::EqUnknownField).arg(detail);
      break;
    case FilterTextProblem::RepeatedField:
      why = language.text(UiText::EqRepeatedField).arg(detail);
      break;
    case FilterTextProblem::BadNumber:
      // The same split as for the type: no number at all, or one that could not be read.
      why = detail.isEmpty() ? language.text(UiText::EqMissingNumber)
                             : language.text(UiText::EqBadNumber).arg(detail);
      break;
    case FilterTextProblem::DecimalComma:
      why = language.text(UiText::EqDecimalComma).arg(detail);
      break;
    case FilterTextProblem::WrongUnit:
      why = language.text(UiText::EqWrongUnit).arg(detail);
      break;
    case FilterTextProblem::MissingFc:
      why = language.text(UiText::EqMissingFc);
      break;
    case FilterTextProblem::MissingGain:
      why = language.text(UiText::EqMissingGain);
      break;
    case FilterTextProblem::MissingQ:
      why = language.text(UiText::EqMissingQ);
      break;
    case FilterTextProblem::NotPositive:
      why = language.text(UiText::EqNotPositive).arg(detail);
      break;
    case FilterTextProblem::BadPreamp:
      why = language.text(UiText::EqBadPreamp);
      break;
  }
  // One arg call with three strings replaces all markers in a single pass. Chained calls would
  // also replace a "%2" or "%3" that happens to stand in the line quoted from the file.
  return language.text(UiText::EqLineError)
      .arg(QString::number(error.line), QString::fromStdString(error.lineText).trimmed(), why);
}

// Errors about the set of filters as a whole, so they carry counts and no line number. NotAnEqPage
// breaks out to the last return, which also serves a value outside the enum.
QString ImportErrorText(const presets::ImportError& error, const Language& language) {
  using presets::ImportProblem;
  switch (error.problem) {
    case ImportProblem::NotAnEqPage:
      break;
    case ImportProblem::TooManyFilters:
      return language.text(UiText::EqTooManyFilters).arg(error.filterCount).arg(error.bandCount);
    case ImportProblem::NoFilterSlots:
      return language.text(UiText::EqNoFilterSlots).arg(error.filterCount);
    case ImportProblem::TwoHighPass:
      return language.text(UiText::EqTwoHighPass).arg(error.filterCount);
    case ImportProblem::TwoLowPass:
      return language.text(UiText::EqTwoLowPass).arg(error.filterCount);
  }
  return language.text(UiText::EqNotAnEqPage);
}

// The two actions and the tool button with its menu must exist before this runs, since their
// signals are connected here. The last call gives the actions their texts before any signal
// arrives.
EqTextController::EqTextController(ParameterModel& model, link::LinkController& link,
                                   const ChannelToolsView& tools, const Language& language, Dialogs& dialogs,
                                   QObject* parent)
    : QObject(parent), model_(model), link_(link), tools_(tools), language_(language), dialogs_(dialogs) {
  connect(tools_.importEq, &QAction::triggered, this, [this] { onImportChosen(); });
  connect(tools_.exportEq, &QAction::triggered, this, [this] { onExportChosen(); });
  // The texts follow the language when it is switched, and at the latest when the menu opens.
  connect(tools_.eqFile->menu(), &QMenu::aboutToShow, this, [this] { showTexts(); });
  model_.Subscribe([this](const ModelChange& change) { onModelChanged(change); });
  showTexts();
}

void EqTextController::showTexts() {
  tools_.importEq->setText(language_.text(UiText::EqImportCaption));
  tools_.exportEq->setText(language_.text(UiText::EqExportCaption));
}

// Keeps the import action in step with the model. A page or state change takes the manual flag
// from the page, while a change of the flag itself takes the value from the announcement, because
// the page's copy is still the old one then.
void EqTextController::onModelChanged(const ModelChange& change) {
  if (change.kind == ChangeKind::PageChanged || change.kind == ChangeKind::ShowingStates) {
    if (change.cause == ChangeCause::Language) showTexts();
    updateImportAction(model_.page().ManualFlag);
  } else if (change.kind == ChangeKind::Parameter && change.address == kManualAddress) {
    // Automatic or manual control of the outputs was chosen; the page's flag follows after the store.
    updateImportAction(change.value);
  }
}

// The flag is a parameter and is not read from the page, so that the caller can pass a value the
// page does not have yet.
void EqTextController::updateImportAction(int manualFlag) {
  // Only the low byte of the page code goes to the lock test, so a code of 518 is tested as 6.
  // Export has no such test, as it only reads.
  tools_.importEq->setEnabled(!graph::OutputLockHolds(model_.page().PageCode % 256, manualFlag));
}

QString EqTextController::shownEqName() const {
  const PageState& page = model_.page();
  QString name = language_.text(eqOfPage(page.PageBlock, page.selection));
  // Only the outputs page has modes, so only its name gets one in brackets, as in "Main L (Sing)".
  if (page.PageBlock == 6)
    name += QStringLiteral(" (") + language_.text(outputModeOf(page.selection)) + QLatin1Char(')');
  return name;
}

// The device address of the first band's type stands for the whole EQ: it moves when another
// channel is selected on the same page, so comparing two results shows whether the target changed.
// A page without an EQ gives -1.
ParamAddress EqTextController::targetOfShownPage() const {
  const presets::EqPage* page = presets::FindEqPage(model_.page().PageBlock);
  return page ? DeviceAddress(page->bandAddress(0, kEqType), model_.selection()) : -1;
}

void EqTextController::onImportChosen() {
  Dialogs::FileQuestion question;
  question.caption = language_.text(UiText::EqImportCaption);
  question.filter = language_.text(UiText::EqFileFilter);
  question.folderKey = kFolderKey;
  const QString path = dialogs_.chooseFile(Dialogs::FileChoice::Open, question);
  // An empty path means that no file was chosen. The result of ImportFile is not needed here, as
  // it shows its own messages.
  if (!path.isEmpty()) ImportFile(path);
}

void EqTextController::onExportChosen() {
  // The suggested name is the EQ's English name, whatever the language ("Main L Sing EQ.txt").
  const PageState& page = model_.page();
  // Taken from the English half of the text pair and not through language_, so the same EQ
  // suggests the same file name after a language switch.
  QString name = QString::fromUtf8(textPair(eqOfPage(page.PageBlock, page.selection)).english);
  if (page.PageBlock == 6)
    name += QLatin1Char(' ') + QString::fromUtf8(textPair(outputModeOf(page.selection)).english);
  Dialogs::FileQuestion question;
  question.caption = language_.text(UiText::EqExportCaption);
  question.filter = language_.text(UiText::EqFileFilter);
  question.folderKey = kFolderKey;
  question.suggestedName = name + QStringLiteral(" EQ.txt");
  question.suffix = QStringLiteral("txt");
  const QString path = dialogs_.chooseFile(Dialogs::FileChoice::Save, question);
  if (!path.isEmpty()) ExportFile(path);
}

// Reads the file, parses it, plans the writes, asks, then checks and plans again before writing.
// Nothing is stored or sent until the dialog is accepted and the second plan succeeds; every
// earlier exit returns false.
bool EqTextController::ImportFile(const QString& path) {
  const QString caption = language_.text(UiText::EqImportCaption);
  std::string text;
  // Zero means success; any other value is an error code whose wording comes from the generic
  // category.
  if (const int error = presets::ReadWholeFile(fileSystemPath(path), text); error != 0) {
    dialogs_.inform(language_.text(UiText::FileUnreadable) + path + QStringLiteral(": ") +
                        QString::fromStdString(std::generic_category().message(error)),
                    caption);
    return false;
  }
  const presets::FilterTextRead read = presets::ReadFilterText(text);
  // One bad line turns down the whole file, so an EQ is never imported in part.
  if (!read.ok()) {
    dialogs_.inform(FilterTextErrorText(*read.error, language_), caption);
    return false;
  }
  // The block is remembered from before the dialog, for the comparison after it.
  const int block = model_.page().PageBlock;
  const presets::EqImportResult planned = presets::PlanEqImport(read.text.filters, block, model_.image());
  if (!planned.ok()) {
    dialogs_.inform(ImportErrorText(*planned.error, language_), caption);
    return false;
  }

  EqImportSummary summary;
  summary.fileName = QFileInfo(path).fileName();
  summary.eqName = shownEqName();
  summary.preampDb = read.text.preampDb;
  // The pointer is used unchecked: this relies on PlanEqImport having turned down a block without
  // an EQ page, for which FindEqPage gives null.
  summary.bandCount = presets::FindEqPage(block)->bandCount();
  summary.offline = !link_.Online();
  // Taken before the dialog opens, so that it names the EQ the user is asked about.
  const ParamAddress target = targetOfShownPage();
  EqImportDialog dialog(planned.plan, summary, language_, tools_.eqFile->window());
  if (!dialogs_.confirm(dialog)) return false;

  // The link runs on while the dialog is open: a download may have changed the image or the channel shown.
  if (model_.page().PageBlock != block || targetOfShownPage() != target) {
    // The page block alone would not be enough: main left and main right are both shown on block
    // 6, and only the target address tells them apart.
    dialogs_.inform(language_.text(UiText::EqPageChanged), caption);
    return false;
  }
  // The first plan was made from the image as it was before the dialog, so the writes are worked
  // out again from the present one. Only this second plan is stored and sent.
  const presets::EqImportResult now = presets::PlanEqImport(read.text.filters, block, model_.image());
  if (!now.ok()) return false;
  // One group in the model (the page and its graph show it); the first write leaves at once, the others
  // one per acknowledgement.
  std::vector<WordValue> words;
  // Plan addresses are those of the page; DeviceAddress moves each one to the selected channel.
  // The selection is the one just compared with the target.
  for (const presets::EqWrite& write : now.plan.writes)
    words.push_back({DeviceAddress(write.address, model_.selection()), write.value});
  // Storing comes first and does not depend on the link, so the page shows the new EQ offline too.
  // The same list is then handed to the pipeline, which keeps model and device writes in the same
  // order.
  model_.storeGroup(words, ChangeCause::EqImport);
  link_.pipeline().SendWordsPaced(words);
  return true;
}

// Exports what the model's image holds and asks the device for nothing, so it also works offline.
// The values are the held ones, which can differ from those in a file imported earlier.
bool EqTextController::ExportFile(const QString& path) {
  const std::vector<presets::HeldFilter> filters =
      presets::ExportPageEq(model_.page().PageBlock, model_.image());
  const QString caption = language_.text(UiText::EqExportCaption);
  // An empty list is taken to mean a page without an EQ; the check comes before the write, so no
  // empty file is made.
  if (filters.empty()) {
    dialogs_.inform(language_.text(UiText::EqNotAnEqPage), caption);
    return false;
  }
  const presets::SaveResult saved =
      presets::WriteFileAtomically(fileSystemPath(path), presets::WriteFilterText(filters));
  // Every status other than Saved is reported with its detail and returns false.
  if (saved.status != presets::SaveStatus::Saved) {
    dialogs_.inform(language_.text(UiText::FileSaveFailed) + QString::fromStdString(saved.detail), caption);
    return false;
  }
  return true;
}

}  // namespace sonexa::ui
