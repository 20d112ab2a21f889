// Page navigation through the real main window: which channel a shared page shows, the refresh of its
// controls from the image, the state re-read from the image, the captions and looks that follow the tab.

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSlider>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <memory>

#include "model/EqDefaults.h"
#include "model/PageSelection.h"
#include "model/ParameterImage.h"
#include "support/UiRig.h"
#include "ui/ControlData.h"
#include "ui/ControlLooks.h"
#include "ui/LanguageTable.h"
#include "ui/Style.h"

using namespace sonexa;
using namespace sonexa::ui;

namespace {

using testsupport::Write;

// The real program with the link online on a recording port: every frame that leaves is a write the
// page sent; refreshes send nothing.
struct PageRig {
  // The constructor goes online first and then calls writes() for its effect alone: whatever left
  // while connecting is dropped, so a later check for an empty list speaks only of what the test
  // itself did.
  PageRig() : rig(true), image(rig.image()), window(rig.window()) {
    rig.goOnline();
    rig.writes();
  }

  template <typename T = QWidget>
  T* find(const char* name) {
    return rig.find<T>(name);
  }
  // Gives an empty string when no line edit has this name, so a wrong name fails the comparison
  // with the expected text instead of dereferencing null. pane() does the same for labels.
  QString text(const char* name) {
    if (auto* edit = find<QLineEdit>(name)) return edit->text();
    return {};
  }
  QString pane(const char* name) {
    if (auto* label = find<QLabel>(name)) return label->text();
    return {};
  }
  // click() runs the button's handlers without mouse events and has no effect on a disabled
  // button. The name must exist, since the result of find() is used unchecked.
  void press(const char* tab) { find<QAbstractButton>(tab)->click(); }
  // What the link announces when a download completes.
  void downloaded() { rig.model().Notify({ChangeKind::Everything, ChangeCause::Download}); }
  PageState& state() { return rig.page(); }
  SelectionState& selection() { return rig.selection(); }
  // Hands over the writes recorded since the previous call, so each call also starts a new record.
  // microphoneB relies on this: it first checks for an empty list and then expects the one write
  // of its slider edit.
  QList<Write> writes() { return rig.writes(); }
  bool suppress() { return rig.link().pipeline().SuppressSend(); }
  QTabWidget* pageControl() { return window.views().sheets.pages; }
  RefreshController& refresh() { return rig.program().refresh; }
  EditController& editor() { return rig.program().editor; }
  // 1 while the texts are Chinese, 0 while they are English. The same numbers select the language
  // in bilingualText().
  int languageFlag() { return rig.program().language.flag(); }

  // Must stay declared before image and window: members are initialised in declaration order, and
  // both references are taken from this object.
  testsupport::UiRig rig;
  ParameterImage& image;
  MainWindow& window;
};

ButtonLook look(QWidget* w) {
  return buttonLook(w);
}

// The order matches the values of the link flags: 0 is the left channel, 1 both linked, 2 the
// right channel. linkFlagsFromImage compares the position in this array with the flag directly.
const char* kCopyButtons[3] = {"LeftBtn", "SameBtn", "RightBtn"};

}  // namespace

// Most tests follow one path: clean() resets the shared window, setDevice() plants values in the
// device image, downloaded() makes the program take them over, and a pressed tab shows them. The
// checks then compare controls, selection and page state, and often that writes() is empty,
// because showing a page must not send anything. Planted values differ from block to block, so the
// text on the page tells which block it came from.
class NavigationTest : public QObject {
  Q_OBJECT

  // One shown window serves the tests that start from a clean image; building a window takes longer than
  // any of the checks.
  std::unique_ptr<PageRig> shared_;

  // The shared window back in its start-up state: empty image with the default EQ, Chinese, the first
  // tab of every tab group, the music page, nothing recorded.
  PageRig& clean() {
    PageRig& p = *shared_;
    // The button toggles, so it is pressed only when the flag is not already Chinese; an
    // unconditional press would switch a Chinese window to English.
    if (p.languageFlag() != 1) p.press("RzToolButton11");
    // A test that switched the panel lock on left the start-up lock up: unlock it as a user would.
    if (p.find("FirstCheckGrop")->isVisible()) {
      // The password is stored in the model and then typed into the edit, so the two match
      // whatever password an earlier test left behind.
      p.rig.model().stores().PanelPassword = "1234";
      p.find<QLineEdit>("PanelPassWordEdit")->setText(QStringLiteral("1234"));
      p.press("RzBmpButton4");
    }
    // The image is emptied before the EQ defaults are written, as the other order would wipe them
    // again. The page state is replaced as a whole, which also forgets the chosen links and
    // selected bands of the previous test.
    p.image.Clear();
    p.state() = PageState{};
    ResetAllEqImages(p.image, p.selection());
    // The tabs inside the hidden and effect pages go first and the music tab last, so the window
    // ends on the music page. The final writes() discards anything recorded during the reset.
    p.press("HintMusBtn");
    p.press("EchoAToolButton");
    p.press("FormMusTabBtn");
    p.writes();
    return p;
  }

 private slots:
  // QtTest runs this once before the first test. The style is applied before the window is built,
  // so the shared window is created with it.
  void initTestCase() {
    applyApplicationStyle(*qApp);
    shared_ = std::make_unique<PageRig>();
  }
  void cleanupTestCase() { shared_.reset(); }

