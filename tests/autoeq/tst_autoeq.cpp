// The automatic EQ fit: the inverse of a known EQ on the processor's tables is fitted closely, protected
// bands are never changed, the largest boost holds, every fitted value is a table entry, the prediction is
// the graph's own band math, and requests that cannot be fitted are refused with the reason.

#include <QtTest>
#include <algorithm>
#include <cmath>

#include "autoeq/AutoEq.h"
#include "model/ValueTables.h"

using namespace sonexa;
using namespace sonexa::autoeq;

namespace {

EqBand Band(int type, int frequency, int gain, int q) {
  EqBand b;
  b.type = type;
  b.frequency = frequency;
  b.gain = gain;
  b.peakQ = type == 1 ? q : 16;
  b.shelfQ = type >= 2 ? q : 10;
  return b;
}

EqBand Flat(int frequency = 100) {
  return Band(1, frequency, 120, 16);
}

// A measurement at 48 points per octave from 15 Hz to 22 kHz: a level of 75 dB plus `shape`.
template <typename Shape>
Curve Measure(Shape shape) {
  Curve c;
  for (double hz = 15.0; hz <= 22000.0; hz *= std::pow(2.0, 1.0 / 48)) {
    c.frequencyHz.push_back(hz);
    c.magnitudeDb.push_back(75.0 + shape(hz));
  }
  return c;
}

// The response that undoes `eq`: a room that the EQ would make flat.
Curve InverseOf(const std::vector<EqBand>& eq) {
  return Measure([&](double hz) {
    double sum = 0;
    for (const EqBand& b : eq) sum -= BandResponseDb(b, hz);
    return sum;
  });
}

std::vector<FitBand> FreeBands(int count) {
  std::vector<FitBand> bands(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) bands[std::size_t(i)] = {Flat(40 + 20 * i), true};
  return bands;
}

// The new EQ's sum at a frequency: every fitted band.
double FittedEqDb(const FitResult& r, double hz) {
  double sum = 0;
  for (int b : r.fittedBands) sum += BandResponseDb(r.bands[std::size_t(b)], hz);
  return sum;
}

}  // namespace

class TestAutoEq : public QObject {
  Q_OBJECT

 private slots:
  void inverseOfAQuantisedEqIsFitted_data() {
    QTest::addColumn<std::vector<EqBand>>("eq");
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::addColumn<double>("maxBoost");
    // Frequency index 204 is 1 kHz, 36 steps an octave; gain raw 120 is 0 dB, 5 steps a dB.
    QTest::newRow("room modes: three cuts below 500 Hz")
        << std::vector<EqBand>{Band(1, 54, 90, 40), Band(1, 82, 100, 30), Band(1, 110, 105, 24)} << 20.0
        << 500.0 << 3.0;
    QTest::newRow("full range: cuts, boosts and shelves")
        << std::vector<EqBand>{Band(1, 60, 80, 35), Band(1, 140, 130, 16), Band(1, 230, 95, 20),
                               Band(2, 30, 140, 10), Band(3, 300, 105, 12)}
        << 20.0 << 20000.0 << 6.0;
    QTest::newRow("narrow and wide cuts")
        << std::vector<EqBand>{Band(1, 100, 60, 60), Band(1, 180, 100, 4)} << 40.0 << 5000.0 << 3.0;
  }
  void inverseOfAQuantisedEqIsFitted() {
    QFETCH(std::vector<EqBand>, eq);
    QFETCH(double, low);
    QFETCH(double, high);
    QFETCH(double, maxBoost);
    FitRequest request;
    request.measurement = InverseOf(eq);
    request.bands = FreeBands(15);
    request.settings.lowHz = low;
    request.settings.highHz = high;
    request.settings.maxBoostDb = maxBoost;
    const FitResult r = FitEq(request);
    QVERIFY(r.ok());
    QVERIFY2(r.rmsBeforeDb > 1.0, qPrintable(QString::number(r.rmsBeforeDb)));
    QVERIFY2(r.rmsAfterDb <= 0.3, qPrintable(QString("RMS after %1 dB").arg(r.rmsAfterDb)));
    // No more bands than the EQ it undoes: bands that only chase rounding or the level are not proposed.
    QVERIFY2(r.fittedBands.size() <= eq.size(), qPrintable(QString::number(r.fittedBands.size())));
    QVERIFY(std::fabs(r.maxDeviationDb) >= r.rmsAfterDb);
    QVERIFY(r.maxDeviationHz >= r.lowHz && r.maxDeviationHz <= r.highHz);
  }

