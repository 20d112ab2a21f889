// Response graph redraws as the user sees them on a maximised 1920 x 1080 window (plot about 1560 x 700):
// one drag step (one slot recomputed, the total, the curve painted over the grid) and a full redraw of the
// music page (17 slots, the total, the curve painted). Painting goes into an image the size of the plot, as
// the plot's paint event does into the window's backing store; "/dpr:2" paints at twice the pixels.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include "graph/PageGraph.h"
#include "graph/qt/GraphPainting.h"

namespace {

using namespace sonexa;
using namespace sonexa::graph;

constexpr int kPlotWidth = 1560;
constexpr int kPlotHeight = 700;

GraphCoordinates MaximisedPlot() {
  return GraphCoordinates::OfSize(kPlotWidth, kPlotHeight);
}

// The music page: 15 bands of every EQ type spread over the range, a 24 dB Linkwitz-Riley high-pass and a
// 36 dB Linkwitz-Riley low-pass (the costliest crossovers).
ParameterImage::Row MusicPage() {
  ParameterImage::Row view{};
  for (int band = 0; band < 15; ++band) {
    view[EqBandAddress(10, band, kEqType)] = band == 0 ? 2 : band == 14 ? 3 : 1;
    view[EqBandAddress(10, band, kEqFrequency)] = 20 + 22 * band;
    view[EqBandAddress(10, band, kEqGain)] = 60 + (band * 37) % 120;
    view[EqBandAddress(10, band, kEqPeakQ)] = 10 + 3 * band;
    view[EqBandAddress(10, band, kEqShelfQ)] = 16;
  }
  view[4] = kXover24dbLinkwitzRiley;
  view[5] = 60;
  view[6] = kXover36dbLinkwitzRiley;
  view[7] = 330;
  return view;
}

// What the plot shows: the cached grid picture, then the curve on top.
struct Screen {
  QImage grid;
  QImage target;
  DeviceScaledPicture picture;

  explicit Screen(qreal dpr)
      : grid(kPlotWidth, kPlotHeight, QImage::Format_RGB32),
        target(int(kPlotWidth * dpr), int(kPlotHeight * dpr), QImage::Format_ARGB32_Premultiplied) {
    grid.fill(QColor(238, 238, 238));
    target.setDevicePixelRatio(dpr);
  }

  void Paint(const CurvePoints& curve) {
    const QPainterPath path = CurvePath(curve);
    QPainter painter(&target);
    picture.Draw(painter, grid);
    PaintCurve(painter, path, kCurveColour);
  }
};

void BM_drag_step(benchmark::State& state) {
  const GraphCoordinates plot = MaximisedPlot();
  ParameterImage::Row view = MusicPage();
  PageGraph graph;
  graph.DrawPageGraph(kAllBands, 0, view, plot, {});
  Screen screen(double(state.range(0)));
  RedrawState dragging;
  dragging.dragging = true;
  const int gainIndex = EqBandAddress(10, 7, kEqGain);
  const int frequencyIndex = EqBandAddress(10, 7, kEqFrequency);
  int step = 0;
  for (auto _ : state) {
    // The dragged band moves a little every step, as the mouse does.
    ++step;
    view[gainIndex] = 40 + step % 100;
    view[frequencyIndex] = 150 + step % 60;
    const PageGraphUpdate update = graph.DrawPageGraph(7, 0, view, plot, dragging);
    screen.Paint(update.curve);
    benchmark::DoNotOptimize(screen.target.constBits());
  }
}
BENCHMARK(BM_drag_step)->ArgName("dpr")->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_drag_full_redraw(benchmark::State& state) {
  const GraphCoordinates plot = MaximisedPlot();
  const ParameterImage::Row view = MusicPage();
  PageGraph graph;
  Screen screen(double(state.range(0)));
  for (auto _ : state) {
    const PageGraphUpdate update = graph.DrawPageGraph(kAllBands, 0, view, plot, {});
    screen.Paint(update.curve);
    benchmark::DoNotOptimize(screen.target.constBits());
  }
}
BENCHMARK(BM_drag_full_redraw)->ArgName("dpr")->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// The parts on their own: the drag step's computation, and the painting of the curve with its grid.
void BM_drag_compute_only(benchmark::State& state) {
  const GraphCoordinates plot = MaximisedPlot();
  ParameterImage::Row view = MusicPage();
  PageGraph graph;
  graph.DrawPageGraph(kAllBands, 0, view, plot, {});
  RedrawState dragging;
  dragging.dragging = true;
  int step = 0;
  for (auto _ : state) {
    view[EqBandAddress(10, 7, kEqGain)] = 40 + ++step % 100;
    const PageGraphUpdate update = graph.DrawPageGraph(7, 0, view, plot, dragging);
    benchmark::DoNotOptimize(update.curve.data());
  }
}
BENCHMARK(BM_drag_compute_only)->Unit(benchmark::kMicrosecond);

void BM_drag_paint_only(benchmark::State& state) {
  PageGraph graph;
  const CurvePoints curve = graph.DrawPageGraph(kAllBands, 0, MusicPage(), MaximisedPlot(), {}).curve;
  Screen screen(double(state.range(0)));
  for (auto _ : state) {
    screen.Paint(curve);
    benchmark::DoNotOptimize(screen.target.constBits());
  }
}
BENCHMARK(BM_drag_paint_only)->ArgName("dpr")->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