  // At start-up every EQ holds its flat defaults, the controls show them and nothing is sent.
  void startUpShowsDefaultEq() {
    // Builds a window of its own rather than calling clean(), which writes the EQ defaults itself
    // and would hide whether start-up does so.
    PageRig p;
    QCOMPARE(p.text("MusFreEdit1"), QStringLiteral("20.5Hz"));
    QCOMPARE(p.text("MusFreEdit15"), QStringLiteral("12000Hz"));
    QCOMPARE(p.text("MusGainEdit1"), QStringLiteral("0.0dB"));
    QCOMPARE(p.text("MusQEdit1"), QStringLiteral("1.00"));
    // Microphone B, echo B, the music right bank and the dynamic EQ are reset in the device image too.
    QCOMPARE(p.image.device(3, EqBandAddress(15, 19, kEqFrequency)), 360);
    QCOMPARE(p.image.device(24, EqBandAddress(14, 6, kEqFrequency)), 300);
    // Here the address is worked out by hand: the bank starts at index 85 and each band takes five
    // entries. Band 15 therefore starts at 85 + 14 * 5 = 155, and the field constant is added to
    // that.
    QCOMPARE(p.image.device(0, 85 + kEqFrequency), 2);
    QCOMPARE(p.image.device(0, 85 + 14 * 5 + kEqShelfQ), 10);
    QCOMPARE(p.image.device(1, EqBandAddress(kDynamicEqBase, 2, kEqFrequency)), 280);
    QCOMPARE(p.image.device(21, EqBandAddress(21, 9, kEqGain)), 120);
    QVERIFY(p.writes().isEmpty());
    QVERIFY(!p.suppress());
    QCOMPARE(p.pageControl()->currentIndex(), 0);
    QCOMPARE(p.state().CurrentTab, int(kTabMusic));
    QVERIFY(p.window.ticksAllowed());
    QVERIFY(p.window.windowShown());
  }

  // Both rows press the tab of microphone B. Unlinked, it shows block 3, where input gain 30 reads
  // 5dB and frequency code 2 reads 20.5Hz. Linked, it shows block 2, where 10 reads -5dB and 204
  // reads 1000Hz.
  void microphoneB_data() {
    QTest::addColumn<bool>("linked");
    QTest::addColumn<int>("block");
    QTest::addColumn<int>("micLink");
    QTest::addColumn<QString>("inputPane");
    QTest::addColumn<QString>("frequency");
    QTest::newRow("separate") << false << 3 << int(kLinkRight) << "5dB"
                              << "20.5Hz";
    QTest::newRow("linked shows A") << true << 2 << int(kLinkBoth) << "-5dB"
                                    << "1000Hz";
  }
  void microphoneB() {
    QFETCH(bool, linked);
    QFETCH(int, block);
    QFETCH(int, micLink);
    QFETCH(QString, inputPane);
    QFETCH(QString, frequency);
    PageRig& p = clean();
    p.image.setDevice(2, 0, 10);
    p.image.setDevice(3, 0, 30);
    p.image.setDevice(2, EqBandAddress(15, 0, kEqFrequency), 204);
    p.image.setDevice(3, EqBandAddress(15, 0, kEqFrequency), 2);
    p.image.setDevice(2, kMicLinkIndex, linked ? 1 : 0);
    p.downloaded();
    p.press("FormMICBTabBtn");

    QCOMPARE(p.pageControl()->currentIndex(), int(kSheetMicrophone));
    QCOMPARE(p.selection().CurrentMicBlock, block);
    QCOMPARE(p.state().MicLink, micLink);
    // The page keeps block 2 as its own block in both rows; only CurrentMicBlock says which block
    // the shared controls really read and write.
    QCOMPARE(p.state().PageBlock, 2);
    QCOMPARE(p.pane("MicInputGainPane"), inputPane);
    QCOMPARE(p.text("MicFreEdit1"), frequency);
    QCOMPARE(p.find<QGroupBox>("AdvGroupBox1")->title(), QStringLiteral("麦克风B压限"));
    QCOMPARE(bilingualText(p.find("AdvGroupBox1"), 0), QStringLiteral("MiC B Limit"));
    QVERIFY(p.writes().isEmpty());

    // An edit of the page lands in the block shown.
    p.find<QSlider>("MicInputGainBar")->setValue(12);
    // The whole list is compared, so the edit must send exactly one frame, addressed to the block
    // shown and not to the page block. In the unlinked row that is block 3 although PageBlock is
    // 2.
    QCOMPARE(p.writes(), QList<Write>{Write(MakeAddress(block, 0), 12)});
    QCOMPARE(p.image.device(block, 0), 12);
    // The other microphone keeps its planted value: 30 in block 3 when block 2 was edited, 10 in
    // block 2 when block 3 was.
    QCOMPARE(p.image.device(block == 2 ? 3 : 2, 0), block == 2 ? 30 : 10);
  }

