// The link controller against a fake port: the port search, the download and upload sequences, repeats
// and give-ups of unanswered steps, disconnecting, transitions with their messages and a vanished port.

#include <QtTest>
#include <algorithm>
#include <cmath>
#include <set>

#include "tst_linkcontroller_fakes.h"

using namespace sonexa;
using namespace sonexa::link;
using linktest::LinkRig;
using linktest::SentFrame;

using linktest::AnswerRequest;
using linktest::BlockValue;
using linktest::FindDevice;
using linktest::NameOf;
using linktest::RunDownload;

namespace {

// The frames of a healthy processor's answer to a block read: 100 words each.
std::vector<Bytes> BlockAnswer(int block) {
  // At 100 words a frame, the 164 words of block 0 take two frames, starting at words 0 and 100.
  // The reply's address holds the block and the start counted in words, unlike a block write,
  // whose start byte counts bytes.
  std::vector<Bytes> frames;
  const int size = BlockSizeTable[static_cast<std::size_t>(block)];
  for (int start = 0; start < size; start += 100) {
    Bytes payload;
    // The last frame stops at the block's size, so block 0's second frame carries 64 words.
    for (int i = start; i < std::min(size, start + 100); ++i) {
      payload.push_back(static_cast<uint8_t>(BlockValue(block, i) & 0xFF));
      payload.push_back(static_cast<uint8_t>(BlockValue(block, i) >> 8));
    }
    frames.push_back(EncodeFrame(CmdRead, MakeAddress(block, start), payload));
  }
  return frames;
}

}  // namespace

// Each test builds its own LinkRig and calls SearchTick and SequencerTick by hand, so no real time
// passes and durations are counted in ticks. Take hands over the frames sent since the last call
// and empties the list; Ack and Feed play the processor's side.
class TestLinkController : public QObject {
  Q_OBJECT

 private slots:
  void searchTriesEachPortOncePerTick() {
    LinkRig rig;
    rig.port.ports = {"COM1", "COM3"};
    rig.controller.LinkBtnClick();
    QVERIFY(rig.controller.TimerRunning(LinkTimer::Search));
    QCOMPARE(rig.view.status, link::LinkStatus::Searching);
    QVERIFY(rig.view.dialog.visible);
    QVERIFY(rig.view.linked);

    // One connect frame may come from the click and this tick together; the next port has to wait
    // for the next tick.
    rig.controller.SearchTick();
    auto sent = rig.port.Take();
    QCOMPARE(sent.size(), std::size_t(1));
    QCOMPARE(sent[0].port, std::string("COM1"));
    QCOMPARE(sent[0].bytes, linktest::Connect());
    QCOMPARE(rig.view.dialog.portName, std::string("COM1"));

    rig.controller.SearchTick();
    sent = rig.port.Take();
    QCOMPARE(sent.size(), std::size_t(1));
    QCOMPARE(sent[0].port, std::string("COM3"));
    QCOMPARE(rig.view.dialog.portName, std::string("COM3"));
    rig.Ack();

    // The tick after the acknowledgement stops the search and starts the sequencer. It also sends
    // the request for block 0 itself, to COM3, the port that was open when the answer came.
    rig.controller.SearchTick();
    QVERIFY(!rig.controller.TimerRunning(LinkTimer::Search));
    QVERIFY(rig.controller.TimerRunning(LinkTimer::Sequencer));
    QCOMPARE(rig.view.status, link::LinkStatus::Linking);
    QCOMPARE(rig.view.colour, kSearchingColour);
    sent = rig.port.Take();
    QCOMPARE(sent.size(), std::size_t(1));
    QCOMPARE(sent[0].port, std::string("COM3"));
    QCOMPARE(sent[0].bytes, EncodeBlockRead(0));
  }

