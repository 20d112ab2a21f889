// The sweep, its inverse filter and the deconvolution: a sweep convolved with its inverse is a
// band-limited unit impulse, and a sweep recorded through a known biquad deconvolves to that biquad's
// response; power averaging of several measurements.

#include <QTest>
#include <cmath>
#include <complex>
#include <numbers>

#include "measure/Sweep.h"

using namespace sonexa::measure;

namespace {

struct Biquad {
  double b0, b1, b2, a1, a2;  // a0 = 1
  double DbAt(double f, double fs) const {
    const std::complex<double> z = std::polar(1.0, -2 * std::numbers::pi * f / fs);
    const auto h = (b0 + b1 * z + b2 * z * z) / (1.0 + a1 * z + a2 * z * z);
    return 20 * std::log10(std::abs(h));
  }
  std::vector<float> Run(const std::vector<float>& x) const {
    std::vector<float> y(x.size());
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
      const double v = b0 * x[i] + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
      x2 = x1, x1 = x[i], y2 = y1, y1 = v;
      y[i] = static_cast<float>(v);
    }
    return y;
  }
};

// Cookbook peaking filter.
Biquad Peaking(double f0, double gainDb, double q, double fs) {
  const double A = std::pow(10, gainDb / 40), w = 2 * std::numbers::pi * f0 / fs,
               alpha = std::sin(w) / (2 * q);
  const double a0 = 1 + alpha / A;
  return {(1 + alpha * A) / a0, -2 * std::cos(w) / a0, (1 - alpha * A) / a0, -2 * std::cos(w) / a0,
          (1 - alpha / A) / a0};
}

// Cookbook second-order low-pass.
Biquad LowPass(double f0, double q, double fs) {
  const double w = 2 * std::numbers::pi * f0 / fs, alpha = std::sin(w) / (2 * q), c = std::cos(w);
  const double a0 = 1 + alpha;
  return {(1 - c) / 2 / a0, (1 - c) / a0, (1 - c) / 2 / a0, -2 * c / a0, (1 - alpha) / a0};
}

// The recording of a sweep played through a path: silence for the path's delay, then the sweep, then a tail.
std::vector<float> Record(const std::vector<float>& sweep, std::size_t delay, std::size_t tail) {
  std::vector<float> rec(delay, 0.0f);
  rec.insert(rec.end(), sweep.begin(), sweep.end());
  rec.resize(rec.size() + tail, 0.0f);
  return rec;
}

}  // namespace

class SweepTest : public QObject {
  Q_OBJECT

 private slots:
  void sweepStartsAndEndsSilentAtItsLevel() {
    SweepSettings s;
    s.seconds = 1;
    s.levelDbfs = -6;
    const auto x = MakeSweep(s);
    QCOMPARE(x.size(), std::size_t(48000));
    QCOMPARE(x.front(), 0.0f);
    QVERIFY(std::fabs(x.back()) < 1e-6);
    float peak = 0;
    for (float v : x) peak = std::max(peak, std::fabs(v));
    QVERIFY(std::fabs(20 * std::log10(peak) + 6) < 0.05);
  }

  void sweepThroughItsInverseIsABandLimitedUnitImpulse() {
    SweepSettings s;
    s.seconds = 2;
    s.levelDbfs = -12;
    const SweepDeconvolver d(s);
    const auto ir = d.Deconvolve(MakeSweep(s));
    QCOMPARE(ir.peak, ir.zeroIndex);  // no delay
    // Unit gain over 20 Hz .. 20 kHz of the 24 kHz band: a peak of about 20/24.
    QVERIFY2(std::fabs(ir.samples[ir.peak] - 20.0 / 24) < 0.05,
             qPrintable(QString::number(ir.samples[ir.peak])));
    // Nearly all energy lies within a few milliseconds of the peak.
    double near = 0, all = 0;
    for (std::size_t i = 0; i < ir.samples.size(); ++i) {
      const double e = ir.samples[i] * ir.samples[i];
      all += e;
      if (i + 480 > ir.peak && i < ir.peak + 480) near += e;
    }
    QVERIFY(near / all > 0.99);
    const Measurement m = ResponseFromImpulse(ir);
    for (std::size_t i = 0; i < m.frequencyHz.size(); ++i) {
      const double f = m.frequencyHz[i];
      if (f < 40 || f > 16000) continue;
      QVERIFY2(std::fabs(m.magnitudeDb[i]) < 0.3,
               qPrintable(QStringLiteral("%1 Hz: %2 dB").arg(f).arg(m.magnitudeDb[i])));
    }
  }

