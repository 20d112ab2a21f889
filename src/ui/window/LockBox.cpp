// The start-up lock box and its blinking request.
#include "ui/window/LockBox.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>

#include "ui/ControlRegistry.h"
#include "ui/Style.h"

namespace sonexa::ui {

// Builds the password box as children of the window and hands the pointers out through a view;
// checking the password is left to the users of that view. The box reports its own show and hide
// events to eventFilter, which starts and stops the timer behind blink. Callers therefore only
// show or hide the group. Qt's parent chain owns the box, the timer and this object.
LockBox::LockBox(ControlRegistry& registry, QWidget* window) : QObject(window) {
  auto* group = new QFrame(window);
  group->setObjectName(QStringLiteral("FirstCheckGrop"));
  group->setProperty("role", QStringLiteral("lockbox"));
  group->resize(320, 112);
  auto* pane = new QLabel(QStringLiteral("输入解锁密码："), group);
  pane->setObjectName(QStringLiteral("FirstCheckPane"));
  pane->setProperty("role", QStringLiteral("blink"));
  pane->setAlignment(Qt::AlignCenter);
  pane->setGeometry(20, 16, 280, 26);
  auto* edit = new QLineEdit(group);
  edit->setObjectName(QStringLiteral("PanelPassWordEdit"));
  edit->setEchoMode(QLineEdit::Password);
  edit->setMaxLength(6);
  edit->setGeometry(40, 62, 150, 24);
  auto* ok = new QToolButton(group);
  ok->setObjectName(QStringLiteral("RzBmpButton4"));
  ok->setText(QStringLiteral("确定"));
  ok->setProperty("bmp", true);
  ok->setGeometry(200, 61, 80, 26);
  group->hide();
  group->installEventFilter(this);
  for (QWidget* w : {static_cast<QWidget*>(group), static_cast<QWidget*>(pane), static_cast<QWidget*>(edit),
                     static_cast<QWidget*>(ok)})
    registry.add(w);
  view_ = LockView{group, pane, edit, ok};

  blinkTimer_ = new QTimer(this);
  blinkTimer_->setInterval(500);
  connect(blinkTimer_, &QTimer::timeout, this, [this] { blink(); });
}

// Uses the box's current size, so a 1000 x 700 window puts the 320 x 112 box at (340, 294). Call
// it again whenever the window size changes.
void LockBox::centreIn(const QSize& windowSize) {
  QFrame* group = view_.group;
  group->move((windowSize.width() - group->width()) / 2, (windowSize.height() - group->height()) / 2);
}

// An unset "dim" reads as false, so the first tick dims the text. The repolish is needed because
// Qt does not re-evaluate style sheet property selectors when a property changes.
void LockBox::blink() {
  const bool dim = !view_.pane->property("dim").toBool();
  view_.pane->setProperty("dim", dim);
  repolish(view_.pane);
}

bool LockBox::eventFilter(QObject* watched, QEvent* event) {
  if (watched == view_.group) {
    if (event->type() == QEvent::Show) {
      view_.group->raise();
      blinkTimer_->start();
    } else if (event->type() == QEvent::Hide) {
      blinkTimer_->stop();
      // The timer may stop in a dim phase; clearing it makes the next showing start bright.
      view_.pane->setProperty("dim", false);
      repolish(view_.pane);
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace sonexa::ui
