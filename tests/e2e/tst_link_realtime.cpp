// The link on its real timers, end to end: a download at the real pace, then a processor that
// falls silent.

#include "LinkRig.h"

using namespace sonexa;
using namespace sonexa::link;
using linke2e::Rig;

// Connects with the timers at their real intervals, then silences the processor and checks that
// the link is reported lost within the expected seconds and the form returns to its disconnected
// state.
class TestLinkRealTimers : public QObject {
  Q_OBJECT

 private slots:
  void silentProcessorEndsTheLinkRealTimers() {
    Rig rig({}, false);
    QElapsedTimer clock;
    clock.start();
    rig.Connect();
    const qint64 downloadMs = clock.elapsed();
    // A faster download would mean that shortened intervals were in use.
    QVERIFY2(downloadMs > 5000, qPrintable(QString::number(downloadMs)));
    // The limit counts frames from the start, so the current total leaves the very next frame
    // unanswered.
    rig.host->processor().faults().silentAfterFrames = rig.host->processor().counters().framesReceived;
    clock.restart();
    QTRY_VERIFY_WITH_TIMEOUT(!rig.messages.isEmpty(), 9000);
    const qint64 lostMs = clock.elapsed();
    // The bounds allow for the five quiet seconds of the supervision.
    QVERIFY2(lostMs > 4000 && lostMs < 7000, qPrintable(QString::number(lostMs)));
    QCOMPARE(rig.messages.size(), 1);
    QCOMPARE(rig.messages[0].first, QStringLiteral("已断开连接!"));
    QCOMPARE(rig.messages[0].second, QStringLiteral("提示"));
    QCOMPARE(rig.linkLabel->text(), QStringLiteral("设备未连接"));
    QCOMPARE(rig.linkLabel->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    QCOMPARE(rig.linkBtn->text(), QStringLiteral("联机"));
    QVERIFY(!rig.form->holdTimer()->isActive());
  }
};

QTEST_MAIN(TestLinkRealTimers)
#include "tst_link_realtime.moc"
