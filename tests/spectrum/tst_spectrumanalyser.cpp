// The spectrum view's analysis and cycle: what a buffer of samples turns into, when the 10 ms ticks
// analyse and draw, and which buffers are kept. All through the analyser's public interface.

#include <QtTest>
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <numbers>
#include <vector>

#include "spectrum/SpectrumAnalyser.h"

using namespace sonexa::spectrum;

namespace {

// n unsigned 8-bit samples of a sine (silence 128, amplitude in steps of 1/128), sampled at 48000 Hz.
std::vector<std::uint8_t> Sine(double hz, double amplitude, int n = kSamplesUsed) {
  std::vector<std::uint8_t> bytes(n);
  for (int i = 0; i < n; ++i) {
    const double x = amplitude * std::sin(2.0 * std::numbers::pi * hz * i / 48000.0);
    bytes[i] = std::uint8_t(std::clamp(std::lround(128.0 + 128.0 * x), 0L, 255L));
  }
  return bytes;
}

SpectrumAnalyser SwitchedOn() {
  SpectrumAnalyser analyser;
  analyser.ButtonClicked(true, true);
  return analyser;
}

int LargestBinAbove(const SpectrumAnalyser& analyser, int from) {
  int best = from;
  for (int k = from; k < kAnalysisLength / 2; ++k)
    if (analyser.Magnitude(k) > analyser.Magnitude(best)) best = k;
  return best;
}

// The ticks (counted from 1) on which Cycle() analysed and asked to draw, over `ticks` ticks.
struct CycleRecord {
  QList<int> analysed;
  QList<int> drawn;
};
CycleRecord RunTicks(SpectrumAnalyser& analyser, int ticks) {
  CycleRecord record;
  for (int t = 1; t <= ticks; ++t) {
    const SpectrumStep step = analyser.Cycle();
    if (step == SpectrumStep::Analysed) record.analysed << t;
    if (step == SpectrumStep::Draw) record.drawn << t;
  }
  return record;
}

}  // namespace

class TestSpectrumAnalyser : public QObject {
  Q_OBJECT

 private slots:
  void silenceGivesAnAllZeroSpectrum() {
    SpectrumAnalyser analyser = SwitchedOn();
    const std::vector<std::uint8_t> silence(kSamplesUsed, 128);
    analyser.OnSamples(silence, false);
    QVERIFY(analyser.AnalyseSpectrum());
    for (int k = 0; k < kAnalysisLength; ++k) {
      QCOMPARE(analyser.output()[k].re, 0.0f);
      QCOMPARE(analyser.output()[k].im, 0.0f);
    }
  }

  // 1 kHz lies at 1000 / 23.4375 = 42.7 bins; the 1024 samples padded to 2048 points give a peak of about
  // amplitude * 1024 / 2 there.
  void sinePeaksAtItsBin_data() {
    QTest::addColumn<double>("hz");
    QTest::addColumn<double>("amplitude");
    QTest::addColumn<int>("peakBin");
    QTest::addColumn<float>("minPeak");
    QTest::newRow("full-scale 1 kHz") << 1000.0 << 1.0 << 43 << 300.0f;
    QTest::newRow("half-scale 1 kHz") << 1000.0 << 0.5 << 43 << 150.0f;
    QTest::newRow("full-scale 4.6875 kHz, on bin 200") << 4687.5 << 1.0 << 200 << 480.0f;
  }
  void sinePeaksAtItsBin() {
    QFETCH(double, hz);
    QFETCH(double, amplitude);
    QFETCH(int, peakBin);
    QFETCH(float, minPeak);
    SpectrumAnalyser analyser = SwitchedOn();
    analyser.OnSamples(Sine(hz, amplitude), false);
    QVERIFY(analyser.AnalyseSpectrum());
    const int peak = LargestBinAbove(analyser, 3);
    QVERIFY2(std::abs(peak - peakBin) <= 1, qPrintable(QString("peak at bin %1").arg(peak)));
    QVERIFY2(analyser.Magnitude(peak) >= minPeak, qPrintable(QString::number(analyser.Magnitude(peak))));
    QVERIFY(analyser.Magnitude(peak) <= amplitude * kSamplesUsed / 2 + 1);
  }