  // Disco mode with the main right channel selected: the page shows block 10, the shared limiter and
  // the left delay come from block 7, the right delay from block 10.
  void discoMainRight() {
    PageRig& p = clean();
    // Every value is derived from its block number, so each text names its source. Level 10 * 10
    // reads 100% for block 10, delay 70 reads 7.0ms for block 7 and delay 100 reads 10.0ms for
    // block 10. The limiter value 7 of block 7 reads -13dBu.
    for (int b = 6; b <= 11; ++b) {
      p.image.setDevice(b, 0, b * 10);
      p.image.setDevice(b, 10, b * 10);
      p.image.setDevice(b, 12, b);
      p.image.setDevice(b, EqBandAddress(21, 0, kEqFrequency), 2);
    }
    // Block 10 alone holds the code for 1000Hz; the other five output blocks hold 2, so the first
    // frequency edit can only have been filled from block 10.
    p.image.setDevice(10, EqBandAddress(21, 0, kEqFrequency), 204);
    p.image.setDevice(0, kOutputModeIndex, kModeDisco);
    p.downloaded();
    // Set after the download and before the tab is pressed, because the press picks the channel
    // from this flag. The stored main link is 0 in the cleared image, and that leaves a chosen
    // right channel in place.
    p.state().MainLink = kLinkRight;
    p.press("FormMAINTabBtn");

    QCOMPARE(p.pageControl()->currentIndex(), int(kSheetOutput));
    QCOMPARE(p.selection().OutputMode, int(kModeDisco));
    QCOMPARE(p.selection().CurrentOutputBlock, 10);
    QCOMPARE(p.pane("MainMusLevelPane"), QStringLiteral("100%"));
    QCOMPARE(p.text("MainFreEdit1"), QStringLiteral("1000Hz"));
    QCOMPARE(p.pane("MainRmsLevelPane"), QStringLiteral("-13dBu"));
    QCOMPARE(p.pane("MainLdelayPane"), QStringLiteral("7.0ms"));
    QCOMPARE(p.pane("MainRdelayPane"), QStringLiteral("10.0ms"));
    // No mode's settings were copied over another's on the way.
    for (int b = 6; b <= 11; ++b) {
      QCOMPARE(p.image.device(b, 12), b);
      QCOMPARE(p.image.device(b, 10), b * 10);
    }
    // The right-hand controls keep the address of block 9 in every mode that is shown here, while
    // the value comes from block 10. The redirection happens when the address is used, so the tag
    // does not have to follow the mode.
    QCOMPARE(tag(p.find("MainRdelayBar")), MakeAddress(9, 10));
    QCOMPARE(tag(p.find("MainRmuteBtn")), MakeAddress(9, 11));
    QVERIFY(!p.find("MainRdelayBar")->isHidden());
    QCOMPARE(look(p.find("DiscoModeBtn")), ButtonLook::Down);
    QCOMPARE(look(p.find("SingModeBtn")), ButtonLook::Latched);
    QCOMPARE(look(p.find("RightBtn")), ButtonLook::Down);
    QCOMPARE(look(p.find("LeftBtn")), ButtonLook::Latched);
    QVERIFY(p.writes().isEmpty());

    // The right delay bar writes the right block of the mode.
    p.find<QSlider>("MainRdelayBar")->setValue(250);
    // The bar is tagged with block 9, index 10, yet the 250 arrives in block 10. Block 7, which
    // feeds the left delay, keeps its 7 * 10 = 70.
    QCOMPARE(p.image.device(10, 10), 250);
    QCOMPARE(p.image.device(7, 10), 70);
  }

  // A download that brings another output mode shows the page again for the current tab in that mode.
  void downloadReselectsCurrentTab() {
    PageRig& p = clean();
    p.image.setDevice(0, kManualFlagIndex, 1);
    // Levels 60, 70 and 80 for blocks 6 to 8 make the percentage on the page name the block: 60%
    // before the mode changes and 80% once the decode mode has moved the page to block 8.
    for (int b = 6; b <= 8; ++b) p.image.setDevice(b, 0, b * 10);
    p.downloaded();
    p.press("FormMAINTabBtn");
    QCOMPARE(p.selection().CurrentOutputBlock, 6);
    QCOMPARE(p.pane("MainMusLevelPane"), QStringLiteral("60%"));

    // Only the image changes here and no tab is pressed, so the new block, the mode buttons and
    // the level must all come from the handling of the download.
    p.image.setDevice(0, kOutputModeIndex, kModeDecode);
    p.downloaded();
    QCOMPARE(p.selection().OutputMode, int(kModeDecode));
    QCOMPARE(p.selection().CurrentOutputBlock, 8);
    QCOMPARE(p.pane("MainMusLevelPane"), QStringLiteral("80%"));
    QCOMPARE(buttonLook(p.find("CodeModeBtn")), ButtonLook::Down);
    QCOMPARE(buttonLook(p.find("SingModeBtn")), ButtonLook::Latched);
    QCOMPARE(p.pageControl()->currentIndex(), int(kSheetOutput));
    // Block 6 still holds its 60: moving on to the decode mode reads block 8 and copies nothing
    // back.
    QCOMPARE(p.image.device(6, 0), 60);
    QVERIFY(p.writes().isEmpty());
  }

  // The reverb sub-page leaves the echo controls addressing block 4 itself; the effect tab comes back to
  // the sub-page pressed last.
  void reverbSelected() {
    PageRig& p = clean();
    p.image.setDevice(5, 0, 42);
    p.image.setDevice(24, 0, 17);
    p.downloaded();
    p.press("FormEFFTabBtn");
    p.press("RvbToolButton");
    QCOMPARE(p.selection().CurrentEffectBlock, 5);
    QCOMPARE(p.state().PageBlock, 5);
    QCOMPARE(p.state().PageCode, MakePageCode(5, kSheetEffect));
    QCOMPARE(p.find<QTabWidget>("EffPageControl")->currentIndex(), 1);
    QCOMPARE(p.pane("RvbEffLevelPane"), QStringLiteral("42%"));
    // With block 5 as the current effect block, an echo address must still resolve to block 4. If
    // it followed the selection here, the echo controls would reach into the reverb's settings.
    QCOMPARE(DeviceAddress(MakeAddress(4, 0), p.selection()), MakeAddress(4, 0));

    p.press("FormMusTabBtn");
    p.press("FormEFFTabBtn");
    QCOMPARE(p.pageControl()->currentIndex(), int(kSheetEffect));
    QCOMPARE(p.find<QTabWidget>("EffPageControl")->currentIndex(), 1);
    QCOMPARE(p.state().PageBlock, 5);

    // Echo B has its values in block 24 but shares the echo page, so CurrentEffectBlock becomes 24
    // while PageBlock is 4. The 17% proves that the level was read from block 24.
    p.press("EchoBToolButton");
    QCOMPARE(p.selection().CurrentEffectBlock, 24);
    QCOMPARE(p.state().PageBlock, 4);
    QCOMPARE(p.find<QTabWidget>("EffPageControl")->currentIndex(), 0);
    QCOMPARE(p.pane("EchoEffLevelPane"), QStringLiteral("17%"));
    QVERIFY(p.writes().isEmpty());
  }

