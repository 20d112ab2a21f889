// Slot responses on the base grid: frequency snapping, peaking and shelf bands, exactly flat bands, every
// crossover type at its frequency and finite at both ends, Q compression, prototype placement and warping.

#include <QtTest>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "graph/FilterResponse.h"

using namespace sonexa::graph;

namespace {

// Checks the slot response curves against worked dB values, and also the steps behind them:
// snapping a frequency to a grid column, building a prototype centred on sample 231, and shifting
// it so that this sample lands on the slot's column. Most tests go through Slot, which hands
// ComputeSlotResponse a prefilled curve. The rest call the single steps directly, and two tests
// compare such a step with the full slot curve. The tests share no state, so each can run alone
// and in any order.
ResponseCurve Filled(float value) {
  ResponseCurve curve;
  curve.fill(value);
  return curve;
}

ResponseCurve Slot(int frequency, int code, float q, float gain) {
  ResponseCurve curve = Filled(123.0f);
  // A column that ComputeSlotResponse left unwritten would still read 123, far from every expected
  // value, so a comparison that reads it fails.
  ComputeSlotResponse(frequency, code, q, gain, curve);
  return curve;
}

// The grid column of a frequency, as a slot is placed.
int ColumnOf(int frequency) {
  return int(std::lround(FreqToBaseColumn(SnapFrequency(frequency))));
}

}  // namespace

// A method ending in _data fills a table, and Qt Test runs the method of the same name once per
// row. Each QFETCH must match an addColumn in name and type, and the values streamed into a row
// must follow the column order. A mismatch shows up when the test runs, not when it compiles.
class TestFilterResponse : public QObject {
  Q_OBJECT

 private slots:
  void baseGrid() {
    QCOMPARE(FreqToBaseColumn(10.0), 0.0);
    QVERIFY(std::abs(FreqToBaseColumn(24000.0) - 462.0) < 1e-9);
    QCOMPARE(FreqToBaseColumn(0.25), FreqToBaseColumn(1.0));  // below 1 Hz counts as 1 Hz
    // The fractional 37.5 shows that neither direction rounds. Rounding to a whole column belongs
    // to the snapping.
    for (double x : {0.0, 37.5, 273.0, 462.0})
      QVERIFY(std::abs(FreqToBaseColumn(BaseColumnToFreq(x)) - x) < 1e-9);
  }

  void frequencySnap_data() {
    QTest::addColumn<int>("frequency");
    QTest::addColumn<int>("snapped");
    // On a log scale from column 0 at 10 Hz to column 462 at 24 kHz, 1000 Hz falls at about
    // 273.36. Rounded to column 273 and turned back into whole hertz, that is 994.
    QTest::newRow("1 kHz is drawn at 994 Hz") << 1000 << 994;
    // Here the rounding goes up: 100 Hz falls at about 136.68, and column 137 is about 100.5 Hz,
    // so 101.
    QTest::newRow("100 Hz is drawn at 101 Hz") << 100 << 101;
    QTest::newRow("24 kHz") << 24000 << 24000;
    QTest::newRow("10 Hz") << 10 << 10;
  }
  void frequencySnap() {
    QFETCH(int, frequency);
    QFETCH(int, snapped);
    QCOMPARE(SnapFrequency(frequency), snapped);
    // The curve of a frequency is the curve of its snapped frequency.
    QVERIFY(Slot(frequency, 1, 1.0f, 6.0f) == Slot(snapped, 1, 1.0f, 6.0f));
  }

  // A peaking band at 1000 Hz, +12 dB, Q 1.00 sits on column 273.
  void peaking_data() {
    QTest::addColumn<int>("offset");
    QTest::addColumn<double>("expected");
    QTest::newRow("centre") << 0 << 12.0;
    // Only the first pair names its type, which fixes the element type for the plain braces after
    // it. Each value serves both sides, because the bell is symmetric on the log grid.
    for (auto [offset, value] : {std::pair{10, 10.1}, {20, 7.3}, {50, 2.7}, {100, 0.7}}) {
      QTest::addRow("-%d", offset) << -offset << value;
      QTest::addRow("+%d", offset) << offset << value;
    }
  }
  void peaking() {
    QFETCH(int, offset);
    QFETCH(double, expected);
    const ResponseCurve curve = Slot(1000, 1, 1.0f, 12.0f);
    QCOMPARE(ColumnOf(1000), 273);
    // The expected values are rounded to one decimal, so 0.05 is just the error of that rounding.
    QVERIFY2(std::abs(curve[273 + offset] - expected) < 0.05,
             qPrintable(QString::number(curve[273 + offset])));
  }

