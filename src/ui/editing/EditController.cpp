// The editing handlers and the band selection; see EditController.h.
#include "ui/editing/EditController.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QWheelEvent>
#include <algorithm>

#include "link/WritePipeline.h"
#include "model/ParameterMap.h"
#include "model/ValueTables.h"
#include "ui/ControlBinding.h"
#include "ui/ControlLooks.h"
#include "ui/Dialogs.h"
#include "ui/widgets/ClickLabel.h"
#include "ui/widgets/SpinButtons.h"

namespace sonexa::ui {

namespace {

// One notch of a mouse wheel.
constexpr int kWheelNotch = 120;

bool IsTriggerButton(const ControlInfo* info) {
  return info && info->type == ControlType::PushButton;
}

bool IsTypeLabel(const QWidget* w) {
  return qobject_cast<const QLabel*>(w) != nullptr;
}

}  // namespace

EditController::EditController(ParameterModel& model, ControlBinding& binding, link::WritePipeline& pipeline,
                               const PagesView& pages, Dialogs& dialogs, QObject* parent)
    : QObject(parent),
      model_(model),
      binding_(binding),
      pipeline_(pipeline),
      pages_(pages),
      dialogs_(dialogs) {
  model_.Subscribe([this](const ModelChange& change) { onModelChanged(change); });
}

EditController::~EditController() {
  qApp->removeEventFilter(this);
}

void EditController::onModelChanged(const ModelChange& change) {
  // The wheel edits again only after an edit of the new page has been clicked.
  if (change.kind == ChangeKind::PageChanged && change.cause == ChangeCause::Selection)
    wheelEditActive_ = false;
}

int EditController::valueKindOf(const QObject* control) const {
  return binding_.valueKind(control);
}

// ---------------------------------------------------------------------------------------------------------
// Wiring

void EditController::attach(QWidget* window) {
  window_ = window;
  highlighted_ = binding_.placeholder();
  currentEdit_ = binding_.initialCurrentEdit();
  for (QWidget* control : binding_.boundControls()) connectControl(control);
  // The wheel belongs to the whole window: it is seen before the control under the mouse takes it.
  if (!attached_.contains(qApp)) {
    qApp->installEventFilter(this);
    attached_.insert(qApp);
  }
}

void EditController::connectControl(QWidget* control) {
  if (!control || attached_.contains(control)) return;
  attached_.insert(control);
  connect(control, &QObject::destroyed, this, [this, control] { attached_.remove(control); });

  const ControlInfo* info = binding_.infoOf(control);
  // Edit boxes are served by the application-wide filter installed in attach().
  if (qobject_cast<QLineEdit*>(control)) return;
  if (auto* spin = qobject_cast<SpinButtons*>(control)) {
    connect(spin, &SpinButtons::upRightClicked, this, [this, spin] { onSpinUp(spin); });
    connect(spin, &SpinButtons::downLeftClicked, this, [this, spin] { onSpinDown(spin); });
    return;
  }
  if (auto* bar = qobject_cast<QSlider*>(control)) {
    // Volume bars of the right-hand panel belong to the panel.
    if (info && info->owner == ControlOwner::Window) return;
    if (bar->orientation() == Qt::Vertical) {
      connect(bar, &QSlider::valueChanged, this, [this, bar] { onGainBarMoved(bar); });
    } else {
      connect(bar, &QSlider::valueChanged, this, [this, bar] { onPaneBarMoved(bar); });
    }
    return;
  }
  if (auto* box = qobject_cast<QComboBox*>(control)) {
    if (!info) return;
    // `activated` is the user's choice only: a refresh selects items without running the handler and
    // runs it itself where a highlight must follow.
    if (info->items == ItemList::BandType || info->items == ItemList::DynamicTrigger) {
      connect(box, &QComboBox::activated, this, [this, box] { onBandTypeChanged(box); });
    } else if (info->items == ItemList::Crossover) {
      connect(box, &QComboBox::activated, this, [this, box] { onCrossoverTypeChanged(box); });
    }
    return;
  }
  if (auto* label = qobject_cast<ClickLabel*>(control)) {
    if (binding_.extraPosition(label) >= 0) {
      connect(label, &ClickLabel::clicked, this, [this, label] { onBandTypeLabelClicked(label); });
    }
    return;
  }
  if (IsTriggerButton(info)) {
    auto* button = qobject_cast<QAbstractButton*>(control);
    connect(button, &QAbstractButton::clicked, this, [this, button] { onTriggerButtonClicked(button); });
  }
}

bool EditController::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Wheel) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (wheelEditActive_ && widget && window_ && (widget == window_ || window_->isAncestorOf(widget))) {
      const auto* wheel = static_cast<QWheelEvent*>(event);
      onWheel(wheel->angleDelta().y());
      return true;
    }
    return false;
  }
  auto* edit = qobject_cast<QLineEdit*>(watched);
  if (!edit || edit == binding_.placeholder() || !attached_.contains(edit)) {
    return QObject::eventFilter(watched, event);
  }
  switch (event->type()) {
    case QEvent::ShortcutOverride: {
      // Ctrl+Z, Ctrl+Shift+Z and Ctrl+Y undo and redo the window's steps, not the edit's typing.
      const auto* key = static_cast<QKeyEvent*>(event);
      const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
      if ((mods == Qt::ControlModifier && (key->key() == Qt::Key_Z || key->key() == Qt::Key_Y)) ||
          (mods == (Qt::ControlModifier | Qt::ShiftModifier) && key->key() == Qt::Key_Z))
        return true;
      break;
    }
    case QEvent::MouseButtonRelease: {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() == Qt::LeftButton && edit->rect().contains(mouse->position().toPoint())) {
        // Let the edit place its cursor first, then act as the click.
        edit->event(event);
        onEditClicked(edit);
        return true;
      }
      break;
    }
    case QEvent::KeyPress: {
      const auto* key = static_cast<QKeyEvent*>(event);
      if (onEditKeyDown(edit, key->key())) return true;
      const QString text = key->text();
      if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        onEditKeyPress(edit, QChar('\r'));
        return true;
      }
      if (key->key() == Qt::Key_Backspace) return onEditKeyPress(edit, QChar('\b'));
      // Printable characters only: Tab, Escape and shortcuts keep their usual meaning.
      if (!text.isEmpty() && text.at(0).isPrint() && !key->modifiers().testFlag(Qt::ControlModifier)) {
        bool discard = false;
        for (QChar c : text) discard = onEditKeyPress(edit, c) || discard;
        return discard;
      }
      break;
    }
    case QEvent::FocusOut: {
      // A popup or another window taking the focus for a while does not leave the edit.
      const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
      if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) onEditLeft(edit);
      break;
    }
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------------------
// Value display