  // A refresh of a block that is no page block refills no page, but the image and the common state
  // are read again.
  void refreshOfNonPageBlock() {
    PageRig& p = clean();
    p.image.setDevice(2, 0, 10);
    p.downloaded();
    p.press("FormMICATabBtn");
    QCOMPARE(p.pane("MicInputGainPane"), QStringLiteral("-5dB"));

    p.image.setDevice(2, 0, 30);
    p.image.setDevice(0, kMusicLinkIndex, 1);
    p.image.setDevice(0, kManualFlagIndex, 1);
    // Block 3 is shown on the page of block 2 and has no page of its own. The label therefore
    // stays at the -5dB of the old value 10, although view() already returns the new 30 and the
    // music link has been taken over.
    p.refresh().RefreshPage(3);
    QCOMPARE(p.pane("MicInputGainPane"), QStringLiteral("-5dB"));
    QCOMPARE(p.image.view(2, 0), 30);
    QCOMPARE(p.selection().MusicLink, int(kLinkBoth));
    QVERIFY(!p.rig.model().Refreshing());
    QVERIFY(!p.suppress());
    QVERIFY(p.writes().isEmpty());
  }

  // The image stores only linked or not, while the running flag also knows the right channel. A
  // stored 1 gives 1 whatever was chosen before. A stored 0 turns a local 1 into 0 but leaves a
  // local 2, since unlinked does not say which channel is on show.
  void linkFlagsFromImage_data() {
    QTest::addColumn<QString>("tab");
    QTest::addColumn<int>("index");  // block 0 index, or the microphone link at block 2
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("local");
    QTest::addColumn<int>("expected");
    QTest::newRow("music linked") << "FormMusTabBtn" << kMusicLinkIndex << 1 << 0 << 1;
    QTest::newRow("music unlinked") << "FormMusTabBtn" << kMusicLinkIndex << 0 << 1 << 0;
    QTest::newRow("music right survives") << "FormMusTabBtn" << kMusicLinkIndex << 0 << 2 << 2;
    QTest::newRow("microphone linked") << "FormMICATabBtn" << -1 << 1 << 0 << 1;
    QTest::newRow("microphone B survives") << "FormMICBTabBtn" << -1 << 0 << 2 << 2;
    QTest::newRow("main linked") << "FormMAINTabBtn" << kMainLinkIndex << 1 << 0 << 1;
    QTest::newRow("main unlinked") << "FormMAINTabBtn" << kMainLinkIndex << 0 << 1 << 0;
    QTest::newRow("surround linked") << "FormSURTabBtn" << kSurroundLinkIndex << 1 << 2 << 1;
    QTest::newRow("surround right survives") << "FormSURTabBtn" << kSurroundLinkIndex << 0 << 2 << 2;
  }
  void linkFlagsFromImage() {
    QFETCH(QString, tab);
    QFETCH(int, index);
    QFETCH(int, stored);
    QFETCH(int, local);
    QFETCH(int, expected);
    PageRig& p = clean();
    p.image.setDevice(0, kManualFlagIndex, 1);
    p.downloaded();
    int* flag = nullptr;
    // The music link lives in the selection and the other three flags in the page state. The
    // microphone link is also stored apart from the rest, in block 2, which is why the table marks
    // it with -1 instead of a block 0 index.
    if (index == kMusicLinkIndex) {
      flag = &p.selection().MusicLink;
      p.image.setDevice(0, index, stored);
    } else if (index == -1) {
      flag = &p.state().MicLink;
      p.image.setDevice(2, kMicLinkIndex, stored);
    } else {
      flag = index == kMainLinkIndex ? &p.state().MainLink : &p.state().SurroundLink;
      p.image.setDevice(0, index, stored);
    }
    *flag = local;
    p.press(tab.toLatin1().constData());
    QCOMPARE(*flag, expected);
    // Exactly one of the three copy buttons may be down, the one whose position equals the flag;
    // the other two are latched.
    for (int i = 0; i < 3; ++i)
      QCOMPARE(look(p.find(kCopyButtons[i])), i == expected ? ButtonLook::Down : ButtonLook::Latched);
  }

  // The last column is the text in the language not on show. It must be set for the page as well,
  // or a later language switch would bring back the caption of an earlier page.
  void captions_data() {
    QTest::addColumn<bool>("english");
    QTest::addColumn<QString>("tab");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("other");
    QTest::newRow("surround limiter") << false << "FormSURTabBtn"
                                      << "OutLimiteGroup"
                                      << "环绕压限"
                                      << "Surround Limit";
    QTest::newRow("surround crossover en") << true << "FormSURTabBtn"
                                           << "OutLHPGroup"
                                           << "Surround LHF"
                                           << "环绕分频";
    QTest::newRow("centre delay") << false << "FormCENTabBtn"
                                  << "OutLDelayLabel"
                                  << "中置延时"
                                  << "Center Delay";
    QTest::newRow("subwoofer limiter en") << true << "FormSUBTabBtn"
                                          << "OutLimiteGroup"
                                          << "SUB Limit"
                                          << "超低压限";
    QTest::newRow("mic B noise en") << true << "FormMICBTabBtn"
                                    << "AdvGroupBox16"
                                    << "MICB Noise"
                                    << "麦克风B 噪声门";
    QTest::newRow("mic A limiter") << false << "FormMICATabBtn"
                                   << "AdvGroupBox1"
                                   << "麦克风A压限"
                                   << "MiC A Limit";
    QTest::newRow("music copy en") << true << "FormMusTabBtn"
                                   << "LeftBtn"
                                   << "Left"
                                   << "音乐左";
    QTest::newRow("main copy") << false << "FormMAINTabBtn"
                               << "RightBtn"
                               << "主右"
                               << "Main R";
    QTest::newRow("main copy en") << true << "FormMAINTabBtn"
                                  << "LeftBtn"
                                  << "Main L"
                                  << "主左";
    // In a full run earlier rows have put limiter captions on this group of the shared window. The
    // empty texts show that they do not linger on a page that has none for it.
    QTest::newRow("effect has none") << false << "FormEFFTabBtn"
                                     << "OutLimiteGroup"
                                     << ""
                                     << "";
  }
  void captions() {
    QFETCH(bool, english);
    QFETCH(QString, tab);
    QFETCH(QString, control);
    QFETCH(QString, caption);
    QFETCH(QString, other);
    PageRig& p = clean();
    // The language is switched before the tab is pressed, so the page must pick the right text
    // when it is shown. languageSwitchOnMicrophoneB covers the reverse order.
    if (english) p.press("RzToolButton11");
    QCOMPARE(p.languageFlag(), english ? 0 : 1);
    p.press(tab.toLatin1().constData());
    QObject* c = p.find(control.toLatin1().constData());
    QCOMPARE(controlCaption(c), caption);
    // Index 0 is English and 1 Chinese, so this expression asks for the language that is not
    // displayed.
    QCOMPARE(bilingualText(c, english ? 1 : 0), other);
  }

