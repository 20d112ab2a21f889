// Qt painting of what the graph core computes: the total response curve as an anti-aliased path, the
// spectrum bars, the point discs, and a page redraw applied to the point widgets and the band label.
// The curve is painted by whoever paints the plot, so it is rasterised at that device's pixel ratio.
#pragma once

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPixmap>
#include <QString>
#include <span>

#include "graph/PageGraph.h"
#include "graph/SpectrumBars.h"

class QLabel;
class QPainter;
class QWidget;

namespace sonexa::graph {

inline constexpr double kCurvePenWidth = 1.8;
inline const QColor kCurveColour(255, 102, 0);  // CurveColour until the page tab sets it
inline const QColor kSpectrumBarColour(62, 62, 255);
inline constexpr int kSpectrumBarPenWidth = 2;
inline const QColor kPointDiscColour(243, 151, 0);

// The cardinal spline (tension 0.4) through the first 462 curve points, as cubic segments.
QPainterPath CurvePath(const CurvePoints& points);

// Draws the curve path anti-aliased with a pen of `colour`, 1.8 pixels wide, flattened finely enough for
// the painter's device pixel ratio.
void PaintCurve(QPainter& painter, const QPainterPath& curve, const QColor& colour);

// Draws a picture of logical pixels (the plot's grid and bars) at the painter's device pixel ratio. Above a
// ratio of 1 it keeps a copy scaled to device pixels (nearest pixel, as drawing the picture scaled would),
// made again only when the picture or the ratio changes, so that every redraw during a drag is a plain copy.
class DeviceScaledPicture {
 public:
  void Draw(QPainter& painter, const QImage& picture);

 private:
  QImage scaled_;
  qint64 key_ = 0;
  qreal ratio_ = 0;
};

// Draws the bars as plain (not anti-aliased) 2-pixel lines from the bottom row up to each column's top.
void PaintSpectrumBars(QPainter& painter, const SpectrumBars& bars);

// A 14 x 14 point disc with its caption (band number, "H" or "L") in light characters, transparent around
// the disc; painted into the painter's device at its origin.
void PaintPointDisc(QPainter& painter, const QString& caption);
// The same disc as a pixmap for a device pixel ratio.
QPixmap PointDiscPixmap(const QString& caption, qreal devicePixelRatio = 1.0);

// Applies a redraw to the 22 point widgets (index order: EP1..EP20, HPF, LPF) and the band label: shows
// and hides points on a full redraw, moves the points placed, then shows the label centred above or below
// its point (its lines broken at '\r') or hides it. Nothing happens for a skipped redraw.
void ApplyPointsAndLabel(const PageGraphUpdate& update, std::span<QWidget* const> points, QLabel* label);

}  // namespace sonexa::graph
