// The response graph's widgets: the plot with its grid, picture and curve, the draggable points, the band
// label and the axis labels. The empty grid is painted straight onto the screen; a picture of it is made
// only when something is drawn into it (the spectrum bars) or when it is asked for.
#pragma once

#include <QColor>
#include <QImage>
#include <QObject>
#include <QPainterPath>
#include <QPen>
#include <QVector>
#include <QWidget>
#include <functional>

#include "graph/GraphCoordinates.h"
#include "graph/PageGraph.h"
#include "graph/SpectrumBars.h"
#include "graph/qt/GraphPainting.h"

class QLabel;
class QPainter;

namespace sonexa::graph {

// A curve drawn behind the response curve (a measurement, a target, a predicted response), named in the
// plot's legend; points are (frequency in Hz, level in dB).
struct BackgroundCurve {
  QString label;
  QColor colour;
  QVector<QPointF> points;
  Qt::PenStyle style = Qt::SolidLine;  // a target is dashed
};

// The plot "Image1": shows its picture (grid, spectrum bars, anything drawn with DrawGraphLine) or, while it
// has none, the empty grid its grid painter draws; then the background curves with their legend, and the
// response curve on top of them. The curve is kept as a path and
// stroked whenever the plot is painted, so it is anti-aliased at the screen's own pixel ratio and stays sharp
// on HiDPI screens.
class PlotImage : public QWidget {
  Q_OBJECT
 public:
  explicit PlotImage(QWidget* parent = nullptr);
  // The picture shown. While none is set it is the empty grid, made into a picture when asked for (to
  // draw into it, or to look at it); setPicture(QImage()) goes back to painting the grid directly.
  QImage& picture();
  const QImage& picture() const;
  void setPicture(const QImage& image);
  // Whether the plot keeps a picture (something was drawn into the grid, or it was asked for); the empty
  // grid is painted without one.
  bool holdsPicture() const { return !picture_.isNull(); }
  // Draws the empty grid (plain pens, plot coordinates, on the plot's background). Set once; call
  // gridChanged() when what it draws changes (a resize).
  void setGridPainter(std::function<void(QPainter&)> paintGrid) { paintGrid_ = std::move(paintGrid); }
  void gridChanged();
  // The empty grid as a picture of the plot's size (null for an empty plot).
  QImage renderGrid() const;

  void setCurve(const QPainterPath& curve, const QColor& colour);
  void clearCurve();
  // The measurements behind the response curve; coordinates() maps them at every paint, so they follow
  // resizes.
  void setBackgroundCurves(QVector<BackgroundCurve> curves);
  const QVector<BackgroundCurve>& backgroundCurves() const { return backgroundCurves_; }
  // The other A/B setup's response for the page shown, as (frequency in Hz, level in dB): a faint line
  // under the response curve. Empty: none.
  void setCompareCurve(QVector<QPointF> points);
  const QVector<QPointF>& compareCurve() const { return compareCurve_; }
  void setCoordinates(std::function<GraphCoordinates()> coordinates) {
    coordinates_ = std::move(coordinates);
  }
  const QPainterPath& curve() const { return curve_; }
  QColor curveColour() const { return curveColour_; }

  // Paints the picture and the curve as the plot shows them.
  void paintPlot(QPainter& painter) const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void paintBackgroundCurves(QPainter& painter) const;
  void paintCompareCurve(QPainter& painter) const;

  mutable QImage picture_;
  std::function<void(QPainter&)> paintGrid_;
  // The grid's picture for painting at another pixel ratio (scaled like any picture), kept while shown.
  mutable QImage gridForScaling_;
  QVector<BackgroundCurve> backgroundCurves_;
  QVector<QPointF> compareCurve_;
  std::function<GraphCoordinates()> coordinates_;
  QPainterPath curve_;
  QColor curveColour_;
  mutable DeviceScaledPicture scaledPicture_;
};

// A draggable point of the graph (EP1..EP20, HPF, LPF): a 14 x 14 orange disc with its band number or
// letter in light characters on a transparent background.
class GraphPoint : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kSize = 14;
  GraphPoint(const QString& caption, QWidget* parent);
  QString caption() const { return caption_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString caption_;
};

// The response graph's plot, its grid and axis labels, its points and band label, installed into the graph
// panel's inner panel (AdvPanel2). The grid follows the panel's size; every redraw starts from the empty grid
// (RebuildGrid(2)).
class GraphArea : public QObject {
  Q_OBJECT
 public:
  static constexpr int kPointCount = 22;  // EP1..EP20 (0..19), HPF (20), LPF (21)
  static constexpr int kHpfIndex = 20;
  static constexpr int kLpfIndex = 21;

