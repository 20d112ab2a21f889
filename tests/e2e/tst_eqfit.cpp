// `sonexa-cli eq fit` as installers run it: the built tool on measurement files, without a processor and
// with --apply against the simulated processor on a pseudo-terminal. JSON and filter text of the fit, exit
// statuses of bad options and unusable files (nothing sent), and an applied fit that leaves the bands in
// use alone and writes what it printed.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>

#include "CliRun.h"
#include "autoeq/AutoEq.h"
#include "device/qt/SimulatorHost.h"
#include "model/ValueTables.h"
#include "presets/FilterText.h"

using namespace sonexa;
using sonexa::device::SimulatedProcessor;
using sonexa::device::SimulatorHost;

using namespace clie2e;

namespace {

// The simulated processor on its line, and the tool run against it.
struct Rig {
  // The trace lambda captures `this`, so a Rig has to stay where it was built: a copied or moved
  // one would leave the callback pointing at the old object. A host that cannot start ends the
  // whole run through qFatal, because a constructor has no way to fail a QtTest case.
  Rig() {
    if (!host.start()) qFatal("pseudo-terminal: %s", qPrintable(host.errorString()));
    host.setTrace([this](bool incoming, const std::vector<std::uint8_t>& bytes) {
      if (incoming)
        fromPc.append(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()));
    });
  }

  // The port arguments go in front of `args`, so a test lists only the command and its options and
  // still reaches this rig's own pseudo-terminal.
  Run run(const QStringList& args) { return RunCli(OnlyPort(host.slavePath()) + args); }

  SimulatedProcessor& proc() { return host.processor(); }

  SimulatorHost host;
  // Raw bytes in order of arrival, added to by the trace and never cleared. Since every run that
  // checks it has a fresh Rig, an empty array means the tool sent nothing at all.
  QByteArray fromPc;
};

// Reads a snapshot instead of the live processor, which lets a test compare the same word before
// and after a run.
int Word(const device::MemoryImage& image, int block, int index) {
  return image.at(std::size_t(block)).at(std::size_t(index));
}

// Builds a peaking band from raw words, not from Hz and dB. Gain 120 is 0 dB and a step is 0.2 dB,
// so Peak(60, 90, 16) cuts by (90 - 120) / 5 = -6 dB.
EqBand Peak(int frequency, int gain, int q) {
  return EqBand{1, frequency, gain, q, 10};
}

// A measurement file of a room that the EQ `eq` would make flat: 75 dB less the EQ, 48 points an octave.
QString WriteRoom(const QTemporaryDir& dir, const std::vector<EqBand>& eq) {
  const QString path = dir.filePath(QStringLiteral("room.txt"));
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(path));
  f.write("* a room made as the inverse of a known EQ\n");
  // Multiplying by the 48th root of two spaces the points evenly on a logarithmic axis, giving
  // roughly 500 of them between 15 Hz and 22 kHz.
  for (double hz = 15.0; hz <= 22000.0; hz *= std::exp2(1.0 / 48)) {
    double db = 75.0;
    // Subtracting the response turns each cut into a hump of the same size: a lone -6 dB peak
    // leaves the room at 81 dB at its centre. A fit that finds `eq` again therefore ends up flat.
    for (const EqBand& b : eq) db -= autoeq::BandResponseDb(b, hz);
    f.write(QByteArray::number(hz, 'f', 3) + ' ' + QByteArray::number(db, 'f', 4) + '\n');
  }
  // The QFile is closed as it goes out of scope here, so the text is complete on disk before a
  // test starts the tool.
  return path;
}

}  // namespace

// QtTest runs each private slot as a test, and feeds refusalsSendNothing one row at a time from
// the _data slot of the same name. Tests build their own Rig and folder, so nothing carries over
// from one to the next.
class TestEqFitCli : public QObject {
  Q_OBJECT

