// Undo and redo on QUndoStack; see EditHistory.h.
#include "ui/history/EditHistory.h"

#include <QAction>
#include <QElapsedTimer>
#include <QKeySequence>
#include <QShortcut>
#include <QToolButton>
#include <QUndoCommand>
#include <algorithm>

#include "link/LinkController.h"
#include "link/WritePipeline.h"
#include "model/ParameterMap.h"
#include "model/ValueEncoding.h"
#include "ui/ControlBinding.h"
#include "ui/DragState.h"
#include "ui/LanguageTable.h"
#include "ui/navigation/NavigationController.h"

namespace sonexa::ui {

namespace {

// In block 0 the words 85 to 159 are the right bank of the music EQ. Each lies 75 words after its
// left counterpart, so 85 pairs with 10 and 159 with 84.
constexpr int kMusicRightFirst = 85;
constexpr int kMusicRightLast = 159;
constexpr int kBankOffset = 75;

// The page address that shows a device word: its template block, the music right bank on the left one.
ParamAddress TemplateAddress(ParamAddress device) {
  // Folds blocks of the same layout onto the one the pages are bound to: 3 to 2, 24 to 4, 7 to 23
  // to 6, and 26 and 27 to 25. No result matches a later test, so an address is folded at most
  // once.
  int block = AddressBlock(device);
  int index = AddressIndex(device);
  if (block == 0 && index >= kMusicRightFirst && index <= kMusicRightLast) index -= kBankOffset;
  if (block == 3) block = 2;
  if (block == 24) block = 4;
  if (block >= 7 && block <= 23) block = 6;
  if (block == 26 || block == 27) block = 25;
  return MakeAddress(block, index);
}

// The EQ a device word belongs to, as the pages name it.
UiText PageTextOf(ParamAddress device) {
  // Takes the device address, not the template one: after folding, the two microphones, the two
  // echoes and the outputs could no longer be told apart. Each output owns three consecutive
  // blocks, such as 9 to 11 for main right.
  const int block = AddressBlock(device);
  const int index = AddressIndex(device);
  if (block == 0) return index >= kMusicRightFirst && index <= kMusicRightLast ? UiText::EqPageMusicRight
                                                                              : UiText::EqPageMusic;
  if (block == 1) return UiText::EqPageDynamicEq;
  if (block == 2) return UiText::EqPageMicA;
  if (block == 3) return UiText::EqPageMicB;
  if (block == 4) return UiText::EqPageEchoA;
  if (block == 24) return UiText::EqPageEchoB;
  if (block == 5) return UiText::EqPageReverb;
  if (block >= 6 && block <= 8) return UiText::EqPageMainLeft;
  if (block >= 9 && block <= 11) return UiText::EqPageMainRight;
  if (block >= 12 && block <= 14) return UiText::EqPageSurroundLeft;
  if (block >= 15 && block <= 17) return UiText::EqPageSurroundRight;
  if (block >= 18 && block <= 20) return UiText::EqPageCentre;
  if (block >= 21 && block <= 23) return UiText::EqPageSubwoofer;
  if (block == 25) return UiText::EqPageHiddenMusic;
  if (block == 26) return UiText::EqPageHiddenMicA;
  if (block == 27) return UiText::EqPageHiddenMicB;
  return UiText::PageSystem;
}

// Stores of one parameter, or of the frequency, gain and Q of one EQ point, make one run.
// Band and field of a device word when it belongs to an EQ band (not a crossover filter).
BandLocation EqBandOf(ParamAddress device) {
  // The band is looked up on the template address. The range test comes first so the count table
  // is never indexed with a bad block; a band at or past the block's EQ count loses its field and
  // is then treated as an ordinary word.
  const ParamAddress page = TemplateAddress(device);
  BandLocation where = LocateBand(page);
  const int block = AddressBlock(page);
  if (block < 0 || block >= kBlockCount || where.band >= EqBandCountTable[static_cast<std::size_t>(block)])
    where.field = kNoBandField;
  return where;
}

// Two stores can join one undo step only when their keys are equal. Band types and words outside
// an EQ band use their own address as key, so they join only with themselves.
int RunKey(ParamAddress device) {
  const BandLocation where = EqBandOf(device);
  if (where.field == kNoBandField || where.field == kEqType) return device;
  const bool rightBank = AddressBlock(device) == 0 && AddressIndex(device) >= kMusicRightFirst &&
                         AddressIndex(device) <= kMusicRightLast;
  // Block 7, band index 2 gives 1048576 + 7000 + 2 = 1055578, whichever of frequency, gain or Q
  // changed. The 500 keeps the right music bank apart from the left in block 0. describe takes
  // keys from 0x100000 up as points.
  return 0x100000 + AddressBlock(device) * 1000 + (rightBank ? 500 : 0) + where.band;
}

std::vector<WordValue> Side(const std::vector<ParameterChange>& words, bool after) {
  std::vector<WordValue> side;
  side.reserve(words.size());
  // Undoing puts the words back in the reverse order of their change.
  if (after) {
    for (const ParameterChange& w : words) side.push_back({w.at, w.after});
  } else {
    // The order matters if a word occurs twice: changed 1 to 2 and then 2 to 3, it is put back as
    // 2 and then 1, ending at its first value.
    for (auto it = words.rbegin(); it != words.rend(); ++it) side.push_back({it->at, it->before});
  }
  return side;
}

}  // namespace

// One step: the words it changed, with their values before and after.
class StepCommand : public QUndoCommand {
 public:
  // mergeable marks a single stored edit; continuesRun tells whether it belongs to the run open
  // when it was pushed. The optional beforeApply runs ahead of each undo, with false, and each
  // real redo, with true.
  StepCommand(EditHistory& history, std::vector<ParameterChange> words, ChangeCause cause, QString label,
              StepPage page, bool mergeable, bool continuesRun, std::function<void(bool)> beforeApply = {})
      : history_(history),
        words_(std::move(words)),
        cause_(cause),
        label_(std::move(label)),
        page_(page),
        mergeable_(mergeable),
        continuesRun_(continuesRun),
        beforeApply_(std::move(beforeApply)) {}