  // The language switch rewrites the shared captions for the page shown; the sheet stays.
  void languageSwitchOnMicrophoneB() {
    PageRig& p = clean();
    p.press("FormMICBTabBtn");
    // One press goes to English and the next returns to Chinese. Both must keep the captions of
    // microphone B, although microphone A shares these groups.
    p.press("RzToolButton11");
    QCOMPARE(p.find<QGroupBox>("AdvGroupBox1")->title(), QStringLiteral("MiC B Limit"));
    QCOMPARE(p.find<QGroupBox>("AdvGroupBox16")->title(), QStringLiteral("MICB Noise"));
    QCOMPARE(p.pageControl()->currentIndex(), int(kSheetMicrophone));
    p.press("RzToolButton11");
    QCOMPARE(p.find<QGroupBox>("AdvGroupBox1")->title(), QStringLiteral("麦克风B压限"));
    QCOMPARE(bilingualText(p.find("AdvGroupBox1"), 0), QStringLiteral("MiC B Limit"));
  }

  void pageDependentControls_data() {
    QTest::addColumn<QString>("tab");
    QTest::addColumn<int>("sheet");
    QTest::addColumn<bool>("copy");
    QTest::addColumn<bool>("modes");
    QTest::addColumn<bool>("right");
    QTest::newRow("music") << "FormMusTabBtn" << 0 << true << false << false;
    QTest::newRow("dynamic EQ") << "FormDYNBtn" << 8 << false << false << false;
    QTest::newRow("mic B") << "FormMICBTabBtn" << 1 << true << false << false;
    QTest::newRow("effect") << "FormEFFTabBtn" << 2 << false << false << false;
    QTest::newRow("main") << "FormMAINTabBtn" << 3 << true << true << true;
    QTest::newRow("surround") << "FormSURTabBtn" << 3 << true << true << true;
    QTest::newRow("centre") << "FormCENTabBtn" << 3 << false << true << false;
    QTest::newRow("subwoofer") << "FormSUBTabBtn" << 3 << false << true << false;
    QTest::newRow("hidden") << "FormHintTabBtn" << 4 << false << false << false;
  }
  void pageDependentControls() {
    QFETCH(QString, tab);
    QFETCH(int, sheet);
    QFETCH(bool, copy);
    QFETCH(bool, modes);
    QFETCH(bool, right);
    PageRig& p = clean();
    // Start from the opposite state.
    p.press(right ? "FormCENTabBtn" : "FormMAINTabBtn");
    p.press(tab.toLatin1().constData());
    QCOMPARE(p.pageControl()->currentIndex(), sheet);
    // isHidden() reports only whether the widget itself was hidden. isVisible() would also be
    // false for a control whose sheet is not the current one, and so could not tell the two cases
    // apart.
    QCOMPARE(!p.find("CopyGrop")->isHidden(), copy);
    QCOMPARE(!p.find("SingleDiscoGrop")->isHidden(), modes);
    for (const char* name : {"MainRmuteBtn", "Label157", "MainRdelayBar", "MainRdelayPane"})
      QCOMPARE(!p.find(name)->isHidden(), right);
    QWidget* left = p.find("MainLmuteBtn");
    QWidget* rightMute = p.find("MainRmuteBtn");
    // With both buttons shown, the left one must end before the right one begins.
    if (right) {
      QVERIFY(left->geometry().right() < rightMute->x());
    } else {
      // Alone, the left mute button sits in the middle of its group.
      QVERIFY(qAbs(left->geometry().center().x() - left->parentWidget()->width() / 2) <= 1);
    }
    QCOMPARE(!p.find("MusEQAllpassBtn")->isHidden(), sheet != 8);
  }

  // The pressed tab shows white text on an opaque face, every other tab of its group orange text.
  void tabLooks_data() {
    QTest::addColumn<QString>("pressed");
    QTest::addColumn<QStringList>("group");
    const QStringList pages{"FormMusTabBtn",  "FormDYNBtn",    "FormMICATabBtn",
                            "FormMICBTabBtn", "FormEFFTabBtn", "FormMAINTabBtn",
                            "FormSURTabBtn",  "FormCENTabBtn", "FormSUBTabBtn"};
    for (const char* t : {"FormDYNBtn", "FormMICBTabBtn", "FormSUBTabBtn"})
      QTest::newRow(t) << QString::fromLatin1(t) << pages;
    QTest::newRow("echo B") << "EchoBToolButton"
                            << QStringList{"EchoAToolButton", "EchoBToolButton", "RvbToolButton"};
    QTest::newRow("hidden mic A") << "HintMicABtn" << QStringList{"HintMusBtn", "HintMicABtn", "HintMicBBtn"};
  }
  void tabLooks() {
    QFETCH(QString, pressed);
    QFETCH(QStringList, group);
    PageRig& p = clean();
    // The echo and hidden tabs sit on pages of their own, so the page is opened first and the tab
    // is then pressed the way a user reaches it.
    if (pressed.startsWith("Echo")) p.press("FormEFFTabBtn");
    if (pressed.startsWith("Hint")) p.press("FormHintTabBtn");
    p.press(pressed.toLatin1().constData());
    for (const QString& name : group) {
      auto* t = p.find<QToolButton>(name.toLatin1().constData());
      // Qt postpones polishing a widget until it is first shown. Forcing it here makes sure that
      // the palette read below already carries the application's style.
      t->ensurePolished();
      const bool selected = name == pressed;
      QCOMPARE(isTabSelected(t), selected);
      const QColor text = t->palette().color(QPalette::ButtonText);
      QCOMPARE(text, selected ? QColor(Qt::white) : QColor(243, 152, 0));
    }
  }

