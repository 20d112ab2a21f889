// Spectrum bar tests: the bar pitch and gaps, the weights of the first 47 bars, which bin sets a bar's
// height, and no bars on a plot narrower than 120 pixels.
#include <QtTest>
#include <vector>

#include "graph/SpectrumBars.h"

using namespace sonexa::graph;

namespace {

GraphCoordinates Plot(int width, int height = 268) {
  return GraphCoordinates::OfSize(width, height);
}

const std::vector<float> kSilence(kSpectrumBins, 0.0f);

}  // namespace

class TestSpectrumBars : public QObject {
  Q_OBJECT

 private slots:
  void weightsReadAsNumbers_data() {
    QTest::addColumn<int>("bar");
    QTest::addColumn<double>("weight");
    QTest::newRow("first") << 0 << 0.40;
    QTest::newRow("third") << 2 << 0.25;
    QTest::newRow("last used") << 46 << 0.99;
    QTest::newRow("unused 48th") << 47 << 0.96;
  }
  void weightsReadAsNumbers() {
    QFETCH(int, bar);
    QFETCH(double, weight);
    QCOMPARE(BarWeight(bar), weight);
  }

  void silenceShowsTheBarsAtTheirWeights() {
    const SpectrumBars bars = ComputeSpectrumBars(Plot(883), 0, kSilence);
    QCOMPARE(bars.pitch, 7);
    QCOMPARE(bars.height, 268);
    QCOMPARE(bars.top.size(), std::size_t(884));  // columns 0..W
    for (int b = 0; b < 126; ++b) {
      // Silence is the floor, row H - 2; the first 47 bars scale it by their weight.
      const int top = RoundHalfEven(266 * (b < 47 ? BarWeight(b) : 1.0));
      for (int k = 0; k < 7; ++k) {
        const int x = 7 * b + k;
        QCOMPARE(bars.top[x], k <= 4 ? top : 268);  // bar b covers 7b..7b+4, then a 2-column gap
      }
    }
    QCOMPARE(bars.top[882], RoundHalfEven(266.0));  // the last, partial bar
  }

  void aLoudBinRaisesTheBarCentredOnIt_data() {
    QTest::addColumn<int>("floorSelector");
    QTest::newRow("-52 dB floor") << 0;
    QTest::newRow("-64 dB floor") << 1;
  }
  void aLoudBinRaisesTheBarCentredOnIt() {
    QFETCH(int, floorSelector);
    const GraphCoordinates plot = Plot(883);
    const int bar = 80;  // columns 560..564, centre frequency at column 563
    const int bin = RoundHalfEven(plot.XToFreq(7 * bar + 3) / 23.0);
    std::vector<float> spectrum(kSpectrumBins, 0.0f);
    spectrum[bin] = 128.0f;  // full scale, read as 120: -0.56 dB, just under the top
    const SpectrumBars bars = ComputeSpectrumBars(plot, floorSelector, spectrum);
    QCOMPARE(bars.top[7 * bar], RoundHalfEven(plot.LevelToY(floorSelector, 120.0)));
    QVERIFY(bars.top[7 * bar] < 10);
    QCOMPARE(bars.top[7 * bar + 4], bars.top[7 * bar]);
    QCOMPARE(bars.top[7 * (bar - 1)], 266);
    QCOMPARE(bars.top[7 * (bar + 1)], 266);
  }

  void narrowPlotsGetNoBars_data() {
    QTest::addColumn<int>("width");
    QTest::newRow("119 pixels") << 119;
    QTest::newRow("50 pixels") << 50;
  }
  void narrowPlotsGetNoBars() {
    QFETCH(int, width);
    const SpectrumBars bars = ComputeSpectrumBars(Plot(width), 0, kSilence);
    QCOMPARE(bars.pitch, 0);
    QVERIFY(bars.top.empty());
  }

  void pitchTwoLeavesNoBarColumns() {
    // With g = 2 every column falls into the gap: bars need 3 pixels of pitch to show.
    const SpectrumBars bars = ComputeSpectrumBars(Plot(240), 0, kSilence);
    QCOMPARE(bars.pitch, 2);
    for (int top : bars.top) QCOMPARE(top, 268);
  }
};

QTEST_APPLESS_MAIN(TestSpectrumBars)
#include "tst_spectrumbars.moc"
