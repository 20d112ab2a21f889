// The program against a simulated processor that is lost: it falls silent or its line vanishes during a
// download, an upload or editing, or it leaves a preset load unanswered. Each case ends as the user would
// see it: the loss reported, the window still answering and every setting the user made still in the
// PC's image.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTimer>
#include <QtTest>

#include "FaultRig.h"

using namespace sonexa;
using namespace faulte2e;

class LinkLossEndToEnd : public QObject {
  Q_OBJECT

 private slots:
  // The processor falls silent, or its line goes, part way through a download that follows the user's
  // edits: the loss is reported as a failed connection, the pages keep showing what they showed and the
  // PC's image keeps every edit.
  void lossMidDownload_data() {
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<int>("frames");
    // The download takes, after the connect frame, 30 block requests, 43 name requests and 9 register reads.
    QTest::newRow("silent in the blocks") << Fault::Silence << 11;
    QTest::newRow("silent in the names") << Fault::Silence << 41;
    QTest::newRow("silent in the registers") << Fault::Silence << 78;
    QTest::newRow("line closed in the blocks") << Fault::LineClosed << 11;
    QTest::newRow("line closed in the names") << Fault::LineClosed << 41;
  }
  void lossMidDownload() {
    QFETCH(Fault, fault);
    QFETCH(int, frames);
    ProgramRig rig;
    QVERIFY2(rig.start(), qPrintable(StartFailure(rig)));
    DragGainBars(GainBars(rig), 15);
    QVERIFY(rig.settle());
    QCOMPARE(Differences(rig), QString());
    const ParameterImage before = rig.program->model.image();
    const auto namesBefore = rig.program->model.stores().PresetNames;

    rig.program->link.LinkBtnClick();  // disconnect
    QVERIFY(!rig.online());
    const auto report = WatchFirstMessage(rig);
    const int framesBefore = rig.processor().counters().framesReceived;
    StrikeAfter(rig, fault, frames);
    rig.program->link.LinkBtnClick();  // search and download again
    QTRY_VERIFY_WITH_TIMEOUT(!rig.messages.isEmpty(), 30000);
    QCOMPARE(report->message, QStringLiteral("连接失败!"));
    QCOMPARE(report->label, QStringLiteral("设备未连接"));
    QVERIFY(!report->online);
    QVERIFY(rig.processor().counters().framesReceived >= framesBefore + frames);
    const ParameterImage& image = rig.program->model.image();
    QVERIFY(image.viewRows() == before.viewRows());
    QVERIFY(image.deviceRows() == before.deviceRows());
    QVERIFY(rig.program->model.stores().PresetNames == namesBefore);

    // The window still takes edits, into both images.
    QSlider* bar = GainBars(rig).first();
    const int value = bar->value() == bar->minimum() ? bar->minimum() + 1 : bar->minimum();
    const ParamAddress address = MakeAddress(0, EqBandAddress(EqBaseTable[0], 0, kEqGain));
    bar->setValue(value);
    QCOMPARE(image.viewAt(address), value);
    QCOMPARE(image.deviceAt(address), value);
  }

  // The processor falls silent, or its line goes, while a loaded parameter file is being uploaded: the
  // failure is reported and the file's values stay in the PC's image, nothing lost.
  void lossMidUpload_data() {
    QTest::addColumn<Fault>("fault");
    QTest::newRow("silent") << Fault::Silence;
    QTest::newRow("line closed") << Fault::LineClosed;
  }
  void lossMidUpload() {
    QFETCH(Fault, fault);
    ProgramRig rig;
    QVERIFY2(rig.start(), qPrintable(StartFailure(rig)));
    DragGainBars(GainBars(rig), 15);
    rig.find<QLineEdit>("FileEdit")->setText(QStringLiteral("show"));
    rig.press("RzBmpButton120");  // save the file
    QVERIFY(rig.messages.isEmpty());
    DragGainBars(GainBars(rig), 7);  // edits after the save, undone by the load
    QVERIFY(rig.settle());

    const auto report = WatchFirstMessage(rig);
    StrikeAfter(rig, fault, 12);
    rig.press("RzBmpButton119");  // load the file and upload it
    QCOMPARE(rig.find<QLabel>("LinkLabel")->text(), QStringLiteral("下载数据..."));
    const ParameterImage loaded = rig.program->model.image();
    QTRY_VERIFY_WITH_TIMEOUT(!rig.messages.isEmpty(), 30000);
    QCOMPARE(report->message, QStringLiteral("连接失败!"));
    QCOMPARE(report->label, QStringLiteral("设备未连接"));
    QVERIFY(!report->online);
    QVERIFY(rig.processor().counters().blockWrites > 0);
    QVERIFY(rig.program->model.image().deviceRows() == loaded.deviceRows());
    QVERIFY(rig.program->model.image().viewRows() == loaded.viewRows());
    // The file itself is still there to load again.
    rig.press("RzBmpButton119");
    QVERIFY(rig.program->model.image().deviceRows() == loaded.deviceRows());
  }