  void searchGivesUpPastTheEndOfTheList_data() {
    QTest::addColumn<QStringList>("ports");
    QTest::addColumn<QStringList>("unopenable");
    QTest::addColumn<int>("failingTick");
    // With an empty list the first tick already fails. Otherwise the failing tick is the number of
    // ports plus 2: one tick for each port, one more that passes without a message, then the one
    // that gives up.
    QTest::newRow("no ports") << QStringList{} << QStringList{} << 1;
    QTest::newRow("one silent port") << QStringList{"COM1"} << QStringList{} << 3;
    QTest::newRow("two silent ports") << QStringList{"COM1", "COM2"} << QStringList{} << 4;
    // A port that cannot be opened uses up its tick just like a silent one, so the count stays at
    // 4.
    QTest::newRow("port that will not open") << QStringList{"COM1", "COM2"} << QStringList{"COM1"} << 4;
  }
  void searchGivesUpPastTheEndOfTheList() {
    QFETCH(QStringList, ports);
    QFETCH(QStringList, unopenable);
    QFETCH(int, failingTick);
    LinkRig rig;
    for (const QString& p : ports) rig.port.ports.push_back(p.toStdString());
    for (const QString& p : unopenable) rig.port.unopenable.insert(p.toStdString());
    rig.controller.LinkBtnClick();
    for (int tick = 1; tick < failingTick; ++tick) {
      rig.controller.SearchTick();
      QVERIFY2(rig.view.messages.empty(), qPrintable(QString("tick %1").arg(tick)));
    }
    // Checked before the failing tick: by now each port has been tried once, the unopenable one
    // included, and no port is tried again.
    QCOMPARE(rig.port.openAttempts.size(), std::size_t(ports.size()));
    if (ports.size() == 1) QCOMPARE(rig.controller.LastPortIndex(), -1);
    rig.controller.SearchTick();
    QCOMPARE(rig.view.messages.size(), std::size_t(1));
    QCOMPARE(rig.view.messages[0], link::LinkMessage::ConnectFailed);
    QCOMPARE(rig.view.status, link::LinkStatus::Offline);
    QCOMPARE(rig.view.colour, kOfflineColour);
    QVERIFY(!rig.view.linked);
    QVERIFY(!rig.view.dialog.visible);
    QVERIFY(!rig.controller.TimerRunning(LinkTimer::Search));
    QVERIFY(!rig.controller.TimerRunning(LinkTimer::Sequencer));
    // Only connect frames went out, one per port that opened.
    for (const SentFrame& f : rig.port.sent) QCOMPARE(f.bytes, linktest::Connect());
  }

