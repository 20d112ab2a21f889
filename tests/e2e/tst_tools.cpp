// The channel tools end to end against the simulated processor: the left/same/right selector with its
// copy, the microphone selector, automatic/manual control, EQ pass and EQ reset, and the output modes.

#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

#include "ProgramRig.h"
#include "model/EqDefaults.h"
#include "model/PageSelection.h"
#include "model/ValueEncoding.h"
#include "ui/Style.h"

using namespace sonexa;
using e2e::ProgramRig;
using Write = QPair<int, int>;

namespace {

// Clicks the channel tools in the real window and compares three places: the serial writes they
// cause, the processor's memory and the program's own image of it. Before each test the memory is
// filled with this pattern, which stays within 1 to 100 and differs between blocks, so a value
// shows where it came from: word 0 is 75 in block 2 but 12 in block 3. Each test then presses
// buttons or types, lets the line settle and checks the exact list of writes, so an extra write
// fails just like a missing one.
int InitialWord(int block, int index) {
  return (block * 37 + index * 3) % 100 + 1;
}

}  // namespace

class ToolsEndToEnd : public QObject {
  Q_OBJECT

  std::unique_ptr<ProgramRig> rig_;

  // Returns the writes made since the previous call. The list is taken before the record is
  // cleared, so every step is judged by itself. If the line doesn't settle there is only a
  // warning, and the comparison in the calling test decides.
  QList<Write> settledWrites() {
    if (!rig_->settle()) qWarning("no keep-alive came back");
    const QList<Write> out = rig_->writes();
    rig_->fromPc.clear();
    return out;
  }

 private slots:
  // A fresh processor for every test: the tools change its memory for good.
  void init() {
    rig_ = std::make_unique<ProgramRig>();
    for (int b = 0; b < kDataBlockCount; ++b)
      for (int i = 0; i < kRowCells; ++i)
        rig_->processor().setWord(b, i, static_cast<uint16_t>(InitialWord(b, i)));
    // The pattern never yields 0, so it would leave every flag switched on. The words from here on
    // must be set after the fill, and before start(), so that the program reads this state when it
    // connects: links off, manual control, output mode 0.
    rig_->processor().setWord(0, kMusicLinkIndex, 0);
    rig_->processor().setWord(2, kMicLinkIndex, 0);
    rig_->processor().setWord(0, kManualFlagIndex, 1);
    rig_->processor().setWord(0, kOutputModeIndex, 0);
    rig_->processor().setWord(0, kMainLinkIndex, 0);
    // EQ pass off everywhere.
    for (int b = 0; b <= 27; ++b)
      if (const auto pass = EqPassAddress(b)) rig_->processor().setWord(b, AddressIndex(*pass), 0);
    for (int b = 7; b <= 23; ++b) rig_->processor().setWord(b, 20, 0);
    rig_->processor().setWord(3, 14, 0);
    rig_->processor().setWord(24, 13, 0);
    QVERIFY(rig_->start());
  }
  // QtTest calls this after a failed test too, so no program or serial line lives on into the next
  // one.
  void cleanup() { rig_.reset(); }

  // "同步" links the music channels: the link flag is written, the right EQ becomes a copy of the left
  // one in the PC's image; leaving the link with the right button copies again and edits go right.
  void syncAndRightOnTheMusicPage() {
    const ParameterImage& image = rig_->program->model.image();
    rig_->press("SameBtn");
    QCOMPARE(settledWrites(), (QList<Write>{{MakeAddress(0, kMusicLinkIndex), 1}}));
    // Words 10 to 84 are the left channel's 75 words, and each has its partner 75 further on, at
    // 85 to 159. Only the flag was written to the line, so this copy exists in the program's image
    // alone.
    for (int i = 10; i <= 84; ++i) QCOMPARE(image.device(0, i + 75), image.device(0, i));
    QCOMPARE(image.device(0, kManualFlagIndex), 1);
    QCOMPARE(rig_->word(0, kManualFlagIndex), 1);
    QCOMPARE(ui::buttonLook(rig_->find("SameBtn")), ui::ButtonLook::Down);

    rig_->type("MusGainEdit1", QStringLiteral("3"));
    // Drops the writes of the gain edit, so the next comparison sees just what the right button
    // sends.
    settledWrites();
    rig_->press("RightBtn");
    QCOMPARE(settledWrites(), (QList<Write>{{MakeAddress(0, kMusicLinkIndex), 0}}));
    QCOMPARE(image.device(0, 12 + 75), image.device(0, 12));
    QCOMPARE(rig_->program->model.selection().MusicLink, kLinkRight);
    rig_->type("MusGainEdit2", QStringLiteral("-2"));
    QCOMPARE(settledWrites(), (QList<Write>{{MakeAddress(0, 17 + 75), 110}}));
    // The edit went to word 17 + 75 = 92. The left channel's word 17 must still hold its starting
    // value, 17 * 3 + 1 = 52.
    QCOMPARE(rig_->word(0, 17), InitialWord(0, 17));
  }

  void microphoneRightShowsMicrophoneB() {
    rig_->press("FormMICATabBtn");
    rig_->press("RightBtn");
    // The flag was already 0 in the starting memory, so the press is written even when it changes
    // nothing.
    QCOMPARE(settledWrites(), (QList<Write>{{MakeAddress(2, kMicLinkIndex), 0}}));
    QCOMPARE(rig_->program->model.selection().CurrentMicBlock, 3);
    QCOMPARE(rig_->program->model.page().CurrentTab, int(kTabMicB));
    QVERIFY(ui::isTabSelected(rig_->find("FormMICBTabBtn")));
    rig_->find<QSlider>("MicInputGainBar")->setValue(33);
    QCOMPARE(settledWrites(), (QList<Write>{{MakeAddress(3, 0), 33}}));
    QCOMPARE(rig_->word(2, 0), InitialWord(2, 0));
  }