  void hiddenVariants_data() {
    QTest::addColumn<QString>("tab");
    QTest::addColumn<int>("block");
    QTest::newRow("music") << "HintMusBtn" << 25;
    QTest::newRow("mic A") << "HintMicABtn" << 26;
    QTest::newRow("mic B") << "HintMicBBtn" << 27;
  }
  void hiddenVariants() {
    QFETCH(QString, tab);
    QFETCH(int, block);
    PageRig& p = clean();
    // Only the block expected for the row holds the code for 1000Hz; the other two hold 2. The
    // frequency text therefore fails if a tab shows a neighbour's block.
    for (int b = 25; b <= 27; ++b)
      p.image.setDevice(b, EqBandAddress(1, 0, kEqFrequency), b == block ? 204 : 2);
    p.downloaded();
    p.press("FormHintTabBtn");
    p.press(tab.toLatin1().constData());
    QCOMPARE(p.selection().CurrentHiddenBlock, block);
    // The page code is built from block 25 for all three tabs; which of the blocks 25 to 27 is
    // shown is kept in CurrentHiddenBlock alone.
    QCOMPARE(p.state().PageCode, MakePageCode(25, kSheetHiddenEq));
    QCOMPARE(p.text("HintFreEdit1"), QStringLiteral("1000Hz"));
  }

  // Clicking band edits selects their band: number label, grey edit, strip scrolled just enough.
  void bandSelection() {
    PageRig& p = clean();
    auto* bar = p.find<QScrollBar>("MusPanScrollBar");
    // Calls the editor's click handler directly, so the result does not depend on whether the edit
    // is scrolled into view.
    const auto click = [&](const char* name) { p.editor().onEditClicked(p.find<QLineEdit>(name)); };
    click("MusFreEdit12");
    // The positions fit a strip nine bands wide. Band 12 has index 11 and needs the strip to start
    // at 3, showing indexes 3 to 11. Band 8, index 7, is already inside and moves nothing. Band 2,
    // index 1, lies to the left, so the strip goes back to 1.
    QCOMPARE(bar->value(), 3);
    QCOMPARE(p.state().SelectedBand[0], 11);
    QVERIFY(p.find("MusEQPointLabel12")->property("selected").toBool());
    QCOMPARE(p.find("MusFreEdit12")->property("band").toString(), QStringLiteral("current"));
    click("MusFreEdit8");
    QCOMPARE(bar->value(), 3);
    click("MusGainEdit2");
    QCOMPARE(bar->value(), 1);
    QCOMPARE(p.state().SelectedBand[0], 1);
    QVERIFY(!p.find("MusEQPointLabel12")->property("selected").toBool());
    QVERIFY(p.find("MusEQPointLabel2")->property("selected").toBool());
    QVERIFY(p.find("MusFreEdit12")->property("band").toString().isEmpty());
    QCOMPARE(p.editor().highlightedEdit(), p.find("MusGainEdit2"));

    p.press("FormMICATabBtn");
    click("MicQEdit20");
    QCOMPARE(p.find<QScrollBar>("MicPanScrollBar")->value(), 12);
    // SelectedBand has one entry per sheet: 0 for music, 1 for the microphones, 3 for the outputs.
    // Selecting a band on one page leaves the choice on the others alone, as the checks after the
    // refresh confirm.
    QCOMPARE(p.state().SelectedBand[1], 19);

    p.press("FormSURTabBtn");
    click("MainGainEdit10");
    QCOMPARE(p.find<QScrollBar>("MainPanScrollBar")->value(), 5);
    QCOMPARE(p.state().SelectedBand[3], 9);

    // A refresh shows values without moving the selection.
    p.refresh().RefreshPage(kRefreshAll);
    QCOMPARE(p.state().SelectedBand[0], 1);
    QCOMPARE(p.state().SelectedBand[1], 19);
    QVERIFY(p.writes().isEmpty());
  }

  // The reverb band labels stand in for the echo's while the reverb is shown.
  void reverbBandLabels() {
    PageRig& p = clean();
    p.press("FormEFFTabBtn");
    p.press("RvbToolButton");
    p.editor().onEditClicked(p.find<QLineEdit>("RvbFreEdit3"));
    QVERIFY(p.find("RvbEQPointLabel3")->property("selected").toBool());
    QVERIFY(!p.find("EffEQPointLabel3")->property("selected").toBool());
  }