  void undo() override {
    if (beforeApply_) beforeApply_(false);
    history_.apply(Side(words_, false), page_);
  }
  // QUndoStack::push calls redo at once, when the model already holds the new values. Without the
  // flag each edit would be stored and sent a second time.
  void redo() override {
    // Pushed after the change was made: the first redo has nothing to do.
    if (std::exchange(first_, false)) return;
    if (beforeApply_) beforeApply_(true);
    history_.apply(Side(words_, true), page_);
  }
  // QUndoStack tries a merge only between commands with the same id other than -1, so group steps
  // are never merged and the cast in mergeWith always meets a StepCommand.
  int id() const override { return mergeable_ ? 1 : -1; }
  // The stack calls this on its top command with the newly pushed one. Returning false keeps the
  // two as separate steps; a merged command that ends up obsolete is removed from the stack.
  bool mergeWith(const QUndoCommand* command) override {
    const auto* other = static_cast<const StepCommand*>(command);
    if (!other->continuesRun_) return false;
    for (const ParameterChange& w : other->words_) {
      auto same = std::find_if(words_.begin(), words_.end(), [&](const auto& mine) { return mine.at == w.at; });
      if (same != words_.end()) {
        // The first before value is kept and the last after value taken: 10 to 12 followed by 12
        // to 15 becomes 10 to 15. A word new to the run, such as the gain after the frequency, is
        // appended.
        same->after = w.after;
      } else {
        words_.push_back(w);
      }
    }
    // A run that ends where it started changed nothing.
    setObsolete(std::all_of(words_.begin(), words_.end(), [](const auto& w) { return w.before == w.after; }));
    return true;
  }

  const std::vector<ParameterChange>& words() const { return words_; }
  ChangeCause cause() const { return cause_; }
  const QString& label() const { return label_; }