  void aSingleRoomModeTakesOneOrTwoBands_data() {
    QTest::addColumn<double>("modeHz");
    QTest::addColumn<double>("modeDb");
    QTest::addColumn<double>("modeQ");
    QTest::addColumn<double>("rippleDb");
    QTest::addColumn<int>("maxBands");
    QTest::addColumn<double>("high");
    QTest::addColumn<bool>("bandInUseOnTheMode");
    // A resonance, not the processor's own band shape, over a little measurement ripple that a fit using
    // every band would chase.
    QTest::newRow("6 dB at 100 Hz, 15 bands free") << 100.0 << 6.0 << 5.0 << 0.3 << -1 << 500.0 << false;
    QTest::newRow("6 dB at 101 Hz, no ripple") << 101.0 << 6.0 << 5.0 << 0.0 << -1 << 500.0 << false;
    QTest::newRow("10 dB narrow mode at 45 Hz") << 45.0 << 10.0 << 12.0 << 0.3 << -1 << 500.0 << false;
    QTest::newRow("wide 4 dB hump at 160 Hz, full range")
        << 160.0 << 4.0 << 1.5 << 0.4 << -1 << 20000.0 << false;
    QTest::newRow("--bands 8 is the most, not a must") << 100.0 << 6.0 << 5.0 << 0.3 << 8 << 500.0 << false;
    QTest::newRow("a 1 dB mode still earns a band") << 80.0 << 1.0 << 4.0 << 0.0 << -1 << 500.0 << false;
    QTest::newRow("a protected band in use sits on the mode's frequency")
        << 101.0 << 6.0 << 5.0 << 0.3 << -1 << 500.0 << true;
  }
  void aSingleRoomModeTakesOneOrTwoBands() {
    QFETCH(double, modeHz);
    QFETCH(double, modeDb);
    QFETCH(double, modeQ);
    QFETCH(double, rippleDb);
    QFETCH(int, maxBands);
    QFETCH(double, high);
    QFETCH(bool, bandInUseOnTheMode);
    // The band in use (a wide +1 dB) is in the measurement, and the fit may not change it.
    int modeIndex = 0;
    for (int i = 1; i <= kFrequencyMaxIndex; ++i) {
      if (std::fabs(std::log(frequencyHz(i) / modeHz)) < std::fabs(std::log(frequencyHz(modeIndex) / modeHz)))
        modeIndex = i;
    }
    const EqBand inUse = Band(1, modeIndex, 125, 8);
    FitRequest request;
    request.measurement = Measure([&](double hz) {
      const double current = bandInUseOnTheMode ? BandResponseDb(inUse, hz) : 0.0;
      // Second-order resonance: a power gain of 1 + (g - 1) x, x falling from 1 at the mode's frequency.
      const double ratio = hz / modeHz - modeHz / hz;
      const double x = 1.0 / (1.0 + modeQ * modeQ * ratio * ratio);
      const double ripple = rippleDb * std::sin(std::log2(hz) * 9.0) * std::cos(std::log2(hz) * 4.3);
      return 10.0 * std::log10(1.0 + (std::pow(10.0, modeDb / 10.0) - 1.0) * x) + ripple + current;
    });
    request.bands = FreeBands(15);
    if (bandInUseOnTheMode) request.bands[3] = {inUse, false};
    request.settings.highHz = high;
    request.settings.maxBands = maxBands;
    const FitResult r = FitEq(request);
    QVERIFY(r.ok());
    QString bands;
    for (int b : r.fittedBands) {
      const EqBand& band = r.bands[std::size_t(b)];
      bands += QString(" %1Hz/%2dB/q%3")
                   .arg(frequencyHz(band.frequency))
                   .arg(band.gain / 5.0 - 24)
                   .arg(band.peakQ);
    }
    QVERIFY2(!r.fittedBands.empty() && r.fittedBands.size() <= 2, qPrintable(bands));
    for (std::size_t i = 0; i < r.fittedBands.size(); ++i) {
      const EqBand& band = r.bands[std::size_t(r.fittedBands[i])];
      QVERIFY2(band.gain != 120, "a band at 0 dB was proposed");
      QVERIFY2(!bandInUseOnTheMode || band.frequency != modeIndex, qPrintable(bands));
      for (std::size_t j = i + 1; j < r.fittedBands.size(); ++j)
        QVERIFY2(band.frequency != r.bands[std::size_t(r.fittedBands[j])].frequency, qPrintable(bands));
    }
    // The mode is corrected by a cut on it, of about its height.
    const bool cutOnTheMode = std::any_of(r.fittedBands.begin(), r.fittedBands.end(), [&](int b) {
      const EqBand& band = r.bands[std::size_t(b)];
      const double cutDb = 24.0 - band.gain / 5.0;
      return std::fabs(std::log2(frequencyHz(band.frequency) / modeHz)) < 1.0 / 6 && cutDb > 0.6 * modeDb &&
             cutDb < 1.4 * modeDb;
    });
    QVERIFY2(cutOnTheMode, qPrintable(bands));
    QVERIFY2(r.rmsAfterDb < 0.5 * r.rmsBeforeDb,
             qPrintable(QString("%1 -> %2 dB:%3").arg(r.rmsBeforeDb).arg(r.rmsAfterDb).arg(bands)));
    // The free bands the fit did not use stay flat.
    for (std::size_t b = 0; b < r.bands.size(); ++b) {
      if (!std::count(r.fittedBands.begin(), r.fittedBands.end(), int(b)))
        QCOMPARE(r.bands[b].gain, request.bands[b].values.gain);
    }
  }