  // The pass flag sits at a different index in each kind of block: 9 for music, 14 for a
  // microphone, 20 for an output and 0 for the hidden EQ. One button serves them all, so its tag
  // has to change with the page.
  void eqPass_data() {
    QTest::addColumn<QString>("tab");
    QTest::addColumn<int>("block");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("stored");
    QTest::newRow("music on") << "FormMusTabBtn" << 0 << 9 << 1;
    QTest::newRow("mic A off") << "FormMICATabBtn" << 2 << 14 << 0;
    QTest::newRow("mic B on") << "FormMICBTabBtn" << 3 << 14 << 1;
    QTest::newRow("main on") << "FormMAINTabBtn" << 6 << 20 << 1;
    QTest::newRow("hidden on") << "FormHintTabBtn" << 25 << 0 << 1;
  }
  void eqPass() {
    QFETCH(QString, tab);
    QFETCH(int, block);
    QFETCH(int, index);
    QFETCH(int, stored);
    PageRig& p = clean();
    // With the manual flag at 0 the main page disables EQResetBtn by itself, and the main row
    // could not tell whether the pass was the cause.
    p.image.setDevice(0, kManualFlagIndex, 1);
    p.image.setDevice(block, index, stored);
    p.downloaded();
    p.press(tab.toLatin1().constData());
    QWidget* button = p.find("MusEQAllpassBtn");
    // Microphone B shares the page of block 2, so the tag and the eqPass entry use 2 although the
    // flag was stored in block 3. The hint still shows the value from block 3.
    const int pageBlock = block == 3 ? 2 : block;
    QCOMPARE(tag(button), MakeAddress(pageBlock, index));
    QCOMPARE(hint(button), QString::number(stored));
    QCOMPARE(look(button), stored ? ButtonLook::Down : ButtonLook::Up);
    QCOMPARE(p.find("EQPassLabel")->isHidden(), stored == 0);
    // While the pass is on, the label is shown and the reset button is locked; with the pass off
    // it is the other way round.
    QCOMPARE(p.find("EQResetBtn")->isEnabled(), stored == 0);
    QCOMPARE(p.state().eqPass[static_cast<std::size_t>(pageBlock)], stored);

    // The dynamic-EQ page has no EQ pass.
    p.press("FormDYNBtn");
    QVERIFY(p.find("EQPassLabel")->isHidden());
    QVERIFY(button->isHidden());
    // The hint returns to 0 even in the rows whose stored flag is 1, so the state of the previous
    // page does not stay on the hidden button.
    QCOMPARE(hint(button), QStringLiteral("0"));
  }

  void automaticOutputs() {
    PageRig& p = clean();
    p.image.setDevice(0, kManualFlagIndex, 0);
    p.downloaded();
    p.press("FormMAINTabBtn");
    QCOMPARE(p.state().ManualFlag, 0);
    QVERIFY(!p.find("MainMusLevelBar")->isEnabled());
    QVERIFY(!p.find("MainEQGainBar1")->isEnabled());
    QVERIFY(!p.find("AutoModeBtn")->isEnabled());
    QVERIFY(!p.find("DiscoModeBtn")->isEnabled());
    QVERIFY(!p.find("OutLimiteGroup")->isEnabled());
    QVERIFY(!p.find("CopyGrop")->isEnabled());
    QVERIFY(!p.find("EQResetBtn")->isEnabled());
    // While the outputs are automatic, this button stays usable although the other mode buttons
    // checked here are locked.
    QVERIFY(p.find("ManulModeBtn")->isEnabled());
    QCOMPARE(look(p.find("AutoModeBtn")), ButtonLook::Down);
    QCOMPARE(look(p.find("ManulModeBtn")), ButtonLook::Up);
    // The music page keeps its tools.
    p.press("FormMusTabBtn");
    QVERIFY(p.find("CopyGrop")->isEnabled());
    QVERIFY(p.find("EQPassGrop")->isEnabled());

    // Turning the flag on and downloading again must undo the locks; the surround page is used to
    // show that they are released beyond the main tab too.
    p.image.setDevice(0, kManualFlagIndex, 1);
    p.downloaded();
    p.press("FormSURTabBtn");
    QCOMPARE(p.state().ManualFlag, 1);
    QVERIFY(p.find("MainMusLevelBar")->isEnabled());
    QVERIFY(p.find("CopyGrop")->isEnabled());
    QVERIFY(p.find("EQResetBtn")->isEnabled());
    QCOMPARE(look(p.find("ManulModeBtn")), ButtonLook::Down);
    QVERIFY(p.writes().isEmpty());
  }

  void switchesFromImage_data() {
    QTest::addColumn<int>("administrator");
    QTest::addColumn<int>("panelLock");
    QTest::addColumn<int>("follow");
    QTest::newRow("all off") << 0 << 0 << 0;
    QTest::newRow("all on") << 1 << 1 << 1;
    QTest::newRow("mixed") << 1 << 0 << 1;
  }
  void switchesFromImage() {
    QFETCH(int, administrator);
    QFETCH(int, panelLock);
    QFETCH(int, follow);
    PageRig& p = clean();
    p.image.setDevice(kControlBlock, kAdministratorIndex, administrator);
    p.image.setDevice(kControlBlock, kPanelLockIndex, panelLock);
    p.image.setDevice(kVolumeFollowBlock, kVolumeFollowIndex, follow);
    p.downloaded();
    // Each switch is a pair of buttons: state 0 presses the first and state 1 the second. For
    // administrator 1, SysUserBtn is up and SysManagerBtn down. A failed QCOMPARE leaves only this
    // lambda, so the remaining pairs are still checked.
    const auto on = [&](const char* first, const char* second, int state) {
      QCOMPARE(look(p.find(first)), state ? ButtonLook::Up : ButtonLook::Down);
      QCOMPARE(look(p.find(second)), state ? ButtonLook::Down : ButtonLook::Up);
    };
    on("SysUserBtn", "SysManagerBtn", administrator);
    on("SysPanelBtn1", "SysPanelBtn2", panelLock);
    on("SysVolRunBtn1", "SysVolRunBtn2", follow);
    // Holds for all rows, so a stored administrator flag of 1 does not by itself enable this
    // group.
    QVERIFY(!p.find("SysUserMangerGrop")->isEnabled());
    QVERIFY(p.writes().isEmpty());
  }