 private slots:
  // The rig is here only to prove a negative: without --apply the fit has to work from the file
  // alone, though a processor is within reach.
  void fitWithoutAProcessorPrintsTheBandsAsHeld() {
    Rig rig;
    QTemporaryDir dir;
    const QString room = WriteRoom(dir, {Peak(60, 90, 16), Peak(96, 100, 20), Peak(130, 110, 12)});
    const QString filters = dir.filePath(QStringLiteral("fit.txt"));
    const Run run = rig.run({QStringLiteral("--json"), QStringLiteral("eq"), QStringLiteral("fit"),
                             QStringLiteral("music"), room, QStringLiteral("--output"), filters});
    QVERIFY2(run.exitCode == 0, Explain(run));
    QVERIFY(rig.fromPc.isEmpty());  // no port was even opened
    QCOMPARE(rig.proc().counters().framesReceived, 0);

    const QJsonObject json = run.object();
    QCOMPARE(json.value(QStringLiteral("page")).toString(), QStringLiteral("music"));
    // The default of true makes a missing "applied" key fail the check instead of passing as
    // false.
    QCOMPARE(json.value(QStringLiteral("applied")).toBool(true), false);
    QVERIFY(json.value(QStringLiteral("rms_before")).toDouble() > 2.0);
    QVERIFY2(json.value(QStringLiteral("rms_after")).toDouble() <= 0.3, run.out);
    const QJsonArray bands = json.value(QStringLiteral("bands")).toArray();
    QVERIFY(!bands.isEmpty() && bands.size() <= 15);
    // Every band as the processor holds it: a band type, table entries and a 0.2 dB gain step.
    for (const QJsonValue& v : bands) {
      const QJsonObject b = v.toObject();
      QVERIFY(QStringList({"PEQ", "LSEQ", "HSEQ"}).contains(b.value(QStringLiteral("type")).toString()));
      const double hz = b.value(QStringLiteral("frequency")).toDouble();
      // The value has been through decimal text in the JSON, hence a small tolerance instead of an
      // exact match with the table entry.
      QVERIFY2(std::any_of(FrequencyTable.begin(), FrequencyTable.end(),
                           [&](const TableEntry& e) { return std::fabs(e.value - hz) < 1e-3; }),
               qPrintable(QString::number(hz)));
      const double q = b.value(QStringLiteral("q")).toDouble();
      QVERIFY(std::any_of(QTable.begin(), QTable.end(),
                          [&](const TableEntry& e) { return std::fabs(e.value - q) < 1e-3; }));
      const double gain = b.value(QStringLiteral("gain")).toDouble();
      // Gain times five is a whole number only on the 0.2 dB grid: -5.8 gives -29, while -5.7
      // gives -28.5. The lower limit of -24 dB is raw 0, since (0 - 120) / 5 = -24.
      QVERIFY(std::fabs(gain * 5 - std::round(gain * 5)) < 1e-6 && gain <= 3.0 && gain >= -24.0);
    }
    // The filter text holds the same bands, in the form eq import reads.
    QFile f(filters);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const presets::FilterTextRead text = presets::ReadFilterText(f.readAll().toStdString());
    QVERIFY(text.ok());
    QCOMPARE(int(text.text.filters.size()), int(bands.size()));
    // Compared by position, so the filter text must list the bands in the same order as the JSON.
    for (int i = 0; i < bands.size(); ++i) {
      QCOMPARE(text.text.filters[std::size_t(i)].frequency,
               bands[i].toObject().value(QStringLiteral("frequency")).toDouble());
      QCOMPARE(text.text.filters[std::size_t(i)].gain,
               bands[i].toObject().value(QStringLiteral("gain")).toDouble());
    }
  }