  // Automatic control disables the output page's controls, but manual control can always be taken back.
  void automaticModeDisablesTheOutputs() {
    rig_->press("FormMAINTabBtn");
    rig_->press("AutoModeBtn");
    QCOMPARE(settledWrites(), (QList<Write>{{MakeAddress(0, kManualFlagIndex), 0}}));
    // The button for automatic mode is itself in the list, while the one for manual mode is
    // checked apart: were it disabled too, there would be no way back. The name passed along tells
    // which control failed.
    for (const char* name : {"MainMusLevelBar", "MainEQGainBar1", "AdvGroupBox6", "OutLimiteGroup",
                             "OutLHPGroup", "AdvGroupBox21", "MainPanScrollBar", "SingModeBtn",
                             "MainLmuteBtn", "AutoModeBtn", "CopyGrop", "EQPassGrop"})
      QVERIFY2(!rig_->find(name)->isEnabled(), name);
    QVERIFY(rig_->find("ManulModeBtn")->isEnabled());
    rig_->press("ManulModeBtn");
    QCOMPARE(settledWrites(), (QList<Write>{{MakeAddress(0, kManualFlagIndex), 1}}));
    QVERIFY(rig_->find("MainMusLevelBar")->isEnabled());
    QVERIFY(rig_->find("CopyGrop")->isEnabled());
  }

  // One button works as a switch: the first press writes 1 and the second 0 to the same word. This
  // relies on the starting memory having the pass turned off.
  void eqPassLocksTheReset() {
    rig_->press("MusEQAllpassBtn");
    QCOMPARE(settledWrites(), (QList<Write>{{MakeAddress(0, 9), 1}}));
    QVERIFY(rig_->find("EQPassLabel")->isVisible());
    QVERIFY(!rig_->find("EQResetBtn")->isEnabled());
    rig_->press("MusEQAllpassBtn");
    QCOMPARE(settledWrites(), (QList<Write>{{MakeAddress(0, 9), 0}}));
    QVERIFY(!rig_->find("EQPassLabel")->isVisible());
    QVERIFY(rig_->find("EQResetBtn")->isEnabled());
  }

  // EQ reset on echo B: 35 writes (7 bands x 5 fields) in block 24, one per acknowledgement.
  void eqResetOnEchoB() {
    rig_->press("FormEFFTabBtn");
    rig_->press("EchoBToolButton");
    const int before = rig_->processor().counters().wordWrites;
    rig_->press("EQResetBtn");
    // Each write waits for its acknowledgement, so the reset takes a while. Counting up to 35
    // first keeps the list below from being taken halfway through.
    QTRY_COMPARE_WITH_TIMEOUT(rig_->processor().counters().wordWrites, before + 35, 10000);
    const QList<Write> writes = settledWrites();
    QCOMPARE(writes.size(), 35);
    for (const Write& w : writes) QCOMPARE(AddressBlock(w.first), 24);
    for (int band = 0; band < 7; ++band)
      for (int field = 0; field < kEqFieldCount; ++field)
        QCOMPARE(rig_->word(24, EqBandAddress(14, band, field)), DefaultBandField(24, band, field));
    // Block 4 has the same band layout as block 24, so a reset sent to the wrong block would show
    // here. Its word 15 must keep (4 * 37 + 15 * 3) % 100 + 1 = 94.
    QCOMPARE(rig_->word(4, EqBandAddress(14, 0, kEqFrequency)), InitialWord(4, 15));
    QCOMPARE(rig_->find<QLineEdit>("EchoFreEdit2")->text(),
             QString::fromStdString(RawToText(kKindEqFrequency, 50)));
  }

  void singToDiscoShowsBlock7() {
    rig_->press("FormMAINTabBtn");
    QCOMPARE(rig_->program->model.selection().CurrentOutputBlock, 6);
    rig_->press("DiscoModeBtn");
    QCOMPARE(settledWrites(), (QList<Write>{{MakeAddress(0, kOutputModeIndex), 1}}));
    QCOMPARE(rig_->program->model.selection().CurrentOutputBlock, 7);
    // Block 7 starts with (7 * 37) % 100 + 1 = 60 in word 0, so the label has to read 60%. The
    // edit that follows must also go to block 7, which shows that the controls write where they
    // read.
    QCOMPARE(rig_->find<QLabel>("MainMusLevelPane")->text(), QString::number(InitialWord(7, 0)) + "%");
    rig_->find<QSlider>("MainMicLevelBar")->setValue(44);
    QCOMPARE(settledWrites(), (QList<Write>{{MakeAddress(7, 2), 44}}));
  }

  // The tools speak English too.
  void toolCaptionsInEnglish() {
    rig_->press("RzToolButton11");
    QCOMPARE(rig_->find<QToolButton>("SameBtn")->text(), QStringLiteral("SYNC"));
    QCOMPARE(rig_->find<QToolButton>("LeftBtn")->text(), QStringLiteral("Left"));
    rig_->press("FormMAINTabBtn");
    // The same button has a caption for each page, so it is read again after the change to the
    // output page.
    QCOMPARE(rig_->find<QToolButton>("RightBtn")->text(), QStringLiteral("Main R"));
    QCOMPARE(rig_->find<QToolButton>("DiscoModeBtn")->text(), QStringLiteral("Disco"));
    QCOMPARE(rig_->find<QToolButton>("MainLmuteBtn")->text(), QStringLiteral("L Mute"));
  }
};

QTEST_MAIN(ToolsEndToEnd)
#include "tst_tools.moc"
