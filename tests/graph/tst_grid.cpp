// The graph widgets: the rendered grid and axis labels, rebuilding on resize, the empty grid on redraw
// (painted without a picture, exactly as its picture looks), line rounding, points and band label, and a
// second install keeping the first area.

#include <QDir>
#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

#include "GraphPanels.h"
#include "graph/qt/GraphArea.h"

using namespace sonexa::graph;

namespace {

using Panels = GraphPanels;

QString OutputPath(const QString& name) {
  const QByteArray dir = qgetenv("SONEXA_TEST_OUTPUT");
  return QDir(dir.isEmpty() ? QString(SONEXA_TEST_OUTPUT) : QString::fromLocal8Bit(dir)).filePath(name);
}

QColor Pixel(const QImage& image, int x, int y) {
  return QColor(image.pixel(x, y));
}

}  // namespace

class TestGrid : public QObject {
  Q_OBJECT

 private slots:
  void rendersGrid() {
    Panels panels;
    const QImage grid = panels.area->plot()->picture();
    QCOMPARE(grid.size(), QSize(883, 268));
    QVERIFY(grid.save(OutputPath("grid.png")));

    QCOMPARE(panels.area->graphScale(), 883 / 462.0);
    // Plot colour away from every line.
    QCOMPARE(Pixel(grid, 400, 40), GraphArea::kPlotColour);
    QCOMPARE(Pixel(grid, 700, 190), GraphArea::kPlotColour);
    // Major verticals at 100 Hz, 1 kHz and 10 kHz (x = 261.2, 522.5, 783.7), drawn between the level lines.
    for (int x : {261, 522, 784}) QCOMPARE(Pixel(grid, x, 50), GraphArea::kMajorColour);
    // Minor verticals at 20 Hz (x = 78.6) and 5 kHz (x = 705.0).
    QCOMPARE(Pixel(grid, 79, 50), GraphArea::kMinorColour);
    QCOMPARE(Pixel(grid, 705, 50), GraphArea::kMinorColour);
    // Level lines: 0 dB major at row 89, -3 dB minor at row 111.25 -> 111, -24 dB major at the bottom row.
    QCOMPARE(Pixel(grid, 400, 89), GraphArea::kMajorColour);
    QCOMPARE(Pixel(grid, 400, 111), GraphArea::kMinorColour);
    QCOMPARE(Pixel(grid, 400, 267), GraphArea::kMajorColour);
    // Left border.
    QCOMPARE(Pixel(grid, 0, 150), GraphArea::kMajorColour);
    // The grid's own picture is the same.
    QCOMPARE(panels.area->gridBackground(), grid);
  }

  void axisLabels() {
    Panels panels;
    QVERIFY(panels.advPanel1.grab().save(OutputPath("graph-panel.png")));
    const QStringList dbTexts{"-24dB", "-18dB", "-12dB", "-6dB", "0dB", "6dB", "12dB"};
    const int rows[] = {267, 222, 178, 134, 89, 44, 0};  // DbToY rounded, halves to even (222.5, 133.5, 44.5)
    for (int n = 0; n < 7; ++n) {
      auto* label = panels.advPanel1.findChild<QLabel*>(QString("EQLabelY%1").arg(n));
      QVERIFY(label);
      QCOMPARE(label->parentWidget(), &panels.advPanel1);
      QCOMPARE(label->text(), dbTexts[n]);
      QCOMPARE(label->x() + label->width(), 48 - 2);  // right edge 2 pixels left of the plot
      QCOMPARE(label->y(), 35 + rows[n] - label->height() / 2);
    }
    const QStringList freqTexts{"20Hz", "50Hz", "100Hz", "200Hz", "500Hz",
                                "1KHz", "2KHz", "5KHz",  "10KHz", "20KHz"};
    const double freqs[] = {20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000};
    for (int n = 0; n < 10; ++n) {
      auto* label = panels.advPanel1.findChild<QLabel*>(QString("EQLabelX%1").arg(11 + n));
      QVERIFY(label);
      QCOMPARE(label->text(), freqTexts[n]);
      QCOMPARE(label->x(), 48 + RoundHalfEven(panels.area->FreqToX(freqs[n])) - label->width() / 2);
      QCOMPARE(label->y(), 35 + 268);
    }
  }

  void resizeRebuildsGridAndMovesLabels() {
    Panels panels;
    QSignalSpy resized(panels.area, &GraphArea::resized);
    auto* oneKilohertz = panels.advPanel1.findChild<QLabel*>("EQLabelX16");
    const int before = oneKilohertz->x();

    panels.advPanel1.resize(1300, 400);
    panels.advPanel2->resize(1245, 346);
    QCOMPARE(resized.count(), 1);
    QCOMPARE(panels.area->plot()->geometry(), QRect(0, 0, 1245, 346));
    QCOMPARE(panels.area->graphScale(), 1245 / 462.0);
    const QImage grid = panels.area->plot()->picture();
    QCOMPARE(grid.size(), QSize(1245, 346));
    QCOMPARE(panels.area->gridBackground(), grid);
    const int x1k = RoundHalfEven(panels.area->FreqToX(1000));
    QCOMPARE(Pixel(grid, x1k, 60), GraphArea::kMajorColour);
    QCOMPARE(Pixel(grid, 400, 345), GraphArea::kMajorColour);  // -24 dB on the new bottom row

    // Same labels, same texts, new places; no second set.
    QCOMPARE(oneKilohertz->text(), QString("1KHz"));
    QVERIFY(oneKilohertz->x() > before);
    QCOMPARE(oneKilohertz->y(), 35 + 346);
    QCOMPARE(panels.advPanel1.findChildren<QLabel*>(QRegularExpression("^EQLabel[XY]")).size(), 17);
  }