  void recordingThroughAKnownBiquadGivesItsResponse_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("delay");
    QTest::newRow("peaking +6 dB at 1 kHz, Q 1, no delay") << 0 << 0;
    QTest::newRow("peaking +6 dB at 1 kHz, Q 1, 123 ms late") << 0 << 5904;
    QTest::newRow("12 dB low-pass at 3 kHz, 40 ms late") << 1 << 1920;
  }
  void recordingThroughAKnownBiquadGivesItsResponse() {
    QFETCH(int, kind);
    QFETCH(int, delay);
    SweepSettings s;
    s.seconds = 2;
    const Biquad filter = kind == 0 ? Peaking(1000, 6, 1, 48000) : LowPass(3000, 0.7071, 48000);
    const SweepDeconvolver d(s);
    const auto rec = filter.Run(Record(MakeSweep(s), static_cast<std::size_t>(delay), 24000));
    const auto ir = d.Deconvolve(rec);
    QVERIFY(ir.peak >= ir.zeroIndex + static_cast<std::size_t>(delay));
    QVERIFY(ir.peak < ir.zeroIndex + static_cast<std::size_t>(delay) + 48);
    const Measurement m = ResponseFromImpulse(ir);
    QVERIFY(m.frequencyHz.size() >= 957);  // at least 96 points per octave from 20 Hz to 20 kHz
    double worst = 0;
    for (std::size_t i = 0; i < m.frequencyHz.size(); ++i) {
      const double f = m.frequencyHz[i];
      if (f < 50 || f > 15000) continue;
      worst = std::max(worst, std::fabs(m.magnitudeDb[i] - filter.DbAt(f, 48000)));
    }
    QVERIFY2(worst < 0.3, qPrintable(QString::number(worst)));
  }

  void powerAverageOfMeasurements() {
    Measurement a{"a", {100, 1000}, {0, 0}, {10, 20}};
    Measurement b{"b", {100, 1000}, {10, 0}, {}};
    const Measurement avg = PowerAverage(std::vector{a, b});
    QCOMPARE(avg.frequencyHz, a.frequencyHz);
    QVERIFY(std::fabs(avg.magnitudeDb[0] - 10 * std::log10(5.5)) < 1e-9);
    QVERIFY(std::fabs(avg.magnitudeDb[1]) < 1e-9);
    QVERIFY(avg.phaseDeg.empty());
    // Another grid is interpolated onto the first one's frequencies.
    Measurement c{"c", {50, 200, 2000}, {-3, -3, -3}, {}};
    const Measurement mixed = PowerAverage(std::vector{a, c});
    QVERIFY(std::fabs(mixed.magnitudeDb[0] - 10 * std::log10((1 + std::pow(10, -0.3)) / 2)) < 1e-9);
    QVERIFY(PowerAverage({}).frequencyHz.empty());
    QCOMPARE(PowerAverage(std::vector{a}).phaseDeg, a.phaseDeg);
  }

  void logGridHasTheAskedDensity() {
    const auto g = LogFrequencyGrid(20, 20000, 48);
    QCOMPARE(g.front(), 20.0);
    QVERIFY(g.back() <= 20000 * (1 + 1e-9));
    QCOMPARE(int(g.size()), 479);  // 9.966 octaves: points 0 .. 478
  }
};

QTEST_APPLESS_MAIN(SweepTest)
#include "tst_sweep.moc"