  void predictionIsTheGraphsBandMath() {
    FitRequest request;
    request.measurement = InverseOf({Band(1, 70, 90, 30), Band(3, 250, 110, 10)});
    request.bands = FreeBands(5);
    request.settings.highHz = 20000;
    const FitResult r = FitEq(request);
    QVERIFY(r.ok());
    QCOMPARE(r.predictedDb.size(), r.frequencyHz.size());
    QVERIFY(r.frequencyHz.size() > 10 * 48);  // at least 48 points an octave over ten octaves
    double sum = 0;
    for (std::size_t k = 0; k < r.frequencyHz.size(); ++k) {
      const double hz = r.frequencyHz[k];
      QVERIFY(std::fabs(r.predictedDb[k] - (r.measurementDb[k] + FittedEqDb(r, hz))) < 1e-4);
      sum += std::pow(r.predictedDb[k] - r.targetDb[k], 2);
    }
    QVERIFY(std::fabs(std::sqrt(sum / double(r.frequencyHz.size())) - r.rmsAfterDb) < 1e-9);
    // The target sits at the level the new EQ leaves: the prediction is on it on average.
    double mean = 0;
    for (std::size_t k = 0; k < r.frequencyHz.size(); ++k) mean += r.predictedDb[k] - r.targetDb[k];
    QVERIFY(std::fabs(mean / double(r.frequencyHz.size())) < 1e-6);
  }