 private:
  EditHistory& history_;
  std::vector<ParameterChange> words_;
  ChangeCause cause_;
  QString label_;
  StepPage page_;
  bool mergeable_;
  bool continuesRun_;
  std::function<void(bool)> beforeApply_;
  bool first_ = true;
};

EditHistory::EditHistory(ParameterModel& model, link::LinkController& link, NavigationController& navigation,
                         const ControlBinding& binding, const DragState& drag, const Language& language,
                         QObject* parent)
    : QObject(parent),
      model_(model),
      link_(link),
      navigation_(navigation),
      binding_(binding),
      drag_(drag),
      language_(language) {
  // The lambda shares ownership of the timer, which therefore lives as long as clock_ does. The
  // clock gives milliseconds since construction.
  auto timer = std::make_shared<QElapsedTimer>();
  timer->start();
  clock_ = [timer] { return timer->elapsed(); };
  model_.Subscribe([this](const ModelChange& change) { onModelChanged(change); });
  connect(&stack_, &QUndoStack::indexChanged, this, [this] {
    updateButtons();
    emit changed();
  });
  connect(&stack_, &QUndoStack::cleanChanged, this, [this] { updateButtons(); });
}

void EditHistory::onModelChanged(const ModelChange& change) {
  switch (change.kind) {
    case ChangeKind::Parameter:
    case ChangeKind::Words:
      if (!change.words.empty()) record(change);
      break;
    // An upload sends the state the model already has, so the steps remain valid and are kept. In
    // the other cases the run is closed along with the stack, leaving no step for the next edit to
    // continue.
    case ChangeKind::Everything:
      // A download replaces the processor's state: nothing before it can be taken back.
      if (change.cause != ChangeCause::Upload) {
        runOpen_ = false;
        stack_.clear();
        updateButtons();
        emit changed();
      }
      break;
    case ChangeKind::PageChanged:
      // The tooltips are composed from translated texts, so a language change has to build them
      // again.
      if (change.cause == ChangeCause::Language) updateButtons();
      break;
    default:
      break;
  }
}

void EditHistory::record(const ModelChange& change) {
  // These causes are not steps of the user. UndoRedo has to be among them: the stores made by
  // apply come back through the subscription, and recording one would push a command in the middle
  // of an undo.
  switch (change.cause) {
    case ChangeCause::Receive:
    case ChangeCause::Refresh:
    case ChangeCause::Startup:
    case ChangeCause::UndoRedo:
    case ChangeCause::Download:
    case ChangeCause::Upload:
    case ChangeCause::PresetReload:
      return;
    default:
      break;
  }
  if (applying_ && change.cause == ChangeCause::UndoRedo) return;
  std::vector<ParameterChange> words(change.words.begin(), change.words.end());
  const PageState& page = model_.page();
  // The step remembers the tab and inner blocks shown at the time, so undo and redo can bring that
  // page back before changing its values.
  const StepPage shown{page.CurrentTab, page.selection.CurrentEffectBlock, page.selection.CurrentHiddenBlock};

  // One parameter stored by an edit: it continues the open run of the same parameter (or point) unless a
  // new press started or a second has passed quietly.
  const bool single = change.kind == ChangeKind::Parameter && change.cause == ChangeCause::Edit;
  bool continues = false;
  const qint64 now = clock_();
  if (single) {
    const int key = RunKey(words.front().at);
    // All four conditions must hold. runLast_ moves with each store, so the quiet time counts from
    // the latest one, and a long drag stays one step while no gap reaches kQuietMs.
    continues = runOpen_ && key == runKey_ && drag_.presses == runPresses_ && now - runLast_ < kQuietMs;
    runOpen_ = true;
    runKey_ = key;
    runPresses_ = drag_.presses;
    runLast_ = now;
  } else {
    // A group store closes the run, so the next single edit starts its own step even for the same
    // parameter.
    runOpen_ = false;
  }
  // Label and callback are taken out as they are used, so they can reach only one command.
  const QString label = std::exchange(pendingLabel_, QString());
  auto* command = new StepCommand(*this, std::move(words), change.cause, label, shown, single, continues,
                                  std::exchange(pendingBeforeApply_, {}));
  // The text is set before the push because the stack then owns the command and deletes it when it
  // merges into the previous one.
  command->setText(describe(command->words(), command->cause(), command->label()));
  stack_.push(command);
}

// The step is recorded while storeGroup runs: its announcement reaches record, which picks up the
// pending label and callback. Both are cleared afterwards, since a call that recorded nothing
// would otherwise leave them to the next unrelated edit.
std::vector<ParameterChange> EditHistory::applyStep(std::vector<WordValue> words, ChangeCause cause,
                                                    QString label,
                                                    std::function<void(bool redo)> beforeApply) {
  pendingLabel_ = label;
  pendingBeforeApply_ = std::move(beforeApply);
  const std::vector<ParameterChange> records = model_.storeGroup(words, cause);
  pendingLabel_.clear();
  pendingBeforeApply_ = nullptr;
  sendStored(records);
  return records;
}

// Works from the change records storeGroup returned, not from the words requested; with no records
// nothing is sent. The whole upload needs both more than kUploadAbove records and a link that is
// online; otherwise the words go one by one through the pipeline.
void EditHistory::sendStored(const std::vector<ParameterChange>& records) {
  if (records.empty()) return;
  if (static_cast<int>(records.size()) > kUploadAbove && link_.Online()) {
    // Many words go up faster as whole blocks.
    link_.UploadAll();
    return;
  }
  std::vector<WordValue> words;
  words.reserve(records.size());
  for (const ParameterChange& r : records) words.push_back({r.at, r.after});
  link_.pipeline().SendWordsPaced(words);
}

void EditHistory::apply(const std::vector<WordValue>& words, const StepPage& page) {
  // Closing the run keeps an edit made after an undo or redo from merging into an older step.
  runOpen_ = false;
  // The page is switched before the store, so the user sees the values change where the step was
  // made.
  showPage(page);
  applying_ = true;
  const std::vector<ParameterChange> records = model_.storeGroup(words, ChangeCause::UndoRedo);
  applying_ = false;
  sendStored(records);
}

// Clicks only the tabs that differ from the step's page, the main tab before the inner one. The
// inner block matters only on the effect and hidden EQ tabs; hidden blocks 25 to 27 become tab
// positions 0 to 2.
void EditHistory::showPage(const StepPage& page) {
  const PageState& now = model_.page();
  if (now.CurrentTab != page.tab) navigation_.onPageTabClicked(page.tab);
  if (page.tab == kTabEffect && now.selection.CurrentEffectBlock != page.effectBlock)
    navigation_.onEffectTabClicked(EffectTabOf(page.effectBlock));
  if (page.tab == kTabHiddenEq && now.selection.CurrentHiddenBlock != page.hiddenBlock)
    navigation_.onHiddenTabClicked(page.hiddenBlock - 25);
}

void EditHistory::undo() {
  runOpen_ = false;
  if (stack_.canUndo()) stack_.undo();
}

void EditHistory::redo() {
  runOpen_ = false;
  if (stack_.canRedo()) stack_.redo();
}

QString EditHistory::wordText(const ParameterChange& word, bool withField) const {
  // Controls are bound to template addresses, so the widget is found through this one, while the
  // block and index printed for a plain setting are those of the device word.
  const ParamAddress page = TemplateAddress(word.at);
  const BandLocation where = EqBandOf(word.at);
  QString text;
  int kind = kKindNone;
  if (where.field != kNoBandField) {
    text = QStringLiteral("EQ%1").arg(where.band + 1);
    // Both tables are indexed by the band field and must keep the same order: type, frequency,
    // gain, then two fields that both read as Q.
    static constexpr UiText kFields[] = {UiText::FieldType, UiText::FieldFrequency, UiText::FieldGain,
                                         UiText::FieldQ, UiText::FieldQ};
    static constexpr int kKinds[] = {kKindBandType, kKindEqFrequency, kKindEqGain, kKindEqQ, kKindEqQ};
    if (withField && where.field >= 0 && where.field < 5) {
      text += QLatin1Char(' ') + language_.text(kFields[where.field]);
    }
    if (where.field >= 0 && where.field < 5) kind = kKinds[where.field];
  } else {
    text = language_.text(UiText::StepSetting).arg(QStringLiteral("%1.%2").arg(AddressBlock(word.at)).arg(AddressIndex(word.at)));
    QWidget* control = binding_.primary(page);
    // When a secondary widget is bound to the address, it decides the value's format instead of
    // the primary one.
    if (QWidget* pane = binding_.secondary(page)) control = pane;
    if (control) kind = binding_.valueKind(control);
  }
  if (!withField) return text;
  QString value;
  if (kind == kKindBandType) {
    const std::vector<std::string>& items = ItemTexts(ItemList::BandType);
    // A type outside the item list is shown as its plain number instead of indexing past the end.
    value = word.after >= 0 && word.after < static_cast<int>(items.size())
                ? QString::fromStdString(items[static_cast<std::size_t>(word.after)])
                : QString::number(word.after);
  } else if (kind != kKindNone) {
    value = QString::fromStdString(RawToText(kind, word.after));
  } else {
    value = QString::number(word.after);
  }
  return text + QLatin1Char(' ') + value;
}

QString EditHistory::describe(const std::vector<ParameterChange>& words, ChangeCause cause,
                              const QString& label) const {
  // An A/B switch carries its slot's letter as its label and is named in the language shown now.
  if (cause == ChangeCause::AbSwitch) return language_.text(UiText::StepAbSwitch).arg(label);
  // A label given with the step wins over a text derived from its cause. The cause texts come
  // next, and only then are the words themselves examined.
  if (!label.isEmpty()) return label;
  if (words.empty()) return QString();
  const QString page = language_.text(PageTextOf(words.front().at));
  switch (cause) {
    case ChangeCause::Reset:
      return page + QLatin1Char(' ') + language_.text(UiText::StepEqReset);
    case ChangeCause::Copy:
      return page + QLatin1Char(' ') + language_.text(UiText::StepCopy);
    case ChangeCause::FileLoad:
      return language_.text(UiText::StepFileLoad);
    case ChangeCause::EqImport:
      return page + QLatin1Char(' ') + language_.text(UiText::StepEqImport);
    case ChangeCause::Remote:
      return language_.text(UiText::StepRemote);
    case ChangeCause::AutoEq:
      return page + QLatin1Char(' ') + language_.text(UiText::StepAutoEq);
    default:
      break;
  }
  if (words.size() == 1) return page + QLatin1Char(' ') + wordText(words.front(), true);
  // The words of one EQ point (a drag): the point and each field's value.
  if (RunKey(words.front().at) >= 0x100000 &&
      std::all_of(words.begin(), words.end(), [&](const auto& w) { return RunKey(w.at) == RunKey(words.front().at); })) {
    QStringList parts;
    for (const ParameterChange& w : words) {
      const QString t = wordText(w, true);
      // Each part arrives as the point name, the field and the value. Cutting through the first
      // space drops the "EQ3", so the point is named once, followed by its fields separated by
      // commas.
      parts << t.mid(t.indexOf(QLatin1Char(' ')) + 1);
    }
    return page + QLatin1Char(' ') + wordText(words.front(), false) + QLatin1Char(' ') + parts.join(QStringLiteral(", "));
  }
  return page + QLatin1Char(' ') + language_.text(UiText::StepWords).arg(words.size());
}

// index() counts the steps currently applied: with three steps and index 2, undo names the command
// at 1 and redo the one at 2. The description is built anew, so it follows the language shown now
// rather than the one at the push.
QString EditHistory::undoText() const {
  if (!stack_.canUndo()) return language_.text(UiText::HistoryNothingToUndo);
  const auto* step = static_cast<const StepCommand*>(stack_.command(stack_.index() - 1));
  return language_.text(UiText::HistoryUndo).arg(describe(step->words(), step->cause(), step->label()));
}

QString EditHistory::redoText() const {
  if (!stack_.canRedo()) return language_.text(UiText::HistoryNothingToRedo);
  const auto* step = static_cast<const StepCommand*>(stack_.command(stack_.index()));
  return language_.text(UiText::HistoryRedo).arg(describe(step->words(), step->cause(), step->label()));
}

// Either button and the window may be null; what is missing is left out. The shortcuts are
// children of the window and end with it.
void EditHistory::attachButtons(QToolButton* undoButton, QToolButton* redoButton, QWidget* window) {
  undoButton_ = undoButton;
  redoButton_ = redoButton;
  if (undoButton_) connect(undoButton_, &QToolButton::clicked, this, [this] { undo(); });
  if (redoButton_) connect(redoButton_, &QToolButton::clicked, this, [this] { redo(); });
  if (window) {
    const auto add = [this, window](const QKeySequence& keys, void (EditHistory::*act)()) {
      auto* shortcut = new QShortcut(keys, window);
      // With the application context the keys work in whichever of the program's windows is
      // active, not just this one.
      shortcut->setContext(Qt::ApplicationShortcut);
      connect(shortcut, &QShortcut::activated, this, act);
    };
    add(QKeySequence(Qt::CTRL | Qt::Key_Z), &EditHistory::undo);
    add(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), &EditHistory::redo);
    add(QKeySequence(Qt::CTRL | Qt::Key_Y), &EditHistory::redo);
  }
  updateButtons();
}

// Runs after each move of the stack index, so the enabled state and the named step stay in line
// with it.
void EditHistory::updateButtons() {
  if (undoButton_) {
    undoButton_->setEnabled(stack_.canUndo());
    undoButton_->setToolTip(undoText());
  }
  if (redoButton_) {
    redoButton_->setEnabled(stack_.canRedo());
    redoButton_->setToolTip(redoText());
  }
}

}  // namespace sonexa::ui