bool EditController::showTarget(QWidget* control, ShowTarget& target) const {
  if (qobject_cast<QLineEdit*>(control)) {
    target = ShowTarget::Edit;
  } else if (qobject_cast<QLabel*>(control)) {
    target = ShowTarget::Pane;
  } else if (auto* box = qobject_cast<QComboBox*>(control); box && valueKindOf(box) != 0) {
    target = ShowTarget::BandTypeBox;
  } else {
    return false;
  }
  return true;
}

void EditController::showBarBlocked(ParamAddress address, int value) {
  // The track bar beside the control follows without its handler running.
  QAbstractSlider* bar = qobject_cast<QAbstractSlider*>(binding_.primary(address));
  if (!bar) bar = qobject_cast<QAbstractSlider*>(binding_.extra(address, 0));
  if (bar) {
    const QSignalBlocker blocker(bar);
    bar->setValue(value);
  }
}

void EditController::showStored(QWidget* control, int raw) {
  if (!control) return;
  auto* box = qobject_cast<QComboBox*>(control);
  ShowTarget target;
  if (!showTarget(control, target)) {
    // A list without a value kind (crossover types, input boxes): the item, or no selection.
    if (box) {
      const QSignalBlocker blocker(box);
      box->setCurrentIndex(raw >= 0 && raw < box->count() ? raw : -1);
    }
    return;
  }
  const ShowRequest request = makeShowRequest(target, valueKindOf(control), binding_.addressOf(control),
                                              kStepNone, true, raw, model_.image(), model_.selection(), true);
  const ShowPlan plan = planShowValue(request);
  if (!plan.handled) return;
  if (box) {
    const QSignalBlocker blocker(box);
    box->setCurrentIndex(raw >= 0 && raw < box->count() ? std::min(plan.value, box->count() - 1) : -1);
    if (binding_.extra(request.address, 0) && box->currentIndex() >= 0)
      highlightBandType(request.address, box->currentIndex());
    return;
  }
  if (auto* edit = qobject_cast<QLineEdit*>(control)) {
    const QSignalBlocker blocker(edit);
    edit->setText(QString::fromStdString(plan.text));
  } else if (auto* pane = qobject_cast<QLabel*>(control)) {
    pane->setText(QString::fromStdString(plan.text));
  }
  showBarBlocked(request.address, plan.value);
}