  void downloadReadsEverythingInOrder() {
    LinkRig rig;
    rig.image.setDevice(0, kOutputModeIndex, 0);
    int refreshes = 0;
    int linkStateAtRefresh = -1;
    // Records the link state at the moment of the full refresh, because afterwards the order of
    // the refresh and the switch to online can no longer be seen.
    rig.model.Subscribe([&](const ModelChange& c) {
      if (c.kind != ChangeKind::Everything) return;
      ++refreshes;
      linkStateAtRefresh = rig.controller.LinkState();
    });
    FindDevice(rig);
    const std::vector<Bytes> sent = RunDownload(rig);

    std::vector<Bytes> expected;
    for (int b = 0; b < 30; ++b) expected.push_back(EncodeBlockRead(b));
    expected.push_back(EncodeNameRead(0));
    // Name 0 is requested once and names 1 to 21 twice each. The comparison is exact, so dropping
    // the repeats or changing their order fails the test.
    for (int n = 1; n < 22; ++n) {
      expected.push_back(EncodeNameRead(n));
      expected.push_back(EncodeNameRead(n));
    }
    // Register 0x1E01 is read twice in a row, here and as the first entry of the list below. That
    // brings the download to 30 + 1 + 42 + 1 + 8 = 82 requests.
    expected.push_back(EncodeRegisterRead(0x1E01));
    for (int r : {0x1E01, 0x1E02, 0x1E03, 0x1E04, 0x1E08, 0x1E07, 0x1E05, 0x1E14})
      expected.push_back(EncodeRegisterRead(r));
    QCOMPARE(sent, expected);

    for (int b = 0; b < 30; ++b)
      for (int i = 0; i < BlockSizeTable[static_cast<std::size_t>(b)]; ++i)
        QCOMPARE(rig.image.device(b, i), BlockValue(b, i));
    for (int n = 0; n < 22; ++n) QCOMPARE(rig.stores.PresetNames[static_cast<std::size_t>(n)], NameOf(n));
    QCOMPARE(rig.stores.SystemPassword, std::string("654321"));
    QCOMPARE(rig.stores.PanelPassword, std::string("4321"));
    // Address 0x1E14 is row 0x1E = 30, cell 0x14 = 20, so this checks that the answer to the last
    // register read was stored.
    QCOMPARE(rig.image.device(30, 20), 120);

    QCOMPARE(refreshes, 1);
    // Subscribers are told once, while the link state is still 0; the controller turns online only
    // after that.
    QCOMPARE(linkStateAtRefresh, 0);
    QCOMPARE(rig.controller.LinkState(), kLinkOnline);
    QVERIFY(rig.controller.FirstSyncState() == FirstSync::Downloaded);
    QCOMPARE(rig.view.status, link::LinkStatus::Online);
    QCOMPARE(rig.view.colour, kOnlineColour);
    QVERIFY(rig.view.linked);
    QVERIFY(!rig.view.dialog.visible);
    QCOMPARE(rig.view.mainShown, 1);
    QVERIFY(rig.controller.TimerRunning(LinkTimer::Hold));
    QVERIFY(!rig.controller.TimerRunning(LinkTimer::Sequencer));
    QVERIFY(rig.view.messages.empty());
    // Block 0 index 161 = 161, capped at 2.
    QCOMPARE(rig.selection.OutputMode, 2);
  }

  void progressFollowsTheSteps() {
    LinkRig rig;
    FindDevice(rig);
    // Drops what the search phase showed, so that only the download's percentages are compared.
    rig.view.percents.clear();
    RunDownload(rig);
    // Every percentage shown is n / 38 rounded, rising from 0 to 100.
    std::set<int> expected;
    // One step is 100 / 38 = 2.63 %, so the 39 rounded values 0, 3, 5, 8 and so on are all
    // different. Comparing sets ignores repeated values but catches a skipped step; the sort check
    // then catches a step backwards.
    for (int n = 0; n <= 38; ++n) expected.insert(static_cast<int>(std::lround(n * 100.0 / 38)));
    const std::set<int> seen(rig.view.percents.begin(), rig.view.percents.end());
    QCOMPARE(seen, expected);
    QVERIFY(std::is_sorted(rig.view.percents.begin(), rig.view.percents.end()));
  }

  // Blocks 0 to 6 are answered as they are requested, and silence begins with the first request
  // for block 7. From then on the only frame allowed is a single repeat of that request.
  void stalledBlockIsRepeatedThenGivenUp() {
    LinkRig rig;
    FindDevice(rig);
    // Answer blocks 0..6, then fall silent.
    int ticksSinceBlock7 = -1;
    int repeatTick = -1;
    // The limit of 400 ticks ends the loop should the controller never give up; the checks after
    // it then fail instead of the test hanging.
    for (int tick = 0; tick < 400 && rig.view.messages.empty(); ++tick) {
      rig.controller.SequencerTick();
      // Counts after the tick but before its frames are looked at, so a frame sent by this tick is
      // dated with this tick. The tick that reports the failure is counted too.
      if (ticksSinceBlock7 >= 0) ++ticksSinceBlock7;
      for (const SentFrame& f : rig.port.Take()) {
        if (f.bytes == EncodeBlockRead(7)) {
          if (ticksSinceBlock7 < 0) {
            ticksSinceBlock7 = 0;
          } else {
            // A second repeat would find repeatTick already set and fail here.
            QCOMPARE(repeatTick, -1);
            repeatTick = ticksSinceBlock7;
          }
        } else if (ticksSinceBlock7 < 0) {
          AnswerRequest(rig, f.bytes);
        } else {
          QFAIL("unexpected frame while stalled");
        }
      }
    }
    // One tick stands for 0.1 s. The repeat falls on tick 32 and the failure on tick 132, so the
    // wait after the repeat is 100 ticks.
    QCOMPARE(repeatTick, 32);         // 3.2 s after the first request
    QCOMPARE(ticksSinceBlock7, 132);  // given up 10 s after the repeat
    QCOMPARE(rig.view.messages.size(), std::size_t(1));
    QCOMPARE(rig.view.messages[0], link::LinkMessage::ConnectFailed);
    QCOMPARE(rig.view.status, link::LinkStatus::Offline);
    QVERIFY(!rig.controller.TimerRunning(LinkTimer::Sequencer));
    QCOMPARE(rig.controller.LinkState(), 0);
  }

