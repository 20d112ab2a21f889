// The level check's states, pink noise (level, slope, uncorrelated channels) and the averaging analyser
// (exponential against infinite averaging, pink slope compensation).

#include <QTest>
#include <cmath>
#include <numbers>
#include <random>

#include "measure/AveragingAnalyser.h"
#include "measure/LevelCheck.h"
#include "measure/PinkNoise.h"
#include "measure/Smoothing.h"

using namespace sonexa::measure;

// Runs the measuring code on synthetic 48 kHz signals and compares the results with decibel
// figures worked out beforehand. Random signals come from fixed seeds, so a failure can be
// repeated. The level test takes its cases from a table whose expected state travels as a
// QVariant, which is why the enum is registered as a metatype here. The noise and averaging tests
// instead feed long stretches of noise to an analyser and read its smoothed curve.
Q_DECLARE_METATYPE(sonexa::measure::LevelState)

namespace {

// With a zero mean, the standard deviation is the RMS: -20 dBFS gives 0.1. Different seeds give
// independent signals of the same level.
std::vector<float> Noise(std::size_t n, double rmsDbfs, unsigned seed) {
  std::mt19937 g(seed);
  std::normal_distribution<double> d(0, std::pow(10, rmsDbfs / 20));
  std::vector<float> v(n);
  for (float& x : v) x = static_cast<float>(d(g));
  return v;
}

std::vector<float> Sine(std::size_t n, double amplitude, double hz) {
  std::vector<float> v(n);
  for (std::size_t i = 0; i < n; ++i)
    v[i] = static_cast<float>(amplitude * std::sin(2 * std::numbers::pi * hz * i / 48000));
  return v;
}

// Reads one channel of interleaved samples: stride is the channel count, offset the channel. The
// divisor counts the samples visited, not v.size().
double RmsDb(const std::vector<float>& v, std::size_t stride = 1, std::size_t offset = 0) {
  double p = 0;
  std::size_t n = 0;
  for (std::size_t i = offset; i < v.size(); i += stride, ++n) p += double(v[i]) * v[i];
  return 10 * std::log10(p / n);
}

}  // namespace

class LevelsAndNoiseTest : public QObject {
  Q_OBJECT

 private slots:
  void levelCheck_data() {
    QTest::addColumn<double>("noiseDbfs");
    QTest::addColumn<double>("sineAmplitude");
    QTest::addColumn<LevelState>("state");
    QTest::newRow("sweep 50 dB above the noise") << -70.0 << 0.25 << LevelState::Ok;
    // A 0.1 sine has an RMS of about -23 dBFS, so noise at -34 lies 11 dB below it and noise at
    // -31 in the next row 8 dB. The pair brackets the limit between the two states.
    QTest::newRow("sweep 11 dB above the noise") << -34.0 << 0.1 << LevelState::Ok;
    QTest::newRow("sweep 8 dB above the noise") << -31.0 << 0.1 << LevelState::NearNoiseFloor;
    QTest::newRow("sweep below the noise") << -17.0 << 0.1 << LevelState::NearNoiseFloor;
    QTest::newRow("sweep at full scale clips") << -70.0 << 1.2 << LevelState::Clipping;
    // -400 dBFS is a deviation of 1e-20, tiny but still a non-zero float.
    QTest::newRow("digital silence in and out") << -400.0 << 0.0 << LevelState::NearNoiseFloor;
  }
  void levelCheck() {
    QFETCH(double, noiseDbfs);
    QFETCH(double, sineAmplitude);
    QFETCH(LevelState, state);
    const auto noise = Noise(24000, noiseDbfs, 1);
    // One second of sine somewhere in three seconds of input, over the same noise.
    auto signal = Noise(144000, noiseDbfs, 2);
    const auto sine = Sine(48000, sineAmplitude, 997);
    // Clamping acts like a converter at full scale: the 1.2 sine gets flat tops at 1.0.
    for (std::size_t i = 0; i < sine.size(); ++i)
      signal[30000 + i] = std::clamp(signal[30000 + i] + sine[i], -1.0f, 1.0f);
    const LevelReport r = CheckLevels(noise, signal, 48000, 1.0);
    QCOMPARE(r.state, state);
    if (noiseDbfs > -200) QVERIFY(std::fabs(r.noiseDbfs - noiseDbfs) < 0.5);
    // Noise adds to the measured RMS: 8 dB below the sine it would raise it by about 0.6 dB, past
    // the tolerance. A clipped sine no longer has an RMS of amplitude / sqrt(2).
    if (sineAmplitude > 0 && sineAmplitude < 1 && noiseDbfs < -40)
      QVERIFY(std::fabs(r.signalDbfs - 20 * std::log10(sineAmplitude / std::sqrt(2.0))) < 0.5);
  }