void EditController::ShowValue(QWidget* control, int step, bool fromImage, double raw) {
  if (!control) return;
  if (fromImage) {
    showStored(control, static_cast<int>(raw));
    return;
  }
  ShowTarget target;
  if (!showTarget(control, target)) return;
  auto* edit = qobject_cast<QLineEdit*>(control);
  auto* pane = qobject_cast<QLabel*>(control);
  auto* box = qobject_cast<QComboBox*>(control);

  const int kind = valueKindOf(control);
  const ShowRequest request = makeShowRequest(target, kind, binding_.addressOf(control), step, false, raw,
                                              model_.image(), model_.selection(), false);
  const ShowPlan plan = planShowValue(request);
  if (!plan.handled) return;
  const ParamAddress address = request.address;

  if (plan.selectItem && box) {
    const QSignalBlocker blocker(box);
    box->setCurrentIndex(std::min(plan.value, box->count() - 1));
  } else if (edit) {
    edit->setText(QString::fromStdString(plan.text));
  } else if (pane) {
    pane->setText(QString::fromStdString(plan.text));
  }
  if (plan.becomeCurrentEdit) {
    if (QLineEdit* bound = editAt(address)) currentEdit_ = bound;
  }
  if (plan.selectBand) SelectBand(control);
  showBarBlocked(address, plan.value);

  // A user change is stored and sent by the write path.
  if (plan.write || plan.storeNow) pipeline_.SetParameter(address, plan.value);
  if (plan.recordLastEdit) state_.lastEdit = LastEdit{address, plan.value};
}

void EditController::CommitEditText(int step) {
  auto* edit = qobject_cast<QLineEdit*>(CurrentEdit());
  if (!edit || edit == binding_.placeholder()) return;
  const CommitPlan plan = planCommitEditText(edit->text().toStdString(), valueKindOf(edit));
  switch (plan.action) {
    case CommitAction::ReportError:
      dialogs_.inform(QStringLiteral("error"), QApplication::applicationDisplayName());
      [[fallthrough]];
    case CommitAction::Restore:
      edit->setText(QString::fromStdString(state_.lastAcceptedText));
      return;
    case CommitAction::Show:
      ShowValue(edit, step, false, plan.raw);
      state_.lastAcceptedText = edit->text().toStdString();
      return;
  }
}

QWidget* EditController::CurrentEdit() const {
  if (currentEdit_) return currentEdit_;
  return binding_.placeholder();
}

void EditController::setCurrentEdit(QWidget* edit) {
  currentEdit_ = edit;
}

void EditController::becomeCurrent(QLineEdit* edit) {
  // Rejected text then brings back this edit's own value, not the one of the edit used before.
  currentEdit_ = edit;
  state_.lastAcceptedText = edit->text().toStdString();
}

QLineEdit* EditController::editAt(ParamAddress address) const {
  auto* edit = qobject_cast<QLineEdit*>(binding_.primary(address));
  return edit == binding_.placeholder() ? nullptr : edit;
}

// ---------------------------------------------------------------------------------------------------------
// Band selection

