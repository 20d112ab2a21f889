// The plot's coordinate mappings: frequency and level axes and their round trips, the scale fixed at grid
// build, the spectrum level rows with their two floors, and rounding halves to even.

#include <QtTest>
#include <cmath>

#include "graph/GraphCoordinates.h"

using namespace sonexa::graph;

namespace {

GraphCoordinates Plot(int width, int height) {
  return GraphCoordinates::OfSize(width, height);
}

}  // namespace

// The axis tests compare against fixed pixel values at the design size, and the round trips then
// check that each mapping and its inverse agree at other sizes. The mappings work in fractions of
// a pixel; rounding to whole pixels is a separate step with its own test.
class TestCoordinates : public QObject {
  Q_OBJECT

 private slots:
  // The axis is logarithmic from 10 Hz to 24 kHz: x = width x log10(f / 10) / log10(2400). At
  // width 883 a decade takes 883 / 3.3802 = 261.2 pixels, so 100 Hz, 1 kHz and 10 kHz are evenly
  // spaced.
  void frequencyAxis_data() {
    QTest::addColumn<double>("frequency");
    QTest::addColumn<double>("x");
    QTest::newRow("10 Hz") << 10.0 << 0.0;
    QTest::newRow("100 Hz") << 100.0 << 261.2;
    QTest::newRow("1 kHz") << 1000.0 << 522.5;
    QTest::newRow("10 kHz") << 10000.0 << 783.7;
    QTest::newRow("20 kHz") << 20000.0 << 862.3;
    QTest::newRow("24 kHz") << 24000.0 << 883.0;
  }
  void frequencyAxis() {
    QFETCH(double, frequency);
    QFETCH(double, x);
    const GraphCoordinates c = Plot(883, 268);
    // The scale is the plot width over the 462 columns of the base grid: 883 / 462 = 1.91126.
    QVERIFY(std::abs(c.graphScale - 1.9113) < 5e-5);
    QVERIFY2(std::abs(c.FreqToX(frequency) - x) < 0.05, qPrintable(QString::number(c.FreqToX(frequency))));
  }

  // The 36 dB from +12 to -24 span height - 1 = 267 rows, so y = (12 - dB) x 267 / 36. For -6 dB
  // that is 18 x 7.4167 = 133.5. A level outside the range is not clamped: +24 dB gives -89.
  void levelAxis_data() {
    QTest::addColumn<double>("db");
    QTest::addColumn<double>("y");
    QTest::newRow("+12 dB on the top row") << 12.0 << 0.0;
    QTest::newRow("0 dB") << 0.0 << 89.0;
    QTest::newRow("-6 dB") << -6.0 << 133.5;
    QTest::newRow("-12 dB") << -12.0 << 178.0;
    QTest::newRow("-24 dB on the bottom row") << -24.0 << 267.0;
    QTest::newRow("out of range above") << 24.0 << -89.0;
  }
  void levelAxis() {
    QFETCH(double, db);
    QFETCH(double, y);
    const GraphCoordinates c = Plot(883, 268);
    QVERIFY(std::abs(c.DbToY(db) - y) < 1e-9);
    QVERIFY(std::abs(c.YToDb(y) - db) < 1e-9);
  }