  // A block answered in two frames, one of them spoilt on the line: the block is not taken as answered,
  // it is asked for again (after the usual wait) and the download ends with every word of it.
  void blockWithASpoiltFrameIsAskedAgain_data() {
    QTest::addColumn<int>("block");
    QTest::addColumn<int>("spoiltFrame");
    QTest::addColumn<int>("repeatTick");
    QTest::newRow("second frame of block 2") << 2 << 1 << 32;
    QTest::newRow("first frame of block 2") << 2 << 0 << 32;
    // The first block's request otherwise waits without limit; a spoilt answer is repeated at once.
    QTest::newRow("second frame of block 0") << 0 << 1 << 11;
  }
  void blockWithASpoiltFrameIsAskedAgain() {
    QFETCH(int, block);
    QFETCH(int, spoiltFrame);
    QFETCH(int, repeatTick);
    LinkRig rig;
    // Fills the row with a known value first, so a word that never arrives leaves a 7 behind and
    // the final comparison notices it.
    for (int i = 0; i < kRowCells; ++i) rig.image.setDevice(block, i, 7);
    FindDevice(rig);
    int requests = 0;
    int ticksSinceRequest = -1;
    auto answer = [&](const Bytes& request) {
      // The counter moves only for the block under test, because || skips its right side for other
      // requests. The first such request gets the spoilt answer; the second finds the counter at 1
      // and gets a good one.
      if (request != EncodeBlockRead(block) || requests++ > 0) return AnswerRequest(rig, request);
      ticksSinceRequest = 0;
      std::vector<Bytes> frames = BlockAnswer(block);
      QCOMPARE(frames.size(), std::size_t(2));
      // end()[-1] is the checksum, so end()[-2] is the last data byte, the high half of the last
      // word. Changing it without correcting the checksum makes the frame invalid.
      frames[static_cast<std::size_t>(spoiltFrame)].end()[-2] ^= 0x10;  // a data byte
      for (const Bytes& frame : frames) rig.Feed(frame);
    };
    // The search has already sent the request for block 0, so it is answered before the first
    // tick. Otherwise the block 0 row would start counting one tick late.
    for (const SentFrame& f : rig.port.Take()) answer(f.bytes);
    for (int tick = 0; tick < 2000 && rig.controller.TimerRunning(LinkTimer::Sequencer); ++tick) {
      rig.controller.SequencerTick();
      // Stops counting at the second request. The tick that sends the repeat is still included,
      // since its frames are answered only on the next line, so 32 means the same here as for the
      // stalled block.
      if (ticksSinceRequest >= 0 && requests == 1) ++ticksSinceRequest;
      for (const SentFrame& f : rig.port.Take()) answer(f.bytes);
    }
    QCOMPARE(requests, 2);
    QCOMPARE(ticksSinceRequest, repeatTick);
    // Being online shows that the sequencer stopped because the download finished, not because it
    // gave up.
    QCOMPARE(rig.controller.LinkState(), kLinkOnline);
    QVERIFY(rig.view.messages.empty());
    for (int i = 0; i < BlockSizeTable[static_cast<std::size_t>(block)]; ++i)
      QCOMPARE(rig.image.device(block, i), BlockValue(block, i));
  }

