#include "ui/widgets/SpinButtons.h"

#include <QToolButton>

namespace sonexa::ui {

namespace {

QToolButton* MakeHalf(QWidget* parent, Qt::ArrowType arrow, const char* role) {
  auto* half = new QToolButton(parent);
  half->setProperty("role", QString::fromLatin1(role).toLower());
  half->setArrowType(arrow);
  half->setAutoRepeat(true);
  half->setAutoRepeatDelay(400);
  half->setAutoRepeatInterval(80);
  half->setFocusPolicy(Qt::NoFocus);
  half->setToolButtonStyle(Qt::ToolButtonIconOnly);
  return half;
}

}  // namespace

SpinButtons::SpinButtons(Qt::Orientation orientation, QWidget* parent)
    : QWidget(parent),
      orientation_(orientation),
      up_(MakeHalf(this, orientation == Qt::Vertical ? Qt::UpArrow : Qt::RightArrow, "Up")),
      down_(MakeHalf(this, orientation == Qt::Vertical ? Qt::DownArrow : Qt::LeftArrow, "Down")) {
  setProperty("role", QStringLiteral("spin"));
  setFocusPolicy(Qt::NoFocus);
  connect(up_, &QToolButton::clicked, this, &SpinButtons::upRightClicked);
  connect(down_, &QToolButton::clicked, this, &SpinButtons::downLeftClicked);
  resize(orientation == Qt::Vertical ? QSize(16, 20) : QSize(32, 16));
  placeHalves();
}

void SpinButtons::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeHalves();
}

void SpinButtons::placeHalves() {
  const int w = width();
  const int h = height();
  if (orientation_ == Qt::Vertical) {
    up_->setGeometry(0, 0, w, h / 2);
    down_->setGeometry(0, h / 2, w, h - h / 2);
  } else {
    down_->setGeometry(0, 0, w / 2, h);
    up_->setGeometry(w / 2, 0, w - w / 2, h);
  }
}

}  // namespace sonexa::ui