  void protectedBandsAreNeverChanged() {
    // Bands 1 and 3 carry the installer's own settings, band 4 is a flat band the user protected.
    std::vector<FitBand> bands = FreeBands(6);
    bands[0] = {Band(1, 90, 100, 20), false};
    bands[2] = {Band(2, 60, 150, 12), false};
    bands[3] = {Flat(200), false};
    FitRequest request;
    request.measurement = InverseOf({Band(1, 54, 80, 40), Band(1, 100, 95, 24), Band(1, 140, 100, 30)});
    request.bands = bands;
    request.settings.highHz = 2000;
    const FitResult r = FitEq(request);
    QVERIFY(r.ok());
    QCOMPARE(r.bands.size(), bands.size());
    for (int b : {0, 2, 3}) {
      const EqBand& before = bands[std::size_t(b)].values;
      const EqBand& after = r.bands[std::size_t(b)];
      QCOMPARE(after.type, before.type);
      QCOMPARE(after.frequency, before.frequency);
      QCOMPARE(after.gain, before.gain);
      QCOMPARE(after.peakQ, before.peakQ);
      QCOMPARE(after.shelfQ, before.shelfQ);
      QVERIFY(!std::count(r.fittedBands.begin(), r.fittedBands.end(), b));
    }
    QVERIFY(!r.fittedBands.empty());
    QVERIFY2(r.rmsAfterDb < r.rmsBeforeDb / 2,
             qPrintable(QString("%1 -> %2").arg(r.rmsBeforeDb).arg(r.rmsAfterDb)));
  }

  void largestBoostHolds_data() {
    QTest::addColumn<double>("maxBoost");
    QTest::newRow("default +3 dB") << 3.0;
    QTest::newRow("cuts only") << 0.0;
    QTest::newRow("+1.1 dB holds at +1.0 dB") << 1.1;
  }
  void largestBoostHolds() {
    QFETCH(double, maxBoost);
    // Deep, overlapping dips that a free boost would fill: the boost must stop at the limit, alone and in
    // sum.
    FitRequest request;
    request.measurement = Measure([](double hz) {
      const double o = std::log2(hz / 80.0);
      return -12.0 * std::exp(-o * o * 8) - 10.0 * std::exp(-std::pow(std::log2(hz / 110.0), 2) * 8) +
             6.0 * std::exp(-std::pow(std::log2(hz / 300.0), 2) * 4);
    });
    request.bands = FreeBands(10);
    request.settings.maxBoostDb = maxBoost;
    const FitResult r = FitEq(request);
    QVERIFY(r.ok());
    const int highest = 120 + static_cast<int>(std::floor(maxBoost * 5 + 1e-9));
    for (int b : r.fittedBands) QVERIFY(r.bands[std::size_t(b)].gain <= highest);
    for (double hz = 10.0; hz <= 24000.0; hz *= std::pow(2.0, 1.0 / 96))
      QVERIFY2(FittedEqDb(r, hz) <= (highest - 120) / 5.0 + 1e-3,
               qPrintable(QString("%1 dB at %2 Hz").arg(FittedEqDb(r, hz)).arg(hz)));
    QVERIFY(r.rmsAfterDb < r.rmsBeforeDb);
  }

