// EQ import and export as filter text end to end against the simulated processor: a measurement
// program's ten filters imported onto the main right output write exactly their words, in block order,
// one per acknowledgement, and the graph shows them; an export imported back leaves the processor's
// memory as it was.

#include <QDir>
#include <QFile>
#include <QtTest>

#include "ProgramRig.h"
#include "graph/qt/GraphArea.h"
#include "model/PageSelection.h"
#include "model/ParameterImage.h"
#include "model/ValueTables.h"

using namespace sonexa;
using e2e::ProgramRig;
using Write = QPair<int, int>;

namespace {

constexpr int kMainRight = 9;

// Ten filters as a measurement program exports them: a Bessel high-pass, seven EQ filters, one switched
// off, and a low-pass.
const char* const kTenFilters =
    "Filter Settings file\n"
    "\n"
    "Room EQ V5.20\n"
    "Equaliser: Generic\n"
    "Preamp: -5.0 dB\n"
    "Filter  1: ON  HPQ      Fc   30.1 Hz                  Q 0.577\n"
    "Filter  2: ON  PK       Fc   45.3 Hz  Gain  -5.0 dB  Q 6.800\n"
    "Filter  3: ON  PK       Fc   62.5 Hz  Gain  -8.2 dB  Q 4.000\n"
    "Filter  4: ON  LSC      Fc  105.0 Hz  Gain   3.0 dB  Q 0.707\n"
    "Filter  5: ON  PK       Fc    250 Hz  Gain  -2.4 dB  Q 2.000\n"
    "Filter  6: OFF PK       Fc    500 Hz  Gain   6.0 dB  Q 1.000\n"
    "Filter  7: ON  PK       Fc   1000 Hz  Gain   1.4 dB  Q 1.410\n"
    "Filter  8: ON  PK       Fc   4000 Hz  Gain  -3.0 dB  Q 3.000\n"
    "Filter  9: ON  HSC      Fc   8000 Hz  Gain  -4.6 dB  Q 1.000\n"
    "Filter 10: ON  LP       Fc  16000 Hz\n";

// Sets the five fields of an output band of `block`.
void OutputBand(device::SimulatedProcessor& p, int block, int band, int type, int frequency, int gain) {
  const int base = EqBaseTable[static_cast<std::size_t>(block)];
  p.setWord(block, EqBandAddress(base, band, kEqType), static_cast<uint16_t>(type));
  p.setWord(block, EqBandAddress(base, band, kEqFrequency), static_cast<uint16_t>(frequency));
  p.setWord(block, EqBandAddress(base, band, kEqGain), static_cast<uint16_t>(gain));
  p.setWord(block, EqBandAddress(base, band, kEqPeakQ), 16);
  p.setWord(block, EqBandAddress(base, band, kEqShelfQ), 10);
}

// A processor whose EQs hold values everywhere inside the ranges their pages show: bands of every type,
// the last bands of each EQ bypassed, Bessel, Butterworth or Linkwitz-Riley high-passes and the low-passes
// off; the outputs under manual control.
void FillProcessor(device::SimulatedProcessor& p) {
  for (int block = 0; block <= 27; ++block) {
    const int bands = EqBandCountTable[static_cast<std::size_t>(block)];
    const int base = EqBaseTable[static_cast<std::size_t>(block)];
    const int floor = block == 1 ? 60 : 0;
    for (int b = 0; b < bands; ++b) {
      const int type = b < bands - 2 ? 1 + (b + block) % 3 : 0;
      p.setWord(block, EqBandAddress(base, b, kEqType), static_cast<uint16_t>(type));
      p.setWord(block, EqBandAddress(base, b, kEqFrequency),
                static_cast<uint16_t>((31 + 47 * b + block) % 362));
      p.setWord(block, EqBandAddress(base, b, kEqGain),
                static_cast<uint16_t>(floor + (13 + 23 * b + block) % (181 - floor)));
      p.setWord(block, EqBandAddress(base, b, kEqPeakQ), static_cast<uint16_t>((7 + 11 * b) % 101));
      p.setWord(block, EqBandAddress(base, b, kEqShelfQ), static_cast<uint16_t>((3 + 5 * b) % 25));
    }
  }
  // High-pass types 2..4 at a frequency, low-pass off: music (4..7), microphones (9..12), outputs (16..19).
  const auto filters = [&p](int block, int first, int type) {
    p.setWord(block, first, static_cast<uint16_t>(type));
    p.setWord(block, first + 1, static_cast<uint16_t>(20 + block));
    p.setWord(block, first + 2, 0);
    p.setWord(block, first + 3, 361);
  };
  filters(0, 4, 2);
  filters(2, 9, 3);
  filters(3, 9, 4);
  for (int block = 6; block <= 23; ++block) filters(block, 16, 2 + block % 3);
  p.setWord(0, kManualFlagIndex, 1);
}

// The processor's whole parameter memory: every row whole (an output page's last shelf Q lies at the
// index equal to its block's size).
QList<int> Memory(device::SimulatedProcessor& p) {
  QList<int> words;
  for (int block = 0; block < kDataBlockCount; ++block)
    for (int index = 0; index < kRowCells; ++index) words.append(p.word(block, index));
  return words;
}

}  // namespace

