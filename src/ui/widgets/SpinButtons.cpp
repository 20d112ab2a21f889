// The halves of SpinButtons, their arrow icons and their placement; see SpinButtons.h.
// Laid out horizontally, the down half is the left one and the up half the right one.

#include "ui/widgets/SpinButtons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QToolButton>

namespace sonexa::ui {

namespace {

// A small filled triangle pointing the way the half steps, drawn at twice its size for sharp scaling.
QIcon DrawArrowIcon(Qt::ArrowType arrow) {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  switch (arrow) {
    case Qt::UpArrow:
      path.moveTo(2, 12), path.lineTo(14, 12), path.lineTo(8, 4);
      break;
    case Qt::DownArrow:
      path.moveTo(2, 4), path.lineTo(14, 4), path.lineTo(8, 12);
      break;
    case Qt::LeftArrow:
      path.moveTo(12, 2), path.lineTo(12, 14), path.lineTo(4, 8);
      break;
    default:
      path.moveTo(4, 2), path.lineTo(4, 14), path.lineTo(12, 8);
      break;
  }
  path.closeSubpath();
  painter.fillPath(path, QColor(225, 225, 225));
  return QIcon(pixmap);
}

// The four arrows, drawn once and shared by every pair of spin buttons.
QIcon ArrowIcon(Qt::ArrowType arrow) {
  static const QIcon icons[] = {DrawArrowIcon(Qt::UpArrow), DrawArrowIcon(Qt::DownArrow),
                                DrawArrowIcon(Qt::LeftArrow), DrawArrowIcon(Qt::RightArrow)};
  switch (arrow) {
    case Qt::UpArrow:
      return icons[0];
    case Qt::DownArrow:
      return icons[1];
    case Qt::LeftArrow:
      return icons[2];
    default:
      return icons[3];
  }
}

QToolButton* MakeHalf(QWidget* parent, Qt::ArrowType arrow, const char* role) {
  auto* half = new QToolButton(parent);
  half->setProperty("role", QString::fromLatin1(role).toLower());
  half->setIcon(ArrowIcon(arrow));
  half->setIconSize(QSize(7, 7));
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
  // The halves are only a few pixels high: the application sheet gives the halves of a "spin" no padding
  // that could eat their arrows.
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
