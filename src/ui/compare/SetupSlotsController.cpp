// The A/B setup slots; see SetupSlotsController.h.
#include "ui/compare/SetupSlotsController.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QSettings>
#include <QToolButton>
#include <algorithm>
#include <memory>

#include "graph/PageGraph.h"
#include "graph/qt/GraphArea.h"
#include "link/LinkController.h"
#include "link/WritePipeline.h"
#include "model/PageSelection.h"
#include "presets/ParameterFile.h"
#include "presets/ParameterFolder.h"
#include "ui/Dialogs.h"
#include "ui/LanguageTable.h"
#include "ui/Style.h"
#include "ui/history/EditHistory.h"

namespace sonexa::ui {

namespace {

// Time between two status updates while a switch is being written, ten a second. The tick reads
// counters and sends no words, so this value doesn't set the pace of the writing.
constexpr int kProgressIntervalMs = 100;
// Settings key shared by the folder preset in saveSlot() and the file dialog, so both must use
// this same constant.
const QString kSetupFolderKey = QStringLiteral("folders/setupFiles");

}  // namespace

SetupSlotsController::SetupSlotsController(ParameterModel& model, link::LinkController& link,
                                           EditHistory& history, const ChannelToolsView& tools,
                                           const PageBarView& pageBar, const GraphPanelView& graph,
                                           const Language& language, Dialogs& dialogs, QObject* parent)
    : QObject(parent),
      model_(model),
      link_(link),
      history_(history),
      tools_(tools),
      pageBar_(pageBar),
      graph_(graph),
      language_(language),
      dialogs_(dialogs) {
  // Slot numbers are used directly as indexes, and menus_ has two entries, so kSlotA and kSlotB
  // must stay 0 and 1.
  for (int slot : {kSlotA, kSlotB}) {
    QToolButton* button = tools_.setups[static_cast<std::size_t>(slot)];
    // A missing button leaves its menus_ entry null, which is why showMenu() and showTexts() test
    // the pointers before using them.
    if (!button) continue;
    auto* menu = new QMenu(button);
    menu->setObjectName(QStringLiteral("Setup%1Menu").arg(letter(slot)));
    QAction* store = menu->addAction(QString());
    // The store action must be added before the save action, because showTexts() finds them by
    // position, 0 and 1.
    store->setObjectName(QStringLiteral("Setup%1StoreAction").arg(letter(slot)));
    QAction* save = menu->addAction(QString());
    save->setObjectName(QStringLiteral("Setup%1SaveAction").arg(letter(slot)));
    connect(store, &QAction::triggered, this, [this, slot] { storeInto(slot); });
    connect(save, &QAction::triggered, this, [this, slot] { saveSlot(slot); });
    menus_[static_cast<std::size_t>(slot)] = menu;
    connect(button, &QToolButton::clicked, this, [this, slot] { switchTo(slot); });
    // Qt emits this signal only when the button's context menu policy is CustomContextMenu, and
    // gives the point in the button's own coordinates.
    connect(button, &QWidget::customContextMenuRequested, this,
            [this, slot](const QPoint& at) { showMenu(slot, at); });
  }
  progress_.setInterval(kProgressIntervalMs);
  connect(&progress_, &QTimer::timeout, this, [this] { progressTick(); });
  model_.Subscribe([this](const ModelChange& change) { onModelChanged(change); });
  showTexts();
  showActive();
}

// Every value but kSlotA gives "B", so callers must keep kNoSlot away from here. progressTick()
// returns early for that reason.
QString SetupSlotsController::letter(int slot) const {
  return slot == kSlotA ? QStringLiteral("A") : QStringLiteral("B");
}

void SetupSlotsController::onModelChanged(const ModelChange& change) {
  switch (change.kind) {
    case ChangeKind::PageChanged:
      if (change.cause == ChangeCause::Language) showTexts();
      break;
    case ChangeKind::PageShown:
      // A page or channel shown: the other setup's curve of that page.
      showCompareCurve();
      break;
    default:
      break;
  }
}

void SetupSlotsController::switchTo(int slot) {
  // Clicking the live slot does nothing, so it adds no undo step. The range test also protects the
  // array indexing by slot further on.
  if ((slot != kSlotA && slot != kSlotB) || slot == slots_.active()) return;
  if (!slots_.holds(slot)) {
    // An empty slot takes the current setup: nothing to write, and from now on the two can differ.
    slots_.activate(slot, model_.image());
    startProgress(slot, 0, true);
    return;
  }
  const int from = slots_.active();
  // The differing words are worked out against the live image before anything changes. activate()
  // must then run before applyStep(), while the image still holds the setup being left; afterwards
  // that setup would be overwritten.
  const std::vector<WordValue> words = slots_.switchWords(slot, model_.image());
  slots_.activate(slot, model_.image());
  // Undoing the switch makes the slot left the live one again, redoing it this one; either way the slot
  // left keeps the live setup as it is at that moment.
  auto written = std::make_shared<int>(0);
  // The word count is known only after applyStep() returns, but this callback has to be passed
  // into it. Sharing the integer lets a later undo or redo read the count filled in below, where a
  // plain copy would stay 0.
  const auto follow = [this, slot, from, written](bool redo) {
    slots_.activate(redo ? slot : from, model_.image());
    // The words are stored and queued after this returns: the status follows on the timer's next tick.
    startProgress(slots_.active(), *written, false);
  };
  const std::vector<ParameterChange> records =
      history_.applyStep(words, ChangeCause::AbSwitch, letter(slot), follow);
  *written = static_cast<int>(records.size());
  startProgress(slot, *written, true);
}

// Both fields are set before showActive(), since that reaches progressTick() through showTexts()
// and would otherwise report the previous switch.
void SetupSlotsController::startProgress(int slot, int total, bool queued) {
  switchSlot_ = slot;
  switchTotal_ = total;
  showActive();
  showCompareCurve();
  if (link_.Online() && switchTotal_ > 0) {
    if (queued) progressTick();
    // Started after showActive(), because the tick made there can find the switch finished and
    // stop the timer.
    progress_.start();
  } else {
    // Offline, or with no word to write, one tick shows the final text at once and no timer is
    // needed.
    progressTick();
  }
}

void SetupSlotsController::progressTick() {
  if (!pageBar_.setupStatus || switchSlot_ == kNoSlot) return;
  const link::WritePipeline& pipeline = link_.pipeline();
  // The queue may also hold words from other edits, so the count is capped at this switch's total.
  // With 40 words to write, 55 waiting counts as 40 and shows 0 of 40; 12 waiting shows 28 of 40.
  const int waiting = link_.Online() ? std::min(pipeline.Queue().Waiting(), switchTotal_) : 0;
  // While online an empty queue is not enough: the link's AckReceived flag must be set too, so the
  // status can stand at 40 of 40 for a while before the end is shown.
  const bool done = waiting == 0 && (!link_.Online() || link_.linkSignals().AckReceived);
  // A switch that wrote nothing ends here even if AckReceived is still false because of other
  // traffic.
  if (done || switchTotal_ == 0) {
    pageBar_.setupStatus->setText(
        language_.text(UiText::SetupSwitched).arg(letter(switchSlot_)).arg(switchTotal_));
    progress_.stop();
    return;
  }
  pageBar_.setupStatus->setText(language_.text(UiText::SetupSwitching)
                                    .arg(letter(switchSlot_))
                                    .arg(switchTotal_ - waiting)
                                    .arg(switchTotal_));
}

void SetupSlotsController::storeInto(int slot) {
  slots_.store(slot, model_.image());
  showActive();
  showCompareCurve();
}

// The live image is passed along with the slot, so the live slot can be saved with its current
// edits.
bool SetupSlotsController::saveSlot(int slot) {
  const std::optional<ParameterImage> setup = slots_.setup(slot, model_.image());
  const QString caption = QApplication::applicationDisplayName();
  if (!setup) {
    dialogs_.inform(language_.text(UiText::SetupEmpty).arg(letter(slot)), caption);
    return false;
  }
  // The first time, the file dialog opens in the folder of the parameter files.
  QSettings settings;
  // Presets the folder only while none is remembered, so a folder chosen earlier is kept.
  if (!settings.contains(kSetupFolderKey) && fileFolder_)
    settings.setValue(kSetupFolderKey, QString::fromStdString(fileFolder_().string()));
  Dialogs::FileQuestion question;
  question.caption = language_.text(UiText::SetupSaveFile).arg(letter(slot));
  // The menu text doubles as the dialog caption, without its ellipsis character.
  question.caption.remove(QChar(0x2026));
  question.filter = language_.text(UiText::SetupFileFilter);
  question.folderKey = kSetupFolderKey;
  question.suggestedName = QStringLiteral("Setup %1.Nddt").arg(letter(slot));
  question.suffix = QStringLiteral("Nddt");
  const QString path = dialogs_.chooseFile(Dialogs::FileChoice::Save, question);
  // Cancelling the dialog returns false without a message, unlike a failed write.
  if (path.isEmpty()) return false;
  const presets::SaveResult result = presets::WriteFileAtomically(std::filesystem::path(path.toStdString()),
                                                                  presets::SerializeParameterFile(*setup));
  if (result.status != presets::SaveStatus::Saved) {
    dialogs_.inform(language_.text(UiText::FileSaveFailed) + QString::fromStdString(result.detail), caption);
    return false;
  }
  emit fileSaved(path);
  return true;
}

void SetupSlotsController::showMenu(int slot, const QPoint& at) {
  QMenu* menu = menus_[static_cast<std::size_t>(slot)];
  QToolButton* button = tools_.setups[static_cast<std::size_t>(slot)];
  if (!menu || !button) return;
  // Refreshed just before opening, so the enabled actions match what the slots hold now.
  showTexts();
  menu->popup(button->mapToGlobal(at));
}

void SetupSlotsController::showTexts() {
  for (int slot : {kSlotA, kSlotB}) {
    const QString l = letter(slot);
    if (QToolButton* button = tools_.setups[static_cast<std::size_t>(slot)])
      button->setToolTip(language_.text(UiText::SetupSlotTip).arg(l));
    if (QMenu* menu = menus_[static_cast<std::size_t>(slot)]) {
      const QList<QAction*> actions = menu->actions();
      actions.at(0)->setText(language_.text(UiText::SetupStore).arg(l));
      actions.at(1)->setText(language_.text(UiText::SetupSaveFile).arg(l));
      // The live slot holds the current setup already; an empty slot has nothing to save.
      actions.at(0)->setEnabled(slot != slots_.active());
      actions.at(1)->setEnabled(slots_.holds(slot));
    }
  }
  // Redoes the status of the last switch, so that it follows a language change too. Before the
  // first switch there is nothing to show.
  if (pageBar_.setupStatus && switchSlot_ != kNoSlot) progressTick();
}

void SetupSlotsController::showActive() {
  for (int slot : {kSlotA, kSlotB}) {
    if (QToolButton* button = tools_.setups[static_cast<std::size_t>(slot)])
      setButtonLook(button, slot == slots_.active() ? ButtonLook::Down : ButtonLook::Up);
  }
  showTexts();
}

void SetupSlotsController::showCompareCurve() {
  if (!graph_.area || !graph_.area->plot()) return;
  graph::PlotImage* plot = graph_.area->plot();
  // This test also guards the dereference of the other setup below, which relies on both slots
  // being filled.
  if (!slots_.comparing()) {
    plot->setCompareCurve({});
    return;
  }
  std::optional<ParameterImage> other = slots_.setup(SetupSlots::other(slots_.active()), model_.image());
  // The page shown, as it would show the other setup: its view pulled for the same selection.
  const PageState& page = model_.page();
  // Works on a local copy, so the live model is untouched. It must come before viewRow(), which
  // reads the view loaded here.
  LoadPageView(*other, page.selection, page.selection.OutputMode);
  const int block = page.PageBlock;
  const std::optional<graph::ResponseCurve> response =
      block >= 0 && block < kBlockCount ? graph::PageTotalResponse(block, other->viewRow(block))
                                        : std::nullopt;
  // A page without a valid block or a response clears the line, so no curve of an earlier page
  // stays behind.
  if (!response) {
    plot->setCompareCurve({});
    return;
  }
  const graph::GraphCoordinates base = graph::GraphCoordinates::OfSize(graph::kBaseWidth, 2);
  QVector<QPointF> points;
  points.reserve(graph::kCurveSize);
  // The index is both the horizontal position and the place in the response, so the two must share
  // the same kCurveSize grid. Each point pairs a frequency with the response there.
  for (int e = 0; e < graph::kCurveSize; ++e)
    points.append(QPointF(base.XToFreq(e), (*response)[static_cast<std::size_t>(e)]));
  plot->setCompareCurve(std::move(points));
}

}  // namespace sonexa::ui