int EditController::SelectBand(QWidget* control) {
  auto* edit = qobject_cast<QLineEdit*>(control);
  if (!edit) return -1;
  const ParamAddress address = binding_.addressOf(edit);
  const int blockClass = BlockClass(address);
  if (blockClass < 0 || blockClass > 7) return -1;
  const int band = LocateBand(address).band;
  model_.page().SelectedBand[static_cast<std::size_t>(blockClass)] = band;

  QWidget* current = CurrentEdit();
  if (current != highlighted_) {
    // The reverb has its own band labels on the effect page.
    const int labelClass = blockClass == 2 && model_.selection().CurrentEffectBlock == 5 ? 5 : blockClass;
    const QList<QLabel*>& labels = binding_.bandNumberLabels(labelClass);
    for (int i = 0; i < labels.size(); ++i) showBandNumberSelected(labels[i], i == band);
    if (highlighted_) showCurrentBandEdit(binding_.primary(binding_.addressOf(highlighted_)), false);
    if (current) showCurrentBandEdit(binding_.primary(binding_.addressOf(current)), true);
    highlighted_ = current;
  }

  // Scroll the band strip so that the band is in view.
  const int block = AddressBlock(address);
  if (const EqStripLayout* strip = EqStripForBlock(block); strip && strip->visibleBands > 0) {
    const auto found = pages_.stripScrollBars.find(strip->block);
    if (found != pages_.stripScrollBars.end() && found->second)
      found->second->setValue(ScrollToBand(strip->visibleBands, band, found->second->value()));
  }
  return band;
}

// ---------------------------------------------------------------------------------------------------------
// Edit boxes

void EditController::onEditClicked(QLineEdit* clicked) {
  if (!clicked) return;
  QLineEdit* edit = editAt(binding_.addressOf(clicked));
  if (!edit) return;
  wheelEditActive_ = true;
  // Focus first, so that the edit being left commits its own typed text.
  edit->setFocus(Qt::MouseFocusReason);
  if (dirty_ && currentEdit_ == edit) {
    // A click into the edit being typed in commits what was typed, as leaving it would.
    onEditLeft(edit);
  } else {
    // The edit shows its stored value (its text normalised) and its band becomes the selected one;
    // nothing is stored or sent.
    currentEdit_ = edit;
    showStored(edit, model_.image().viewAt(binding_.ResolveQField(binding_.addressOf(edit), model_.image())));
  }
  currentEdit_ = edit;
  state_.lastAcceptedText = edit->text().toStdString();
  SelectBand(edit);
}

bool EditController::onEditKeyDown(QLineEdit* edit, int key) {
  if (!edit || CurrentEdit() == binding_.placeholder()) return false;
  // An edit reached with the Tab key is the one the keys act on.
  if (edit != currentEdit_ && editAt(binding_.addressOf(edit)) == edit) becomeCurrent(edit);
  const bool up = key == Qt::Key_Up || key == Qt::Key_Right;
  const bool down = key == Qt::Key_Down || key == Qt::Key_Left;
  // An arrow commits at once, so it leaves nothing typed behind for the leave handler.
  dirty_ = !up && !down;
  if (!up && !down) return false;
  const bool vertical = key == Qt::Key_Up || key == Qt::Key_Down;
  const int kind = valueKindOf(edit);
  const ParamAddress address = binding_.addressOf(edit);
  // Horizontal arrows change the frequency and vertical ones the gain, as on the response graph.
  if (kind == kKindEqFrequency && vertical) {
    if (QLineEdit* gain = editAt(address + 1)) onEditClicked(gain);
  } else if (kind == kKindEqGain && !vertical) {
    if (QLineEdit* frequency = editAt(address - 1)) onEditClicked(frequency);
  }
  CommitEditText(up ? kStepUp : kStepDown);
  return true;
}

bool EditController::onEditKeyPress(QLineEdit* edit, QChar character) {
  if (!edit) return true;
  if (edit != currentEdit_) becomeCurrent(edit);
  dirty_ = true;
  if (character == QChar('\r') || character == QChar('\n')) {
    onEditLeft(edit);
    return true;
  }
  const bool accepted = character == QChar('\b') || character == QChar('-') || character == QChar('.') ||
                        (character >= QChar('0') && character <= QChar('9'));
  return !accepted;
}

void EditController::onEditLeft(QLineEdit*) {
  auto* edit = qobject_cast<QLineEdit*>(CurrentEdit());
  if (!edit || edit == binding_.placeholder()) {
    dirty_ = false;
    return;
  }
  if (edit->text().isEmpty()) {
    edit->setText(QString::fromStdString(state_.lastAcceptedText));
  } else if (dirty_) {
    dirty_ = false;
    CommitEditText(kStepNone);
  }
  dirty_ = false;
}