  // Block 0 is the exception to the repeat and give-up rule: 600 ticks pass without a frame or a
  // message, whereas a stalled block 7 fails after 132. The dialog stays at 0 % until the button
  // is pressed.
  void unansweredFirstBlockWaitsForTheUser() {
    LinkRig rig;
    FindDevice(rig);
    // Discards the frames sent by the search, so that the check for an empty list covers only the
    // sequencer ticks.
    rig.port.Take();
    for (int tick = 0; tick < 600; ++tick) rig.controller.SequencerTick();
    QVERIFY(rig.port.sent.empty());
    QVERIFY(rig.view.messages.empty());
    QCOMPARE(rig.view.status, link::LinkStatus::Linking);
    QCOMPARE(rig.view.dialog.percent, 0);
    QVERIFY(rig.view.dialog.visible);
    // The button starts the search again from the first port.
    rig.controller.LinkBtnClick();
    QVERIFY(rig.controller.TimerRunning(LinkTimer::Search));
    QVERIFY(!rig.controller.TimerRunning(LinkTimer::Sequencer));
    QCOMPARE(rig.controller.PortIndex(), 0);
    QCOMPARE(rig.view.status, link::LinkStatus::Searching);
  }

  // A name counter left above 0 by a broken download would offset the names of the next one, so a
  // new download has to start it from 0 again.
  void interruptedNamePhaseDoesNotShiftNames() {
    LinkRig rig;
    FindDevice(rig);
    // Answer everything until name 5 has been asked for, then drop the line.
    for (int tick = 0; tick < 200; ++tick) {
      rig.controller.SequencerTick();
      bool stop = false;
      for (const SentFrame& f : rig.port.Take()) {
        // The request for name 5 is still answered before the loop ends, so the line drops with
        // the name phase partly done.
        if (f.bytes == EncodeNameRead(5)) stop = true;
        AnswerRequest(rig, f.bytes);
      }
      if (stop) break;
    }
    // Makes sure the interruption did leave the counter part way; without that the second download
    // would prove nothing.
    QVERIFY(rig.controller.NameCounter() > 0);
    // Clears the names stored by the first run, so they cannot satisfy the comparison at the end.
    rig.stores.PresetNames = {};
    FindDevice(rig);
    RunDownload(rig);
    for (int n = 0; n < 22; ++n) QCOMPARE(rig.stores.PresetNames[static_cast<std::size_t>(n)], NameOf(n));
  }

