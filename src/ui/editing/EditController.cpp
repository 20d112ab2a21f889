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
#include <QMessageBox>
#include <QMouseEvent>
#include <QSlider>
#include <QWheelEvent>
#include <algorithm>

#include "link/WritePipeline.h"
#include "model/ParameterMap.h"
#include "model/ValueTables.h"
#include "ui/ControlBinding.h"
#include "ui/ControlData.h"
#include "ui/Style.h"
#include "ui/widgets/ClickLabel.h"
#include "ui/widgets/SpinButtons.h"

namespace sonexa::ui {

namespace {

// One notch of a mouse wheel.
constexpr int kWheelNotch = 120;

// Looks of the band-type labels: the label of the band's type is light with grey text, the others grey
// with white text.
const char* const kTypeLabelChosen = "background: #ffffff; color: #808080;";
const char* const kTypeLabelOther = "background: #808080; color: #ffffff;";

int KindOf(const QObject* control) {
  return kindFromHint(hint(control).toStdString());
}

bool IsTriggerButton(const QWidget* w) {
  return w && qobject_cast<const QAbstractButton*>(w) &&
         w->property("role").toString() == QLatin1String("trigger");
}

bool IsTypeLabel(const QWidget* w) {
  return qobject_cast<const QLabel*>(w) != nullptr;
}

// Suppresses sending for its lifetime and puts the previous setting back.
class SuppressScope {
 public:
  SuppressScope(std::function<bool()> get, std::function<void(bool)> set) : set_(std::move(set)) {
    previous_ = get ? get() : false;
    if (set_) set_(true);
  }
  ~SuppressScope() {
    if (set_) set_(previous_);
  }
  SuppressScope(const SuppressScope&) = delete;
  SuppressScope& operator=(const SuppressScope&) = delete;

 private:
  std::function<void(bool)> set_;
  bool previous_ = false;
};

}  // namespace

EditController::EditController(ControlBinding& binding, ParameterImage& image,
                               const SelectionState& selection, link::WritePipeline& pipeline,
                               QObject* parent)
    : EditController(binding, image, selection,
                     Sink{[&pipeline](ParamAddress a, int v) { pipeline.SetParameter(a, v); },
                          [&pipeline] { return pipeline.SuppressSend(); },
                          [&pipeline](bool s) { pipeline.SetSuppressSend(s); }},
                     parent) {}

EditController::EditController(ControlBinding& binding, ParameterImage& image,
                               const SelectionState& selection, Sink sink, QObject* parent)
    : QObject(parent), binding_(binding), image_(image), selection_(selection), sink_(std::move(sink)) {}

EditController::~EditController() = default;

// ---------------------------------------------------------------------------------------------------------
// Wiring

void EditController::attach(QWidget* root) {
  root_ = root;
  if (!currentEdit_) currentEdit_ = binding_.initialCurrentEdit();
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

  // Edit boxes are served by the application-wide filter installed in attach().
  if (qobject_cast<QLineEdit*>(control)) return;
  if (auto* spin = qobject_cast<SpinButtons*>(control)) {
    connect(spin, &SpinButtons::upRightClicked, this, [this, spin] { MusFreUpDownBtn1UpRightClick(spin); });
    connect(spin, &SpinButtons::downLeftClicked, this, [this, spin] { MusFreUpDownBtn1DownLeftClick(spin); });
    return;
  }
  if (auto* bar = qobject_cast<QSlider*>(control)) {
    // Volume bars of the right-hand panel have their own handler.
    const int block = AddressBlock(tag(bar));
    if (block == 29 || block == 30) return;
    if (bar->orientation() == Qt::Vertical) {
      connect(bar, &QSlider::valueChanged, this, [this, bar] { MusEQGainBar1Change(bar); });
    } else {
      connect(bar, &QSlider::valueChanged, this, [this, bar] { MicHPFreBarChange(bar); });
    }
    return;
  }
  if (auto* box = qobject_cast<QComboBox*>(control)) {
    const ControlInfo* info = binding_.infoOf(box);
    if (!info) return;
    // `activated` is the user's choice only: a refresh selects items without running the handler and
    // runs it itself where a highlight must follow.
    if (info->items == ItemList::BandType || info->items == ItemList::DynamicTrigger) {
      connect(box, &QComboBox::activated, this, [this, box] { MusModeBox1Change(box); });
    } else if (info->items == ItemList::Crossover) {
      connect(box, &QComboBox::activated, this, [this, box] { MainHPTypeBoxChange(box); });
    }
    return;
  }
  if (auto* label = qobject_cast<ClickLabel*>(control)) {
    if (label->property("role").toString() == QLatin1String("bandTypeLabel")) {
      connect(label, &ClickLabel::clicked, this, [this, label] { MusPEQtn1Click(label); });
    }
    return;
  }
  if (IsTriggerButton(control)) {
    auto* button = qobject_cast<QAbstractButton*>(control);
    connect(button, &QAbstractButton::clicked, this, [this, button] { DEQTYpeOffBtn1Click(button); });
  }
}

bool EditController::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Wheel) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (wheelEditActive_ && widget && root_ && (widget == root_ || root_->isAncestorOf(widget))) {
      const auto* wheel = static_cast<QWheelEvent*>(event);
      FormMouseWheel(wheel->angleDelta().y());
      return true;
    }
    return false;
  }
  auto* edit = qobject_cast<QLineEdit*>(watched);
  if (!edit || edit == binding_.placeholder() || !attached_.contains(edit)) {
    return QObject::eventFilter(watched, event);
  }
  switch (event->type()) {
    case QEvent::MouseButtonRelease: {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() == Qt::LeftButton && edit->rect().contains(mouse->position().toPoint())) {
        // Let the edit place its cursor first, then act as the click.
        edit->event(event);
        MusFreEdit1Click(edit);
        return true;
      }
      break;
    }
    case QEvent::KeyPress: {
      const auto* key = static_cast<QKeyEvent*>(event);
      if (MusFreEdit1KeyDown(edit, key->key())) return true;
      const QString text = key->text();
      if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        MusFreEdit1KeyPress(edit, QChar('\r'));
        return true;
      }
      if (key->key() == Qt::Key_Backspace) return MusFreEdit1KeyPress(edit, QChar('\b'));
      // Printable characters only: Tab, Escape and shortcuts keep their usual meaning.
      if (!text.isEmpty() && text.at(0).isPrint() && !key->modifiers().testFlag(Qt::ControlModifier)) {
        bool discard = false;
        for (QChar c : text) discard = MusFreEdit1KeyPress(edit, c) || discard;
        return discard;
      }
      break;
    }
    case QEvent::FocusOut: {
      // A popup or another window taking the focus for a while does not leave the edit.
      const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
      if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) MusFreEdit1Exit(edit);
      break;
    }
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------------------
// Value display

