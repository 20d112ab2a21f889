// The whole program against the simulated processor on a pseudo-terminal: after the download the pages
// show what the processor holds, for the channel each shared page stands for, and edits made on a
// shared page reach the processor's block for that channel.

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTabWidget>
#include <QtTest>
#include <memory>

#include "device/qt/SimulatorHost.h"
#include "ui/link/LinkForm.h"
#include "ui/link/StatusDialog.h"
#include "model/PageSelection.h"
#include "model/ParameterImage.h"
#include "ui/ControlBinding.h"
#include "ui/ControlData.h"
#include "ui/MainWindow.h"
#include "ui/Program.h"
#include "ui/Style.h"

using namespace sonexa;
using namespace sonexa::ui;
using sonexa::device::SimulatorHost;
using sonexa::device::SimulatorSettings;

namespace {

// The program as it starts (the same object the program's entry point builds), with the link's search
// running on the simulated processor's line only.
struct Rig : ui::Program {
  explicit Rig(SimulatorHost& host) {
    dialogs.informSink = [this](const QString& text, const QString&) { messages << text; };
    link.serialPort().setListSystemPorts(false);
    setExtraPorts({host.slavePath()});
    // The link counts ticks, not milliseconds: shorter intervals keep every count and ratio.
    link.searchTimer()->setInterval(200);
    link.sequencerTimer()->setInterval(25);
    link.holdTimer()->setInterval(10);
  }

  bool online() const { return const_cast<ui::LinkForm&>(link).controller().Online(); }

  template <typename T = QWidget>
  T* find(const char* name) {
    T* w = window.findChild<T*>(QString::fromLatin1(name));
    if (!w) qWarning("no control %s", name);
    return w;
  }
  QString text(const char* name) { return find<QLineEdit>(name)->text(); }
  QString pane(const char* name) { return find<QLabel>(name)->text(); }
  QString item(const char* name) { return find<QComboBox>(name)->currentText(); }
  void press(const char* name) { find<QAbstractButton>(name)->click(); }

  void screenshot(const QString& name) {
    const QString folder = qEnvironmentVariable("SONEXA_TEST_OUTPUT", QStringLiteral(SONEXA_TEST_OUTPUT));
    QDir().mkpath(folder);
    QVERIFY(window.grab().save(folder + QLatin1Char('/') + name));
  }

  QStringList messages;
};

// A processor whose pages differ from channel to channel.
void FillProcessor(device::SimulatedProcessor& proc) {
  // Microphones: input gain, a band frequency, a crossover type; not linked.
  proc.setWord(2, 0, 10);
  proc.setWord(3, 0, 30);
  proc.setWord(2, 13, 0);
  proc.setWord(2, EqBandAddress(15, 0, kEqFrequency), 2);
  proc.setWord(3, EqBandAddress(15, 0, kEqFrequency), 204);
  proc.setWord(2, 9, 0);
  proc.setWord(3, 9, 4);
  proc.setWord(3, EqBandAddress(15, 1, kEqType), 3);
  proc.setWord(3, EqBandAddress(15, 1, kEqGain), 130);
  // Echo A and B.
  proc.setWord(4, 0, 60);
  proc.setWord(24, 0, 17);
  proc.setWord(24, 5, 100);
  proc.setWord(24, 1, 1);
  // Outputs in disco mode under manual control; surround left and right of every mode apart.
  proc.setWord(0, kOutputModeIndex, kModeDisco);
  proc.setWord(0, kManualFlagIndex, 1);
  proc.setWord(0, kSurroundLinkIndex, 0);
  for (int b = 12; b <= 17; ++b) {
    proc.setWord(b, 0, static_cast<uint16_t>(b * 5));
    proc.setWord(b, 10, static_cast<uint16_t>(b * 10));
    proc.setWord(b, 11, b == 16 ? 1 : 0);
    proc.setWord(b, 12, static_cast<uint16_t>(b));
  }
  // Music: a band type and the music input level.
  proc.setWord(0, EqBandAddress(10, 0, kEqType), 3);
  proc.setWord(0, 0, 24);
}

}  // namespace

