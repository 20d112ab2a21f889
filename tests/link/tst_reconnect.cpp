// Reconnecting by ticks against a fake port: after a loss the search goes on quietly, round after round,
// with one message per loss; the processor's return downloads without a click, or first asks whose
// settings win when the PC holds changes the processor never received.

#include <QtTest>
#include <algorithm>

#include "tst_linkcontroller_fakes.h"

using namespace sonexa;
using namespace sonexa::link;
using linktest::BlockValue;
using linktest::FindDevice;
using linktest::LinkRig;
using linktest::RunDownload;
using linktest::SentFrame;

namespace {

// The link controller of the window: reconnecting on, questions counted (answered by the test).
struct ReconnectRig : LinkRig {
  ReconnectRig() {
    controller.SetAutoReconnect(true);
    view.asksUnsentChanges = true;
    port.ports = {"COM1"};
  }

  // Online after a download from the scripted processor, every message and frame forgotten.
  void DownloadAndGoOnline() {
    FindDevice(*this);
    RunDownload(*this);
    view.messages.clear();
    port.Take();
  }

  // Brings the link down the way `how` names.
  void LoseLink(const QString& how) {
    if (how == "silent line") {
      DownloadAndGoOnline();
      linkSignals().AckReceived = false;
      for (int tick = 0; tick < 5 * kHoldTicksPerSecond + 1 && controller.Online(); ++tick)
        controller.HoldTick();
    } else if (how == "port vanished") {
      DownloadAndGoOnline();
      port.Close();
      controller.PortFailed();
    } else if (how == "no processor on any port") {
      port.ports = {};
      controller.LinkBtnClick();
      controller.SearchTick();
      port.ports = {"COM1"};
    } else if (how == "download stalled") {
      // Block 0 comes, block 1 never does.
      FindDevice(*this);
      for (const SentFrame& f : port.Take()) linktest::AnswerRequest(*this, f.bytes);
      for (int tick = 0; tick < 400 && controller.TimerRunning(LinkTimer::Sequencer); ++tick)
        controller.SequencerTick();
    }
    port.Take();
  }

  LinkSignals& linkSignals() { return controller.linkSignals(); }

  // Runs quiet rounds until the connect frame has gone to `name` and the processor acknowledged it.
  void AnswerOn(const std::string& name) {
    for (int tick = 0; tick < 10 && port.openName != name; ++tick) controller.SearchTick();
    QVERIFY(port.openName == name);
    port.Take();
    Ack();
  }

  int& questions = view.questions;
};

bool ImageHoldsTheScriptedProcessor(const ParameterImage& image) {
  for (int b = 0; b < kDataBlockCount; ++b)
    for (int i = 0; i < BlockSizeTable[static_cast<std::size_t>(b)]; ++i)
      if (image.device(b, i) != BlockValue(b, i)) return false;
  return true;
}

}  // namespace

class TestReconnect : public QObject {
  Q_OBJECT