  void refusalsSendNothing_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("measurement");  // "room", "missing", "damaged", "short"
    // Options that are wrong in themselves expect 1; files that cannot be read, used or written
    // expect 3.
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    QTest::newRow("range upside down")
        << QStringList{"--range", "500,20"} << "room" << 1 << "--range takes LO,HI";
    QTest::newRow("more bands than the page has")
        << QStringList{"--bands", "11"} << "room" << 1 << "from 1 to 10";
    QTest::newRow("a boost in words") << QStringList{"--max-boost", "lots"} << "room" << 1 << "--max-boost";
    QTest::newRow("no measurement file") << QStringList{} << "missing" << 3 << "cannot be read";
    QTest::newRow("a damaged measurement") << QStringList{} << "damaged" << 3 << "line 3: not a number";
    // The "short" file has points from 20 to 40 Hz only, so none of them falls between 2000 and
    // 8000 Hz.
    QTest::newRow("a measurement that misses the range")
        << QStringList{"--range", "2000,8000"} << "short" << 3 << "covers too little of the range";
    QTest::newRow("an unreadable target")
        << QStringList{"--target", "missing.txt"} << "room" << 3 << "cannot be read";
    QTest::newRow("an output in a missing folder")
        << QStringList{"--output", "no/such/folder/f.txt"} << "room" << 3 << "no/such/folder";
  }
  void refusalsSendNothing() {
    QFETCH(QStringList, options);
    QFETCH(QString, measurement);
    QFETCH(int, status);
    QFETCH(QString, message);
    // Each row runs with and without --apply. With it the tool has a reason to talk to the
    // processor, so the empty fromPc shows that the refusal came before any byte was sent.
    for (const bool apply : {false, true}) {
      Rig rig;
      QTemporaryDir dir;
      QString file = WriteRoom(dir, {Peak(60, 90, 16)});
      if (measurement == QLatin1String("missing")) file = dir.filePath(QStringLiteral("none.txt"));
      if (measurement != QLatin1String("room") && measurement != QLatin1String("missing")) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Both texts replace the generated room. The damaged one breaks at "40 x", its third line,
        // which is the line number the expected message names.
        f.write(measurement == QLatin1String("damaged") ? "20 1\n30 2\n40 x\n" : "20 1\n30 2\n40 1\n");
      }
      QStringList args{QStringLiteral("eq"), QStringLiteral("fit"), QStringLiteral("main-l"), file};
      for (QString option : options) {
        // File names from the table are moved into the temporary folder, so the outcome does not
        // depend on the working directory. The full path still contains "no/such/folder", which
        // the message check looks for.
        if (option.contains(QLatin1Char('/')) || option == QLatin1String("missing.txt"))
          option = dir.filePath(option);
        args << option;
      }
      if (apply) args << QStringLiteral("--apply");
      const Run run = rig.run(args);
      QVERIFY2(run.exitCode == status, Explain(run));
      // Exactly one newline means the whole complaint is a single line, with no usage text or
      // second error after it.
      QVERIFY2(run.err.startsWith(QStringLiteral("sonexa-cli: ")) && run.err.contains(message) &&
                   run.err.count(QLatin1Char('\n')) == 1,
               qPrintable(run.err));
      QVERIFY(run.out.isEmpty());
      QVERIFY(rig.fromPc.isEmpty());
    }
  }

  void appliedFitLeavesBandsInUseAndWritesWhatItPrinted() {
    Rig rig;
    SimulatedProcessor& proc = rig.proc();
    // Main output left of output mode 0 (block 6, bands from index 21): bands 1 and 4 carry the
    // installer's settings, the others are flat or bypassed.
    const int base = 21;
    // Starts with every band at 0 dB, and band 8 bypassed as well, so that all ten are free until
    // the lines below put two of them to use.
    for (int band = 0; band < 10; ++band) {
      proc.setWord(6, EqBandAddress(base, band, kEqType), band == 7 ? 0 : 1);
      proc.setWord(6, EqBandAddress(base, band, kEqFrequency), static_cast<uint16_t>(40 + 25 * band));
      proc.setWord(6, EqBandAddress(base, band, kEqGain), 120);
      proc.setWord(6, EqBandAddress(base, band, kEqPeakQ), 16);
      proc.setWord(6, EqBandAddress(base, band, kEqShelfQ), 10);
    }
    // Band 1 becomes a -3 dB peak and band 4 a +2 dB high shelf. Eight bands stay free, and
    // --bands 4 uses at most half of them, so some free bands must also come through unchanged.
    proc.setWord(6, EqBandAddress(base, 0, kEqGain), 105);
    proc.setWord(6, EqBandAddress(base, 3, kEqType), 3);
    proc.setWord(6, EqBandAddress(base, 3, kEqGain), 130);
    // Taken after the setup and before the run, so that any later difference is the tool's doing.
    const device::MemoryImage before = proc.memory();

    QTemporaryDir dir;
    const QString room = WriteRoom(dir, {Peak(70, 95, 18), Peak(110, 105, 24)});
    const Run run = rig.run({QStringLiteral("--json"), QStringLiteral("eq"), QStringLiteral("fit"),
                             QStringLiteral("main-l"), room, QStringLiteral("--bands"), QStringLiteral("4"),
                             QStringLiteral("--apply")});
    QVERIFY2(run.exitCode == 0, Explain(run));
    const QJsonObject json = run.object();
    QCOMPARE(json.value(QStringLiteral("applied")).toBool(), true);
    const QJsonArray bands = json.value(QStringLiteral("bands")).toArray();
    QVERIFY(!bands.isEmpty() && bands.size() <= 4);
    QVERIFY(json.value(QStringLiteral("rms_after")).toDouble() <
            json.value(QStringLiteral("rms_before")).toDouble());
    QCOMPARE(proc.counters().protocolErrors(), 0);

    const device::MemoryImage after = proc.memory();
    std::vector<bool> fitted(10, false);
    for (const QJsonValue& v : bands) {
      const QJsonObject b = v.toObject();
      // The JSON numbers bands from 1, the address helpers from 0.
      const int band = b.value(QStringLiteral("band")).toInt() - 1;
      QVERIFY2(band != 0 && band != 3, "a band in use was refitted");
      fitted[std::size_t(band)] = true;
      const int type = Word(after, 6, EqBandAddress(base, band, kEqType));
      const int frequency = Word(after, 6, EqBandAddress(base, band, kEqFrequency));
      const int gain = Word(after, 6, EqBandAddress(base, band, kEqGain));
      // Peaks and shelves keep their Q in separate words, so the band's type decides which one the
      // fit must have written.
      const int q = Word(after, 6, EqBandAddress(base, band, type >= 2 ? kEqShelfQ : kEqPeakQ));
      QCOMPARE(QString::fromLatin1(type == 1   ? "PEQ"
                                   : type == 2 ? "LSEQ"
                                               : "HSEQ"),
               b.value(QStringLiteral("type")).toString());
      QVERIFY(std::fabs(frequencyHz(frequency) - b.value(QStringLiteral("frequency")).toDouble()) < 1e-3);
      QCOMPARE((gain - 120) / 5.0, b.value(QStringLiteral("gain")).toDouble());
      QVERIFY(std::fabs(qValue(q) - b.value(QStringLiteral("q")).toDouble()) < 1e-3);
    }
    // Nothing else of the processor's memory moved: the bands in use, the free bands left over, every
    // other block.
    for (int block = 0; block < 31; ++block)
      for (int index = 0; index < 165; ++index) {
        // Bands take five words each from index 21: index 44 gives (44 - 21) / 5 = 4, the fifth
        // band. The range tests must come first, as index 71 would give 10, past the end of
        // `fitted`, and index 20 would round to band 0.
        const bool inFittedBand =
            block == 6 && index >= base && index < base + 50 && fitted[std::size_t((index - base) / 5)];
        if (!inFittedBand) QCOMPARE(Word(after, block, index), Word(before, block, index));
      }
    // The tool's own count has to agree with the words the processor took in, so a write that goes
    // uncounted or does not arrive shows up here.
    QCOMPARE(json.value(QStringLiteral("writes")).toInt(), int(proc.counters().wordWrites));
  }
};

QTEST_MAIN(TestEqFitCli)
#include "tst_eqfit.moc"