  void clippingAloneBeforeTheSweep() {
    QCOMPARE(CheckClipping(Sine(4800, 0.5, 1000)), LevelState::Ok);
    // 1 kHz has 48 samples per period, so sample 12 falls exactly on the crest and reaches full
    // scale.
    QCOMPARE(CheckClipping(Sine(4800, 1.0, 1000)), LevelState::Clipping);
  }

  void pinkNoiseLevelAndUncorrelatedChannels() {
    PinkNoise pink(2, -20, 7);
    std::vector<float> v(2 * 96000);
    // Fill counts frames, not samples: 96000 frames of two channels fill all 192000 floats.
    pink.Fill(v.data(), 96000);
    QVERIFY(std::fabs(RmsDb(v, 2, 0) + 20) < 0.5);
    QVERIFY(std::fabs(RmsDb(v, 2, 1) + 20) < 0.5);
    double lr = 0, ll = 0, rr = 0;
    for (std::size_t i = 0; i < v.size(); i += 2)
      lr += v[i] * v[i + 1], ll += v[i] * v[i], rr += v[i + 1] * v[i + 1];
    // Normalised correlation: 1 for identical channels, near 0 for independent ones. A finite
    // stretch of noise never gives exactly 0.
    QVERIFY(std::fabs(lr / std::sqrt(ll * rr)) < 0.05);
    pink.setLevel(-30);
    pink.Fill(v.data(), 96000);
    QVERIFY(std::fabs(RmsDb(v, 2, 0) + 30) < 0.5);
  }

  void pinkNoiseReadsFlatWithCompensationAndFallsWithout() {
    PinkNoise pink(1, -20, 3);
    std::vector<float> v(48000 * 6);
    pink.Fill(v.data(), v.size());
    AveragingAnalyser a;
    a.setMode(AveragingMode::Infinite);
    a.feed(v);
    QVERIFY(a.blocks() > 60);
    const Measurement flat = Smooth(a.average(true), 3);
    const Measurement raw = Smooth(a.average(false), 3);
    double lo = 1e9, hi = -1e9;
    for (std::size_t i = 0; i < flat.frequencyHz.size(); ++i) {
      // Only the spread within 50 Hz .. 15 kHz counts; the band edges are left out.
      if (flat.frequencyHz[i] < 50 || flat.frequencyHz[i] > 15000) continue;
      lo = std::min(lo, flat.magnitudeDb[i]);
      hi = std::max(hi, flat.magnitudeDb[i]);
    }
    QVERIFY2(hi - lo < 2.0, qPrintable(QStringLiteral("%1 .. %2").arg(lo).arg(hi)));
    // Without compensation: 3 dB per octave down, about 20 dB from 100 Hz to 10 kHz.
    const double fall = MagnitudeAt(raw, 100) - MagnitudeAt(raw, 10000);
    QVERIFY2(std::fabs(fall - 20) < 1.5, qPrintable(QString::number(fall)));
  }

  void exponentialAveragingForgetsInfiniteDoesNot() {
    const auto loud = Noise(48000 * 3, -10, 4);
    const auto quiet = Noise(48000 * 3, -30, 5);
    AveragingAnalyser expo, inf;
    // The quiet noise has 1/100 of the loud power, so staying within 1 dB of it leaves the loud
    // part no more than about 0.26 % of the weight.
    expo.setMode(AveragingMode::Exponential, 0.2);
    inf.setMode(AveragingMode::Infinite);
    for (auto* a : {&expo, &inf}) {
      a->feed(loud);
      a->feed(quiet);
    }
    const double e = MagnitudeAt(Smooth(expo.average(false), 3), 1000);
    const double i = MagnitudeAt(Smooth(inf.average(false), 3), 1000);
    const double q = MagnitudeAt(Smooth(
                                     [&] {
                                       AveragingAnalyser a;
                                       a.feed(quiet);
                                       return a.average(false);
                                     }(),
                                     3),
                                 1000);
    QVERIFY2(std::fabs(e - q) < 1.0, qPrintable(QStringLiteral("%1 vs %2").arg(e).arg(q)));
    // The mean of a power 100 times and 1 times the quiet one: about 17 dB above it.
    QVERIFY2(std::fabs(i - q - 10 * std::log10(101.0 / 2)) < 1.5,
             qPrintable(QStringLiteral("%1 vs %2").arg(i).arg(q)));
    // After a reset the average is an empty curve, not one filled with zeros.
    expo.reset();
    QCOMPARE(expo.blocks(), 0);
    QVERIFY(expo.average(false).frequencyHz.empty());
  }
};

QTEST_APPLESS_MAIN(LevelsAndNoiseTest)
#include "tst_levelsandnoise.moc"