class EqTextEndToEnd : public QObject {
  Q_OBJECT

  std::unique_ptr<ProgramRig> rig_;
  QTemporaryDir files_;

  // Waits until every write has left and the processor has taken it.
  QList<Write> settledWrites() {
    auto& link = rig_->program->link.controller();
    if (!QTest::qWaitFor([&] { return link.pipeline().Queue().Empty() && link.linkSignals().AckReceived; },
                         10000))
      qWarning("writes still waiting");
    if (!rig_->settle()) qWarning("no keep-alive came back");
    const QList<Write> out = rig_->writes();
    rig_->fromPc.clear();
    return out;
  }
  void showPage(const QString& tab, const QString& channel) {
    rig_->press(tab.toLatin1().constData());
    if (!channel.isEmpty()) rig_->press(channel.toLatin1().constData());
    settledWrites();
  }
  QWidget* point(int index) { return rig_->program->window.views().graph.area->point(index); }

 private slots:
  void initTestCase() {
    rig_ = std::make_unique<ProgramRig>();
    device::SimulatedProcessor& p = rig_->processor();
    FillProcessor(p);
    OutputBand(p, kMainRight, 7, 1, 150, 140);  // band 8: a peak, made flat by the import
    OutputBand(p, kMainRight, 8, 0, 200, 150);  // band 9: bypassed, left as it is
    OutputBand(p, kMainRight, 9, 2, 250, 100);  // band 10: a shelf, made flat
    QVERIFY(rig_->start());
  }