  void uploadWritesEveryBlockThenTheInputSelect() {
    LinkRig rig;
    rig.GoOnline();
    // Gives each block a different first word, from 7 for block 0 to 36 for block 29, so that
    // blocks sent in the wrong order or from the wrong row do not match.
    for (int b = 0; b < 30; ++b) rig.image.setDevice(b, 0, b + 7);
    // Row 30 is not written as a block. Its cell 20 supplies the value of the input select write
    // that closes the upload.
    rig.image.setDevice(30, 20, 3);
    rig.controller.UploadAll();
    // An upload takes the link out of the online state and swaps the Hold timer for the Sequencer;
    // both are put back when it ends.
    QCOMPARE(rig.controller.LinkState(), 0);
    QCOMPARE(rig.view.status, link::LinkStatus::Uploading);
    QVERIFY(rig.controller.TimerRunning(LinkTimer::Sequencer));
    QVERIFY(!rig.controller.TimerRunning(LinkTimer::Hold));

    std::vector<Bytes> sent;
    std::vector<int> percents;
    for (int tick = 0; tick < 200 && rig.controller.TimerRunning(LinkTimer::Sequencer); ++tick) {
      // UploadAll sends the first frames itself, so they are collected and acknowledged before the
      // first tick. Ticking first would leave them unacknowledged.
      for (const SentFrame& f : rig.port.Take()) sent.push_back(f.bytes);
      rig.Ack();
      rig.controller.SequencerTick();
      percents.push_back(rig.view.dialog.percent);
    }
    std::vector<Bytes> expected;
    for (int b = 0; b < 30; ++b)
      for (const Bytes& f : EncodeBlockWrite(b, rig.image)) expected.push_back(f);
    expected.push_back(EncodeWordWrite(InputSelectRegister, 3));
    QCOMPARE(sent, expected);
    QCOMPARE(rig.port.pauses.size(), std::size_t(1));
    QCOMPARE(rig.port.pauses[0].first, std::size_t(1));  // between the two block-0 frames
    QCOMPARE(rig.port.pauses[0].second, 2);
    // Each tick shows the step reached before it: 0 %, then n / 29.
    QCOMPARE(percents[0], 0);
    // 1 / 29 is 3.4 % and 14 / 29 is 48.3 %, shown as 3 and 48; index 29 belongs to the last block
    // and shows 100.
    QCOMPARE(percents[1], 3);
    QCOMPARE(percents[14], 48);
    QCOMPARE(percents[29], 100);
    QCOMPARE(rig.controller.LinkState(), kLinkOnline);
    QCOMPARE(rig.view.status, link::LinkStatus::Online);
    QVERIFY(rig.controller.TimerRunning(LinkTimer::Hold));
  }

  void uploadOnlyWhileOnline() {
    LinkRig rig;
    // An open port alone is not enough: without the online state UploadAll sends nothing, starts
    // no timer and leaves the status alone.
    rig.port.Open("COM1");
    rig.controller.UploadAll();
    QVERIFY(rig.port.sent.empty());
    QVERIFY(!rig.controller.TimerRunning(LinkTimer::Sequencer));
    QCOMPARE(rig.view.status, LinkStatus::None);
  }

  void disconnectAndClose() {
    LinkRig rig;
    rig.controller.CloseRequest();
    QVERIFY(rig.port.sent.empty());

    rig.GoOnline();
    rig.controller.CloseRequest();
    // The frame is written out in bytes here, so it does not depend on the encoder. CloseRequest
    // sends it without leaving the online state, which is why the click below still has a link to
    // end.
    QCOMPARE(rig.port.Take().at(0).bytes, (Bytes{0xF5, 0xB1, 0x06, 0xB7, 0x1E, 0x30, 0xAA, 0x00, 0xA4}));

    // A click on the connect button while online disconnects; the port stays open.
    rig.controller.LinkBtnClick();
    QCOMPARE(rig.port.Take().at(0).bytes, linktest::Disconnect());
    QCOMPARE(rig.controller.LinkState(), 0);
    QVERIFY(rig.port.IsOpen());
    QVERIFY(!rig.view.linked);
    QCOMPARE(rig.view.status, link::LinkStatus::Offline);
    QVERIFY(!rig.view.dialog.visible);
    for (LinkTimer t : {LinkTimer::Search, LinkTimer::Sequencer, LinkTimer::Hold})
      QVERIFY(!rig.controller.TimerRunning(t));
    QVERIFY(rig.view.messages.empty());
  }

