// Measurement and calibration files as they come from other programs and from hand editing: every
// separator and decimal form, FRD and CSV with a header; damaged files give their line and why and no
// measurement; calibration offsets are taken off; what is written reads back the same.

#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "measure/MeasurementFile.h"
#include "measure/Smoothing.h"

using namespace sonexa::measure;

// Passes file contents as strings to the readers and checks either the parsed points or the
// problem, line and offending text reported. Writing is checked by reading the result back, both
// in memory and through a temporary folder. The remaining tests compare smoothing and alignment
// with arithmetic done by hand on a few points. FileProblem is registered as a metatype so that
// the table of damaged files can carry it as a column.
Q_DECLARE_METATYPE(sonexa::measure::FileProblem)

class MeasurementFileTest : public QObject {
  Q_OBJECT

 private slots:
  // Every row spells the same three points, so one set of expected values serves them all; the
  // flag says whether a phase column must come out too.
  void readsRealWorldVariants_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("phase");
    QTest::newRow("text export with * comments, spaces and phase")
        << QByteArray(
               "* Measurement data measured by a measurement program\n* Source: mic\n*\n"
               "* Freq(Hz) SPL(dB) Phase(degrees)\n20.000000 -3.500 12.5\n1000.000 0.25 -90\n20000 -1e1 "
               "180\n")
        << true;
    QTest::newRow("tabs, decimal comma, no phase")
        << QByteArray("20,0\t-3,5\n1000\t0,25\n20000,0\t-10\n") << false;
    // The semicolon separates the fields, which leaves the comma free as decimal sign. The
    // carriage return must not stick to the last field.
    QTest::newRow("semicolons, decimal comma, CRLF")
        << QByteArray("20,0;-3,5;12,5\r\n1000;0,25;-90\r\n20000;-10;180\r\n") << true;
    QTest::newRow("commas, decimal point, blanks after commas")
        << QByteArray("20, -3.5, 12.5\n1000, 0.25, -90\n20000, -10, 180\n") << true;
    QTest::newRow("commas without blanks") << QByteArray("20,-3.5\n1000,+0.25\n20000,-10\n") << false;
    QTest::newRow("FRD with leading blanks and blank lines")
        << QByteArray("* FRD file\n\n   20.0   -3.5   12.5\n 1000.0   0.25  -90.0\n\n20000.0  -10.0  180.0\n")
        << true;
    // The three bytes before the first quote are the UTF-8 byte-order mark. In the literal, the
    // escaped quote also ends the last hex escape; a letter F directly after it would be read as
    // another hex digit.
    QTest::newRow("CSV with a header row and a byte-order mark")
        << QByteArray(
               "\xEF\xBB\xBF\"Frequency (Hz)\",\"SPL (dB)\",\"Phase "
               "(deg)\"\n20,-3.5,12.5\n1000,0.25,-90\n20000,-10,180\n")
        << true;
    // The header decides the column: taking the second one blindly would give 0.9, 1 and 0.5 as
    // magnitudes.
    QTest::newRow("CSV whose magnitude is the third column")
        << QByteArray("Freq;Coherence;Magnitude\n20;0,9;-3,5\n1000;1;0,25\n20000;0,5;-10\n") << false;
  }
  void readsRealWorldVariants() {
    QFETCH(QByteArray, text);
    QFETCH(bool, phase);
    const auto r = ReadMeasurementText(text.toStdString(), "room");
    QVERIFY2(
        r.ok(),
        qPrintable(
            QStringLiteral("line %1: %2").arg(r.error.line).arg(QString::fromStdString(r.error.detail))));
    const Measurement& m = *r.measurement;
    QCOMPARE(m.name, std::string("room"));
    QCOMPARE(m.frequencyHz, (std::vector<double>{20, 1000, 20000}));
    // The vectors are compared exactly, which works because -3.5, 0.25 and 12.5 have exact binary
    // forms.
    QCOMPARE(m.magnitudeDb, (std::vector<double>{-3.5, 0.25, -10}));
    if (phase)
      QCOMPARE(m.phaseDeg, (std::vector<double>{12.5, -90, 180}));
    else
      QVERIFY(m.phaseDeg.empty());
  }

  void damagedFilesNameTheLineAndKeepNothing_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<FileProblem>("problem");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("detail");
    QTest::newRow("frequencies out of order")
        << QByteArray("* x\n100 1\n90 2\n") << FileProblem::FrequencyNotRising << 3 << "90";
    // Frequencies must rise strictly; an equal neighbour is refused like a falling one.
    QTest::newRow("a frequency repeated")
        << QByteArray("100 1\n200 2\n200 3\n") << FileProblem::FrequencyNotRising << 3 << "200";
    QTest::newRow("letter O in a number")
        << QByteArray("100 1\n2OO 2\n") << FileProblem::NotANumber << 2 << "2OO";
    QTest::newRow("two decimal points")
        << QByteArray("100 1\n200 1.2.3\n") << FileProblem::NotANumber << 2 << "1.2.3";
    QTest::newRow("text in the phase column")
        << QByteArray("100 1 x\n") << FileProblem::NotANumber << 1 << "x";
    // The C library's number parsing accepts "nan", so a successful conversion alone does not make
    // a value usable.
    QTest::newRow("not a number: nan") << QByteArray("100 nan\n") << FileProblem::NotANumber << 1 << "nan";
    QTest::newRow("empty file") << QByteArray("") << FileProblem::NoPoints << 0 << "";
    QTest::newRow("only comments") << QByteArray("* one\n* two\n\n") << FileProblem::NoPoints << 0 << "";
    QTest::newRow("one column") << QByteArray("100 1\n200\n") << FileProblem::MissingColumn << 2 << "200";
    // Zero has no logarithm, and levels between points are interpolated over log frequency.
    QTest::newRow("zero frequency") << QByteArray("0 1\n") << FileProblem::FrequencyNotPositive << 1 << "0";
    QTest::newRow("header without frequency")
        << QByteArray("SPL,Phase\n1,2\n") << FileProblem::NoFrequencyColumn << 1 << "SPL,Phase";
    QTest::newRow("header without magnitude")
        << QByteArray("Freq,Phase\n1,2\n") << FileProblem::NoMagnitudeColumn << 1 << "Freq,Phase";
    QTest::newRow("text after data") << QByteArray("100 1\n200 2\nend of data\n") << FileProblem::NotANumber
                                     << 3 << "end";
  }
  void damagedFilesNameTheLineAndKeepNothing() {
    QFETCH(QByteArray, text);
    QFETCH(FileProblem, problem);
    QFETCH(int, line);
    QFETCH(QString, detail);
    const auto r = ReadMeasurementText(text.toStdString(), "x");
    QVERIFY(!r.ok());
    QCOMPARE(r.error.problem, problem);
    QCOMPARE(r.error.line, line);
    QCOMPARE(QString::fromStdString(r.error.detail), detail);
  }

  void missingFileCannotBeOpened() {
    const auto r = ReadMeasurementFile("/nonexistent/dir/m.txt");
    QVERIFY(!r.ok());
    QCOMPARE(r.error.problem, FileProblem::CannotOpen);
  }

  void calibrationFileWithSensFactorIsApplied_data() {
    QTest::addColumn<QByteArray>("text");
    // The factor has no digit before its decimal point. It must not shift the offsets: all rows
    // expect the same result, with or without it.
    QTest::newRow("Sens Factor line")
        << QByteArray("Sens Factor =-.7dB, SERNO: 7000123\n100 1.0\n1000 0\n10000 -2.0\n");
    QTest::newRow("quoted Sens Factor, tabs") << QByteArray(
        "\"Sens Factor =-1.2dB, AGain =0dB, SERNO: 7001234\"\n100\t1,0\n1000\t0\n10000\t-2,0\n");
    QTest::newRow("comments, no Sens Factor") << QByteArray("* mic cal\n100 1.0\n1000 0\n10000 -2.0\n");
  }
  void calibrationFileWithSensFactorIsApplied() {
    QFETCH(QByteArray, text);
    const auto cal = ReadCalibrationText(text.toStdString(), "mic");
    QVERIFY2(cal.ok(), qPrintable(QString::number(cal.error.line)));
    // All levels start at 0 dB, so each result is the calibration offset with its sign turned: -2
    // at 10 kHz gives +2. 316.2278 is sqrt(100 * 1000), rounded, hence the tolerance in its check.
    Measurement m{"room", {50, 100, 316.2278, 1000, 10000, 20000}, {0, 0, 0, 0, 0, 0}, {}};
    ApplyCalibration(m, *cal.measurement);
    QCOMPARE(m.magnitudeDb[0], -1.0);  // below the calibration: its first offset
    QCOMPARE(m.magnitudeDb[1], -1.0);
    QVERIFY(std::fabs(m.magnitudeDb[2] + 0.5) < 1e-6);  // halfway between 100 Hz and 1 kHz on a log axis
    QCOMPARE(m.magnitudeDb[3], 0.0);
    QCOMPARE(m.magnitudeDb[4], 2.0);
    QCOMPARE(m.magnitudeDb[5], 2.0);  // above it: its last offset
  }

  // The same line that is accepted ahead of the data is an error once a point has been read.
  void sensFactorOnlyAllowedFirst() {
    const auto r = ReadCalibrationText("100 1\nSens Factor =-.7dB\n", "mic");
    QVERIFY(!r.ok());
    QCOMPARE(r.error.line, 2);
  }

  void writtenTextReadsBack() {
    // 20.2 has no exact binary form, so the text needs enough digits to give back the identical
    // double. Rounding to whole hertz would also turn 20 and 20.2 into a repeated frequency, which
    // the reader refuses.
    Measurement m{"kitchen", {20, 20.2, 1000, 19999.5}, {-3.125, 0, 1.5, -40.25}, {0, 10.5, -179.25, 90}};
    const auto r = ReadMeasurementText(WriteMeasurementText(m), "kitchen");
    QVERIFY(r.ok());
    QCOMPARE(r.measurement->frequencyHz, m.frequencyHz);
    QCOMPARE(r.measurement->magnitudeDb, m.magnitudeDb);
    QCOMPARE(r.measurement->phaseDeg, m.phaseDeg);
    // Without phase the text must have no phase column at all; a column of zeros would read back
    // as a phase.
    m.phaseDeg.clear();
    QVERIFY(ReadMeasurementText(WriteMeasurementText(m), "k").measurement->phaseDeg.empty());
  }

  void writingToAFolderThatIsNotThereLeavesNoFile() {
    QTemporaryDir dir;
    const std::filesystem::path good = dir.filePath("m.txt").toStdString();
    Measurement m{"m", {100, 200}, {1, 2}, {}};
    // Writing the same measurement to an existing folder first shows that the later failure comes
    // from the path.
    QCOMPARE(WriteMeasurementFile(good, m).problem, FileProblem::None);
    QVERIFY(ReadMeasurementFile(good).ok());
    QCOMPARE(ReadMeasurementFile(good).measurement->name, std::string("m"));
    const std::filesystem::path bad = dir.filePath("missing/m.txt").toStdString();
    QCOMPARE(WriteMeasurementFile(bad, m).problem, FileProblem::CannotWrite);
    QVERIFY(!std::filesystem::exists(bad));
  }

  void smoothingAgainstAHandComputedCase() {
    // 1/3 octave: each point averages the powers within 2^(+-1/6) (x 0.891 .. 1.122) of it.
    const Measurement m{"m", {100, 105, 110, 120}, {0, 10, 0, 0}, {1, 2, 3, 4}};
    // The powers are 1, 10, 1 and 1. For 100 Hz the window ends at 112.2, so the mean is 12 / 3 =
    // 4, or 6.02 dB; averaging the decibels would give 3.33. For 120 Hz it starts at 106.9 and
    // leaves out the loud 105.
    const Measurement s = Smooth(m, 3);
    QVERIFY(std::fabs(s.magnitudeDb[0] - 10 * std::log10(12.0 / 3)) < 1e-9);  // 100, 105, 110
    QVERIFY(std::fabs(s.magnitudeDb[1] - 10 * std::log10(12.0 / 3)) < 1e-9);  // 100, 105, 110
    QVERIFY(std::fabs(s.magnitudeDb[2] - 10 * std::log10(13.0 / 4)) < 1e-9);  // all four
    QVERIFY(std::fabs(s.magnitudeDb[3] - 0.0) < 1e-9);                        // 110, 120
    // Smoothing leaves the phase untouched, and a fraction of 0 means no smoothing.
    QCOMPARE(s.phaseDeg, m.phaseDeg);
    QCOMPARE(Smooth(m, 0).magnitudeDb, m.magnitudeDb);
  }

  void alignmentBringsABandToZero() {
    // The result is the offset to add, so it has the opposite sign of the band's level: about -4.2
    // dB here. The points at 100 and 8000 Hz are far off that level and would show if they were
    // counted. The band 3000 .. 5000 holds no point; its middle is the geometric one, 3873 Hz, not
    // 4000.
    const Measurement m{"m", {100, 500, 1000, 2000, 8000}, {10, 3, 6, 3, -20}, {}};
    // 500 .. 2000 Hz: powers 2, 4, 2 (3, 6 and 3 dB), mean 2.667.
    QVERIFY(std::fabs(AlignmentOffset(m, 500, 2000) +
                      10 * std::log10((std::pow(10, 0.3) * 2 + std::pow(10, 0.6)) / 3)) < 1e-9);
    // No point inside: the level at the band's middle (interpolated over log frequency).
    QVERIFY(std::fabs(AlignmentOffset(m, 3000, 5000) - (-MagnitudeAt(m, std::sqrt(3000.0 * 5000)))) < 1e-9);
    // An empty measurement gives an offset of 0, not the NaN of a mean over no points.
    QCOMPARE(AlignmentOffset(Measurement{}, 500, 2000), 0.0);
  }

  void smoothingKeepsSmallValuesAfterLargeOnes() {
    // A loud low end followed by a very quiet top must not lose the quiet points to rounding.
    Measurement m;
    // 200 points per octave over ten octaves, with the drop halfway. In power, 60 dB is 1e6 and
    // -80 dB is 1e-8. One running sum would reach 1e9 after the loud half, where neighbouring
    // doubles are about 1.2e-7 apart, so adding 1e-8 would change nothing.
    for (int i = 0; i < 2000; ++i) {
      m.frequencyHz.push_back(20 * std::exp2(i / 200.0));
      m.magnitudeDb.push_back(i < 1000 ? 60.0 : -80.0);
    }
    const Measurement s = Smooth(m, 48);
    // The last point lies far beyond the drop, and its 1/48 octave window reaches only about two
    // points to each side, so it must read exactly the quiet level.
    QVERIFY(std::fabs(s.magnitudeDb[1999] + 80) < 1e-6);
    QVERIFY(std::fabs(s.magnitudeDb[0] - 60) < 1e-6);
  }
};

// The tests need no event loop, so no application object is created.
QTEST_APPLESS_MAIN(MeasurementFileTest)
#include "tst_measurementfile.moc"
