// The write pipeline: the pending ring's overwrite rules, writes leaving at once or one per acknowledgement,
// keep-alives and link loss on silence, preset load and save, and writes that only store while offline.

#include <QtTest>

#include "tst_linkcontroller_fakes.h"

using namespace sonexa;
using namespace sonexa::link;
using linktest::LinkRig;
using linktest::SentFrame;

namespace {

// Taking the frames also empties the port's record, so each call returns just what was sent since
// the one before. Some tests call it merely to discard earlier frames.
std::vector<Bytes> Frames(LinkRig& rig) {
  std::vector<Bytes> out;
  for (const SentFrame& f : rig.port.Take()) out.push_back(f.bytes);
  return out;
}

// Fifty ticks stand for one second of link time; no real time passes.
void Ticks(LinkRig& rig, int n) {
  for (int i = 0; i < n; ++i) rig.controller.HoldTick();
}

// Online with the line free (the processor acknowledged its last message).
void OnlineAndFree(LinkRig& rig) {
  rig.GoOnline();
  rig.Ack();
}

}  // namespace

// Time advances by HoldTick calls and the processor answers when the test says so, which makes the
// tick counts exact. An acknowledgement only raises a flag; what it releases goes out on the next
// tick.
class TestWritePipeline : public QObject {
  Q_OBJECT

 private slots:
  // A push merges only with the newest waiting entry, and only when the address is the same.
  // Merging with an older one would change the order in which the processor sees the writes.
  void ringOverwriteRules_data() {
    QTest::addColumn<QList<int>>("addresses");
    QTest::addColumn<QList<int>>("expected");  // waiting addresses, oldest first
    QTest::newRow("same parameter ten times") << QList<int>{5, 5, 5, 5, 5, 5, 5, 5, 5, 5} << QList<int>{5};
    QTest::newRow("two in alternation") << QList<int>{5, 6, 5, 6, 5} << QList<int>{5, 6, 5, 6, 5};
    QTest::newRow("only the newest merges") << QList<int>{5, 6, 6, 5, 5} << QList<int>{5, 6, 5};
  }
  void ringOverwriteRules() {
    QFETCH(QList<int>, addresses);
    QFETCH(QList<int>, expected);
    PendingWriteQueue q;
    // Each value is the number of its push, which shows whose value survived. For 5, 6, 6, 5, 5
    // the entries left are 5, 6, 5 with values 0, 2 and 4.
    for (int i = 0; i < addresses.size(); ++i) q.QueuePush(addresses[i], i);
    QList<int> waiting;
    int lastValueOfNewest = -1;
    while (!q.Empty()) {
      const int pos = q.QueuePop();
      // QueuePop returns a position, not an entry; address and value are still readable there
      // after the pop.
      waiting.push_back(q.QueueAddress(pos));
      lastValueOfNewest = q.QueueValue(pos);
    }
    QCOMPARE(waiting, expected);
    QCOMPARE(lastValueOfNewest, int(addresses.size()) - 1);
  }

  void fullRingReplacesTheNewestAndWrapsAround() {
    PendingWriteQueue q;
    // Start near the end of the ring so that the waiting entries wrap past position 499.
    for (int i = 0; i < 450; ++i) {
      q.QueuePush(1000 + i, i);
      q.QueuePop();
    }
    QVERIFY(q.Empty());
    // These 499 different addresses fill the ring. The next two pushes find no room and replace
    // the newest entry: 498 gives way to 7777, then 7777 to 8888, while 497 and everything older
    // stay as they were.
    for (int i = 0; i < 499; ++i) q.QueuePush(i, i);
    QCOMPARE(q.Waiting(), 499);
    q.QueuePush(7777, 1);
    q.QueuePush(8888, 2);
    QCOMPARE(q.Waiting(), 499);
    QVERIFY(!q.Empty());
    std::vector<int> addresses;
    while (!q.Empty()) addresses.push_back(q.QueueAddress(q.QueuePop()));
    QCOMPARE(addresses.size(), std::size_t(499));
    QCOMPARE(addresses.front(), 0);
    QCOMPARE(addresses[497], 497);
    QCOMPARE(addresses.back(), 8888);
    QCOMPARE(q.QueuePop(), q.ReadIndex());  // popping an empty ring changes nothing
  }