  void everyFittedValueIsATableEntry_data() {
    QTest::addColumn<int>("gainFloor");
    QTest::addColumn<bool>("shelves");
    QTest::newRow("an ordinary page, with shelves") << 0 << true;
    QTest::newRow("the dynamic EQ's floor of -12 dB") << 60 << true;
    QTest::newRow("peaking only") << 0 << false;
  }
  void everyFittedValueIsATableEntry() {
    QFETCH(int, gainFloor);
    QFETCH(bool, shelves);
    FitRequest request;
    request.measurement = Measure([](double hz) {
      return 20.0 * std::exp(-std::pow(std::log2(hz / 63.0), 2) * 30) + 8.0 / (1 + std::pow(hz / 60.0, 2)) -
             3.0 * std::log2(hz / 20.0) * (hz > 2000);
    });
    request.bands = FreeBands(8);
    request.settings.highHz = 20000;
    request.settings.gainFloor = gainFloor;
    request.settings.allowShelves = shelves;
    const FitResult r = FitEq(request);
    QVERIFY(r.ok());
    QVERIFY(!r.fittedBands.empty());
    int previousFrequency = -1;
    for (int b : r.fittedBands) {
      const EqBand& band = r.bands[std::size_t(b)];
      QVERIFY(band.type >= 1 && band.type <= (shelves ? 3 : 1));
      QVERIFY(band.frequency >= 0 && band.frequency <= kFrequencyMaxIndex);
      QVERIFY(band.frequency > previousFrequency);  // band order follows frequency, one band a frequency
      previousFrequency = band.frequency;
      QVERIFY(band.gain >= gainFloor && band.gain <= 180);
      QVERIFY(band.gain != 120);  // a band at 0 dB is not proposed
      QVERIFY(band.peakQ >= 0 && band.peakQ <= kQMaxIndex);
      QVERIFY(band.shelfQ >= 0 && band.shelfQ <= 24);
      // Fitted inside the range.
      QVERIFY(frequencyHz(band.frequency) >= 19.7f && frequencyHz(band.frequency) <= 20600.0f);
    }
  }

  void shelvesOnlyWhereTheRangeReachesTheEndOfTheBand_data() {
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::addColumn<bool>("lowShelf");
    QTest::addColumn<bool>("highShelf");
    QTest::newRow("room range 20-500 Hz: low shelves only") << 20.0 << 500.0 << true << false;
    QTest::newRow("mid range 200-5000 Hz: no shelves") << 200.0 << 5000.0 << false << false;
    QTest::newRow("treble 2-20 kHz: high shelves only") << 2000.0 << 20000.0 << false << true;
  }
  void shelvesOnlyWhereTheRangeReachesTheEndOfTheBand() {
    QFETCH(double, low);
    QFETCH(double, high);
    QFETCH(bool, lowShelf);
    QFETCH(bool, highShelf);
    // A tilt over the whole band invites shelves at both ends.
    FitRequest request;
    request.measurement = Measure([](double hz) { return -3.0 * std::log2(hz / 630.0); });
    request.bands = FreeBands(6);
    request.settings.lowHz = low;
    request.settings.highHz = high;
    request.settings.maxBoostDb = 12;
    const FitResult r = FitEq(request);
    QVERIFY(r.ok());
    for (int b : r.fittedBands) {
      const int type = r.bands[std::size_t(b)].type;
      if (type == 2) QVERIFY(lowShelf);
      if (type == 3) QVERIFY(highShelf);
    }
  }

  void aFreedBandInUseIsRefittedOrMadeFlat() {
    // The page holds a +6 dB band at 1 kHz that the user freed; the room is flat with it in place, so the
    // best fit takes the band away again... or keeps an equivalent. Either way the prediction accounts for
    // it.
    std::vector<FitBand> bands = FreeBands(3);
    bands[1] = {Band(1, 204, 150, 16), true};
    FitRequest request;
    request.measurement = Measure([&](double hz) { return BandResponseDb(bands[1].values, hz); });
    request.bands = bands;
    request.settings.lowHz = 100;
    request.settings.highHz = 10000;
    const FitResult r = FitEq(request);
    QVERIFY(r.ok());
    QVERIFY(r.rmsBeforeDb > 1.0);
    QVERIFY(r.rmsAfterDb <= 0.3);
    for (int b : {0, 1, 2}) {
      const bool fitted = std::count(r.fittedBands.begin(), r.fittedBands.end(), b) > 0;
      if (!fitted) QCOMPARE(r.bands[std::size_t(b)].gain, 120);
    }
  }