  void roundTrips_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("design size") << 883 << 268;
    QTest::newRow("base grid") << 462 << 100;
    QTest::newRow("wide") << 1713 << 541;
    QTest::newRow("narrow") << 150 << 40;
  }
  void roundTrips() {
    QFETCH(int, width);
    QFETCH(int, height);
    const GraphCoordinates c = Plot(width, height);
    // 30 kHz lies beyond the right edge and must still survive the trip, so neither direction may
    // clamp. The tolerance grows with the frequency, as the inverse is an exponential.
    for (double f : {10.0, 19.5, 20.1, 994.0, 20600.0, 24000.0, 30000.0})
      QVERIFY2(std::abs(c.XToFreq(c.FreqToX(f)) - f) < 1e-9 * f, qPrintable(QString::number(f)));
    for (double d : {-30.0, -24.0, -3.4, 0.0, 7.2, 12.0})
      QVERIFY2(std::abs(c.YToDb(c.DbToY(d)) - d) < 1e-9, qPrintable(QString::number(d)));
    QVERIFY(std::abs(c.FreqToX(24000) - width) < 1e-9);
  }

  // The scale is fixed when the grid is built; the height is read as it is.
  void scaleFollowsRescaleOnly() {
    GraphCoordinates c = Plot(883, 268);
    // Setting the width alone must not move the frequency axis: 24 kHz stays at 883 until
    // rescale() is called, then moves to 1200.
    c.width = 1200;
    QVERIFY(std::abs(c.FreqToX(24000) - 883) < 1e-9);
    c.rescale();
    QVERIFY(std::abs(c.FreqToX(24000) - 1200) < 1e-9);
  }

  // Expected rows follow 266 - (dB + F) / F x 267, with dB = 20 log10(magnitude / 128) and F the
  // floor depth, 52 or 64. Full scale gives row 1.88 at floor -52 and 1.34 at floor -64.
  void levelToY_data() {
    QTest::addColumn<int>("floorSelector");
    QTest::addColumn<double>("magnitude");
    QTest::addColumn<double>("y");
    // Full scale is clamped to 120 (-0.56 dB): near the top. Nothing lands on row H - 2.
    const double top52 = 266 - (20 * std::log10(120.0 / 128) + 52) / 52 * 267;
    const double top64 = 266 - (20 * std::log10(120.0 / 128) + 64) / 64 * 267;
    QTest::newRow("128, floor -52") << 0 << 128.0 << top52;
    QTest::newRow("1000, floor -52") << 0 << 1000.0 << top52;
    QTest::newRow("128, floor -64") << 1 << 128.0 << top64;
    // Zero has no finite logarithm, so silence must come out on the floor row, not as infinity.
    QTest::newRow("0, floor -52") << 0 << 0.0 << 266.0;
    QTest::newRow("0, floor -64") << 1 << 0.0 << 266.0;
    QTest::newRow("selector 2 means -52") << 2 << 0.0 << 266.0;
    QTest::newRow("-26 dB, floor -52: halfway") << 0 << 128 * std::pow(10.0, -26 / 20.0) << 266 - 0.5 * 267;
    QTest::newRow("-58 dB, floor -52: on the floor") << 0 << 128 * std::pow(10.0, -58 / 20.0) << 266.0;
    // The same magnitude lies under the -52 floor but 6 dB above the -64 one, where it reaches row
    // 266 - 25.03 = 240.97.
    QTest::newRow("-58 dB, floor -64") << 1 << 128 * std::pow(10.0, -58 / 20.0) << 266 - 6.0 / 64 * 267;
  }
  void levelToY() {
    QFETCH(int, floorSelector);
    QFETCH(double, magnitude);
    QFETCH(double, y);
    const GraphCoordinates c = Plot(883, 268);
    QVERIFY2(std::abs(c.LevelToY(floorSelector, magnitude) - y) < 1e-6,
             qPrintable(QString::number(c.LevelToY(floorSelector, magnitude))));
  }

  // Ties go to the even neighbour on both sides of zero, so 1.5 and 2.5 both give 2, unlike
  // std::round, which would give 3 for 2.5.
  void roundsHalvesToEven_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("rounded");
    QTest::newRow("0.5") << 0.5 << 0;
    QTest::newRow("1.5") << 1.5 << 2;
    QTest::newRow("2.5") << 2.5 << 2;
    QTest::newRow("261.2") << 261.2 << 261;
    QTest::newRow("-0.5") << -0.5 << 0;
    QTest::newRow("-1.5") << -1.5 << -2;
    QTest::newRow("-2.6") << -2.6 << -3;
  }
  void roundsHalvesToEven() {
    QFETCH(double, value);
    QFETCH(int, rounded);
    QCOMPARE(RoundHalfEven(value), rounded);
  }
};

QTEST_MAIN(TestCoordinates)
#include "tst_coordinates.moc"