  void editsWhileTheLineIsFreeLeaveAtOnce() {
    LinkRig rig;
    OnlineAndFree(rig);
    // The address goes out high byte first (02 03, block 2, index 3) and the value low byte first
    // (23 01).
    rig.controller.pipeline().SetParameter(0x0203, 0x0123);
    Ticks(rig, 10);
    // No acknowledgement came for the first edit, yet this one leaves at once too: a plain
    // SetParameter does not mark the line busy.
    rig.controller.pipeline().SetParameter(0x0005, 7);
    QCOMPARE(Frames(rig), (std::vector<Bytes>{{0xF5, 0xB1, 0x06, 0xB7, 0x02, 0x03, 0x23, 0x01, 0xD5},
                                              EncodeWordWrite(0x0005, 7)}));
    QCOMPARE(rig.image.device(2, 3), 0x123);
    QCOMPARE(rig.image.view(2, 3), 0x123);
    // The keep-alive follows one second after the second edit.
    Ticks(rig, 49);
    // By now 59 ticks have passed since the first edit, so the silence shows that the second edit
    // restarted the count.
    QVERIFY(rig.port.sent.empty());
    Ticks(rig, 1);
    QCOMPARE(Frames(rig), std::vector<Bytes>{linktest::KeepAlive()});
  }

  void editWhileAKeepAliveWaitsIsQueued() {
    LinkRig rig;
    OnlineAndFree(rig);
    Ticks(rig, 50);
    QCOMPARE(Frames(rig), std::vector<Bytes>{linktest::KeepAlive()});
    // The unanswered keep-alive keeps the line busy, so the edit waits in the queue, and ticks
    // alone do not release it.
    rig.controller.pipeline().SetParameter(0x0005, 9);
    Ticks(rig, 5);
    QVERIFY(rig.port.sent.empty());
    QCOMPARE(rig.controller.pipeline().Queue().Waiting(), 1);
    rig.Ack();
    Ticks(rig, 1);
    QCOMPARE(Frames(rig), std::vector<Bytes>{EncodeWordWrite(0x0005, 9)});
    QVERIFY(rig.controller.pipeline().Queue().Empty());
  }

  void burstWhileBusyLeavesOnePerAcknowledgement() {
    LinkRig rig;
    OnlineAndFree(rig);
    auto& p = rig.controller.pipeline();
    p.SetParameterPaced(0x0010, 1);  // leaves at once and marks the line busy
    // The ten values merge into one entry holding 9. The write to 0x0012 then becomes the newest
    // entry, so the later 42 for 0x0011 cannot merge and makes a third one.
    for (int v = 0; v < 10; ++v) p.SetParameter(0x0011, v);
    p.SetParameter(0x0012, 5);
    p.SetParameter(0x0011, 42);
    QCOMPARE(Frames(rig), std::vector<Bytes>{EncodeWordWrite(0x0010, 1)});
    std::vector<Bytes> sent;
    for (int i = 0; i < 3; ++i) {
      // Each released write marks the line busy again; without a new acknowledgement these ticks
      // send nothing.
      Ticks(rig, 3);
      QVERIFY(rig.port.sent.empty());
      rig.Ack();
      Ticks(rig, 1);
      for (const Bytes& f : Frames(rig)) sent.push_back(f);
    }
    QCOMPARE(sent, (std::vector<Bytes>{EncodeWordWrite(0x0011, 9), EncodeWordWrite(0x0012, 5),
                                       EncodeWordWrite(0x0011, 42)}));
  }

  void silenceOnlineEndsInLinkLost_data() {
    QTest::addColumn<bool>("writesWaiting");
    QTest::newRow("idle") << false;
    QTest::newRow("writes waiting") << true;
  }
  // Whatever was sent last and not acknowledged is what gets repeated: the keep-alive on an idle
  // line, otherwise the write to 0x0101. The write to 0x0102 stays queued behind it and must not
  // appear.
  void silenceOnlineEndsInLinkLost() {
    QFETCH(bool, writesWaiting);
    LinkRig rig;
    OnlineAndFree(rig);
    auto& p = rig.controller.pipeline();
    Bytes repeated = linktest::KeepAlive();
    if (writesWaiting) {
      p.SetParameterPaced(0x0101, 1);
      p.SetParameter(0x0102, 2);
      repeated = EncodeWordWrite(0x0101, 1);
    } else {
      // A second of quiet on a free line: the keep-alive that goes unanswered.
      Ticks(rig, 50);
      QCOMPARE(Frames(rig), std::vector<Bytes>{linktest::KeepAlive()});
    }
    // Discards the first sending of the paced write, so that the seconds below hold repeats alone.
    Frames(rig);
    // Seconds 1 and 3 send nothing, 2 and 4 repeat, 5 gives up.
    std::vector<std::vector<Bytes>> perSecond;
    for (int s = 0; s < 5; ++s) {
      Ticks(rig, 50);
      perSecond.push_back(Frames(rig));
    }
    QCOMPARE(perSecond, (std::vector<std::vector<Bytes>>{{}, {repeated}, {}, {repeated}, {}}));
    QCOMPARE(rig.view.messages.size(), std::size_t(1));
    QCOMPARE(rig.view.messages[0], link::LinkMessage::LinkLost);
    QCOMPARE(rig.controller.LinkState(), 0);
    QVERIFY(!rig.controller.TimerRunning(LinkTimer::Hold));
    QCOMPARE(rig.view.status, link::LinkStatus::Offline);
    QCOMPARE(rig.view.colour, kOfflineColour);
  }