  // A constant offset puts everything into bin 0 and its neighbours; the analysis removes the DC term and
  // scales bins 1 and 2 by 0.1 and 0.8.
  void lowBinsAreScaled() {
    const std::vector<std::uint8_t> offset(kSamplesUsed, 192);  // +0.5 everywhere
    SpectrumAnalyser analyser = SwitchedOn();
    analyser.OnSamples(offset, false);
    QVERIFY(analyser.AnalyseSpectrum());
    // Unscaled: bin 0 is 0.5 * 1024; bins 1 and 2 of the padded step follow from the direct sum.
    const auto unscaled = [](int k) {
      std::complex<double> sum = 0;
      for (int m = 0; m < kSamplesUsed; ++m)
        sum += 0.5 * std::polar(1.0, -2.0 * std::numbers::pi * k * m / 2048);
      return sum;
    };
    QCOMPARE(analyser.Magnitude(0), 0.0f);
    QVERIFY(std::abs(analyser.Magnitude(1) - 0.1 * std::abs(unscaled(1))) < 1e-3);
    QVERIFY(std::abs(analyser.Magnitude(2) - 0.8 * std::abs(unscaled(2))) < 1e-3);
    QVERIFY(std::abs(analyser.Magnitude(3) - std::abs(unscaled(3))) < 1e-3);
  }

  void onlyTheFirst1024SamplesCount() {
    SpectrumAnalyser analyser = SwitchedOn();
    std::vector<std::uint8_t> buffer = Sine(1000.0, 1.0);
    analyser.OnSamples(buffer, false);
    QVERIFY(analyser.AnalyseSpectrum());
    const auto first = analyser.output();
    buffer.resize(4096, 255);  // a longer buffer: the tail is never read
    analyser.OnSamples(buffer, false);
    QVERIFY(analyser.AnalyseSpectrum());
    QVERIFY(analyser.output() == first);
  }

  // Analysis on tick 5, drawing on tick 11, then every 11 ticks.
  void cycleAnalysesOnTickFiveAndDrawsPastTen() {
    SpectrumAnalyser analyser = SwitchedOn();
    analyser.OnSamples(Sine(1000.0, 1.0), false);
    const CycleRecord record = RunTicks(analyser, 33);
    QCOMPARE(record.analysed, (QList<int>{5, 16, 27}));
    QCOMPARE(record.drawn, (QList<int>{11, 22, 33}));
  }

  // The tick position survives switching off and on: off ticks do nothing and do not count.
  void switchingOffKeepsTheTick_data() {
    QTest::addColumn<int>("ticksBeforeOff");
    QTest::addColumn<int>("firstAnalysisAfterOn");
    QTest::addColumn<int>("firstDrawAfterOn");
    QTest::newRow("off at tick 3") << 3 << 2 << 8;
    QTest::newRow("off at tick 4: analysis on the first tick back") << 4 << 1 << 7;
    QTest::newRow("off at tick 7: drawing first") << 7 << 9 << 4;
  }
  void switchingOffKeepsTheTick() {
    QFETCH(int, ticksBeforeOff);
    QFETCH(int, firstAnalysisAfterOn);
    QFETCH(int, firstDrawAfterOn);
    SpectrumAnalyser analyser = SwitchedOn();
    analyser.OnSamples(Sine(1000.0, 1.0), false);
    RunTicks(analyser, ticksBeforeOff);
    analyser.ButtonClicked(false, true);
    const CycleRecord off = RunTicks(analyser, 22);
    QVERIFY(off.analysed.isEmpty() && off.drawn.isEmpty());
    analyser.ButtonClicked(true, true);
    const CycleRecord on = RunTicks(analyser, 11);
    QCOMPARE(on.analysed, QList<int>{firstAnalysisAfterOn});
    QCOMPARE(on.drawn, QList<int>{firstDrawAfterOn});
  }

  // Without 1024 samples the analysis tick is skipped and the last spectrum stays (empty before any).
  void missingSamplesKeepTheLastSpectrum_data() {
    QTest::addColumn<bool>("analysedBefore");
    QTest::addColumn<int>("shortBytes");
    QTest::newRow("before the first buffer") << false << 0;
    QTest::newRow("only a short buffer") << false << 1000;
    QTest::newRow("a short buffer after a full one") << true << 1023;
  }
  void missingSamplesKeepTheLastSpectrum() {
    QFETCH(bool, analysedBefore);
    QFETCH(int, shortBytes);
    SpectrumAnalyser analyser = SwitchedOn();
    if (analysedBefore) {
      analyser.OnSamples(Sine(1000.0, 1.0), false);
      QVERIFY(analyser.AnalyseSpectrum());
    }
    const auto before = analyser.output();
    analyser.OnSamples(Sine(3000.0, 1.0, shortBytes), false);
    const CycleRecord record = RunTicks(analyser, 22);
    QVERIFY(record.analysed.isEmpty());
    QCOMPARE(record.drawn, (QList<int>{11, 22}));  // the bars are still drawn, from the last spectrum
    QVERIFY(analyser.output() == before);
  }

