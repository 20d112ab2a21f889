// The program against a simulated processor that misbehaves on a live line: spoilt frames, answers
// dribbling in byte by byte, lost acknowledgements and a burst of edits. Each case ends as the user would
// see it: the download complete, every edit on the processor in order, and the PC's image and the
// processor's memory the same.

#include <QSlider>
#include <QtTest>

#include "FaultRig.h"

using namespace sonexa;
using namespace faulte2e;

class FaultsEndToEnd : public QObject {
  Q_OBJECT

 private slots:
  // Frames spoilt on the line during the download are dropped and their blocks asked for again; the
  // download completes with the PC holding exactly what the processor holds.
  void spoiltFramesMidDownload_data() {
    QTest::addColumn<int>("every");
    QTest::addColumn<int>("wordsPerFrame");
    QTest::newRow("every 5th data frame spoilt") << 5 << 125;
    // Every block then comes in two to five frames, and a spoilt one may be any of them.
    QTest::newRow("every 13th spoilt, blocks in frames of 40 words") << 13 << 40;
  }
  void spoiltFramesMidDownload() {
    QFETCH(int, every);
    QFETCH(int, wordsPerFrame);
    device::SimulatorSettings settings;
    settings.faults.corruptEvery = every;
    settings.maxWordsPerFrame = wordsPerFrame;
    linke2e::Rig rig(settings);
    rig.linkBtn->click();
    QTRY_VERIFY_WITH_TIMEOUT(rig.Online() || !rig.messages.isEmpty(), 60000);
    QCOMPARE(rig.messages.size(), 0);
    const auto& proc = rig.host->processor();
    QVERIFY(proc.counters().framesCorrupted > 0);
    QVERIFY2(proc.counters().blockReads > kDataBlockCount, "no block was asked for again");
    QCOMPARE(Differences(rig.image(), rig.stores(), proc), QString());
    QCOMPARE(rig.linkLabel->text(), QStringLiteral("设备已连接"));
    QCOMPARE(proc.counters().protocolErrors(), 0);
  }

  // Answers that reach the PC one byte at a time, with pauses, on the sequencer's own pace.
  void answersInOneBytePieces() {
    device::SimulatorSettings settings;
    settings.faults.chunkMaxBytes = 1;
    settings.faults.chunkGapMs = 2;
    linke2e::Rig rig(settings);
    rig.form->sequencerTimer()->setInterval(kSequencerIntervalMs);
    rig.linkBtn->click();
    QTRY_VERIFY_WITH_TIMEOUT(rig.Online() || !rig.messages.isEmpty(), 60000);
    QCOMPARE(rig.messages.size(), 0);
    QCOMPARE(Differences(rig.image(), rig.stores(), rig.host->processor()), QString());
    // Edits are acknowledged the same way and all of them land.
    for (int v = 0; v < 20; ++v) rig.form->pipeline().SetParameterPaced(MakeAddress(0, v % 7), 100 + v);
    QTRY_COMPARE_WITH_TIMEOUT(int(rig.host->processor().word(0, 19 % 7)), 119, 10000);
    QCOMPARE(Differences(rig.image(), rig.stores(), rig.host->processor()), QString());
    QVERIFY(rig.Online());
  }

  // Lost acknowledgements while a run of writes waits: the unacknowledged write is sent again, the run
  // goes on in order and the processor ends with every last value.
  void droppedAcknowledgementsOnline_data() {
    QTest::addColumn<int>("every");
    QTest::newRow("every 3rd acknowledgement lost") << 3;
    QTest::newRow("every 7th acknowledgement lost") << 7;
  }
  void droppedAcknowledgementsOnline() {
    QFETCH(int, every);
    ProgramRig rig;
    QVERIFY2(rig.start(), qPrintable(StartFailure(rig)));
    rig.program->link.holdTimer()->setInterval(4);
    rig.press("FormEFFTabBtn");
    EditLog log(rig.program->model);
    rig.processor().faults().dropAckEvery = every;
    ExpectReset(log.edits, rig.program->model);
    rig.press("EQResetBtn");  // 35 writes, one per acknowledgement
    QCOMPARE(log.edits.size(), 35);
    QTRY_VERIFY_WITH_TIMEOUT(WithoutRepeats(rig.writes()).size() == log.edits.size(), 30000);
    QVERIFY(rig.settle());
    const QList<Write> writes = rig.writes();
    QCOMPARE(WithoutRepeats(writes), log.edits);
    QVERIFY2(writes.size() > log.edits.size(), "no write was sent again");
    QVERIFY(rig.processor().counters().acksDropped > 0);
    QCOMPARE(Differences(rig), QString());
    QVERIFY(rig.online());
    QCOMPARE(rig.messages, QStringList());
  }

  // 200 drags of the gain bars in one burst: every one reaches the processor, in order, and afterwards
  // the processor holds what the PC holds.
  void burstOfEdits_data() {
    QTest::addColumn<bool>("behindReset");
    QTest::addColumn<int>("dropAckEvery");
    QTest::addColumn<int>("pieceBytes");
    QTest::newRow("on a free line") << false << 0 << 0;
    QTest::newRow("queued behind an EQ reset") << true << 0 << 0;
    QTest::newRow("queued, every 25th acknowledgement lost") << true << 25 << 0;
    QTest::newRow("queued, acknowledgements in 1-byte pieces") << true << 0 << 1;
  }
  void burstOfEdits() {
    QFETCH(bool, behindReset);
    QFETCH(int, dropAckEvery);
    QFETCH(int, pieceBytes);
    ProgramRig rig;
    QVERIFY2(rig.start(), qPrintable(StartFailure(rig)));
    rig.program->link.holdTimer()->setInterval(4);
    const QList<QSlider*> bars = GainBars(rig);
    QCOMPARE(bars.size(), EqBandCountTable[0]);
    rig.processor().faults().dropAckEvery = dropAckEvery;
    rig.processor().faults().chunkMaxBytes = pieceBytes;
    EditLog log(rig.program->model);
    if (behindReset) {
      ExpectReset(log.edits, rig.program->model);
      rig.press("EQResetBtn");
    }
    const int resetWrites = static_cast<int>(log.edits.size());
    DragGainBars(bars, 200);
    QCOMPARE(log.edits.size(), resetWrites + 200);
    QTRY_VERIFY_WITH_TIMEOUT(WithoutRepeats(rig.writes()).size() >= log.edits.size(), 60000);
    QVERIFY(rig.settle());
    QCOMPARE(WithoutRepeats(rig.writes()), log.edits);
    QCOMPARE(Differences(rig), QString());
    QVERIFY(rig.online());
    QCOMPARE(rig.messages, QStringList());
    QCOMPARE(rig.processor().counters().protocolErrors(), 0);
  }
};

QTEST_MAIN(FaultsEndToEnd)
#include "tst_faults.moc"