  void presetLoadOnAFreeLineReloadsEverything() {
    LinkRig rig;
    OnlineAndFree(rig);
    // On a free online line a write to this register is a command, not an ordinary parameter: the
    // link leaves the online state until the processor has acknowledged it and its memory has been
    // read again.
    rig.controller.pipeline().SetParameter(PresetRegister, 4);
    QCOMPARE(Frames(rig), (std::vector<Bytes>{{0xF5, 0xB1, 0x06, 0xB7, 0x1E, 0x02, 0x04, 0x00, 0xD0}}));
    QCOMPARE(rig.view.status, link::LinkStatus::Loading);
    QCOMPARE(rig.controller.LinkState(), 0);
    // The flag that showed the line free must be cleared, or the next tick would take it for the
    // answer to this command.
    QVERIFY(!rig.controller.linkSignals().AckReceived);
    // Edits while the command is pending are stored only.
    rig.controller.pipeline().SetParameter(0x0001, 3);
    // More than two seconds, long enough for a keep-alive or a repeat on an ordinary link; neither
    // may go out here, nor the edit above.
    Ticks(rig, 120);
    QVERIFY(rig.port.sent.empty());
    QCOMPARE(rig.image.device(0, 1), 3);
    rig.Ack();
    Ticks(rig, 1);
    // The tick after the acknowledgement hands over from the hold timer to the sequencer, which
    // starts reading at block 0.
    QVERIFY(rig.controller.TimerRunning(LinkTimer::Sequencer));
    QVERIFY(!rig.controller.TimerRunning(LinkTimer::Hold));
    QCOMPARE(rig.view.status, link::LinkStatus::Loading);
    QCOMPARE(Frames(rig), std::vector<Bytes>{EncodeBlockRead(0)});
    QCOMPARE(rig.controller.SyncTotal(), 38);
    QCOMPARE(rig.controller.NameCounter(), 0);
  }

  // The paced write makes the line busy, so the preset write is queued and later sent like any
  // other. Its acknowledgement starts no reload and the link stays online.
  void presetLoadOnABusyLineIsAnOrdinaryWrite() {
    LinkRig rig;
    OnlineAndFree(rig);
    rig.controller.pipeline().SetParameterPaced(0x0001, 1);
    rig.controller.pipeline().SetParameter(PresetRegister, 4);
    QCOMPARE(rig.view.status, link::LinkStatus::Online);
    rig.Ack();
    Ticks(rig, 1);
    QCOMPARE(Frames(rig),
             (std::vector<Bytes>{EncodeWordWrite(0x0001, 1), EncodeWordWrite(PresetRegister, 4)}));
    rig.Ack();
    Ticks(rig, 5);
    QVERIFY(rig.controller.Online());
    QVERIFY(!rig.controller.TimerRunning(LinkTimer::Sequencer));
    QVERIFY(rig.controller.pipeline().PendingCommand() == PresetCommand::None);
  }

  // A pending command gets far more patience than the five seconds of ordinary silence: 51 * 50 =
  // 2550 ticks. Tick 2549 still reports nothing, and the next one ends the link.
  void unansweredPresetCommandEndsAfterFiftyOneSeconds() {
    LinkRig rig;
    OnlineAndFree(rig);
    rig.controller.pipeline().SetParameter(PresetRegister, 2);
    Frames(rig);
    Ticks(rig, 51 * 50 - 1);
    QVERIFY(rig.view.messages.empty());
    QVERIFY(rig.port.sent.empty());  // no keep-alives while the command is pending
    Ticks(rig, 1);
    QCOMPARE(rig.view.messages.size(), std::size_t(1));
    QCOMPARE(rig.view.messages[0], link::LinkMessage::LinkLost);
    QVERIFY(!rig.controller.TimerRunning(LinkTimer::Hold));
  }