  void houseCurveTarget() {
    Target t;
    t.kind = TargetKind::House;
    t.house = {6.0, 120.0, 1.0, 1000.0};
    QVERIFY(std::fabs(TargetShapeDb(t, 120.0) - 3.0) < 1e-9);  // half the rise at the corner
    QVERIFY(TargetShapeDb(t, 30.0) > 5.9);                     // all of it two octaves below
    QVERIFY(std::fabs(TargetShapeDb(t, 1000.0)) < 0.01);
    QVERIFY(std::fabs(TargetShapeDb(t, 4000.0) + 2.0) < 0.01);  // 1 dB an octave above 1 kHz
    // A room that follows the house curve needs no correction against it.
    FitRequest request;
    request.measurement = Measure([&](double hz) { return TargetShapeDb(t, hz); });
    request.target = t;
    request.bands = FreeBands(4);
    request.settings.highHz = 20000;
    const FitResult r = FitEq(request);
    QVERIFY(r.ok());
    QVERIFY2(r.rmsBeforeDb < 0.01, qPrintable(QString::number(r.rmsBeforeDb)));
    QVERIFY(r.fittedBands.empty());
  }

  void targetFileIsLevelledToTheMeasurement() {
    Target t;
    t.kind = TargetKind::File;
    t.file = {"target", {20, 200, 2000, 20000}, {0, 0, -3, -6}, {}};
    FitRequest request;
    request.measurement = Measure([&](double hz) { return measure::MagnitudeAt(t.file, hz) + 10.0; });
    request.target = t;
    request.bands = FreeBands(2);
    request.settings.highHz = 20000;
    const FitResult r = FitEq(request);
    QVERIFY(r.ok());
    QVERIFY(r.rmsBeforeDb < 1e-3);
  }

  void refusals_data() {
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::addColumn<double>("maxBoost");
    QTest::addColumn<int>("maxBands");
    QTest::addColumn<int>("points");
    QTest::addColumn<int>("problem");
    QTest::newRow("range upside down") << 500.0 << 20.0 << 3.0 << -1 << 100 << int(FitProblem::BadRange);
    QTest::newRow("range above 20 kHz") << 20.0 << 21000.0 << 3.0 << -1 << 100 << int(FitProblem::BadRange);
    QTest::newRow("negative boost") << 20.0 << 500.0 << -1.0 << -1 << 100 << int(FitProblem::BadMaxBoost);
    QTest::newRow("no bands") << 20.0 << 500.0 << 3.0 << 0 << 100 << int(FitProblem::NoFreeBand);
    QTest::newRow("one point") << 20.0 << 500.0 << 3.0 << -1 << 1 << int(FitProblem::NoMeasurement);
    QTest::newRow("range below the measurement")
        << 10.0 << 14.0 << 3.0 << -1 << 100 << int(FitProblem::RangeNotMeasured);
  }
  void refusals() {
    QFETCH(double, low);
    QFETCH(double, high);
    QFETCH(double, maxBoost);
    QFETCH(int, maxBands);
    QFETCH(int, points);
    QFETCH(int, problem);
    FitRequest request;
    request.measurement = Measure([](double) { return 0.0; });
    request.measurement.frequencyHz.resize(std::size_t(points));
    request.measurement.magnitudeDb.resize(std::size_t(points));
    request.bands = FreeBands(3);
    request.settings = {low, high, maxBands, maxBoost, true, 0};
    const FitResult r = FitEq(request);
    QVERIFY(!r.ok());
    QCOMPARE(int(r.error->problem), problem);
    QVERIFY(!DescribeFitError(*r.error).empty());
  }

  void allBandsProtectedIsRefused() {
    FitRequest request;
    request.measurement = Measure([](double) { return 0.0; });
    request.bands = {{Flat(), false}};
    QCOMPARE(int(FitEq(request).error->problem), int(FitProblem::NoFreeBand));
  }
};

QTEST_MAIN(TestAutoEq)
#include "tst_autoeq.moc"