  void tenFiltersOntoTheMainRightOutput() {
    device::SimulatedProcessor& p = rig_->processor();
    showPage(QStringLiteral("FormMAINTabBtn"), QStringLiteral("RightBtn"));
    QCOMPARE(rig_->program->model.selection().CurrentOutputBlock, kMainRight);
    const QList<int> before = Memory(p);

    const QString path = QDir(files_.path()).filePath(QStringLiteral("room.txt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(kTenFilters);
    file.close();
    rig_->chosenFile = path;
    rig_->find<QAction>("EQImportAction")->trigger();
    QCOMPARE(rig_->messages, QStringList());
    const QList<Write> writes = settledWrites();

    const auto at = [](int index, int value) { return Write(MakeAddress(kMainRight, index), value); };
    const QList<Write> expected = {
        at(16, 2), at(17, 22),  at(18, 3),   at(19, 348),  // HPQ Q 0.577: 12dB Bessel 30.1 Hz; LP 16000 Hz
        at(21, 1), at(22, 43),  at(23, 95),  at(24, 49),   // PK 45.3 Hz → 45.1, -5.0 dB, Q 6.8 → 6.70
        at(26, 1), at(27, 60),  at(28, 79),  at(29, 40),   // PK 62.5 Hz, -8.2 dB, Q 4.00
        at(31, 2), at(32, 87),  at(33, 135), at(35, 10),   // LSC 105.0 Hz, +3.0 dB, shelf Q 0.71
        at(36, 1), at(37, 132), at(38, 108), at(39, 28),   // PK 250 Hz, -2.4 dB, Q 2.00
        at(41, 1), at(42, 204), at(43, 127), at(44, 22),   // PK 1000 Hz, +1.4 dB, Q 1.41 → 1.40
        at(46, 1), at(47, 276), at(48, 105), at(49, 35),   // PK 4000 Hz, -3.0 dB, Q 3.00
        at(51, 3), at(52, 312), at(53, 97),  at(55, 16),   // HSC 8000 Hz, -4.6 dB, shelf Q 1.00
        at(56, 1), at(58, 120),                            // band 8 flat
        at(66, 1), at(68, 120),                            // band 10 flat; band 9 stays bypassed
    };
    QCOMPARE(writes, expected);
    // The processor holds exactly these words and nothing else changed.
    QList<int> after = before;
    for (const Write& w : expected) after[AddressBlock(w.first) * kRowCells + AddressIndex(w.first)] = w.second;
    QCOMPARE(Memory(p), after);
    QCOMPARE(p.counters().checksumErrors + p.counters().malformedFrames + p.counters().unknownAddresses, 0);

    // The graph shows the bands and filters where their values put them.
    const graph::GraphArea* area = rig_->program->window.views().graph.area;
    const graph::PageGraph& shown = rig_->program->graph.pageGraph();
    const struct {
      int point;
      int frequency;
      double gain;
    } bands[] = {{0, 43, -5.0},  {1, 60, -8.2}, {2, 87, 3.0},  {3, 132, -2.4}, {4, 204, 1.4}, {5, 276, -3.0},
                 {6, 312, -4.6}, {7, 150, 0.0}, {9, 250, 0.0}, {20, 22, 0.0},  {21, 348, 0.0}};
    for (const auto& b : bands) {
      const QWidget* p = point(b.point);
      const QString where = QStringLiteral("point %1").arg(b.point);
      QVERIFY2(p->isVisible(), qPrintable(where));
      QVERIFY2(std::abs(p->x() + graph::kPointHalf - area->FreqToX(frequencyHz(b.frequency))) <= 1.0,
               qPrintable(where));
      QVERIFY2(std::abs(p->y() + graph::kPointHalf - area->DbToY(b.gain)) <= 1.0, qPrintable(where));
    }
    QCOMPARE(shown.slot(0).q, qValue(49));
    QCOMPARE(shown.slot(2).q, qValue(10));
    // The total curve dips at 62.5 Hz by about the cut there and lifts at 105 Hz.
    const auto curveAt = [&](double hz) {
      const int x = qRound(area->FreqToX(hz));
      const graph::CurvePoints& curve = shown.curvePoints();
      const auto nearest = std::min_element(curve.begin(), curve.end(), [x](const auto& a, const auto& b) {
        return std::abs(a.x - x) < std::abs(b.x - x);
      });
      return area->YToDb(nearest->y);
    };
    QVERIFY2(curveAt(62.5) < -6.0, qPrintable(QString::number(curveAt(62.5))));
    QVERIFY2(curveAt(1000) > 0.5, qPrintable(QString::number(curveAt(1000))));
  }

  // What a page exports reads back onto it without changing a word of the processor's memory.
  void exportThenImportChangesNothing_data() {
    QTest::addColumn<QString>("tab");
    QTest::addColumn<QString>("channel");
    QTest::newRow("music") << "FormMusTabBtn"
                           << "";
    QTest::newRow("dynamic EQ") << "FormDYNBtn"
                                << "";
    QTest::newRow("microphone B") << "FormMICBTabBtn"
                                  << "";
    QTest::newRow("main left") << "FormMAINTabBtn"
                               << "LeftBtn";
    QTest::newRow("surround left") << "FormSURTabBtn"
                                   << "LeftBtn";
    QTest::newRow("subwoofer") << "FormSUBTabBtn"
                               << "";
  }
  void exportThenImportChangesNothing() {
    QFETCH(QString, tab);
    QFETCH(QString, channel);
    showPage(tab, channel);
    const QList<int> before = Memory(rig_->processor());
    rig_->chosenFile = QDir(files_.path()).filePath(QTest::currentDataTag() + QStringLiteral(".txt"));
    rig_->find<QAction>("EQExportAction")->trigger();
    QCOMPARE(rig_->messages, QStringList());
    rig_->find<QAction>("EQImportAction")->trigger();
    QCOMPARE(rig_->messages, QStringList());
    const QList<Write> writes = settledWrites();
    QVERIFY(!writes.isEmpty());
    QCOMPARE(Memory(rig_->processor()), before);
  }
};

QTEST_MAIN(EqTextEndToEnd)
#include "tst_eqtext.moc"