 private slots:
  void lostLinkGoesOnSearchingQuietly_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("message");
    QTest::newRow("silent line") << "silent line" << int(LinkMessage::LinkLost);
    QTest::newRow("port vanished") << "port vanished" << int(LinkMessage::LinkLost);
    QTest::newRow("no processor on any port")
        << "no processor on any port" << int(LinkMessage::ConnectFailed);
    QTest::newRow("download stalled") << "download stalled" << int(LinkMessage::ConnectFailed);
  }
  void lostLinkGoesOnSearchingQuietly() {
    QFETCH(QString, how);
    QFETCH(int, message);
    ReconnectRig rig;
    rig.LoseLink(how);
    // The loss shows first: its message, the offline label and the connect button.
    QCOMPARE(rig.view.messages.size(), std::size_t(1));
    QCOMPARE(int(rig.view.messages[0]), message);
    QCOMPARE(rig.view.status, LinkStatus::Offline);
    QVERIFY(!rig.view.linked);
    QVERIFY(rig.controller.Reconnecting());
    QVERIFY(rig.controller.TimerRunning(LinkTimer::Search));
    QVERIFY(!rig.controller.TimerRunning(LinkTimer::Sequencer));
    QVERIFY(!rig.controller.TimerRunning(LinkTimer::Hold));

    // Round after round, one connect frame per tick, without the dialog and without more messages.
    for (int tick = 1; tick <= 20; ++tick) {
      rig.controller.SearchTick();
      const std::vector<SentFrame> sent = rig.port.Take();
      QCOMPARE(sent.size(), std::size_t(1));
      QCOMPARE(sent[0].port, std::string("COM1"));
      QCOMPARE(sent[0].bytes, linktest::Connect());
    }
    QCOMPARE(rig.view.messages.size(), std::size_t(1));
    QCOMPARE(rig.view.status, LinkStatus::Reconnecting);
    QCOMPARE(rig.view.colour, kOfflineColour);
    QVERIFY(rig.view.linked);
    QVERIFY(!rig.view.dialog.visible);
    QVERIFY(rig.controller.TimerRunning(LinkTimer::Search));
  }

  void withoutReconnectingTheLinkStaysDown() {
    ReconnectRig rig;
    rig.controller.SetAutoReconnect(false);
    rig.LoseLink("port vanished");
    QCOMPARE(rig.view.messages.size(), std::size_t(1));
    QVERIFY(!rig.controller.Reconnecting());
    for (LinkTimer t : {LinkTimer::Search, LinkTimer::Sequencer, LinkTimer::Hold})
      QVERIFY(!rig.controller.TimerRunning(t));
  }

  // Every round reads the port list afresh and every try opens the name again.
  void eachRoundReadsThePortListAfresh() {
    ReconnectRig rig;
    rig.LoseLink("port vanished");
    rig.port.openAttempts.clear();
    rig.controller.SearchTick();
    rig.port.ports = {"COM1", "/dev/serial/by-id/adapter"};
    rig.controller.SearchTick();  // a new round: the list now has two names
    rig.controller.SearchTick();
    rig.port.ports = {};
    rig.controller.SearchTick();  // a new round with nothing listed: nothing opened, the port closed
    QVERIFY(!rig.port.IsOpen());
    rig.port.ports = {"COM9"};
    rig.controller.SearchTick();
    rig.controller.SearchTick();
    const std::vector<std::string> expected{"COM1", "COM1", "/dev/serial/by-id/adapter", "COM9", "COM9"};
    QCOMPARE(rig.port.openAttempts, expected);
    QCOMPARE(rig.view.messages.size(), std::size_t(1));
  }

  void returningProcessorIsDownloadedWithoutAClick() {
    ReconnectRig rig;
    rig.DownloadAndGoOnline();
    rig.controller.SetFirstSyncState(FirstSync::PanelShown);  // the start-up lock of this connection was shown
    rig.port.Close();
    rig.controller.PortFailed();
    rig.image.setDevice(4, 9, 1);  // the processor's memory must replace this
    rig.controller.SearchTick();
    rig.controller.SearchTick();
    rig.AnswerOn("COM1");
    rig.controller.SearchTick();
    QVERIFY(!rig.controller.TimerRunning(LinkTimer::Search));
    QVERIFY(rig.controller.TimerRunning(LinkTimer::Sequencer));
    QCOMPARE(rig.view.status, LinkStatus::Linking);
    RunDownload(rig);
    QVERIFY(rig.controller.Online());
    QVERIFY(ImageHoldsTheScriptedProcessor(rig.image));
    QVERIFY(!rig.controller.Reconnecting());
    QCOMPARE(rig.view.status, LinkStatus::Online);
    QVERIFY(rig.controller.FirstSyncState() == FirstSync::Downloaded);  // the start-up lock shows as after a click
    QCOMPARE(rig.questions, 0);
    QCOMPARE(rig.view.messages.size(), std::size_t(1));

    // A new loss is a new message.
    rig.port.Close();
    rig.controller.PortFailed();
    QCOMPARE(rig.view.messages.size(), std::size_t(2));
  }

  // A processor that answers the connect frame and then falls silent does not stop the quiet search:
  // the first step is sent again, then given up without a message, and the search goes on.
  void silentReturnIsGivenUpQuietly_data() {
    QTest::addColumn<bool>("upload");
    QTest::newRow("download") << false;
    QTest::newRow("upload of the PC's changes") << true;
  }
  void silentReturnIsGivenUpQuietly() {
    QFETCH(bool, upload);
    ReconnectRig rig;
    rig.LoseLink("port vanished");
    if (upload) rig.controller.pipeline().SetParameter(0x0203, 9);
    rig.AnswerOn("COM1");
    rig.controller.SearchTick();
    if (upload) rig.controller.ResolveUnsentChanges(SyncDirection::Upload);
    // The connect acknowledgement does not count as an answer to the first step.
    const std::vector<Bytes> firstStep =
        upload ? EncodeBlockWrite(0, rig.image) : std::vector<Bytes>{EncodeBlockRead(0)};
    int firstStepSent = 0;
    int ticks = 0;
    for (; ticks < 400 && rig.controller.TimerRunning(LinkTimer::Sequencer); ++ticks) {
      for (const SentFrame& f : rig.port.Take()) {
        QVERIFY2(std::find(firstStep.begin(), firstStep.end(), f.bytes) != firstStep.end(),
                 HexDump(f.bytes).c_str());
        firstStepSent += f.bytes == firstStep.front();
      }
      rig.controller.SequencerTick();
    }
    QVERIFY(!rig.controller.TimerRunning(LinkTimer::Sequencer));
    QCOMPARE(firstStepSent, 3);
    QCOMPARE(ticks, 11 + 21 + 100);
    QCOMPARE(rig.view.messages.size(), std::size_t(1));
    QVERIFY(rig.controller.Reconnecting());
    QVERIFY(rig.controller.TimerRunning(LinkTimer::Search));
    QCOMPARE(rig.model.UnsentChanges(), upload);

    // The processor comes back for good; the question comes once per return.
    rig.AnswerOn("COM1");
    rig.controller.SearchTick();
    QCOMPARE(rig.questions, upload ? 2 : 0);
    if (upload) rig.controller.ResolveUnsentChanges(SyncDirection::Download);
    RunDownload(rig);
    QVERIFY(rig.controller.Online());
    QCOMPARE(rig.view.messages.size(), std::size_t(1));
  }

  // From the first quiet round on the connect button reads "断开": it ends the reconnecting as the
  // unlink button does, and the next click searches at once.
  void eitherButtonEndsTheQuietSearch_data() {
    QTest::addColumn<bool>("linkButton");
    QTest::newRow("connect button") << true;
    QTest::newRow("unlink button") << false;
  }
  void eitherButtonEndsTheQuietSearch() {
    QFETCH(bool, linkButton);
    ReconnectRig rig;
    rig.LoseLink("port vanished");
    rig.controller.SearchTick();
    QVERIFY(rig.view.linked);
    rig.controller.LinkBtnClick(linkButton);
    QVERIFY(!rig.controller.Reconnecting());
    for (LinkTimer t : {LinkTimer::Search, LinkTimer::Sequencer, LinkTimer::Hold})
      QVERIFY(!rig.controller.TimerRunning(t));
    QCOMPARE(rig.view.status, LinkStatus::Offline);
    QVERIFY(!rig.view.linked);
    QCOMPARE(rig.view.messages.size(), std::size_t(1));

    rig.controller.LinkBtnClick();
    QCOMPARE(rig.view.status, LinkStatus::Searching);
    QVERIFY(rig.view.dialog.visible);
    QVERIFY(!rig.controller.Reconnecting());
    rig.controller.SearchTick();
    rig.Ack();
    rig.controller.SearchTick();
    RunDownload(rig);
    QVERIFY(rig.controller.Online());
  }

  // Before the first quiet round the button still reads "联机": a click searches at once, and a search
  // the user started reports its own failure.
  void connectButtonBeforeTheFirstRoundSearchesAtOnce() {
    ReconnectRig rig;
    rig.LoseLink("port vanished");
    QVERIFY(!rig.view.linked);
    rig.controller.LinkBtnClick();
    QCOMPARE(rig.view.status, LinkStatus::Searching);
    QVERIFY(rig.view.dialog.visible);
    QVERIFY(!rig.controller.Reconnecting());
    for (int tick = 0; tick < 3; ++tick) rig.controller.SearchTick();
    QCOMPARE(rig.view.messages.size(), std::size_t(2));
    QCOMPARE(rig.view.messages[1], LinkMessage::ConnectFailed);
    QVERIFY(rig.controller.Reconnecting());
  }

  // What leaves the PC's image and the processor's memory different.
  void changesTheProcessorNeverReceivedAreMarked_data() {
    QTest::addColumn<QString>("situation");
    QTest::addColumn<bool>("unsent");
    QTest::newRow("edit offline after a download") << "edit offline" << true;
    QTest::newRow("edit online") << "edit online" << false;
    QTest::newRow("control moved by a refresh offline") << "suppressed offline" << false;
    QTest::newRow("edit before anything was downloaded") << "edit never downloaded" << false;
    QTest::newRow("file loaded offline") << "file offline" << true;
    QTest::newRow("writes still queued when the line went silent") << "queued at loss" << true;
  }
  void changesTheProcessorNeverReceivedAreMarked() {
    QFETCH(QString, situation);
    QFETCH(bool, unsent);
    ReconnectRig rig;
    if (situation != "edit never downloaded") rig.DownloadAndGoOnline();
    if (situation != "edit online" && situation != "queued at loss") {
      rig.controller.LinkBtnClick(false);
    }
    WritePipeline& pipeline = rig.controller.pipeline();
    if (situation == "suppressed offline") {
      SuppressSendScope suppress(pipeline);
      pipeline.SetParameter(0x0203, 9);
    } else if (situation == "file offline") {
      rig.controller.UploadAll();
    } else if (situation == "queued at loss") {
      rig.linkSignals().AckReceived = false;
      pipeline.SetParameter(0x0203, 9);
      QVERIFY(!pipeline.Queue().Empty());
      rig.controller.LinkLost();
    } else {
      rig.linkSignals().AckReceived = true;
      pipeline.SetParameter(0x0203, 9);
    }
    QCOMPARE(rig.model.UnsentChanges(), unsent);
    // The value is kept in the image in every case.
    QCOMPARE(rig.image.device(2, 3), situation == "file offline" ? BlockValue(2, 3) : 9);
  }

  void returnWithUnsentChangesAsksOnce_data() {
    QTest::addColumn<bool>("clicked");
    QTest::newRow("quiet search") << false;
    QTest::newRow("search after a click") << true;
  }
  void returnWithUnsentChangesAsksOnce() {
    QFETCH(bool, clicked);
    ReconnectRig rig;
    rig.LoseLink("port vanished");
    rig.controller.pipeline().SetParameter(0x0203, 9);
    QVERIFY(rig.model.UnsentChanges());
    if (clicked) rig.controller.LinkBtnClick();
    rig.AnswerOn("COM1");
    rig.controller.SearchTick();
    QCOMPARE(rig.questions, 1);
    QVERIFY(rig.controller.AwaitingUnsentChoice());
    QCOMPARE(rig.view.status, LinkStatus::Linking);
    QVERIFY(!rig.view.dialog.visible);
    for (LinkTimer t : {LinkTimer::Search, LinkTimer::Sequencer, LinkTimer::Hold})
      QVERIFY(!rig.controller.TimerRunning(t));
    // Nothing goes to the processor while the user decides; the port stays open on it.
    QVERIFY(rig.port.sent.empty());
    QVERIFY(rig.port.IsOpen());
    QCOMPARE(rig.image.device(2, 3), 9);
  }

  void answerDecidesWhoseSettingsWin_data() {
    QTest::addColumn<bool>("upload");
    QTest::newRow("the PC's settings go to the processor") << true;
    QTest::newRow("the processor's settings come to the PC") << false;
  }
  void answerDecidesWhoseSettingsWin() {
    QFETCH(bool, upload);
    ReconnectRig rig;
    rig.LoseLink("port vanished");
    rig.controller.pipeline().SetParameter(0x0203, 9);
    rig.image.setDevice(kControlBlock, 20, 3);
    const ParameterImage offline = rig.image;
    rig.AnswerOn("COM1");
    rig.controller.SearchTick();
    rig.controller.ResolveUnsentChanges(upload ? SyncDirection::Upload : SyncDirection::Download);
    if (upload) QCOMPARE(rig.view.status, LinkStatus::Uploading);
    const std::vector<Bytes> sent = RunDownload(rig);

    // Upload: every block of the offline image and the input select, then the whole memory read back.
    std::vector<Bytes> expected;
    if (upload) {
      for (int b = 0; b < kDataBlockCount; ++b)
        for (const Bytes& f : EncodeBlockWrite(b, offline)) expected.push_back(f);
      expected.push_back(EncodeWordWrite(InputSelectRegister, 3));
    }
    expected.push_back(EncodeBlockRead(0));
    QVERIFY(sent.size() > expected.size());
    QCOMPARE(std::vector<Bytes>(sent.begin(), sent.begin() + static_cast<std::ptrdiff_t>(expected.size())),
             expected);
    QCOMPARE(std::count(sent.begin(), sent.end(), EncodeBlockRead(29)), std::ptrdiff_t(1));
    QVERIFY(rig.controller.Online());
    QVERIFY(!rig.model.UnsentChanges());
    QVERIFY(ImageHoldsTheScriptedProcessor(rig.image));
    QCOMPARE(rig.questions, 1);
    QCOMPARE(rig.view.messages.size(), std::size_t(1));
  }

  void withoutAQuestionTheProcessorsMemoryIsDownloaded() {
    ReconnectRig rig;
    rig.view.asksUnsentChanges = false;
    rig.LoseLink("port vanished");
    rig.controller.pipeline().SetParameter(0x0203, 9);
    rig.AnswerOn("COM1");
    rig.controller.SearchTick();
    QVERIFY(rig.controller.TimerRunning(LinkTimer::Sequencer));
    RunDownload(rig);
    QVERIFY(rig.controller.Online());
    QCOMPARE(rig.image.device(2, 3), BlockValue(2, 3));
  }

  // An answer that comes after the situation changed is ignored.
  void lateAnswerIsIgnored_data() {
    QTest::addColumn<QString>("meanwhile");
    QTest::newRow("port vanished") << "port vanished";
    QTest::newRow("unlink clicked") << "unlink clicked";
  }
  void lateAnswerIsIgnored() {
    QFETCH(QString, meanwhile);
    ReconnectRig rig;
    rig.LoseLink("port vanished");
    rig.controller.pipeline().SetParameter(0x0203, 9);
    rig.AnswerOn("COM1");
    rig.controller.SearchTick();
    QVERIFY(rig.controller.AwaitingUnsentChoice());
    if (meanwhile == "port vanished") {
      rig.port.Close();
      rig.controller.PortFailed();
      // Still the same loss: no second message, and the quiet search takes over again.
      QVERIFY(rig.controller.Reconnecting());
      QVERIFY(rig.controller.TimerRunning(LinkTimer::Search));
    } else {
      rig.controller.LinkBtnClick(false);
      QVERIFY(!rig.controller.TimerRunning(LinkTimer::Search));
    }
    rig.port.Take();
    QVERIFY(!rig.controller.AwaitingUnsentChoice());
    rig.controller.ResolveUnsentChanges(SyncDirection::Upload);
    QVERIFY(rig.port.sent.empty());
    QVERIFY(!rig.controller.TimerRunning(LinkTimer::Sequencer));
    QCOMPARE(rig.view.messages.size(), std::size_t(1));
    QVERIFY(rig.model.UnsentChanges());
  }
};

QTEST_MAIN(TestReconnect)
#include "tst_reconnect.moc"