  // Bands that must come out exactly flat, whatever the curve held before.
  void flat_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<float>("gain");
    QTest::newRow("bypass band") << 0 << 9.0f;
    QTest::newRow("peaking with 0 dB") << 1 << 0.0f;
    // Bypass and unknown types carry a gain other than zero, so drawing one of them as a real band
    // would show up.
    QTest::newRow("unknown band type 4") << 4 << -6.0f;
    QTest::newRow("unknown band type 99") << 99 << 3.0f;
    // 0x101 has the low byte 1, which is peaking, and peaking with 0 dB is flat.
    QTest::newRow("only the low byte counts: 0x101") << 0x101 << 0.0f;
    QTest::newRow("high-pass bypass") << 100 << 0.0f;
    QTest::newRow("low-pass bypass") << 200 << 0.0f;
  }
  void flat() {
    QFETCH(int, code);
    QFETCH(float, gain);
    for (int frequency : {20, 1000, 20600}) {
      const ResponseCurve curve = Slot(frequency, code, 2.5f, gain);
      // QCOMPARE allows floats a difference relative to the smaller value, so against 0 only an
      // exact zero passes.
      for (int j = 0; j < kCurveSize; ++j) QCOMPARE(curve[j], 0.0f);
    }
  }

  void shelves_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("frequency");
    QTest::addColumn<float>("gain");
    QTest::addColumn<int>("column");
    QTest::addColumn<double>("expected");
    // 100 Hz sits on column 137, where the shelf has reached half its gain, 3.0 of 6 dB. The
    // columns 20 to either side mirror each other around that point: 4.4 + 1.6 = 6.0.
    for (auto [column, value] :
         {std::pair{0, 6.0}, {7, 6.0}, {117, 4.4}, {137, 3.0}, {157, 1.6}, {260, 0.0}, {462, 0.0}})
      QTest::addRow("low shelf 100 Hz +6 dB, column %d", column) << 2 << 100 << 6.0f << column << value;
    for (auto [column, value] : {std::pair{0, 0.0}, {369, -3.0}, {462, -6.0}})
      QTest::addRow("high shelf 5 kHz -6 dB, column %d", column) << 3 << 5000 << -6.0f << column << value;
  }
  void shelves() {
    QFETCH(int, code);
    QFETCH(int, frequency);
    QFETCH(float, gain);
    QFETCH(int, column);
    QFETCH(double, expected);
    const ResponseCurve curve = Slot(frequency, code, 1.0f, gain);
    QVERIFY2(std::abs(curve[column] - expected) < 0.05, qPrintable(QString::number(curve[column])));
  }

  void lowShelfIsFlatAboveItsBand() {
    const ResponseCurve curve = Slot(100, 2, 1.0f, 6.0f);
    // Column 260 is about 800 Hz, three octaves above the shelf frequency.
    for (int j = 260; j < kCurveSize; ++j) QVERIFY(std::abs(curve[j]) < 0.05f);
  }

  void crossoverPoints_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("frequency");
    QTest::addColumn<int>("column");
    QTest::addColumn<double>("expected");
    QTest::newRow("HP 12dB Butterworth 100 Hz at 137") << 103 << 100 << 137 << -3.0;
    QTest::newRow("HP 12dB Butterworth 100 Hz at 117") << 103 << 100 << 117 << -6.4;
    QTest::newRow("HP 12dB Butterworth 100 Hz at 87") << 103 << 100 << 87 << -14.6;
    QTest::newRow("HP 12dB Butterworth 100 Hz at 32") << 103 << 100 << 32 << -98.7;
    QTest::newRow("HP 12dB Butterworth 100 Hz at 0") << 103 << 100 << 0 << -98.7;
    QTest::newRow("HP 12dB Butterworth 100 Hz at 462") << 103 << 100 << 462 << 0.0;
    QTest::newRow("HP 12dB Link-Riley 100 Hz at 137") << 104 << 100 << 137 << -6.0;
    QTest::newRow("LP 24dB Butterworth 1 kHz at 273") << 208 << 1000 << 273 << -3.0;
  }
  void crossoverPoints() {
    QFETCH(int, code);
    QFETCH(int, frequency);
    QFETCH(int, column);
    QFETCH(double, expected);
    // Q and gain are zero because the expected levels of a crossover follow from its type and
    // frequency alone.
    const ResponseCurve curve = Slot(frequency, code, 0.0f, 0.0f);
    QVERIFY2(std::abs(curve[column] - expected) < 0.05, qPrintable(QString::number(curve[column])));
  }

  void highPassKneeHoldsTheFlank() {
    const ResponseCurve curve = Slot(100, 103, 0.0f, 0.0f);
    // Column 137 holds prototype sample 231, so column 32 holds sample 231 + 32 - 137 = 126. That
    // is the knee warpedGrid uses for crossover sections, and the samples below it repeat its
    // level. Moving the knee moves this column with it.
    for (int j = 0; j <= 32; ++j) QCOMPARE(curve[j], curve[32]);
    // The jump of more than 1 dB pins the end of the flat part to exactly column 32.
    QVERIFY(curve[33] > curve[32] + 1.0f);
  }

  // At the filter frequency a second-order section reads 20 log10(Q) and a first-order one -3.01 dB, so each
  // crossover type's value there follows from its sections and the way they add up.
  void crossoverTypesAtTheirFrequency_data() {
    const double first = -3.0103;
    const double bessel = 20 * std::log10(1 / std::sqrt(3.0));
    const double butterworth = 20 * std::log10(1 / std::sqrt(2.0));
    // A fourth-order Butterworth has two second-order sections with Q of about 1.307 and 0.541.
    // They read +2.32 and -5.33 dB, which add up to the usual -3.01 dB.
    const double bw40 = 20 * std::log10(1 / (2 * std::sin(std::numbers::pi / 8)));
    const double bw41 = 20 * std::log10(1 / (2 * std::sin(3 * std::numbers::pi / 8)));
    // The second-order section of a third-order Butterworth has Q 1, and 20 log10(1) is 0.
    const double bw30 = 0.0;
    // The index is the crossover type, the part of the code above 100 or 200. Sections in series
    // multiply, so their dB values add: type 4 is two first-order sections, about -6.02 dB.
    const double expected[13] = {0.0,
                                 first,
                                 bessel,
                                 butterworth,
                                 2 * first,
                                 bessel + first,
                                 butterworth + first,
                                 2 * bessel,
                                 bw40 + bw41,
                                 2 * butterworth,
                                 bessel + 2 * bessel,
                                 bw40 + 2 * bw41,
                                 2 * (bw30 + first)};
    QTest::addColumn<int>("code");
    QTest::addColumn<double>("value");
    for (int type = 0; type <= 12; ++type) {
      QTest::addRow("high-pass type %d", type) << 100 + type << expected[type];
      QTest::addRow("low-pass type %d", type) << 200 + type << expected[type];
    }
  }
  void crossoverTypesAtTheirFrequency() {
    QFETCH(int, code);
    QFETCH(double, value);
    const ResponseCurve curve = Slot(1000, code, 0.0f, 0.0f);
    QVERIFY2(std::abs(curve[273] - value) < 0.02, qPrintable(QString("%1 vs %2").arg(curve[273]).arg(value)));
  }

  // Every crossover curve is finite and never above 0 dB, including the low-pass numerator that vanishes
  // at the top of the prototype, at both ends of the frequency range.
  void crossoversStayFinite_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("frequency");
    // Type 0 is left out because it is the bypass, which flat() covers.
    for (int type = 1; type <= 12; ++type) {
      for (int frequency : {19, 1000, 20600}) {
        QTest::addRow("HP type %d at %d Hz", type, frequency) << 100 + type << frequency;
        QTest::addRow("LP type %d at %d Hz", type, frequency) << 200 + type << frequency;
      }
    }
  }
  void crossoversStayFinite() {
    QFETCH(int, code);
    QFETCH(int, frequency);
    const ResponseCurve curve = Slot(frequency, code, 0.0f, 0.0f);
    for (int j = 0; j < kCurveSize; ++j) {
      QVERIFY2(std::isfinite(curve[j]), qPrintable(QString("column %1").arg(j)));
      // A single section with Q above 0.707 does rise above 0 dB, so this holds for the sum of the
      // sections. The 0.01 only absorbs rounding.
      QVERIFY2(curve[j] <= 0.01f, qPrintable(QString("column %1: %2").arg(j).arg(curve[j])));
    }
    // A low-pass filter only falls with frequency, a high-pass one only rises.
    const bool lowPass = code >= 200;
    // Equal neighbours pass, which the held flanks need, and 0.001 dB leaves room for float
    // rounding.
    for (int j = 1; j < kCurveSize; ++j) {
      const float step = curve[j] - curve[j - 1];
      QVERIFY2(lowPass ? step <= 0.001f : step >= -0.001f, qPrintable(QString("column %1").arg(j)));
    }
  }

  void unknownCrossoverTypeLeavesCurve_data() {
    QTest::addColumn<int>("code");
    QTest::newRow("113") << 113;
    QTest::newRow("119") << 119;
    QTest::newRow("133: type 13 again") << 133;
    QTest::newRow("219") << 219;
  }
  void unknownCrossoverTypeLeavesCurve() {
    QFETCH(int, code);
    ResponseCurve curve;
    // The ramp gives every column its own value, so even a shifted or partly rewritten curve
    // differs from the copy.
    for (int j = 0; j < kCurveSize; ++j) curve[j] = float(j) / 7.0f;
    const ResponseCurve before = curve;
    ComputeSlotResponse(1000, code, 1.0f, 0.0f, curve);
    QVERIFY(curve == before);
  }

  void qCompression_data() {
    QTest::addColumn<float>("q");
    QTest::addColumn<float>("drawnAs");
    QTest::newRow("102") << 102.0f << 98.0f;
    // Q values near the top are squeezed together: from 102 to 128 the drawn Q only grows from 98
    // to 103.
    QTest::newRow("108") << 108.0f << 100.0f;
    QTest::newRow("114") << 114.0f << 101.0f;
    QTest::newRow("121") << 121.0f << 102.0f;
    QTest::newRow("128") << 128.0f << 103.0f;
    QTest::newRow("96 passes") << 96.0f << 96.0f;
    QTest::newRow("1.4 passes") << 1.4f << 1.4f;
  }
  void qCompression() {
    QFETCH(float, q);
    QFETCH(float, drawnAs);
    QCOMPARE(CompressQ(q), drawnAs);
    Prototype prototype;
    PeakingPrototype(-9.0f, drawnAs, prototype);
    // It needs no starting value, since PlacePrototype writes every column, as placement() checks.
    ResponseCurve expected;
    PlacePrototype(prototype, SnapFrequency(500), expected);
    // The slot gets the raw Q while the prototype above was built from the compressed one, so
    // exact equality shows that the compression happens inside the slot calculation.
    QVERIFY(Slot(500, 1, q, -9.0f) == expected);
  }

  // A ramp prototype shows which sample lands on which column.
  void placement_data() {
    QTest::addColumn<int>("frequency");
    QTest::addColumn<int>("column");
    QTest::addColumn<float>("sample");
    // Column x reads sample 231 + x - 273, held within 0 to 461. Column 43 is therefore the first
    // to leave sample 0, and column 462 reads sample 420.
    QTest::newRow("1 kHz centre") << 1000 << 273 << 231.0f;
    QTest::newRow("1 kHz: left flank holds sample 0") << 1000 << 0 << 0.0f;
    QTest::newRow("1 kHz: column 42") << 1000 << 42 << 0.0f;
    QTest::newRow("1 kHz: column 43") << 1000 << 43 << 1.0f;
    QTest::newRow("1 kHz right end") << 1000 << 462 << 231.0f + 189.0f;
    QTest::newRow("below 10 Hz goes to column 0") << 5 << 0 << 231.0f;
    // The formula would give sample 231 + 462 - 0 = 693, so the upper limit applies, as it does
    // from column 230 on.
    QTest::newRow("10 Hz: right flank stops at sample 461") << 10 << 462 << 461.0f;
    QTest::newRow("10 Hz: sample 461 from column 230") << 10 << 230 << 461.0f;
    QTest::newRow("10 Hz: column 229") << 10 << 229 << 460.0f;
    QTest::newRow("24 kHz: left flank holds sample 0") << 24000 << 100 << 0.0f;
    QTest::newRow("24 kHz: column 231") << 24000 << 231 << 0.0f;
    QTest::newRow("24 kHz: column 232") << 24000 << 232 << 1.0f;
    QTest::newRow("24 kHz: centre") << 24000 << 462 << 231.0f;
  }
  void placement() {
    QFETCH(int, frequency);
    QFETCH(int, column);
    QFETCH(float, sample);
    Prototype ramp;
    for (int j = 0; j < kCurveSize; ++j) ramp[j] = float(j);
    ResponseCurve curve = Filled(-1.0f);
    PlacePrototype(ramp, frequency, curve);
    QCOMPARE(curve[column], sample);
    // Any -1 left over would be a column that was not written.
    QVERIFY(std::find(curve.begin(), curve.end(), -1.0f) == curve.end());
    // The prototype has a sample 462, but placement stops at 461 and must not let it through.
    QVERIFY(std::find(curve.begin(), curve.end(), 462.0f) == curve.end());
  }

  // A fit samples bands between the graph's columns; at the columns it must read exactly the graph's curve.
  void finePrototypeMatchesTheCurveAtEveryColumn_data() {
    QTest::addColumn<int>("frequency");
    QTest::addColumn<int>("type");
    QTest::addColumn<float>("q");
    QTest::addColumn<float>("gain");
    QTest::newRow("peaking 1 kHz +12 dB Q 1") << 1000 << 1 << 1.0f << 12.0f;
    QTest::newRow("peaking 63 Hz -7.4 dB Q 5.3") << 63 << 1 << 5.3f << -7.4f;
    // Both calls receive the raw Q of 128, so the fine prototype has to apply the same compression
    // as the slot.
    QTest::newRow("peaking 20.6 kHz Q 128 (compressed)") << 20600 << 1 << 128.0f << -3.0f;
    QTest::newRow("low shelf 100 Hz +6 dB Q 1") << 100 << 2 << 1.0f << 6.0f;
    QTest::newRow("high shelf 5 kHz -6 dB Q 1.6") << 5000 << 3 << 1.6f << -6.0f;
    QTest::newRow("low shelf at 20 Hz") << 20 << 2 << 0.4f << -12.0f;
  }
  void finePrototypeMatchesTheCurveAtEveryColumn() {
    QFETCH(int, frequency);
    QFETCH(int, type);
    QFETCH(float, q);
    QFETCH(float, gain);
    const ResponseCurve curve = Slot(frequency, type, q, gain);
    constexpr int kSub = 2;
    std::vector<float> fine;
    FineBandPrototype(type, gain, q, kSub, fine);
    const int e = BandColumn(frequency);
    for (int x = 0; x < kCurveSize; ++x) {
      // With two samples per column the centre is sample 462 and the upper limit 922, which
      // matches the hold at sample 461 in the coarse placement. For 1000 Hz, column 0 gives 2 *
      // (231 - 273) = -84, held at 0.
      const int m = std::clamp(kSub * (231 + x - e), 0, kSub * 461);
      QCOMPARE(fine[static_cast<std::size_t>(m)], curve[static_cast<std::size_t>(x)]);
    }
    // Between two columns the band lies between their values (no ringing from the finer sampling).
    const float mid = fine[static_cast<std::size_t>(kSub * 231 + 1)];
    QVERIFY(std::min(fine[kSub * 231], fine[kSub * 231 + 2]) <= mid + 1e-6f);
    QVERIFY(mid <= std::max(fine[kSub * 231], fine[kSub * 231 + 2]) + 1e-6f);
  }

  void flatBandsAreZeroOnTheFineGrid() {
    std::vector<float> fine;
    // Types 0 and 7 get 6 dB and must ignore it, while the three real bands are flat because their
    // gain is 0.
    for (int type : {0, 1, 2, 3, 7}) {
      FineBandPrototype(type, type == 0 || type == 7 ? 6.0f : 0.0f, 1.0f, 2, fine);
      // Two samples for each of 462 steps plus the end point make 925.
      QCOMPARE(fine.size(), std::size_t(925));
      QVERIFY(std::all_of(fine.begin(), fine.end(), [](float v) { return v == 0.0f; }));
    }
  }

  void warpedGrid_data() {
    QTest::addColumn<int>("knee");
    QTest::addColumn<bool>("inclusive");
    QTest::newRow("shelves") << 108 << true;
    QTest::newRow("crossover sections") << 126 << false;
  }
  void warpedGrid() {
    QFETCH(int, knee);
    QFETCH(bool, inclusive);
    const double step = std::numbers::pi / 462;
    const auto omega = WarpedGrid(knee, inclusive);
    QCOMPARE(omega[0], step);
    // The flag decides what the knee sample is: the start of the stretched range at 0, or the last
    // sample held at one step.
    QCOMPARE(omega[knee], inclusive ? 0.0 : step);
    QVERIFY(std::abs(omega[231] - std::numbers::pi / 2) < 1e-12);
    QVERIFY(std::abs(omega[462 - knee] - std::numbers::pi) < 1e-12);
    // The last sample stays one step short of pi, the value reached at 462 - knee.
    QCOMPARE(omega[462], 461 * step);
    // The knee itself is the reference for the first comparison. With knee 126 the range of pi is
    // spread over 210 intervals instead of 462, so its first value already exceeds one plain step.
    for (int j = knee + 1; j <= 462 - knee; ++j) QVERIFY(omega[j] > omega[j - 1]);
  }
};

// The class is declared in this .cpp, so its moc output has to be included below, after the full
// definition.
QTEST_MAIN(TestFilterResponse)
#include "tst_filterresponse.moc"
