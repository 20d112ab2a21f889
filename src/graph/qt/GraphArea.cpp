// Building, resizing and redrawing the response graph's widgets; see GraphArea.h.
// The picture holds grid, bars and lines; the curve is a path stroked on top whenever the plot paints.

#include "graph/qt/GraphArea.h"

#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPolygonF>

#include "graph/FilterResponse.h"
#include "graph/qt/GraphPainting.h"

namespace sonexa::graph {

const QColor GraphArea::kMajorColour(210, 210, 210);
const QColor GraphArea::kMinorColour(220, 220, 220);
const QColor GraphArea::kPlotColour(238, 238, 238);
const QColor GraphArea::kLabelColour(161, 161, 161);
const QColor GraphArea::kPointColour = kPointDiscColour;

namespace {

// PlaceAxisLabels puts label n at -24 + 6 * n dB, so seven labels run from -24 to 12; a change of
// count or spacing has to keep that range in step with the grid.
constexpr int kDbLabelCount = 7;
constexpr int kDbLabelWidth = 32;
constexpr int kFreqLabelWidth = 36;
constexpr int kAxisLabelHeight = 13;

struct FreqLabel {
  const char* text;
  double frequency;
};
// The order matters: entry n supplies both the text and the column of freqLabels_[n], and the
// widget is named EQLabelX followed by 11 + n, so "20Hz" is EQLabelX11 and "20KHz" is EQLabelX20.
constexpr FreqLabel kFreqLabels[] = {{"20Hz", 20},     {"50Hz", 50},    {"100Hz", 100}, {"200Hz", 200},
                                     {"500Hz", 500},   {"1KHz", 1000},  {"2KHz", 2000}, {"5KHz", 5000},
                                     {"10KHz", 10000}, {"20KHz", 20000}};
constexpr int kFirstFreqLabel = 11;  // EQLabelX11 .. EQLabelX20

// 100, 1000 and 10000 are absent from the minor list; PaintGrid strokes the minor lines later, so
// a frequency in both lists would have a thin light line over its thick one.
constexpr double kMajorVerticals[] = {100, 1000, 10000};
constexpr double kMinorVerticals[] = {20,   30,   40,   50,   60,   70,   80,   90,   200,
                                      300,  400,  500,  600,  700,  800,  900,  2000, 3000,
                                      4000, 5000, 6000, 7000, 8000, 9000, 20000};

// DrawGraphLine's pen: plain, flat ends.
QPen GraphPen(const QColor& colour, int width) {
  QPen pen(colour, width);
  pen.setCapStyle(Qt::FlatCap);
  return pen;
}

// A straight line with each coordinate rounded to the nearest integer, halves to even, not anti-aliased.
void PaintGraphLine(QPainter& painter, const QPen& pen, double x1, double y1, double x2, double y2) {
  // The hint and the pen stay changed on the painter afterwards, so a caller that goes on painting
  // with it must save and restore its state.
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(pen);
  painter.drawLine(RoundHalfEven(x1), RoundHalfEven(y1), RoundHalfEven(x2), RoundHalfEven(y2));
}

// Auto-sized axis label: the width follows the text, the height is fixed.
void SizeToText(QLabel* label) {
  const int width = QFontMetrics(label->font()).horizontalAdvance(label->text()) + 2;
  label->resize(width, kAxisLabelHeight);
}

// Points given as (frequency in Hz, level in dB), in the plot's pixels.
QPolygonF PlotLine(const QVector<QPointF>& points, const GraphCoordinates& c) {
  QPolygonF line;
  line.reserve(points.size());
  for (const QPointF& p : points) line << QPointF(c.FreqToX(p.x()), c.DbToY(p.y()));
  return line;
}

}  // namespace

PlotImage::PlotImage(QWidget* parent) : QWidget(parent) {
  // Qt no longer clears the background before a paint, so paintPlot has to cover the whole widget
  // first, with a picture or a fill; otherwise old pixels would show through.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

QImage& PlotImage::picture() {
  // The grid is rendered on the first request and then kept, so holdsPicture() turns true and
  // later paints go through the picture. The result is still null for an empty plot, and a caller
  // that draws into the reference must call update() itself.
  if (picture_.isNull()) picture_ = renderGrid();
  return picture_;
}

const QImage& PlotImage::picture() const {
  // Even a read-only look fills the mutable picture_, and so switches later paints from strokes to
  // the stored picture.
  if (picture_.isNull()) picture_ = renderGrid();
  return picture_;
}

void PlotImage::setPicture(const QImage& image) {
  picture_ = image;
  update();
}

void PlotImage::gridChanged() {
  // Drops just the grid kept for scaling. paintPlot notices a new size by itself, but not a
  // changed grid of the same size. A picture already held in picture_ is left alone, which is why
  // RebuildGrid also resets it.
  gridForScaling_ = QImage();
  update();
}

QImage PlotImage::renderGrid() const {
  // Negative dimensions are raised to 0; a zero-sized image is null, and the next line returns it
  // before a painter is opened on it.
  QImage image(size().expandedTo(QSize(0, 0)), QImage::Format_RGB32);
  if (image.isNull()) return image;
  image.fill(GraphArea::kPlotColour);
  if (paintGrid_) {
    QPainter painter(&image);
    paintGrid_(painter);
  }
  return image;
}

void PlotImage::setCurve(const QPainterPath& curve, const QColor& colour) {
  curve_ = curve;
  curveColour_ = colour;
  update();
}

void PlotImage::clearCurve() {
  if (curve_.isEmpty()) return;
  curve_ = QPainterPath();
  update();
}

// Paints from back to front: the grid or picture, the background curves with their legend, the
// compare curve, then the response curve. Both the widget's paint event and RenderPlot come
// through here, so a new layer added here appears in both.
void PlotImage::paintPlot(QPainter& painter) const {
  const QPaintDevice* device = painter.device();
  // A held picture takes precedence, because it contains drawing that the grid strokes alone could
  // not reproduce. The separate grid copy is not needed meanwhile and is released.
  if (!picture_.isNull()) {
    gridForScaling_ = QImage();
    scaledPicture_.Draw(painter, picture_);
  } else if ((!device || device->devicePixelRatio() == 1.0) &&
             painter.deviceTransform().type() <= QTransform::TxTranslate) {
    // The empty grid straight onto the screen: the same strokes as its picture, no picture kept.
    gridForScaling_ = QImage();
    painter.fillRect(rect(), GraphArea::kPlotColour);
    if (paintGrid_) {
      // The grid painter changes the pen and the antialiasing hint; restoring them keeps those
      // changes away from the curves painted next.
      painter.save();
      paintGrid_(painter);
      painter.restore();
    }
  } else {
    // At another pixel ratio or scale the grid is its picture's pixels scaled, as every picture of the
    // plot is.
    if (gridForScaling_.size() != size()) gridForScaling_ = renderGrid();
    scaledPicture_.Draw(painter, gridForScaling_);
  }
  paintBackgroundCurves(painter);
  paintCompareCurve(painter);
  PaintCurve(painter, curve_, curveColour_);
}

void PlotImage::setCompareCurve(QVector<QPointF> points) {
  // Going from no curve to no curve needs no repaint, while an empty list after a real curve must
  // pass through to erase it.
  if (points.isEmpty() && compareCurve_.isEmpty()) return;
  compareCurve_ = std::move(points);
  update();
}

// The other setup's curve: thin, dashed and half transparent, so the live curve stays the one to read.
void PlotImage::paintCompareCurve(QPainter& painter) const {
  // Without a coordinate callback there is no way to turn hertz and dB into pixels, so nothing is
  // drawn.
  if (compareCurve_.isEmpty() || !coordinates_) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(QPen(QColor(40, 40, 40, 110), 1.2, Qt::DashLine));
  painter.drawPolyline(PlotLine(compareCurve_, coordinates_()));
  painter.restore();
}

void PlotImage::setBackgroundCurves(QVector<BackgroundCurve> curves) {
  backgroundCurves_ = std::move(curves);
  update();
}

// Each measurement as an anti-aliased polyline in its colour, then a legend in the top right corner: a
// short line of each colour and the measurement's name on a pale box.
void PlotImage::paintBackgroundCurves(QPainter& painter) const {
  if (backgroundCurves_.isEmpty() || !coordinates_) return;
  const GraphCoordinates c = coordinates_();
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  for (const BackgroundCurve& curve : backgroundCurves_) {
    QPen pen(curve.colour, curve.style == Qt::SolidLine ? 1.4 : 1.6);
    pen.setStyle(curve.style);
    painter.setPen(pen);
    painter.drawPolyline(PlotLine(curve.points, c));
  }
  QFont font = painter.font();
  font.setPixelSize(11);
  painter.setFont(font);
  const QFontMetrics metrics(font);
  int width = 0;
  for (const BackgroundCurve& curve : backgroundCurves_)
    width = std::max(width, metrics.horizontalAdvance(curve.label));
  const int row = metrics.height();
  // The box ends 4 pixels from the plot's right edge. With a widest name of 60 pixels it is 90
  // wide and starts 94 pixels from that edge: the line sample spans 5 to 19 inside it, and the
  // text starts at 24 with 64 pixels of room. The extra 6 pixels of height are split into 3 above
  // and 3 below the rows.
  const QRect box(this->width() - width - 34, 4, width + 30, row * int(backgroundCurves_.size()) + 6);
  painter.setPen(QColor(210, 210, 210));
  painter.setBrush(QColor(255, 255, 255, 210));
  painter.drawRect(box);
  int y = box.top() + 3;
  for (const BackgroundCurve& curve : backgroundCurves_) {
    QPen sample(curve.colour, 2);
    sample.setStyle(curve.style);
    painter.setPen(sample);
    painter.drawLine(box.left() + 5, y + row / 2, box.left() + 19, y + row / 2);
    painter.setPen(QColor(80, 80, 80));
    painter.drawText(QRect(box.left() + 24, y, width + 4, row), Qt::AlignVCenter | Qt::AlignLeft,
                     curve.label);
    y += row;
  }
  painter.restore();
}

void PlotImage::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paintPlot(painter);
}

GraphPoint::GraphPoint(const QString& caption, QWidget* parent) : QWidget(parent), caption_(caption) {
  setAttribute(Qt::WA_TranslucentBackground);
  resize(kSize, kSize);
}

void GraphPoint::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  PaintPointDisc(painter, caption_);
}