  void presetSaveCompletesOnTheNextAcknowledgement() {
    LinkRig rig;
    rig.GoOnline();
    int rebuilt = 0;
    // Counts the StoresChanged notices and no other kind of change; the comparison adds 1 or 0.
    rig.model.Subscribe([&](const ModelChange& c) { rebuilt += c.kind == ChangeKind::StoresChanged; });
    // An acknowledgement of something sent earlier does not count for the save.
    rig.controller.linkSignals().AckReceived = true;
    // Sending must clear the flag set just above. If it stayed up, the ten ticks below would
    // already complete the save.
    rig.controller.pipeline().SendPresetSave(4, "ROCK");
    const std::vector<Bytes> sent = Frames(rig);
    QCOMPARE(sent.size(), std::size_t(1));
    QCOMPARE(sent[0], EncodePresetSave(4, "ROCK"));
    QCOMPARE(rig.view.status, link::LinkStatus::Saving);
    QCOMPARE(rig.controller.LinkState(), 0);
    Ticks(rig, 10);
    QCOMPARE(rebuilt, 0);
    rig.Ack();
    // One tick after the acknowledgement the save is finished: the stores are announced as
    // changed, the link is online again and the user gets one message.
    Ticks(rig, 1);
    QCOMPARE(rebuilt, 1);
    QVERIFY(rig.controller.Online());
    QCOMPARE(rig.view.status, link::LinkStatus::Online);
    QCOMPARE(rig.view.messages.size(), std::size_t(1));
    QCOMPARE(rig.view.messages[0], link::LinkMessage::PresetSaved);
  }

  void offlineOrSuppressedWritesOnlyStore_data() {
    QTest::addColumn<bool>("online");
    QTest::addColumn<bool>("suppressed");
    QTest::addColumn<bool>("paced");
    QTest::newRow("offline") << false << false << false;
    QTest::newRow("offline paced") << false << false << true;
    QTest::newRow("suppressed") << true << true << false;
    QTest::newRow("suppressed paced") << true << true << true;
  }
  // Storing must leave no trace on the link: no frame, no queue entry and no restart of the tick
  // count. A queued entry would go out later, although the write was meant for the image alone.
  void offlineOrSuppressedWritesOnlyStore() {
    QFETCH(bool, online);
    QFETCH(bool, suppressed);
    QFETCH(bool, paced);
    LinkRig rig;
    // Open in the offline rows as well, so that an empty record of sent frames is not merely the
    // result of a closed port.
    rig.port.Open("COM1");
    if (online) OnlineAndFree(rig);
    // Raises the acknowledgement flag in every row, so the last check can tell whether the write
    // lowered it.
    rig.Ack();
    Ticks(rig, 7);
    auto& p = rig.controller.pipeline();
    p.SetSuppressSend(suppressed);
    // With microphone block 3 selected, an address in block 2 splits in two: the view keeps 77 at
    // (2, 5), while the device side stores it at (3, 5) and leaves (2, 5) at 0.
    rig.selection.CurrentMicBlock = 3;
    const int ticksBefore = p.HoldTicks();
    if (paced) {
      p.SetParameterPaced(0x0205, 77);
    } else {
      p.SetParameter(0x0205, 77);
    }
    QCOMPARE(rig.image.view(2, 5), 77);
    QCOMPARE(rig.image.device(3, 5), 77);
    QCOMPARE(rig.image.device(2, 5), 0);
    QVERIFY(rig.port.sent.empty());
    QVERIFY(p.Queue().Empty());
    QCOMPARE(p.HoldTicks(), ticksBefore);
    // Only the paced form marks the line busy, even when nothing went out.
    QCOMPARE(rig.controller.linkSignals().AckReceived, !paced);
  }

  // Nothing left from the earlier connection may reach the processor after a new connect, and a
  // suppression still set would keep later edits from being sent.
  void connectClickEmptiesTheQueueAndClearsSuppression() {
    LinkRig rig;
    OnlineAndFree(rig);
    auto& p = rig.controller.pipeline();
    // The paced write leaves at once and makes the line busy, which is what forces the next one
    // into the queue.
    p.SetParameterPaced(0x0001, 1);
    p.SetParameter(0x0002, 2);
    QVERIFY(!p.Queue().Empty());
    rig.controller.LinkBtnClick(false);  // unlink
    p.SetSuppressSend(true);
    rig.controller.LinkBtnClick(true);
    QVERIFY(p.Queue().Empty());
    QVERIFY(!p.SuppressSend());
    QVERIFY(!rig.controller.TimerRunning(LinkTimer::Hold));
  }
};

QTEST_MAIN(TestWritePipeline)
#include "tst_writepipeline.moc"
