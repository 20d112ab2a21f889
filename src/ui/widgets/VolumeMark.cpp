// The draggable limit marks under the current-volume bars: a small triangle, green for the start
// volume and red for the maximum, grey while disabled.
#include "ui/widgets/VolumeMark.h"

#include <QPainter>
#include <QPainterPath>

namespace sonexa::ui {

VolumeMark::VolumeMark(Kind kind, QWidget* parent) : QWidget(parent), kind_(kind) {
  setFixedSize(kWidth, kHeight);
  setCursor(Qt::SizeHorCursor);
  setAttribute(Qt::WA_TranslucentBackground);
}

void VolumeMark::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor fill = kind_ == Kind::Start ? QColor(120, 205, 110) : QColor(255, 92, 54);
  const double w = width();
  const double h = height();
  QPainterPath path;
  path.moveTo(w / 2.0, 0.5);
  path.lineTo(w - 0.5, h - 0.5);
  path.lineTo(0.5, h - 0.5);
  path.closeSubpath();
  p.setPen(QPen(QColor(20, 20, 22), 1.0));
  p.setBrush(isEnabled() ? fill : QColor(110, 112, 118));
  p.drawPath(path);
}

}  // namespace sonexa::ui