  // Buffers are kept only while the spectrum is on and no point is dragged.
  void buffersAreDroppedWhileOffOrDragging_data() {
    QTest::addColumn<bool>("on");
    QTest::addColumn<bool>("dragging");
    QTest::addColumn<bool>("kept");
    QTest::newRow("on") << true << false << true;
    QTest::newRow("on, dragging") << true << true << false;
    QTest::newRow("off") << false << false << false;
  }
  void buffersAreDroppedWhileOffOrDragging() {
    QFETCH(bool, on);
    QFETCH(bool, dragging);
    QFETCH(bool, kept);
    SpectrumAnalyser analyser = SwitchedOn();
    const std::vector<std::uint8_t> first = Sine(1000.0, 1.0);
    analyser.OnSamples(first, false);
    analyser.ButtonClicked(on, true);
    const std::vector<std::uint8_t> second = Sine(3000.0, 1.0);
    analyser.OnSamples(second, dragging);
    const std::vector<std::uint8_t>& expected = kept ? second : first;
    QVERIFY(std::ranges::equal(analyser.sampleBuffer(), expected));
  }

  // A prepared transform analyses at once on FFTW's quick plan (the same spectrum to float rounding) and
  // takes over the measured plan when it is made, from then on the same bits as an analyser that made the
  // measured plan itself; preparing again changes nothing.
  void preparedTransformSwitchesToTheMeasuredPlan() {
    const std::vector<std::uint8_t> samples = Sine(2500.0, 0.7);
    SpectrumAnalyser plain = SwitchedOn();
    plain.OnSamples(samples, false);
    QVERIFY(plain.AnalyseSpectrum());
    QVERIFY(plain.transformMeasured());

    SpectrumAnalyser prepared = SwitchedOn();
    prepared.PrepareTransform();
    prepared.OnSamples(samples, false);
    QVERIFY(prepared.AnalyseSpectrum());
    for (int k = 0; k < kAnalysisLength; ++k) {
      const float scale = std::max(1.0f, plain.Magnitude(k));
      QVERIFY2(std::abs(prepared.output()[k].re - plain.output()[k].re) <= 1e-5f * scale * 64 &&
                   std::abs(prepared.output()[k].im - plain.output()[k].im) <= 1e-5f * scale * 64,
               qPrintable(QString("bin %1").arg(k)));
    }
    QTRY_VERIFY_WITH_TIMEOUT((prepared.AnalyseSpectrum(), prepared.transformMeasured()), 10000);
    prepared.PrepareTransform();
    QVERIFY(prepared.AnalyseSpectrum());
    QCOMPARE(std::memcmp(prepared.output().data(), plain.output().data(), sizeof(plain.output())), 0);
  }

  void button_data() {
    QTest::addColumn<bool>("buttonOn");
    QTest::addColumn<bool>("inputReady");
    QTest::addColumn<bool>("spectrumOn");
    QTest::addColumn<bool>("message");
    QTest::addColumn<bool>("redraw");
    QTest::newRow("switched on") << true << true << true << false << false;
    QTest::newRow("switched off: redrawn without bars") << false << true << false << false << true;
    QTest::newRow("no input device, button on") << true << false << false << true << true;
    QTest::newRow("no input device, button off") << false << false << false << true << true;
  }
  void button() {
    QFETCH(bool, buttonOn);
    QFETCH(bool, inputReady);
    QFETCH(bool, spectrumOn);
    QFETCH(bool, message);
    QFETCH(bool, redraw);
    SpectrumAnalyser analyser;
    const SpectrumButtonOutcome outcome = analyser.ButtonClicked(buttonOn, inputReady);
    QCOMPARE(analyser.on(), spectrumOn);
    QCOMPARE(outcome.showNoDeviceMessage, message);
    QCOMPARE(outcome.redrawWithoutBars, redraw);
  }
};

QTEST_GUILESS_MAIN(TestSpectrumAnalyser)
#include "tst_spectrumanalyser.moc"
