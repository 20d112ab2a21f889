// Curve, bar and point painting. The curve is built once per redraw as a path and drawn at paint time;
// bars keep DrawGraphLine's look (plain pen, integer coordinates, flat ends).
#include "graph/qt/GraphPainting.h"

#include <QLabel>
#include <QPainter>
#include <QPen>
#include <QVarLengthArray>
#include <QWidget>
#include <cmath>

#include "graph/CurveSpline.h"

namespace sonexa::graph {

// Only the first segment's start is used, so the path is continuous only because each segment
// begins where the one before it ended. Without segments the path stays empty, and PaintCurve then
// draws nothing.
QPainterPath CurvePath(const CurvePoints& points) {
  QPainterPath path;
  const std::vector<BezierSegment> segments =
      CardinalSpline(std::span<const CurvePoint>(points.data(), kSplinePointCount), kCurveTension);
  if (segments.empty()) return path;
  path.moveTo(segments.front().from.x, segments.front().from.y);
  for (const BezierSegment& s : segments) {
    path.cubicTo(s.control1.x, s.control1.y, s.control2.x, s.control2.y, s.to.x, s.to.y);
  }
  return path;
}

void PaintCurve(QPainter& painter, const QPainterPath& curve, const QColor& colour) {
  if (curve.isEmpty()) return;
  // Flatten the spline at the device's resolution and draw the pieces as lines: the raster engine draws
  // anti-aliased lines several times faster than it fills the outline of a stroked path, and with pieces
  // this short the two look the same.
  const QPaintDevice* device = painter.device();
  // The square root of the determinant turns the transform's area scale into a length scale: pixel
  // ratio 2 under a painter scaled by 1.5 gives 3. A singular transform gives 0, which is replaced
  // by 1 below because the points are divided by the scale.
  const qreal deviceScale = (device ? device->devicePixelRatio() : 1.0) *
                            std::sqrt(std::abs(painter.worldTransform().determinant()));
  const qreal scale = deviceScale > 0 ? deviceScale : 1.0;
  // Flattening happens in enlarged coordinates, so a higher scale yields more pieces; dividing by
  // the scale afterwards brings them back to plot coordinates.
  const QList<QPolygonF> polygons = curve.toSubpathPolygons(QTransform::fromScale(scale, scale));
  QVarLengthArray<QLineF, 1024> lines;
  for (const QPolygonF& polygon : polygons) {
    for (qsizetype i = 0; i + 1 < polygon.size(); ++i)
      lines.append(QLineF(polygon[i] / scale, polygon[i + 1] / scale));
  }
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  QPen pen(colour, kCurvePenWidth);
  // The pen's default square cap would lengthen every piece by half the pen width, 0.9 pixels, at
  // both ends and thicken the joints.
  pen.setCapStyle(Qt::FlatCap);
  painter.setPen(pen);
  painter.drawLines(lines.constData(), static_cast<int>(lines.size()));
  painter.restore();
}

void DeviceScaledPicture::Draw(QPainter& painter, const QImage& picture) {
  const QPaintDevice* device = painter.device();
  const qreal ratio = device ? device->devicePixelRatio() : 1.0;
  if (ratio == 1.0 || picture.isNull()) {
    painter.drawImage(0, 0, picture);
    return;
  }
  // The cache key changes when the image's contents are altered, so drawing into the same picture
  // also renews the copy.
  if (scaled_.isNull() || key_ != picture.cacheKey() || ratio_ != ratio) {
    scaled_ = picture.scaled(picture.size() * ratio, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    // Without the ratio on the copy it would be drawn at its device-pixel size, too large for the
    // plot.
    scaled_.setDevicePixelRatio(ratio);
    key_ = picture.cacheKey();
    ratio_ = ratio;
  }
  painter.drawImage(0, 0, scaled_);
}

void PaintSpectrumBars(QPainter& painter, const SpectrumBars& bars) {
  if (bars.pitch <= 0) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  QPen pen(kSpectrumBarColour, kSpectrumBarPenWidth);
  pen.setCapStyle(Qt::FlatCap);
  painter.setPen(pen);
  for (int x = 0; x < static_cast<int>(bars.top.size()); ++x) {
    const int top = bars.top[static_cast<std::size_t>(x)];
    if (top != bars.height) painter.drawLine(x, bars.height, x, top);
  }
  painter.restore();
}

void PaintPointDisc(QPainter& painter, const QString& caption) {
  constexpr int size = kPointSize;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(kPointDiscColour);
  // The half-pixel inset puts the edge between 0.5 and 13.5, so its smoothing is not cut off at
  // the widget's border.
  painter.drawEllipse(QRectF(0.5, 0.5, size - 1, size - 1));
  QFont font = painter.font();
  // Two-digit captions such as "12" need the smaller font to fit inside the disc.
  font.setPixelSize(caption.size() > 1 ? 8 : 10);
  painter.setFont(font);
  painter.setPen(QColor(255, 255, 255));
  painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, caption);
  painter.restore();
}

QPixmap PointDiscPixmap(const QString& caption, qreal devicePixelRatio) {
  const int side = qRound(kPointSize * devicePixelRatio);
  QPixmap pixmap(side, side);
  pixmap.setDevicePixelRatio(devicePixelRatio);
  // A new pixmap's contents are undefined, so it must be cleared before the disc is painted.
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  PaintPointDisc(painter, caption);
  return pixmap;
}

// Points move before the label is placed, because its position is computed from the anchor's
// current geometry. Indexes outside the span resolve to null and are skipped.
void ApplyPointsAndLabel(const PageGraphUpdate& update, std::span<QWidget* const> points, QLabel* label) {
  if (!update.drawn) return;
  auto pointAt = [&](int index) -> QWidget* {
    return index >= 0 && index < static_cast<int>(points.size()) ? points[static_cast<std::size_t>(index)]
                                                                 : nullptr;
  };
  // Without a visibility set, points keep their present state.
  if (update.visible) {
    for (int i = 0; i < kSlotCount; ++i) {
      if (QWidget* point = pointAt(i)) point->setVisible((*update.visible)[static_cast<std::size_t>(i)]);
    }
  }
  for (int i = 0; i < kSlotCount; ++i) {
    const std::optional<PointPlace>& place = update.moves[static_cast<std::size_t>(i)];
    QWidget* point = pointAt(i);
    if (place && point) point->move(place->left, place->top);
  }
  if (!label) return;
  QWidget* anchor = update.label ? pointAt(update.label->anchor) : nullptr;
  if (!anchor) {
    label->hide();
    return;
  }
  label->setText(QString::fromStdString(update.label->text).replace(QLatin1Char('\r'), QLatin1Char('\n')));
  // The label must take the size of its new text first, since the placement uses its width and
  // height.
  label->adjustSize();
  const PointPlace place = PlaceBandLabel({anchor->x(), anchor->y()}, anchor->width(), anchor->height(),
                                          label->width(), label->height(), update.label->below);
  if (label->pos() != QPoint(place.left, place.top)) label->move(place.left, place.top);
  label->show();
  label->raise();
}

}  // namespace sonexa::graph