  void redrawRestoresBackground() {
    Panels panels;
    GraphArea* area = panels.area;
    area->SetGraphPen(Qt::red, 3);
    area->DrawGraphLine(0, 0, 882, 267);
    QVERIFY(area->plot()->picture() != area->gridBackground());
    area->RebuildGrid(2);
    QCOMPARE(area->plot()->picture(), area->gridBackground());
    // The grid itself was not drawn on.
    QCOMPARE(Pixel(area->gridBackground(), 441, 133), GraphArea::kPlotColour);
  }

  // The empty grid is painted straight from its strokes, with no picture kept, and looks exactly like its
  // picture: at the screen's ratio, and scaled like a picture at twice it.
  void emptyGridPaintedWithoutPicture() {
    Panels panels;
    GraphArea* area = panels.area;
    PlotImage* plot = area->plot();
    QVERIFY(!plot->holdsPicture());
    const QImage painted = plot->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QVERIFY(!plot->holdsPicture());
    const QImage grid = area->gridBackground();
    QCOMPARE(painted, grid);
    QImage doubled = grid.scaled(grid.size() * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    doubled.setDevicePixelRatio(2.0);
    QCOMPARE(area->RenderPlot(2.0).convertToFormat(QImage::Format_RGB32), doubled);

    // A line drawn into the grid makes a picture; the next redraw goes back to the empty grid without one.
    area->SetGraphPen(Qt::red, 3);
    area->DrawGraphLine(0, 0, 882, 267);
    QVERIFY(plot->holdsPicture());
    area->RebuildGrid(2);
    QVERIFY(!plot->holdsPicture());
    QCOMPARE(plot->grab().toImage().convertToFormat(QImage::Format_RGB32), grid);
  }

  void drawGraphLineRoundsHalvesToEven_data() {
    QTest::addColumn<double>("x");
    QTest::addColumn<int>("column");
    QTest::newRow("10.5 -> 10") << 10.5 << 10;
    QTest::newRow("11.5 -> 12") << 11.5 << 12;
    QTest::newRow("12.4 -> 12") << 12.4 << 12;
    QTest::newRow("12.6 -> 13") << 12.6 << 13;
  }
  void drawGraphLineRoundsHalvesToEven() {
    QFETCH(double, x);
    QFETCH(int, column);
    Panels panels;
    panels.area->SetGraphPen(QColor(62, 62, 255), 1);
    panels.area->DrawGraphLine(x, 150.5, x, 170.5);  // rows 150 up to 170, the end point left out
    const QImage& picture = panels.area->plot()->picture();
    for (int c = column - 2; c <= column + 2; ++c)
      QCOMPARE(Pixel(picture, c, 160) == QColor(62, 62, 255), c == column);
    QCOMPARE(Pixel(picture, column, 150), QColor(62, 62, 255));
    QCOMPARE(Pixel(picture, column, 169), QColor(62, 62, 255));
    QVERIFY(Pixel(picture, column, 170) != QColor(62, 62, 255));
    QVERIFY(Pixel(picture, column, 149) != QColor(62, 62, 255));
  }

  void pointsAndBandLabel() {
    Panels panels;
    const QStringList names{"EP1",  "EP2",  "EP3",  "EP4",  "EP5",  "EP6",  "EP7",  "EP8",
                            "EP9",  "EP10", "EP11", "EP12", "EP13", "EP14", "EP15", "EP16",
                            "EP17", "EP18", "EP19", "EP20", "HPF",  "LPF"};
    for (int i = 0; i < names.size(); ++i) {
      QWidget* point = panels.area->point(i);
      QVERIFY(point);
      QCOMPARE(point->objectName(), names[i]);
      QCOMPARE(point->parentWidget(), panels.advPanel2);
      QCOMPARE(point->size(), QSize(14, 14));
      QVERIFY(point->isHidden());
    }
    QVERIFY(!panels.area->point(22));
    QLabel* label = panels.advPanel2->findChild<QLabel*>("EQlabel");
    QCOMPARE(label, panels.area->bandLabel());
    QVERIFY(label->isHidden());
    QCOMPARE(panels.area->plot()->objectName(), QString("Image1"));
  }

  void installTwiceKeepsOneArea() {
    Panels panels;
    QCOMPARE(GraphArea::install(panels.advPanel2), panels.area);
    QCOMPARE(GraphArea::of(panels.advPanel2), panels.area);
    QCOMPARE(panels.advPanel2->findChildren<QWidget*>("Image1").size(), 1);
  }
};

QTEST_MAIN(TestGrid)
#include "tst_grid.moc"