  // Creates Image1 filling advPanel2, the points and EQlabel on advPanel2 and the axis labels on
  // advPanel2's parent (AdvPanel1), draws the grid, and follows advPanel2's resizes from then on.
  // The GraphArea is owned by advPanel2.
  static GraphArea* install(QWidget* advPanel2);
  // The GraphArea installed into advPanel2, or nullptr.
  static GraphArea* of(const QWidget* advPanel2);

  PlotImage* plot() const { return plot_; }         // Image1
  QWidget* panel() const { return panel_; }         // AdvPanel2
  GraphPoint* point(int index) const;               // PointTable: index 0..21
  QLabel* bandLabel() const { return bandLabel_; }  // EQlabel

  // mode 0: build the grid and create the axis labels; 1: build the grid and move the labels;
  // 2: only show the empty grid again. Every mode leaves the plot showing the empty grid (without curve).
  void RebuildGrid(int mode);
  // The empty grid as a picture.
  QImage gridBackground() const { return plot_->renderGrid(); }

  // Pen of DrawGraphLine: a plain (not anti-aliased) pen on the plot's picture.
  void SetGraphPen(const QColor& colour, int width);
  // Straight line with each coordinate rounded to the nearest integer, halves to even.
  void DrawGraphLine(double x1, double y1, double x2, double y2);

  // Shows a page redraw: the empty grid, the points shown, hidden and moved, the band label, and the
  // total curve in `colour` over the grid. A skipped redraw changes nothing.
  void ShowPageGraph(const PageGraphUpdate& update, const QColor& colour);
  // Spectrum bars drawn into the picture; the curve stays on top of them.
  void DrawSpectrumBars(const SpectrumBars& bars);
  // The spectrum's own redraw: the empty grid, then the bars, under the curve last shown.
  void DrawAnalysisOverlay(const SpectrumBars& bars);
  // The plot as it is painted (picture and curve), rendered at a device pixel ratio.
  QImage RenderPlot(qreal devicePixelRatio = 1.0) const;

  // Coordinate mappings for the plot's current height and the GraphScale of the last grid build.
  GraphCoordinates coordinates() const;
  double graphScale() const { return graphScale_; }
  double FreqToX(double f) const { return coordinates().FreqToX(f); }
  double XToFreq(double x) const { return coordinates().XToFreq(x); }
  double DbToY(double d) const { return coordinates().DbToY(d); }
  double YToDb(double y) const { return coordinates().YToDb(y); }
  double LevelToY(int floorSelector, double v) const { return coordinates().LevelToY(floorSelector, v); }

  static const QColor kMajorColour;  // RGB(210,210,210)
  static const QColor kMinorColour;  // RGB(220,220,220)
  static const QColor kPlotColour;   // RGB(238,238,238)
  static const QColor kLabelColour;  // RGB(161,161,161)
  static const QColor kPointColour;  // RGB(243,151,0)

 signals:
  // The plot followed a resize of its panel and shows the empty grid: the page graph must be drawn again.
  void resized();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  explicit GraphArea(QWidget* advPanel2);
  void FollowPanelSize();
  void PaintGrid(QPainter& painter) const;
  void PlaceAxisLabels(bool create);

  QWidget* panel_ = nullptr;
  PlotImage* plot_ = nullptr;
  QVector<GraphPoint*> points_;
  QLabel* bandLabel_ = nullptr;
  QVector<QLabel*> dbLabels_;
  QVector<QLabel*> freqLabels_;
  QSize gridSize_;  // the plot's size when the grid was last built
  double graphScale_ = 1.0;
  QPen pen_;
};

}  // namespace sonexa::graph