// Calling this again for the same panel returns the existing area, so points and labels are not
// created twice. RebuildGrid(0) supplies the scale and the axis labels, which the constructor does
// not set up.
GraphArea* GraphArea::install(QWidget* advPanel2) {
  if (GraphArea* existing = of(advPanel2)) return existing;
  auto* area = new GraphArea(advPanel2);
  area->RebuildGrid(0);
  return area;
}

GraphArea* GraphArea::of(const QWidget* advPanel2) {
  // The null name matches any object name, and the direct-children option keeps an area belonging
  // to a nested panel from being returned.
  return advPanel2 ? advPanel2->findChild<GraphArea*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

GraphArea::GraphArea(QWidget* advPanel2) : QObject(advPanel2), panel_(advPanel2) {
  plot_ = new PlotImage(panel_);
  plot_->setObjectName("Image1");
  // The plot asks for its coordinates each time it maps a curve, so it picks up the current size
  // and scale without being told of a resize.
  plot_->setCoordinates([this] { return coordinates(); });
  plot_->setGridPainter([this](QPainter& painter) { PaintGrid(painter); });
  plot_->setGeometry(0, 0, panel_->width(), panel_->height());
  plot_->show();

  // Points and the band label sit on the panel above the plot, in plot coordinates; hidden until a page
  // graph places them.
  for (int i = 0; i < kPointCount; ++i) {
    // Index 0 becomes caption "1" and name EP1, index 19 becomes "20" and EP20, index 20 is "H"
    // and HPF, and index 21 is "L" and LPF.
    const QString caption = i < 20 ? QString::number(i + 1) : QString(i == kHpfIndex ? "H" : "L");
    const QString name = i < 20 ? QString("EP%1").arg(i + 1) : QString(i == kHpfIndex ? "HPF" : "LPF");
    // Later siblings are stacked above earlier ones, so the points must be created after plot_ or
    // the opaque plot would cover them.
    auto* point = new GraphPoint(caption, panel_);
    point->setObjectName(name);
    point->hide();
    points_.append(point);
  }
  bandLabel_ = new QLabel(panel_);
  bandLabel_->setObjectName("EQlabel");
  bandLabel_->setAlignment(Qt::AlignCenter);
  QFont labelFont("Arial Narrow");
  labelFont.setPixelSize(13);
  labelFont.setBold(true);
  bandLabel_->setFont(labelFont);
  QPalette labelPalette = bandLabel_->palette();
  labelPalette.setColor(QPalette::WindowText, QColor(243, 152, 0));
  bandLabel_->setPalette(labelPalette);
  bandLabel_->hide();

  panel_->installEventFilter(this);
}

GraphPoint* GraphArea::point(int index) const {
  return index >= 0 && index < points_.size() ? points_[index] : nullptr;
}

GraphCoordinates GraphArea::coordinates() const {
  GraphCoordinates c;
  c.width = plot_->width();
  c.height = plot_->height();
  // Width and height are read live, but the scale dates from the last RebuildGrid(0) or
  // RebuildGrid(1); after changing the plot's size, rebuild before mapping anything.
  c.graphScale = graphScale_;
  return c;
}

bool GraphArea::eventFilter(QObject* watched, QEvent* event) {
  if (watched == panel_) {
    if (event->type() == QEvent::Resize) {
      FollowPanelSize();
    } else if (event->type() == QEvent::Move) {
      // The axis labels normally sit on the panel's parent, so they do not travel with the panel
      // and have to be placed again when it moves.
      PlaceAxisLabels(false);
    }
  }
  return QObject::eventFilter(watched, event);
}

void GraphArea::FollowPanelSize() {
  // A resize event that changes nothing must not wipe the curve and picture or emit resized(). An
  // empty size does not count as already built.
  if (plot_->size() == panel_->size() && gridSize_ == panel_->size() && !gridSize_.isEmpty()) return;
  plot_->setGeometry(0, 0, panel_->width(), panel_->height());
  // The plot's geometry is set first because the scale is computed from its width, and the signal
  // comes last so that listeners draw on the finished grid.
  RebuildGrid(1);
  emit resized();
}

void GraphArea::RebuildGrid(int mode) {
  if (mode == 0 || mode == 1) {
    // A plot twice kBaseWidth wide gives 2.0. This must precede PlaceAxisLabels, which maps
    // frequencies through the new scale.
    graphScale_ = plot_->width() / double(kBaseWidth);
    gridSize_ = plot_->size();
    plot_->gridChanged();
    // Labels are created only when none exist yet, so a repeated mode 0 just moves them.
    PlaceAxisLabels(mode == 0 && dbLabels_.isEmpty());
  }
  plot_->clearCurve();
  // The empty grid, painted from its strokes; a picture is made again when something is drawn into it.
  plot_->setPicture(QImage());
}

void GraphArea::ShowPageGraph(const PageGraphUpdate& update, const QColor& colour) {
  if (!update.drawn) return;
  // Also discards spectrum bars or lines drawn into the previous picture; they have to be drawn
  // again after a page redraw.
  RebuildGrid(2);
  QWidget* points[kPointCount];
  for (int i = 0; i < kPointCount; ++i) points[i] = points_.value(i);
  ApplyPointsAndLabel(update, points, bandLabel_);
  plot_->setCurve(CurvePath(update.curve), colour);
}

void GraphArea::DrawSpectrumBars(const SpectrumBars& bars) {
  QImage& picture = plot_->picture();
  if (picture.isNull()) return;
  {
    // The inner scope ends the painter before the picture is used for anything else. Bars go on
    // top of whatever the picture already holds, so repeated calls accumulate unless the picture
    // is reset first.
    QPainter painter(&picture);
    PaintSpectrumBars(painter, bars);
  }
  plot_->update();
}

void GraphArea::DrawAnalysisOverlay(const SpectrumBars& bars) {
  // Dropping the picture makes the next picture() call start from a fresh grid. RebuildGrid(2)
  // would not do here, since it also clears the curve.
  plot_->setPicture(QImage());
  DrawSpectrumBars(bars);
}

QImage GraphArea::RenderPlot(qreal devicePixelRatio) const {
  // A 600 x 300 plot at ratio 2 gives 1200 x 600 pixels; setting the ratio on the image lets
  // paintPlot keep working in plot coordinates.
  QImage image(plot_->size() * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
  if (image.isNull()) return image;
  image.setDevicePixelRatio(devicePixelRatio);
  image.fill(kPlotColour);
  QPainter painter(&image);
  plot_->paintPlot(painter);
  return image;
}

void GraphArea::PaintGrid(QPainter& painter) const {
  const GraphCoordinates c = coordinates();
  const double w = c.width;
  const double h = c.height;
  const auto line = [&painter](const QColor& colour, int width, double x1, double y1, double x2, double y2) {
    PaintGraphLine(painter, GraphPen(colour, width), x1, y1, x2, y2);
  };
  for (int d = -24; d <= 12; d += 3) {
    const bool major = d == -24 || d == 0 || d == 12;
    line(major ? kMajorColour : kMinorColour, 1, 0, c.DbToY(d), w, c.DbToY(d));
  }
  line(kMajorColour, 2, 0, 0, 0, h);
  for (double f : kMajorVerticals) line(kMajorColour, 2, c.FreqToX(f), 0, c.FreqToX(f), h);
  for (double f : kMinorVerticals) line(kMinorColour, 1, c.FreqToX(f), 0, c.FreqToX(f), h);
  // kBaseWidth times the scale equals the plot width at the last build, so this is the last
  // column: 599 for a width of 600.
  const double right = kBaseWidth * c.graphScale - 1;
  line(kMinorColour, 1, right, 0, right, h);
  // The 12 and -24 dB lines are stroked again, two pixels wide and after the verticals, so they
  // lie unbroken over the crossings.
  line(kMajorColour, 2, 0, c.DbToY(12) + 1, w, c.DbToY(12) + 1);
  line(kMajorColour, 2, 0, c.DbToY(-24), w, c.DbToY(-24));
}

void GraphArea::PlaceAxisLabels(bool create) {
  // A panel without a parent holds the labels itself, and the offsets below then become 0.
  QWidget* holder = panel_->parentWidget() ? panel_->parentWidget() : panel_;
  if (create) {
    QPalette palette;
    palette.setColor(QPalette::WindowText, kLabelColour);
    QFont font = holder->font();
    font.setPixelSize(10);
    for (int n = 0; n < kDbLabelCount; ++n) {
      auto* label = new QLabel(holder);
      label->setObjectName(QString("EQLabelY%1").arg(n));
      label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
      label->setPalette(palette);
      label->setFont(font);
      label->resize(kDbLabelWidth, kAxisLabelHeight);
      dbLabels_.append(label);
    }
    for (int n = 0; n < int(std::size(kFreqLabels)); ++n) {
      auto* label = new QLabel(holder);
      label->setObjectName(QString("EQLabelX%1").arg(kFirstFreqLabel + n));
      label->setAlignment(Qt::AlignCenter);
      label->setPalette(palette);
      label->setFont(font);
      label->resize(kFreqLabelWidth, kAxisLabelHeight);
      freqLabels_.append(label);
    }
  }
  const GraphCoordinates c = coordinates();
  // Positions on AdvPanel1, relative to where AdvPanel2 sits in it.
  const int left2 = holder == panel_ ? 0 : panel_->x();
  const int top2 = holder == panel_ ? 0 : panel_->y();
  for (int n = 0; n < dbLabels_.size(); ++n) {
    QLabel* label = dbLabels_[n];
    const int level = -24 + 6 * n;
    label->setText(QString("%1dB").arg(level));
    // The width must be settled before the move, which right-aligns the label 2 pixels left of the
    // plot: with the panel at x = 40 and a 30-pixel label, it goes to x = 8.
    SizeToText(label);
    label->move(left2 - label->width() - 2, top2 + RoundHalfEven(c.DbToY(level)) - label->height() / 2);
    label->show();
  }
  for (int n = 0; n < freqLabels_.size(); ++n) {
    QLabel* label = freqLabels_[n];
    label->setText(QString::fromLatin1(kFreqLabels[n].text));
    SizeToText(label);
    // Centres the text on its grid line, with its top edge on the first row below the plot.
    label->move(left2 + RoundHalfEven(c.FreqToX(kFreqLabels[n].frequency)) - label->width() / 2,
                top2 + c.height);
    label->show();
  }
}

void GraphArea::SetGraphPen(const QColor& colour, int width) {
  pen_ = GraphPen(colour, width);
}

void GraphArea::DrawGraphLine(double x1, double y1, double x2, double y2) {
  // Creates the picture if there is none. The line lasts until the picture is replaced, for
  // instance by a page redraw or DrawAnalysisOverlay.
  QImage& picture = plot_->picture();
  if (picture.isNull()) return;
  {
    QPainter painter(&picture);
    PaintGraphLine(painter, pen_, x1, y1, x2, y2);
  }
  plot_->update();
}

}  // namespace sonexa::graph