  // The processor falls silent, or its line goes, while the user edits: the link is reported lost and
  // every edit, including those made after the processor stopped listening, stays in the PC's image.
  void lossOnline_data() {
    QTest::addColumn<Fault>("fault");
    QTest::newRow("silent") << Fault::Silence;
    QTest::newRow("line closed") << Fault::LineClosed;
  }
  void lossOnline() {
    QFETCH(Fault, fault);
    ProgramRig rig;
    QVERIFY2(rig.start(), qPrintable(StartFailure(rig)));
    const QList<QSlider*> bars = GainBars(rig);
    QVERIFY(rig.settle());
    ParameterImage expected = rig.program->model.image();
    EditLog log(rig.program->model);
    const auto report = WatchFirstMessage(rig);
    StrikeAfter(rig, fault, 3);
    for (int k = 0; k < 6; ++k) {
      DragGainBars(bars, 2);
      QTest::qWait(50);
    }
    QTRY_VERIFY_WITH_TIMEOUT(!rig.messages.isEmpty(), 30000);
    QCOMPARE(report->message, QStringLiteral("已断开连接!"));
    QCOMPARE(report->label, QStringLiteral("设备未连接"));
    QVERIFY(!report->online);
    for (const Write& w : log.edits) expected.setDeviceAt(w.first, w.second);
    QCOMPARE(log.edits.size(), 12);
    QVERIFY(rig.program->model.image().deviceRows() == expected.deviceRows());
  }

  // A preset load the processor never acknowledges: the window waits "加载中..." through the quiet
  // seconds that would end an ordinary link, and reports the link lost after 51 seconds of hold ticks.
  void unacknowledgedPresetLoad() {
    ProgramRig rig;
    QVERIFY2(rig.start(), qPrintable(StartFailure(rig)));
    rig.program->link.holdTimer()->setInterval(2);
    auto* list = rig.find<QComboBox>("SysModeBox");
    list->setCurrentIndex(5);
    // The line must be free for the load to go out as a preset command: after a keep-alive's answer.
    QVERIFY(rig.settle());
    QTRY_VERIFY_WITH_TIMEOUT(rig.program->link.controller().linkSignals().AckReceived, 2000);
    const auto& counters = rig.processor().counters();
    rig.processor().faults().dropAckEvery = counters.acksSent + counters.acksDropped + 1;  // the next one
    const auto report = WatchFirstMessage(rig);
    int ticks = 0;
    int lossTick = -1;
    QString labelAtOnlineLimit;
    QObject scope;  // ends the counting before the counters go
    QObject::connect(rig.program->link.holdTimer(), &QTimer::timeout, &scope, [&] {
      ++ticks;
      if (ticks == 6 * kHoldTicksPerSecond) labelAtOnlineLimit = rig.find<QLabel>("LinkLabel")->text();
      if (lossTick < 0 && !rig.messages.isEmpty()) lossTick = ticks;
    });
    rig.press("SysLoadModeBtn");
    QCOMPARE(rig.find<QLabel>("LinkLabel")->text(), QStringLiteral("加载中..."));
    QTRY_COMPARE_WITH_TIMEOUT(rig.processor().currentPreset(), 5, 2000);
    QTRY_VERIFY_WITH_TIMEOUT(!rig.messages.isEmpty(), 60000);
    QCOMPARE(labelAtOnlineLimit, QStringLiteral("加载中..."));
    QCOMPARE(lossTick, (kPresetCommandSeconds + 1) * kHoldTicksPerSecond);
    QCOMPARE(report->message, QStringLiteral("已断开连接!"));
    QCOMPARE(report->label, QStringLiteral("设备未连接"));
    QVERIFY(!report->online);
    // The choice stays in the PC's image.
    QCOMPARE(rig.program->model.image().deviceAt(PresetRegister), 5);
    QCOMPARE(rig.processor().counters().acksDropped, 1);
  }
};

QTEST_MAIN(LinkLossEndToEnd)
#include "tst_linkloss.moc"
