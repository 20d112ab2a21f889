// The automatic EQ of the window end to end against the simulated processor: a fit of the main right
// output, applied from the measurement panel, leaves the processor holding exactly the fitted bands (the
// band in use untouched, nothing else changed); one undo leaves its memory as it was before.

#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include "ProgramRig.h"
#include "autoeq/AutoEq.h"
#include "model/PageSelection.h"
#include "model/ParameterImage.h"

using namespace sonexa;
using e2e::ProgramRig;

namespace {

constexpr int kMainRight = 9;

// A room: 80 dB with a 7 dB mode at 63 Hz and a broad 3 dB rise around 160 Hz.
measure::Measurement Room() {
  measure::Measurement m;
  m.name = "main right";
  for (int i = 0; i <= 480; ++i) {
    const double f = 20 * std::exp2(i / 48.0);
    m.frequencyHz.push_back(f);
    m.magnitudeDb.push_back(80 + 7 * std::exp(-std::pow(std::log2(f / 63), 2) * 12) +
                            3 * std::exp(-std::pow(std::log2(f / 160), 2) * 2));
  }
  return m;
}

EqBand ProcessorBand(device::SimulatedProcessor& p, int block, int band) {
  const int base = EqBaseTable[static_cast<std::size_t>(block)];
  const auto word = [&](int field) { return int(p.word(block, EqBandAddress(base, band, field))); };
  return {word(kEqType), word(kEqFrequency), word(kEqGain), word(kEqPeakQ), word(kEqShelfQ)};
}

// The processor's whole parameter memory: each block up to and including the index of its size (the
// outputs' last band keeps its shelf Q there).
QList<int> Memory(device::SimulatedProcessor& p) {
  QList<int> words;
  for (int block = 0; block < kDataBlockCount; ++block)
    for (int index = 0; index <= BlockSizeTable[static_cast<std::size_t>(block)]; ++index)
      words.append(p.word(block, index));
  return words;
}

QString BandText(const EqBand& b) {
  return QStringLiteral("%1 %2 %3 %4 %5").arg(b.type).arg(b.frequency).arg(b.gain).arg(b.peakQ).arg(b.shelfQ);
}

}  // namespace

class AutoEqEndToEnd : public QObject {
  Q_OBJECT

  // Waits until every write has left and the processor has taken it.
  static bool settled(ProgramRig& rig) {
    auto& link = rig.program->link.controller();
    return QTest::qWaitFor([&] { return link.pipeline().Queue().Empty() && link.linkSignals().AckReceived; },
                           10000) &&
           rig.settle();
  }

 private slots:
  void applyThenUndoOnTheMainRightOutput() {
    ProgramRig rig;
    device::SimulatedProcessor& p = rig.processor();
    p.setWord(0, kManualFlagIndex, 1);  // the outputs under manual control
    // Band 4 of main right in use: a peak at 1 kHz, -2 dB; the fit must leave it alone.
    const int base = EqBaseTable[kMainRight];
    p.setWord(kMainRight, EqBandAddress(base, 3, kEqType), 1);
    p.setWord(kMainRight, EqBandAddress(base, 3, kEqFrequency), 204);
    p.setWord(kMainRight, EqBandAddress(base, 3, kEqGain), 110);
    QVERIFY(rig.start());
    rig.press("FormMAINTabBtn");
    rig.press("RightBtn");
    QVERIFY(settled(rig));
    QCOMPARE(rig.program->model.selection().CurrentOutputBlock, kMainRight);
    const QList<int> before = Memory(p);
    const EqBand inUse = ProcessorBand(p, kMainRight, 3);

    rig.press("MeasureBtn");
    QDialog* panel = rig.program->measure.panel();
    rig.program->measure.add(Room(), QStringLiteral("R"));
    QCOMPARE(panel->findChild<QListWidget*>("AutoEqBandList")->item(3)->checkState(), Qt::Unchecked);
    QSignalSpy done(&rig.program->autoEq, &ui::AutoEqController::fitFinished);
    panel->findChild<QPushButton*>("AutoEqBtn")->click();
    QVERIFY(done.wait(10000));
    const autoeq::FitResult* preview = rig.program->autoEq.preview();
    QVERIFY(preview);
    const autoeq::FitResult fit = *preview;
    QVERIFY(!fit.fittedBands.empty());
    QVERIFY2(fit.rmsAfterDb < fit.rmsBeforeDb / 2,
             qPrintable(QStringLiteral("%1 -> %2").arg(fit.rmsBeforeDb).arg(fit.rmsAfterDb)));
    // A fit not applied never reaches the processor.
    QVERIFY(rig.settle());
    QCOMPARE(Memory(p), before);

    const int steps = rig.program->history.stack().count();
    panel->findChild<QPushButton*>("AutoEqApplyBtn")->click();
    QCOMPARE(rig.program->history.stack().count(), steps + 1);
    QVERIFY(settled(rig));
    // The processor holds the fitted bands, the band in use as it was, and nothing else changed.
    QList<int> expected = before;
    int blockStart = 0;
    for (int block = 0; block < kMainRight; ++block)
      blockStart += BlockSizeTable[static_cast<std::size_t>(block)] + 1;
    for (int b = 0; b < EqBandCountTable[kMainRight]; ++b) {
      const EqBand& want = fit.bands[std::size_t(b)];
      QCOMPARE(BandText(ProcessorBand(p, kMainRight, b)), BandText(want));
      const int values[] = {want.type, want.frequency, want.gain, want.peakQ, want.shelfQ};
      for (int field = 0; field < kEqFieldCount; ++field)
        expected[blockStart + EqBandAddress(base, b, field)] = values[field];
    }
    QCOMPARE(BandText(ProcessorBand(p, kMainRight, 3)), BandText(inUse));
    QCOMPARE(Memory(p), expected);
    QCOMPARE(p.counters().checksumErrors + p.counters().malformedFrames + p.counters().unknownAddresses, 0);

    // One undo: the processor's memory as it was.
    rig.program->history.undo();
    QVERIFY(settled(rig));
    QCOMPARE(Memory(p), before);
  }
};

QTEST_MAIN(AutoEqEndToEnd)
#include "tst_autoeq.moc"
