// Volumes, limit marks, volume keys, switches and input boxes; see RightPanelController.h.
#include "ui/panel/RightPanelController.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QSlider>
#include <QTabWidget>
#include <QToolButton>
#include <cmath>

#include "link/WritePipeline.h"
#include "model/PageSelection.h"
#include "model/Registers.h"
#include "ui/ControlBinding.h"
#include "ui/ControlData.h"
#include "ui/ControlLooks.h"
#include "ui/DragState.h"
#include "ui/MainWindow.h"
#include "ui/widgets/VolumeMark.h"

namespace sonexa::ui {

namespace {

// The follow switch is written through this combined address but read back in showSwitches() by
// block and index; both use the same two constants.
constexpr ParamAddress kVolumeFollowAddress = MakeAddress(kVolumeFollowBlock, kVolumeFollowIndex);
constexpr ParamAddress kInputSelectAddress = InputSelectRegister;
constexpr ParamAddress kInputLevelAddress = InputLevelRegister;
// Rightmost x a limit mark may be dragged to, in the coordinates of its sheet; kMarkOrigin is the
// leftmost.
constexpr int kMarkLeftMax = 211;

// Position 0 gives kMarkOrigin, and each further position adds kMarkStep before rounding to whole
// pixels.
int MarkLeft(int position) {
  return static_cast<int>(std::lround(position * kMarkStep + kMarkOrigin));
}

// Inverse of MarkLeft() up to rounding: it gives the position nearest to the pixel, so several
// neighbouring pixels may share one.
int MarkPosition(int left) {
  return static_cast<int>(std::lround((left - kMarkOrigin) / kMarkStep));
}

}  // namespace

// Connects the finished right panel to the model and the write pipeline. The panel must be built
// before this, because its widgets are used here at once.
RightPanelController::RightPanelController(ParameterModel& model, ControlBinding& binding,
                                           link::WritePipeline& pipeline, MainWindow& window, DragState& drag,
                                           QObject* parent)
    : QObject(parent),
      model_(model),
      binding_(binding),
      pipeline_(pipeline),
      window_(window),
      drag_(drag),
      view_(window.views().right) {
  for (const VolumeSourceView& source : view_.sources) {
    // valueChanged comes for changes by program as well as by the user. Marks, keys and limits
    // therefore only call setValue() and leave showing and sending to onVolumeBarMoved().
    for (QSlider* bar : {source.current, source.start, source.maximum})
      connect(bar, &QSlider::valueChanged, this, [this, bar] { onVolumeBarMoved(bar); });
    for (QWidget* mark : {static_cast<QWidget*>(source.startMark), static_cast<QWidget*>(source.maximumMark)})
      mark->installEventFilter(this);
  }
  // Passes a button's index in the pair to the handler, where it is the value to be written.
  const auto wireSwitch = [this](const TwoWaySwitchView& pair, void (RightPanelController::*handler)(int)) {
    for (int i = 0; i < 2; ++i)
      connect(pair.buttons[static_cast<std::size_t>(i)], &QToolButton::clicked, this,
              [this, handler, i] { (this->*handler)(i); });
  };
  wireSwitch(view_.volumeFollow, &RightPanelController::onVolumeFollowClicked);
  wireSwitch(view_.panelLock, &RightPanelController::onPanelLockClicked);
  wireSwitch(view_.userMode, &RightPanelController::onUserModeClicked);
  // The volume keys act only while the first sheet shows, so that typing on the other sheets is left alone.
  connect(view_.sheets, &QTabWidget::currentChanged, this,
          [this](int index) { window_.setKeyPreview(index == 0); });
  connect(&window_, &MainWindow::keyPreviewed, this, [this](int key) { onKeyPreviewed(key); });
  // The callback holds `this`, so the controller must stay alive as long as the model may notify
  // it.
  model_.Subscribe([this](const ModelChange& change) { onModelChanged(change); });
}

// May be called repeatedly, for example after further controls have come into being. An address
// without a combo box yet is skipped, and `attached_` keeps a box from being connected twice,
// which would send each choice twice.
void RightPanelController::attachInputBoxes() {
  for (ParamAddress address : {kInputSelectAddress, kInputLevelAddress}) {
    if (auto* box = qobject_cast<QComboBox*>(binding_.primary(address)); box && !attached_.contains(box)) {
      attached_.insert(box);
      // activated comes only from the user, unlike currentIndexChanged, so setting the box by
      // program writes nothing back. The row index is the register value.
      connect(box, &QComboBox::activated, this,
              [this, box, address] { pipeline_.SetParameter(address, box->currentIndex()); });
    }
  }
}

// Finds which source and role a bar has. For a null pointer or another slider the result is a
// default BarPlace, which callers recognise by its negative source.
RightPanelController::BarPlace RightPanelController::placeOf(const QSlider* bar) const {
  for (int s = 0; s < 3; ++s) {
    const VolumeSourceView& source = view_.sources[static_cast<std::size_t>(s)];
    if (bar == source.current) return {s, kCurrent};
    if (bar == source.start) return {s, kStart};
    if (bar == source.maximum) return {s, kMaximum};
  }
  return {};
}

// The reverse of placeOf(). `source` must be 0 to 2, as it is not checked.
QSlider* RightPanelController::barOf(int source, Role role) const {
  const VolumeSourceView& s = view_.sources[static_cast<std::size_t>(source)];
  return role == kCurrent ? s.current : role == kStart ? s.start : s.maximum;
}

// Each change of a bar passes through here: limit the rise, apply the limits, show, then send.
// Corrections use setValue(), which runs this handler again before returning.
void RightPanelController::onVolumeBarMoved(QSlider* bar) {
  const BarPlace place = placeOf(bar);
  if (place.source < 0) return;
  const int last = lastShown_[static_cast<std::size_t>(place.source * 3 + place.role)];

  // The current volume rises by one step per change at most, however far it was dragged; it may fall by
  // any amount. Moving the bar runs this handler again with the allowed position.
  if (place.role == kCurrent && bar->value() > last + 1) {
    // Shown at 20 and dragged to 50, the bar is set to 21. The nested call accepts 21, shows it
    // and sends it, and this call returns, so 50 is never sent.
    bar->setValue(last + 1);
    return;
  }
  constrain(place.source, place.role);
  showVolumeBar(bar);
  // The value is read again after constrain(), which may have lowered it: a start volume moved to
  // 45 under a maximum of 40 goes out as 40.
  pipeline_.SetParameter(binding_.addressOf(bar), bar->value());
}

// Updates the display for a bar without sending. It also records the position in `lastShown_`,
// which makes it the base from which the current volume may next rise by one. A slider that is not
// one of the panel's nine bars is ignored.
void RightPanelController::showVolumeBar(QAbstractSlider* slider) {
  auto* bar = qobject_cast<QSlider*>(slider);
  const BarPlace place = placeOf(bar);
  if (place.source < 0) return;
  int& last = lastShown_[static_cast<std::size_t>(place.source * 3 + place.role)];
  const int position = bar->value();
  const VolumeSourceView& source = view_.sources[static_cast<std::size_t>(place.source)];
  QLabel* pane = place.role == kCurrent ? source.currentPane
                 : place.role == kStart ? source.startPane
                                        : source.maximumPane;
  pane->setText(QString::number(position));
  setHint(pane, QString::number(position));
  last = position;
  placeMarks(place.source);
  // The label belongs to the limits, so a change of the current volume must not overwrite it.
  if (place.role != kCurrent) source.valueLabel->setText(QString::number(position));
}

// Keeps the start and the current volume at or below the maximum; the two are not compared with
// each other. A start or current volume that goes too high gives way, and the maximum is not
// raised for it.
void RightPanelController::constrain(int source, Role role) {
  QSlider* current = barOf(source, kCurrent);
  QSlider* start = barOf(source, kStart);
  QSlider* maximum = barOf(source, kMaximum);
  if (role == kCurrent) {
    if (current->value() > maximum->value()) current->setValue(maximum->value());
  } else if (role == kStart) {
    if (start->value() > maximum->value()) start->setValue(maximum->value());
  } else {
    // Lowering the maximum pulls the others down. With start 35 and current 50, a maximum of 30
    // sets both to 30, and their own handlers send them before the maximum itself is sent.
    if (start->value() > maximum->value()) start->setValue(maximum->value());
    if (current->value() > maximum->value()) current->setValue(maximum->value());
  }
}

// Moves both marks of a source to their bars' positions, keeping their height.
void RightPanelController::placeMarks(int source) {
  const VolumeSourceView& s = view_.sources[static_cast<std::size_t>(source)];
  s.startMark->move(MarkLeft(s.start->value()), s.startMark->y());
  s.maximumMark->move(MarkLeft(s.maximum->value()), s.maximumMark->y());
}

void RightPanelController::onKeyPreviewed(int key) {
  const auto step = [this](int source, int delta) {
    QSlider* bar = barOf(source, kCurrent);
    // Goes through the same handler as a drag, so the maximum still holds. At 0 or at the top the
    // slider clamps the value, nothing changes and nothing is sent.
    bar->setValue(bar->value() + delta);
  };
  switch (key) {
    case Qt::Key_Q:
      step(0, 1);
      break;
    case Qt::Key_A:
      step(0, -1);
      break;
    case Qt::Key_W:
      step(1, 1);
      break;
    case Qt::Key_S:
      step(1, -1);
      break;
    case Qt::Key_E:
      step(2, 1);
      break;
    case Qt::Key_D:
      step(2, -1);
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------------------------------------------------
// Limit marks

bool RightPanelController::eventFilter(QObject* watched, QEvent* event) {
  // Events that markEvent() does not take go on to the mark as usual.
  if (auto* mark = qobject_cast<VolumeMark*>(watched)) {
    if (markEvent(mark, event)) return true;
  }
  return QObject::eventFilter(watched, event);
}

// Handles dragging of a limit mark and returns true when the event is used up. The mark's source
// and role are looked up first, since they tell which bar on the second sheet it moves.
bool RightPanelController::markEvent(QWidget* mark, QEvent* event) {
  int source = -1;
  Role role = kStart;
  for (int s = 0; s < 3; ++s) {
    const VolumeSourceView& v = view_.sources[static_cast<std::size_t>(s)];
    if (mark == v.startMark) source = s, role = kStart;
    if (mark == v.maximumMark) source = s, role = kMaximum;
  }
  if (source < 0) return false;
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      // The mark's bar address: the graph's right-button Q adjustment stays off until a point is pressed.
      drag_.dragIndex = binding_.addressOf(barOf(source, role));
      if (mouse->button() == Qt::LeftButton) {
        // The grab point is kept in the mark's own coordinates; the move branch depends on that.
        // Only the left button starts a drag.
        drag_.dragStart = mouse->position().toPoint();
        drag_.dragging = true;
      }
      return true;
    }
    case QEvent::MouseMove: {
      if (!drag_.dragging) return false;
      const auto* mouse = static_cast<QMouseEvent*>(event);
      if (mark->x() < kMarkOrigin) mark->move(kMarkOrigin, mark->y());
      if (mark->x() > kMarkLeftMax) mark->move(kMarkLeftMax, mark->y());
      // The mouse position is relative to the mark, which moves along, so the difference is the
      // step still to make. Grabbed at 4 with the pointer now at 9, the mark moves 5 to the right
      // and the pointer is at 4 again.
      const int d = mouse->position().toPoint().x() - drag_.dragStart.x();
      if (d != 0) mark->move(std::clamp(mark->x() + d, kMarkOrigin, kMarkLeftMax), mark->y());
      // If the position changes, the bar's handler applies the limits, sends the value and snaps
      // the mark to the position. Within one position nothing is sent and the mark just follows
      // the pointer.
      barOf(source, role)->setValue(MarkPosition(mark->x()));
      view_.sources[static_cast<std::size_t>(source)].valueLabel->show();
      return true;
    }
    case QEvent::MouseButtonRelease: {
      if (!drag_.dragging) return false;
      drag_.dragging = false;
      for (const VolumeSourceView& v : view_.sources) v.valueLabel->hide();
      // The mark rests where its bar stands.
      placeMarks(source);
      return true;
    }
    default:
      return false;
  }
}

// ---------------------------------------------------------------------------------------------------------
// Switches

void RightPanelController::onSwitchClicked(const TwoWaySwitchView& pair, ParamAddress address, int position) {
  // Shows the choice at once, without waiting for the model to report it.
  showSwitch(pair.buttons, position);
  pipeline_.SetParameter(address, position);
}

void RightPanelController::onVolumeFollowClicked(int position) {
  onSwitchClicked(view_.volumeFollow, kVolumeFollowAddress, position);
}

void RightPanelController::onPanelLockClicked(int position) {
  onSwitchClicked(view_.panelLock, PanelLockRegister, position);
}

void RightPanelController::onUserModeClicked(int position) {
  // The value is written before the group is disabled below, so each unlocking allows one choice.
  onSwitchClicked(view_.userMode, AdminModeRegister, position);
  // The choice is unlocked only by the system password, once.
  view_.userModeGroup->setEnabled(false);
}

// Other kinds of change are ignored here; the switches are refreshed only when states are to be
// shown.
void RightPanelController::onModelChanged(const ModelChange& change) {
  if (change.kind == ChangeKind::ShowingStates) showSwitches();
}

void RightPanelController::showSwitches() {
  // As their clicks would show them, without storing or sending anything.
  const ParameterImage& image = model_.image();
  // A register counts as on for any value but zero, so 0 presses the first button and 1 or 5 the
  // second.
  showSwitch(view_.userMode.buttons, image.view(kControlBlock, kAdministratorIndex) != 0 ? 1 : 0);
  // The choice is unlocked only by the system password, once.
  view_.userModeGroup->setEnabled(false);
  showSwitch(view_.panelLock.buttons, image.view(kControlBlock, kPanelLockIndex) != 0 ? 1 : 0);
  showSwitch(view_.volumeFollow.buttons, image.view(kVolumeFollowBlock, kVolumeFollowIndex) != 0 ? 1 : 0);
}

}  // namespace sonexa::ui