class PagesEndToEnd : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { applyApplicationStyle(*qApp); }

  void pagesShowTheProcessorAfterDownload() {
    SimulatorSettings settings;
    settings.inputSelect = 2;
    SimulatorHost host(settings);
    QVERIFY2(host.start(), qPrintable(host.errorString()));
    FillProcessor(host.processor());
    Rig p(host);
    p.window.show();
    QTRY_VERIFY_WITH_TIMEOUT(p.online() || !p.messages.isEmpty(), 30000);
    QVERIFY2(p.online(), qPrintable(p.messages.join(QLatin1Char('|'))));

    // The music page is shown after the download.
    QCOMPARE(p.window.views().sheets.pages->currentIndex(), int(kSheetMusic));
    QCOMPARE(p.item("MusModeBox1"), QStringLiteral("HSEQ"));
    QCOMPARE(p.text("MusGain1Edit"), QStringLiteral("2.0dB"));
    QCOMPARE(p.item("SysInputBox"), QStringLiteral("IN2"));
    QCOMPARE(p.model.selection().OutputMode, int(kModeDisco));
    p.screenshot(QStringLiteral("pages_music_after_download.png"));

    p.press("FormMICATabBtn");
    QCOMPARE(p.pane("MicInputGainPane"), QStringLiteral("-5dB"));
    QCOMPARE(p.text("MicFreEdit1"), QStringLiteral("20.5Hz"));
    QCOMPARE(p.find<QComboBox>("MicHPTypeBox")->currentIndex(), 0);

    p.press("FormMICBTabBtn");
    QCOMPARE(p.model.selection().CurrentMicBlock, 3);
    QCOMPARE(p.pane("MicInputGainPane"), QStringLiteral("5dB"));
    QCOMPARE(p.text("MicFreEdit1"), QStringLiteral("1000Hz"));
    QCOMPARE(p.item("MicHPTypeBox"), QStringLiteral("12dB Link-Riley"));
    QCOMPARE(p.item("MicModeBox2"), QStringLiteral("HSEQ"));
    QCOMPARE(p.text("MicGainEdit2"), QStringLiteral("2.0dB"));
    p.screenshot(QStringLiteral("pages_microphone_b_after_download.png"));

    p.press("FormEFFTabBtn");
    QCOMPARE(p.pane("EchoEffLevelPane"), QStringLiteral("60%"));
    p.press("EchoBToolButton");
    QCOMPARE(p.pane("EchoEffLevelPane"), QStringLiteral("17%"));
    QCOMPARE(p.pane("EchoTimePane"), QStringLiteral("200ms"));
    QCOMPARE(hint(p.find("EchoEffPhaseBtn")), QStringLiteral("1"));

    // Surround with the right channel selected, in disco mode: block 16, limiter and left delay from
    // block 13, right delay and mute from block 16.
    p.model.page().SurroundLink = kLinkRight;
    p.press("FormSURTabBtn");
    QCOMPARE(p.model.selection().CurrentOutputBlock, 16);
    QCOMPARE(p.pane("MainMusLevelPane"), QStringLiteral("80%"));
    QCOMPARE(p.pane("MainRmsLevelPane"), QStringLiteral("-7dBu"));
    QCOMPARE(p.pane("MainLdelayPane"), QStringLiteral("13.0ms"));
    QCOMPARE(p.pane("MainRdelayPane"), QStringLiteral("16.0ms"));
    QCOMPARE(hint(p.find("MainRmuteBtn")), QStringLiteral("1"));
    QCOMPARE(hint(p.find("MainLmuteBtn")), QStringLiteral("0"));
    QCOMPARE(p.find<QAbstractButton>("MainLmuteBtn")->text(), QStringLiteral("左静音"));
    QCOMPARE(buttonLook(p.find("DiscoModeBtn")), ButtonLook::Down);
    QVERIFY(p.find("MainMusLevelBar")->isEnabled());
    p.screenshot(QStringLiteral("pages_surround_right_disco_after_download.png"));

    // The download showed everything without writing anything back.
    QCOMPARE(host.processor().counters().wordWrites, 0);
    QVERIFY(p.messages.isEmpty());
  }

  // Edits on a shared page go to the processor's block of the channel shown.
  void editsReachTheChannelShown() {
    SimulatorHost host;
    QVERIFY2(host.start(), qPrintable(host.errorString()));
    FillProcessor(host.processor());
    Rig p(host);
    p.window.show();
    QTRY_VERIFY_WITH_TIMEOUT(p.online(), 30000);

    p.press("FormMICBTabBtn");
    p.find<QSlider>("MicInputGainBar")->setValue(36);
    QTRY_COMPARE_WITH_TIMEOUT(int(host.processor().word(3, 0)), 36, 5000);
    QCOMPARE(int(host.processor().word(2, 0)), 10);
    QCOMPARE(p.pane("MicInputGainPane"), QStringLiteral("8dB"));

    p.press("FormEFFTabBtn");
    p.press("EchoBToolButton");
    p.find<QSlider>("EchoEffLevelBar")->setValue(33);
    QTRY_COMPARE_WITH_TIMEOUT(int(host.processor().word(24, 0)), 33, 5000);
    QCOMPARE(int(host.processor().word(4, 0)), 60);

    p.model.page().SurroundLink = kLinkRight;
    p.press("FormSURTabBtn");
    p.find<QSlider>("MainRdelayBar")->setValue(321);
    QTRY_COMPARE_WITH_TIMEOUT(int(host.processor().word(16, 10)), 321, 5000);
    QCOMPARE(int(host.processor().word(15, 10)), 150);
    QCOMPARE(int(host.processor().word(17, 10)), 170);
  }
};

QTEST_MAIN(PagesEndToEnd)
#include "tst_pages.moc"