  void transitionsReportTheirStateAndMessage_data() {
    QTest::addColumn<QString>("transition");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("message");
    // Enum values are stored as int because the columns are declared as int, and the checks cast
    // the actual values the same way.
    QTest::newRow("lost") << "LinkLost" << int(LinkStatus::Offline) << int(LinkMessage::LinkLost);
    QTest::newRow("failed") << "LinkFailed" << int(LinkStatus::Offline) << int(LinkMessage::ConnectFailed);
    QTest::newRow("saved") << "PresetSaved" << int(LinkStatus::Online) << int(LinkMessage::PresetSaved);
  }
  void transitionsReportTheirStateAndMessage() {
    QFETCH(QString, transition);
    QFETCH(int, status);
    QFETCH(int, message);
    LinkRig rig;
    int storesChanged = 0;
    // Subscribed before GoOnline, so the count also shows that going online does not itself
    // announce a change of the stores.
    rig.model.Subscribe([&](const ModelChange& c) { storesChanged += c.kind == ChangeKind::StoresChanged; });
    rig.GoOnline();
    linktest::PerformTransition(rig.controller, transition.toStdString());
    QCOMPARE(int(rig.view.status), status);
    QCOMPARE(int(rig.controller.Status()), status);
    QCOMPARE(rig.view.messages.size(), std::size_t(1));
    QCOMPARE(int(rig.view.messages[0]), message);
    // A stored preset tells the model, whose preset list follows.
    QCOMPARE(storesChanged, transition == "PresetSaved" ? 1 : 0);
    // Only a saved preset keeps the link online; the two failures end it.
    QCOMPARE(rig.controller.Online(), transition == "PresetSaved");
  }

  void vanishedPortEndsTheLink_data() {
    QTest::addColumn<QString>("situation");
    QTest::addColumn<int>("message");  // -1: none
    QTest::newRow("searching") << "searching" << -1;
    QTest::newRow("downloading") << "downloading" << int(LinkMessage::ConnectFailed);
    QTest::newRow("online") << "online" << int(LinkMessage::LinkLost);
  }
  // What a vanished port means depends on the phase. During the search it is just one port that
  // failed, and the search goes on. During a download it counts as a failed connection, and once
  // online as a lost link; both stop all three timers.
  void vanishedPortEndsTheLink() {
    QFETCH(QString, situation);
    QFETCH(int, message);
    LinkRig rig;
    if (situation == "searching") {
      rig.port.ports = {"COM1", "COM2"};
      rig.controller.LinkBtnClick();
      rig.controller.SearchTick();
    } else if (situation == "downloading") {
      FindDevice(rig);
    } else {
      rig.GoOnline();
    }
    rig.controller.PortFailed();
    QVERIFY(!rig.port.IsOpen());
    if (message < 0) {
      QVERIFY(rig.view.messages.empty());
      QVERIFY(rig.controller.TimerRunning(LinkTimer::Search));
      // The next tick moves on to COM2 rather than trying COM1 again.
      rig.controller.SearchTick();
      QCOMPARE(rig.port.openName, std::string("COM2"));
    } else {
      QCOMPARE(rig.view.messages.size(), std::size_t(1));
      QCOMPARE(int(rig.view.messages[0]), message);
      QCOMPARE(rig.controller.LinkState(), 0);
      for (LinkTimer t : {LinkTimer::Search, LinkTimer::Sequencer, LinkTimer::Hold})
        QVERIFY(!rig.controller.TimerRunning(t));
    }
  }

  void timerChangesAreReported() {
    LinkRig rig;
    linktest::RecordingTimers timers;
    const auto& changes = timers.changes;
    // Attached before the search begins, so timer changes from the search through to the online
    // state are recorded.
    rig.controller.AttachTimers(&timers);
    FindDevice(rig);
    RunDownload(rig);
    // The callback always agrees with the flags.
    for (LinkTimer t : {LinkTimer::Search, LinkTimer::Sequencer, LinkTimer::Hold}) {
      // Starts at false, so a timer that was never reported has to be stopped. Later entries
      // overwrite earlier ones, which leaves the last reported state to compare with the
      // controller's flag.
      bool last = false;
      for (const auto& c : changes)
        if (c.first == t) last = c.second;
      QCOMPARE(last, rig.controller.TimerRunning(t));
    }
  }
};

QTEST_MAIN(TestLinkController)
#include "tst_linkcontroller.moc"
