// Answer pacing, tick by tick: each download and upload step leaves as soon as the previous step's answer
// is complete, while repeats and the give-up keep their lengths counted from the step's sending; with
// tick pacing an answer moves nothing until the sequencer's next tick.

#include <QtTest>
#include <algorithm>

#include "link/LinkController.h"
#include "link/tst_linkcontroller_fakes.h"

using namespace sonexa;
using namespace sonexa::link;
using linktest::AnswerRequest;
using linktest::LinkRig;
using linktest::SentFrame;

namespace {

// Answers every frame the PC sent so far, and the frames those answers let out, until the line is quiet.
// Returns every frame sent meanwhile.
std::vector<Bytes> AnswerUntilQuiet(LinkRig& rig, const std::function<bool(const Bytes&)>& answer = {}) {
  std::vector<Bytes> sent;
  for (int round = 0; round < 1000; ++round) {
    const std::vector<SentFrame> frames = rig.port.Take();
    if (frames.empty()) break;
    for (const SentFrame& f : frames) {
      sent.push_back(f.bytes);
      if (!answer || answer(f.bytes)) AnswerRequest(rig, f.bytes);
    }
  }
  return sent;
}

// The frames of a whole download, in order.
std::vector<Bytes> DownloadFrames() {
  std::vector<Bytes> expected;
  for (int b = 0; b < 30; ++b) expected.push_back(EncodeBlockRead(b));
  expected.push_back(EncodeNameRead(0));
  for (int n = 1; n < 22; ++n) {
    expected.push_back(EncodeNameRead(n));
    expected.push_back(EncodeNameRead(n));
  }
  expected.push_back(EncodeRegisterRead(0x1E01));
  for (int r : {0x1E01, 0x1E02, 0x1E03, 0x1E04, 0x1E08, 0x1E07, 0x1E05, 0x1E14})
    expected.push_back(EncodeRegisterRead(r));
  return expected;
}

// Finds the processor on the one port "COM1": with answer pacing the click tries it and the
// acknowledgement starts the download, with tick pacing it takes two search ticks.
void ConnectTo(LinkRig& rig) {
  if (rig.controller.CurrentPacing() == Pacing::Tick) return linktest::FindDevice(rig);
  rig.port.ports = {"COM1"};
  rig.controller.LinkBtnClick();
  rig.port.Take();  // the connect frame
  rig.Ack();
}

}  // namespace

class TestAnswerPacing : public QObject {
  Q_OBJECT

 private slots:
  // The click tries the first port at once, the acknowledgement starts the download at once, and every
  // answer lets the next step out: the whole download runs without a single timer tick, in the classic
  // order, and every name lands in its own entry although each name request goes out twice.
  void downloadRunsAtTheAnswers() {
    LinkRig rig;
    rig.controller.SetPacing(Pacing::Answer);
    rig.port.ports = {"COM1"};
    rig.controller.LinkBtnClick();
    QCOMPARE(rig.port.openName, std::string("COM1"));
    const std::vector<SentFrame> connect = rig.port.Take();
    QCOMPARE(connect.size(), std::size_t(1));
    QCOMPARE(connect[0].bytes, linktest::Connect());
    rig.Ack();
    QVERIFY(rig.controller.TimerRunning(LinkTimer::Sequencer));
    QCOMPARE(rig.view.status, LinkStatus::Linking);

    const std::vector<Bytes> sent = AnswerUntilQuiet(rig);
    QCOMPARE(sent, DownloadFrames());
    QVERIFY(rig.controller.Online());
    QVERIFY(!rig.controller.TimerRunning(LinkTimer::Sequencer));
    for (int b = 0; b < 30; ++b)
      for (int i = 0; i < BlockSizeTable[static_cast<std::size_t>(b)]; ++i)
        QCOMPARE(rig.image.device(b, i), linktest::BlockValue(b, i));
    for (int n = 0; n < 22; ++n)
      QCOMPARE(rig.stores.PresetNames[static_cast<std::size_t>(n)], linktest::NameOf(n));
    QCOMPARE(rig.stores.SystemPassword, std::string("654321"));
    QCOMPARE(rig.image.device(30, 20), 120);
    QVERIFY(!rig.view.dialog.visible);
    QCOMPARE(rig.view.percents.back(), 100);
  }

  // A step waits for all of its answer: a block's second frame, and the second answer of a name asked
  // for twice.
  void stepWaitsForItsWholeAnswer() {
    LinkRig rig;
    rig.controller.SetPacing(Pacing::Answer);
    ConnectTo(rig);
    rig.port.Take();
    // Block 0 in two frames: the first alone lets nothing out.
    Bytes first, second;
    for (int i = 0; i < 100; ++i) first.insert(first.end(), {uint8_t(i), 0});
    for (int i = 100; i < BlockSizeTable[0]; ++i) second.insert(second.end(), {uint8_t(i), 0});
    rig.Answer(MakeAddress(0, 0), first);
    QVERIFY(rig.port.sent.empty());
    rig.Answer(MakeAddress(0, 100), second);
    QCOMPARE(rig.port.sent.size(), std::size_t(1));  // block 1
    // On to the names: answer everything up to the first name pair.
    AnswerUntilQuiet(rig, [](const Bytes& f) { return f != EncodeNameRead(1); });
    QCOMPARE(rig.controller.SyncStep(), 30);
    rig.Answer(NameRegister, Bytes{'A'});
    QVERIFY(rig.port.sent.empty());  // one of the two answers
    rig.Answer(NameRegister, Bytes{'A'});
    const std::vector<SentFrame> next = rig.port.Take();
    QCOMPARE(next.size(), std::size_t(2));
    QCOMPARE(next[0].bytes, EncodeNameRead(2));
    QCOMPARE(rig.stores.PresetNames[1], std::string("A"));
  }