void EditController::ShowValue(QWidget* control, int step, bool fromImage, double raw) {
  if (!control) return;
  ShowTarget target;
  auto* edit = qobject_cast<QLineEdit*>(control);
  auto* pane = qobject_cast<QLabel*>(control);
  auto* box = qobject_cast<QComboBox*>(control);
  if (edit) {
    target = ShowTarget::Edit;
  } else if (pane) {
    target = ShowTarget::Pane;
  } else if (box && !hint(box).isEmpty()) {
    target = ShowTarget::BandTypeBox;
  } else {
    return;
  }

  const int kind = KindOf(control);
  const ShowRequest request =
      makeShowRequest(target, kind, tag(control), step, fromImage, raw, image_, selection_, refreshing());
  const ShowPlan plan = planShowValue(request);
  if (!plan.handled) return;
  const ParamAddress address = request.address;

  if (plan.selectItem && box) {
    box->setCurrentIndex(std::min(plan.value, box->count() - 1));
  } else if (edit) {
    edit->setText(QString::fromStdString(plan.text));
  } else if (pane) {
    pane->setText(QString::fromStdString(plan.text));
  }
  if (plan.becomeCurrentEdit) {
    if (QLineEdit* bound = editAt(address)) currentEdit_ = bound;
  }
  if (plan.selectBand && selectBand) selectBand(control);

  // Keep the track bar in step without its handler writing the value again.
  QAbstractSlider* bar = qobject_cast<QAbstractSlider*>(binding_.primary(address));
  if (!bar) bar = qobject_cast<QAbstractSlider*>(binding_.extra(address, 0));
  if (bar) {
    BarSyncScope guard(state_);
    bar->setValue(plan.value);
  }

  if (plan.trimStoredQ) image_.setViewAt(address, kQMaxIndex);
  if (plan.storeNow) StoreParameter(image_, selection_, address, plan.value);
  if (plan.write) setParameter(address, plan.value);
  if (plan.recordLastEdit) state_.lastEdit = LastEdit{address, plan.value};
}