  // Phase and mute buttons show the stored state of the channel shown.
  void togglesFromImage() {
    PageRig& p = clean();
    // The two echo channels get opposite phases and the centre and subwoofer opposite mutes. Each
    // pair shares one button, so a button that was not refilled on a channel change would show the
    // wrong state.
    p.image.setDevice(4, 1, 1);
    p.image.setDevice(24, 1, 0);
    p.image.setDevice(18, 11, 1);
    p.image.setDevice(21, 11, 0);
    p.downloaded();
    p.press("FormEFFTabBtn");
    p.press("EchoAToolButton");
    QCOMPARE(hint(p.find("EchoEffPhaseBtn")), QStringLiteral("1"));
    QCOMPARE(look(p.find("EchoEffPhaseBtn")), ButtonLook::Down);
    p.press("EchoBToolButton");
    QCOMPARE(hint(p.find("EchoEffPhaseBtn")), QStringLiteral("0"));
    p.press("FormCENTabBtn");
    QCOMPARE(hint(p.find("MainLmuteBtn")), QStringLiteral("1"));
    QCOMPARE(p.find<QAbstractButton>("MainLmuteBtn")->text(), QStringLiteral("中置静音"));
    p.press("FormSUBTabBtn");
    QCOMPARE(hint(p.find("MainLmuteBtn")), QStringLiteral("0"));
    // The subwoofer page has just shown 0 on the shared mute button; the centre block must still
    // hold its own 1.
    QCOMPARE(p.image.device(18, 11), 1);
    QVERIFY(p.writes().isEmpty());
  }

  // A stored value that the list does not hold shows no item and is not overwritten.
  void comboValueOutOfList() {
    PageRig& p = clean();
    p.image.setDevice(0, 4, 13);
    p.downloaded();
    // Index -1 means no item is chosen. Both banks must still hold 13, so clearing the box must
    // not be taken for a user's choice and stored.
    QCOMPARE(p.find<QComboBox>("MusHPTypeBox")->currentIndex(), -1);
    QCOMPARE(p.image.device(0, 4), 13);
    QCOMPARE(p.image.view(0, 4), 13);
    // 12 is a value the list does hold, and it equals the item's index, so a refresh of block 0
    // brings the box back from -1 to item 12.
    p.image.setDevice(0, 4, 12);
    p.refresh().RefreshPage(0);
    QCOMPARE(p.find<QComboBox>("MusHPTypeBox")->currentIndex(), 12);
  }

  // The looks that show a state: band-type labels, trigger buttons, a chosen button of a group, toggles.
  void looksShowTheirStates() {
    PageRig& p = clean();
    std::array<QWidget*, 4> labels{p.find("MusBYBtn3"), p.find("MusPEQBtn3"), p.find("MusLSQBtn3"),
                                   p.find("MusHSQBtn3")};
    // These helpers are called directly with the widgets and a value, without going through the
    // image. The value is the position in the array: 2 marks the third label, and the second one
    // must then be unmarked.
    showBandType(labels, 2);
    QVERIFY(labels[2]->property("selected").toBool());
    QVERIFY(!labels[1]->property("selected").toBool());
    std::array<QWidget*, 3> triggers{p.find("DEQTYpeOffBtn2"), p.find("DEQTYpeBelowBtn2"),
                                     p.find("DEQTYpeAboveBtn2")};
    showTrigger(triggers, 2);
    QCOMPARE(look(triggers[2]), ButtonLook::Down);
    QCOMPARE(look(triggers[0]), ButtonLook::Up);
    const ChannelToolsView& tools = p.window.views().tools;
    // The chosen button goes down and the rest of the group is latched, unlike the trigger buttons
    // above, where those not chosen are up.
    showChosen(tools.outputModes, tools.outputModes[2]);
    QCOMPARE(look(p.find("CodeModeBtn")), ButtonLook::Down);
    QCOMPARE(look(p.find("SingModeBtn")), ButtonLook::Latched);
    QWidget* phase = p.find("MainMusPhaseBtn");
    showPhase(phase, 1);
    QCOMPARE(hint(phase), QStringLiteral("1"));
    QCOMPARE(look(phase), ButtonLook::Down);
    QVERIFY(p.find<QAbstractButton>("MainMusPhaseBtn")->text().isEmpty());
    showPhase(phase, 0);
    QCOMPARE(hint(phase), QStringLiteral("0"));
    QCOMPARE(look(phase), ButtonLook::Up);
  }

  // A refresh announces the stored states while it still suppresses sending, and the shown page after it
  // has put the flags back; a refresh inside a suppressed stretch leaves it suppressed.
  void refreshAnnouncesStatesThenThePage() {
    PageRig& p = clean();
    QStringList calls;
    // Each announcement is noted together with the flags at that moment. The states must arrive
    // while both flags are set, otherwise the note reads "states late". For the page, the second
    // number is 1 if either flag is still set, so "shown 0 0" means block 0 with both flags
    // released.
    const int id = p.rig.model().Subscribe([&](const ModelChange& c) {
      if (c.kind == ChangeKind::ShowingStates)
        calls << (p.rig.model().Refreshing() && p.suppress() ? "states" : "states late");
      if (c.kind == ChangeKind::PageShown)
        calls << QStringLiteral("shown %1 %2").arg(c.block).arg(p.rig.model().Refreshing() || p.suppress());
    });
    p.refresh().RefreshPage(0);
    QCOMPARE(calls, (QStringList{"states", "shown 0 0"}));
    {
      // The refresh sets and releases the suppression itself, so inside this scope it must put
      // back the earlier state instead of simply clearing it. Sending is allowed again only when
      // the scope ends.
      const link::SuppressSendScope quiet(p.rig.link().pipeline());
      p.refresh().RefreshPage(0);
      QVERIFY(p.suppress());
    }
    QVERIFY(!p.suppress());
    // The model belongs to the shared window and outlives this test, while the callback refers to
    // the local list; left subscribed, it would write to a destroyed object at the next refresh.
    p.rig.model().Unsubscribe(id);
  }
};

QTEST_MAIN(NavigationTest)
#include "tst_navigation.moc"
