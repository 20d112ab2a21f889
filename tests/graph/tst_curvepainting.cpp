// Painting tests: a page redraw applied to the plot (curve over the cached grid, points, band label), the
// curve's sharpness at a device pixel ratio of 2, the spectrum bars under the curve, and the point disc.
#include <QLabel>
#include <QtTest>

#include "GraphPanels.h"
#include "graph/PageGraph.h"
#include "graph/qt/GraphArea.h"
#include "graph/qt/GraphPainting.h"

using namespace sonexa;
using namespace sonexa::graph;

namespace {

using Panels = GraphPanels;

// Music page: flat bands at 1 kHz, both filters switched off, so the total is 0 dB (row 89) everywhere.
ParameterImage::Row FlatMusicPage() {
  ParameterImage::Row view{};
  for (int band = 0; band < 15; ++band) {
    view[EqBandAddress(10, band, kEqType)] = 1;
    view[EqBandAddress(10, band, kEqFrequency)] = 204;
    view[EqBandAddress(10, band, kEqGain)] = 120;
    view[EqBandAddress(10, band, kEqPeakQ)] = 22;
  }
  view[7] = 361;
  return view;
}

bool IsCurveColour(QColor c) {
  return c == kCurveColour;
}
// Mostly curve colour: an anti-aliased edge pixel of the curve over the grey plot.
bool NearCurveColour(QColor c) {
  return c.red() > 235 && c.green() < 140 && c.blue() < 60;
}

}  // namespace

class TestCurvePainting : public QObject {
  Q_OBJECT

 private slots:
  void pageRedrawDrawsTheCurveOverTheGrid() {
    Panels panels;
    PageGraph graph;
    const PageGraphUpdate update =
        graph.DrawPageGraph(100, 0, FlatMusicPage(), panels.area->coordinates(), {});
    panels.area->ShowPageGraph(update, kCurveColour);

    const QImage plot = panels.area->RenderPlot();
    QVERIFY(plot.save(QString(SONEXA_TEST_OUTPUT) + "/curve-flat.png"));
    for (int x : {40, 300, 600, 850})
      QVERIFY2(NearCurveColour(plot.pixelColor(x, 89)), qPrintable(QString::number(x)));
    QCOMPARE(plot.pixelColor(400, 120), GraphArea::kPlotColour);
    // The curve is never drawn into the picture, so the grid cache and the picture stay the empty grid.
    QCOMPARE(panels.area->plot()->picture(), panels.area->gridBackground());

    for (int i = 0; i < 15; ++i) QVERIFY(!panels.area->point(i)->isHidden());
    for (int i = 15; i < 20; ++i) QVERIFY(panels.area->point(i)->isHidden());
    QVERIFY(!panels.area->point(GraphArea::kHpfIndex)->isHidden());
    QVERIFY(!panels.area->point(GraphArea::kLpfIndex)->isHidden());
    QCOMPARE(panels.area->point(0)->pos(), QPoint(515, 82));
    QVERIFY(panels.area->bandLabel()->isHidden());
  }

  void emptyGridRemovesTheCurve() {
    Panels panels;
    PageGraph graph;
    panels.area->ShowPageGraph(graph.DrawPageGraph(100, 0, FlatMusicPage(), panels.area->coordinates(), {}),
                               kCurveColour);
    panels.area->RebuildGrid(2);
    QCOMPARE(panels.area->RenderPlot().pixelColor(300, 89), GraphArea::kMajorColour);
  }

  void curveIsSharpAtPixelRatioTwo() {
    Panels panels;
    PageGraph graph;
    panels.area->ShowPageGraph(graph.DrawPageGraph(100, 0, FlatMusicPage(), panels.area->coordinates(), {}),
                               kCurveColour);
    // The 1.8-pixel pen centred on y = 89 covers 90 % of rows 88 and 89: no pixel is the pure colour.
    const QImage normal = panels.area->RenderPlot(1.0);
    for (int y = 85; y <= 92; ++y) QVERIFY(!IsCurveColour(normal.pixelColor(300, y)));
    // At twice the pixels it covers device rows 177 and 178 entirely.
    const QImage sharp = panels.area->RenderPlot(2.0);
    QCOMPARE(sharp.size(), QSize(1766, 536));
    QVERIFY(IsCurveColour(sharp.pixelColor(600, 177)));
    QVERIFY(IsCurveColour(sharp.pixelColor(600, 178)));
    QVERIFY(!IsCurveColour(sharp.pixelColor(600, 175)));
    QVERIFY(!IsCurveColour(sharp.pixelColor(600, 180)));
  }

  void bandLabelSitsAboveANegativeBand_data() {
    QTest::addColumn<int>("gain");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("above");
    QTest::newRow("-3.4 dB: above EP4") << 103 << "-3.4dB\nQ:1.40\n1000Hz" << true;
    QTest::newRow("+2.0 dB: below EP4") << 130 << "2.0dB\nQ:1.40\n1000Hz" << false;
  }
  void bandLabelSitsAboveANegativeBand() {
    QFETCH(int, gain);
    QFETCH(QString, text);
    QFETCH(bool, above);
    Panels panels;
    PageGraph graph;
    ParameterImage::Row view = FlatMusicPage();
    panels.area->ShowPageGraph(graph.DrawPageGraph(100, 0, view, panels.area->coordinates(), {}),
                               kCurveColour);
    view[EqBandAddress(10, 3, kEqGain)] = gain;
    panels.area->ShowPageGraph(graph.DrawPageGraph(3, 0, view, panels.area->coordinates(), {}), kCurveColour);

    QLabel* label = panels.area->bandLabel();
    QWidget* ep4 = panels.area->point(3);
    QVERIFY(!label->isHidden());
    QCOMPARE(label->text(), text.replace("1000Hz", "1000.00Hz"));
    QCOMPARE(label->x(), ep4->x() + 7 - label->width() / 2);
    if (above) {
      QCOMPARE(label->y() + label->height(), ep4->y() - 1);
    } else {
      QCOMPARE(label->y(), ep4->y() + ep4->height());
    }
  }

  void spectrumBarsStayUnderTheCurve() {
    Panels panels;
    PageGraph graph;
    panels.area->ShowPageGraph(graph.DrawPageGraph(100, 0, FlatMusicPage(), panels.area->coordinates(), {}),
                               kCurveColour);
    const std::vector<float> silence(kSpectrumBins, 0.0f);
    panels.area->DrawAnalysisOverlay(ComputeSpectrumBars(panels.area->coordinates(), 0, silence));

    const QImage& picture = panels.area->plot()->picture();
    QCOMPARE(picture.pixelColor(2, 200), kSpectrumBarColour);      // bar 0: columns 0..4 from row 106 down
    QCOMPARE(picture.pixelColor(2, 100), GraphArea::kPlotColour);  // above its top
    const QImage plot = panels.area->RenderPlot();
    QVERIFY(NearCurveColour(plot.pixelColor(2, 89)));  // the curve crosses the bar on top of it
    QCOMPARE(plot.pixelColor(2, 200), kSpectrumBarColour);
  }

  void pointDisc() {
    const QPixmap disc = PointDiscPixmap("7", 2.0);
    QCOMPARE(disc.devicePixelRatio(), 2.0);
    QCOMPARE(disc.size(), QSize(28, 28));
    const QImage image = disc.toImage();
    QCOMPARE(image.pixelColor(0, 0).alpha(), 0);  // transparent around the disc
    QCOMPARE(image.pixelColor(4, 14), kPointDiscColour);
  }
};

QTEST_MAIN(TestCurvePainting)
#include "tst_curvepainting.moc"