bool EditController::onWheel(int delta) {
  if (!wheelEditActive_) return false;
  wheelRemainder_ += delta;
  while (wheelRemainder_ >= kWheelNotch) {
    wheelRemainder_ -= kWheelNotch;
    CommitEditText(kStepUp);
  }
  while (wheelRemainder_ <= -kWheelNotch) {
    wheelRemainder_ += kWheelNotch;
    CommitEditText(kStepDown);
  }
  return true;
}

// ---------------------------------------------------------------------------------------------------------
// Spin buttons and track bars

void EditController::spinStep(QWidget* spin, int step) {
  if (!spin) return;
  QWidget* target = binding_.primary(binding_.addressOf(spin));
  if (auto* edit = qobject_cast<QLineEdit*>(target); edit && edit != binding_.placeholder()) {
    currentEdit_ = edit;
    edit->setFocus(Qt::OtherFocusReason);
    CommitEditText(step);
  } else if (auto* bar = qobject_cast<QAbstractSlider*>(target)) {
    bar->setValue(bar->value() + stepDelta(step));
  }
}

void EditController::onSpinDown(QWidget* spin) {
  spinStep(spin, kStepDown);
}

void EditController::onSpinUp(QWidget* spin) {
  spinStep(spin, kStepUp);
}

void EditController::onPaneBarMoved(QAbstractSlider* bar) {
  if (!bar) return;
  if (auto* pane = qobject_cast<QLabel*>(binding_.secondary(binding_.addressOf(bar)))) {
    ShowValue(pane, kStepNone, false, bar->value());
  }
  // Arrow keys and the wheel rest until an edit is clicked again.
  currentEdit_ = binding_.placeholder();
}

void EditController::onGainBarMoved(QAbstractSlider* bar) {
  if (!bar) return;
  QLineEdit* edit = editAt(binding_.addressOf(bar));
  if (!edit) return;
  currentEdit_ = edit;
  ShowValue(edit, kStepNone, false, bar->value());
}

// ---------------------------------------------------------------------------------------------------------
// Band types, crossover types, trigger buttons

void EditController::highlightBandType(ParamAddress address, int item) {
  QWidget* first = binding_.extra(address, 0);
  std::array<QWidget*, ControlBinding::kExtras> extras{};
  for (int k = 0; k < ControlBinding::kExtras; ++k)
    extras[static_cast<std::size_t>(k)] = binding_.extra(address, k);
  if (IsTriggerButton(binding_.infoOf(first))) {
    showTrigger(std::span<QWidget* const>(extras.data(), 3), std::clamp(item, 0, 2));
  } else if (IsTypeLabel(first)) {
    showBandType(extras, std::clamp(item, 0, 3));
  }
}

void EditController::onBandTypeChanged(QComboBox* box) {
  if (!box) return;
  const int item = box->currentIndex();
  if (item < 0) return;
  const ParamAddress address = binding_.addressOf(box);
  highlightBandType(address, item);
  pipeline_.SetParameter(address, item);

  // A band-type box switches the Q edit between the peaking and the shelf slot, each keeping its own Q.
  if (IsTypeLabel(binding_.extra(address, 0))) {
    const ParamAddress qAddress = address + (isShelfType(item) ? kEqShelfQ : kEqPeakQ);
    if (QLineEdit* qEdit = editAt(qAddress)) {
      currentEdit_ = qEdit;
      showStored(qEdit, model_.image().viewAt(qAddress));
    }
  }
  state_.lastEdit = LastEdit{address, item};
}

void EditController::onBandTypeLabelClicked(QLabel* label) {
  if (!label) return;
  auto* box = qobject_cast<QComboBox*>(binding_.primary(binding_.addressOf(label)));
  if (!box) return;
  box->setCurrentIndex(binding_.extraPosition(label));
  onBandTypeChanged(box);
}

void EditController::onTriggerButtonClicked(QAbstractButton* button) {
  if (!button) return;
  // The three buttons of a band are the companions of its trigger type box.
  auto* box = qobject_cast<QComboBox*>(binding_.primary(binding_.addressOf(button)));
  if (!box) return;
  box->setCurrentIndex(binding_.extraPosition(button));
  onBandTypeChanged(box);
}

void EditController::onCrossoverTypeChanged(QComboBox* box) {
  if (!box) return;
  // The graph follows the stored type through the model and shows the filter's point selected.
  pipeline_.SetParameter(binding_.addressOf(box), box->currentIndex());
}

}  // namespace sonexa::ui