  // Repeats and the give-up keep their lengths, counted from when the step was sent: a step sent between
  // two ticks restarts the sequencer's interval, the unanswered block 7 is repeated 32 ticks (3.2 s)
  // after it went out and given up 100 ticks (10 s) after the repeat, as with tick pacing.
  void timeoutsCountFromTheSending_data() {
    QTest::addColumn<int>("pacing");
    QTest::newRow("answer") << int(Pacing::Answer);
    QTest::newRow("tick") << int(Pacing::Tick);
  }
  void timeoutsCountFromTheSending() {
    QFETCH(int, pacing);
    LinkRig rig;
    linktest::RecordingTimers timers;
    rig.controller.AttachTimers(&timers);
    rig.controller.SetPacing(Pacing(pacing));
    ConnectTo(rig);
    int ticksSinceBlock7 = -1;
    int repeatTick = -1;
    int ticksBeforeBlock7 = 0;
    bool intervalRestarted = false;
    auto answer = [&](const Bytes& f) -> bool {
      if (f != EncodeBlockRead(7)) return true;
      if (ticksSinceBlock7 < 0) {
        ticksSinceBlock7 = 0;
        // The step went out now: the sequencer's interval starts again with it.
        intervalRestarted =
            !timers.changes.empty() && timers.changes.back() == std::make_pair(LinkTimer::Sequencer, true);
      } else {
        repeatTick = ticksSinceBlock7;
      }
      return false;
    };
    AnswerUntilQuiet(rig, answer);
    for (int tick = 0; tick < 400 && rig.view.messages.empty(); ++tick) {
      rig.controller.SequencerTick();
      if (ticksSinceBlock7 >= 0) {
        ++ticksSinceBlock7;
      } else {
        ++ticksBeforeBlock7;
      }
      AnswerUntilQuiet(rig, answer);
    }
    if (Pacing(pacing) == Pacing::Answer) QVERIFY(intervalRestarted);
    // Answer pacing reached block 7 without a tick; tick pacing needed one per block.
    QCOMPARE(ticksBeforeBlock7, Pacing(pacing) == Pacing::Answer ? 0 : 7);
    QCOMPARE(repeatTick, 32);
    QCOMPARE(ticksSinceBlock7, 132);
    QCOMPARE(rig.view.messages, std::vector<LinkMessage>{LinkMessage::ConnectFailed});
    QVERIFY(!rig.controller.TimerRunning(LinkTimer::Sequencer));
  }

  // With tick pacing an answer moves nothing by itself: the next step leaves at the next tick.
  void tickPacingWaitsForTheTick() {
    LinkRig rig;
    ConnectTo(rig);
    for (const SentFrame& f : rig.port.Take()) AnswerRequest(rig, f.bytes);
    QVERIFY(rig.port.sent.empty());
    QCOMPARE(rig.controller.SyncStep(), 0);
    rig.controller.SequencerTick();
    const std::vector<SentFrame> next = rig.port.Take();
    QCOMPARE(next.size(), std::size_t(1));
    QCOMPARE(next[0].bytes, EncodeBlockRead(1));
  }

  // An upload step counts every acknowledgement it asks for: block 0 goes out in two frames and needs
  // both acknowledgements, block 29 with the input select too; a stale acknowledgement from before the
  // upload counts for nothing.
  void uploadStepsWaitForEveryAcknowledgement() {
    LinkRig rig;
    rig.controller.SetPacing(Pacing::Answer);
    rig.GoOnline();
    rig.Ack();  // left over from before
    rig.controller.UploadAll();
    std::vector<SentFrame> frames = rig.port.Take();
    QCOMPARE(frames.size(), std::size_t(2));  // block 0 in two frames
    rig.Ack();
    QVERIFY(rig.port.sent.empty());
    rig.Ack();
    frames = rig.port.Take();
    QCOMPARE(frames.size(), std::size_t(1));  // block 1
    for (int block = 1; block < 29; ++block) {
      rig.Ack();
      frames = rig.port.Take();
      QCOMPARE(frames.size(), std::size_t(block == 28 ? 2 : 1));  // block 29 with the input select
    }
    rig.Ack();
    QVERIFY(!rig.controller.Online());
    rig.Ack();
    QVERIFY(rig.controller.Online());
    QVERIFY(rig.view.messages.empty());
  }
};

QTEST_MAIN(TestAnswerPacing)
#include "tst_answerpacing.moc"