void EditController::CommitEditText(int step) {
  auto* edit = qobject_cast<QLineEdit*>(CurrentEdit());
  if (!edit || edit == binding_.placeholder()) return;
  const CommitPlan plan = planCommitEditText(edit->text().toStdString(), KindOf(edit));
  switch (plan.action) {
    case CommitAction::ReportError:
      if (showMessage) {
        showMessage(QStringLiteral("error"));
      } else {
        QMessageBox::warning(root_, QApplication::applicationDisplayName(), QStringLiteral("error"));
      }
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

void EditController::CommitEditText(QLineEdit* edit, int step) {
  if (edit) currentEdit_ = edit;
  CommitEditText(step);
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
// Edit boxes

void EditController::MusFreEdit1Click(QLineEdit* clicked) {
  if (!clicked) return;
  QLineEdit* edit = editAt(tag(clicked));
  if (!edit) return;
  wheelEditActive_ = true;
  // Focus first, so that the edit being left commits its own typed text.
  edit->setFocus(Qt::MouseFocusReason);
  currentEdit_ = edit;
  state_.lastAcceptedText = edit->text().toStdString();
  // The text is normalised, stored and its band selected; nothing goes to the processor.
  SuppressScope quiet(sink_.suppressSend, sink_.setSuppressSend);
  CommitEditText(kStepNone);
}

bool EditController::MusFreEdit1KeyDown(QLineEdit* edit, int key) {
  if (!edit || CurrentEdit() == binding_.placeholder()) return false;
  // An edit reached with the Tab key is the one the keys act on.
  if (edit != currentEdit_ && editAt(tag(edit)) == edit) becomeCurrent(edit);
  const bool up = key == Qt::Key_Up || key == Qt::Key_Right;
  const bool down = key == Qt::Key_Down || key == Qt::Key_Left;
  // An arrow commits at once, so it leaves nothing typed behind for the leave handler.
  dirty_ = !up && !down;
  if (!up && !down) return false;
  const bool vertical = key == Qt::Key_Up || key == Qt::Key_Down;
  const int kind = KindOf(edit);
  // Horizontal arrows change the frequency and vertical ones the gain, as on the response graph.
  if (kind == kKindEqFrequency && vertical) {
    if (QLineEdit* gain = editAt(tag(edit) + 1)) MusFreEdit1Click(gain);
  } else if (kind == kKindEqGain && !vertical) {
    if (QLineEdit* frequency = editAt(tag(edit) - 1)) MusFreEdit1Click(frequency);
  }
  CommitEditText(up ? kStepUp : kStepDown);
  return true;
}

bool EditController::MusFreEdit1KeyPress(QLineEdit* edit, QChar character) {
  if (!edit) return true;
  if (edit != currentEdit_) becomeCurrent(edit);
  dirty_ = true;
  if (character == QChar('\r') || character == QChar('\n')) {
    MusFreEdit1Exit(edit);
    return true;
  }
  const bool accepted = character == QChar('\b') || character == QChar('-') || character == QChar('.') ||
                        (character >= QChar('0') && character <= QChar('9'));
  return !accepted;
}

void EditController::MusFreEdit1Exit(QLineEdit*) {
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

bool EditController::FormMouseWheel(int delta) {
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
  QWidget* target = binding_.primary(tag(spin));
  if (auto* edit = qobject_cast<QLineEdit*>(target); edit && edit != binding_.placeholder()) {
    currentEdit_ = edit;
    edit->setFocus(Qt::OtherFocusReason);
    CommitEditText(step);
  } else if (auto* bar = qobject_cast<QAbstractSlider*>(target)) {
    bar->setValue(bar->value() + stepDelta(step));
  }
}

void EditController::MusFreUpDownBtn1DownLeftClick(QWidget* spin) {
  spinStep(spin, kStepDown);
}

void EditController::MusFreUpDownBtn1UpRightClick(QWidget* spin) {
  spinStep(spin, kStepUp);
}

void EditController::MicHPFreBarChange(QAbstractSlider* bar) {
  if (!bar || state_.barSyncGuard) return;
  if (auto* pane = qobject_cast<QLabel*>(binding_.secondary(tag(bar)))) {
    ShowValue(pane, kStepNone, false, bar->value());
  }
  // Arrow keys and the wheel rest until an edit is clicked again.
  currentEdit_ = binding_.placeholder();
}

void EditController::MusEQGainBar1Change(QAbstractSlider* bar) {
  if (!bar || state_.barSyncGuard) return;
  QLineEdit* edit = editAt(tag(bar));
  if (!edit) return;
  currentEdit_ = edit;
  ShowValue(edit, kStepNone, false, bar->value());
}

// ---------------------------------------------------------------------------------------------------------
// Band types, crossover types, trigger buttons, band strips

void EditController::highlightBandType(ParamAddress address, int item) {
  QWidget* first = binding_.extra(address, 0);
  if (setControlState) {
    if (IsTriggerButton(first)) {
      if (QWidget* button = binding_.extra(address, std::clamp(item, 0, 2))) setControlState(button, 23);
    } else if (IsTypeLabel(first)) {
      if (QWidget* label = binding_.extra(address, std::clamp(item, 0, 3))) setControlState(label, 21);
    }
    return;
  }
  if (IsTriggerButton(first)) {
    const int chosen = std::clamp(item, 0, 2);
    for (int k = 0; k < 3; ++k) {
      if (QWidget* button = binding_.extra(address, k)) {
        setButtonLook(button, k == chosen ? ButtonLook::Down : ButtonLook::Up);
      }
    }
  } else if (IsTypeLabel(first)) {
    const int chosen = std::clamp(item, 0, 3);
    for (int k = 0; k < ControlBinding::kExtras; ++k) {
      if (auto* label = qobject_cast<QLabel*>(binding_.extra(address, k))) {
        label->setProperty("selected", k == chosen);
        label->setStyleSheet(QString::fromLatin1(k == chosen ? kTypeLabelChosen : kTypeLabelOther));
      }
    }
  }
}

void EditController::MusModeBox1Change(QComboBox* box) {
  if (!box) return;
  const int item = box->currentIndex();
  if (item < 0) return;
  const ParamAddress address = tag(box);
  highlightBandType(address, item);
  if (suppressSend()) return;
  setParameter(address, item);

  // A band-type box switches the Q edit between the peaking and the shelf slot, each keeping its own Q.
  if (IsTypeLabel(binding_.extra(address, 0))) {
    const ParamAddress qAddress = address + (isShelfType(item) ? kEqShelfQ : kEqPeakQ);
    if (QLineEdit* qEdit = editAt(qAddress)) {
      currentEdit_ = qEdit;
      ShowValue(qEdit, kStepNone, true, image_.viewAt(qAddress));
    }
  }
  state_.lastEdit = LastEdit{address, item};
}

void EditController::MusPEQtn1Click(QLabel* label) {
  if (!label) return;
  auto* box = qobject_cast<QComboBox*>(binding_.primary(tag(label)));
  if (!box) return;
  box->setCurrentIndex(hint(label).toInt());
  MusModeBox1Change(box);
}

void EditController::DEQTYpeOffBtn1Click(QAbstractButton* button) {
  if (!button || !root_) return;
  // The buttons end in their band's number, like the type box they set.
  const QString name = button->objectName();
  int digits = 0;
  while (digits < name.size() && name.at(name.size() - 1 - digits).isDigit()) ++digits;
  if (digits == 0) return;
  auto* box = root_->findChild<QComboBox*>(QStringLiteral("DEQTypeBox") + name.right(digits));
  if (!box) return;
  box->setCurrentIndex(tag(button));
  MusModeBox1Change(box);
}

void EditController::MainHPTypeBoxChange(QComboBox* box) {
  if (!box) return;
  const ParamAddress address = tag(box);
  setParameter(address, box->currentIndex());
  const int block = AddressBlock(address);
  if (block < 0 || block >= kBlockCount) return;
  int point = EqBandCountTable[static_cast<size_t>(block)];
  if (hint(box) == QLatin1String("21")) ++point;
  if (drawPageGraph) drawPageGraph(point, block);
}

void EditController::MusPanScrollBarChange(QAbstractSlider* bar) {
  if (!bar || !root_) return;
  // The strip of a bar is named like it with "ScrollBox" for "PanScrollBar"; its panels sit inside.
  QString boxName = bar->objectName();
  boxName.replace(QStringLiteral("PanScrollBar"), QStringLiteral("ScrollBox"));
  QWidget* panels = root_->findChild<QWidget*>(boxName + QStringLiteral("Panels"));
  if (panels) panels->move(-bar->value() * kBandPanelWidth, panels->y());
}

// ---------------------------------------------------------------------------------------------------------
// Sink

bool EditController::refreshing() const {
  return refreshFlag && refreshFlag();
}

void EditController::setParameter(ParamAddress address, int value) {
  if (sink_.setParameter) sink_.setParameter(address, value);
}

bool EditController::suppressSend() const {
  return sink_.suppressSend && sink_.suppressSend();
}

void EditController::setSuppressSend(bool suppress) {
  if (sink_.setSuppressSend) sink_.setSuppressSend(suppress);
}

}  // namespace sonexa::ui
