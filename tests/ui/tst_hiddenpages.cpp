// The window that shows before the sheets nobody sees yet are built: a sheet gets its contents the first
// time it is chosen, the port search follows the first paint, and the program is the one an eagerly built
// window gives, control for control, through page and language changes, whenever its sheets come.

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QStringList>
#include <QtTest>
#include <memory>

#include "support/UiRig.h"
#include "ui/ControlData.h"
#include "ui/LanguageTable.h"

using testsupport::UiRig;

namespace {

constexpr bool kNoAudio = false;
constexpr bool kSheetsWhenOpened = true;

// Everything a user, a handler or automation can see of a control, as one line.
QString Describe(sonexa::ui::Program& program, QWidget* w) {
  QStringList parts;
  parts << QString::fromLatin1(w->metaObject()->className());
  parts << QStringLiteral("caption=") + sonexa::ui::controlCaption(w);
  parts << QStringLiteral("enabled=%1 visible=%2").arg(w->isEnabled()).arg(w->isVisible());
  const QRect g = w->geometry();
  parts << QStringLiteral("geometry=%1,%2 %3x%4").arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height());
  parts << QStringLiteral("address=%1").arg(program.binding.addressOf(w));
  if (auto* edit = qobject_cast<QLineEdit*>(w)) parts << QStringLiteral("text=") + edit->text();
  if (auto* slider = qobject_cast<QAbstractSlider*>(w))
    parts << QStringLiteral("value=%1").arg(slider->value());
  if (auto* box = qobject_cast<QComboBox*>(w)) parts << QStringLiteral("item=%1").arg(box->currentIndex());
  QStringList properties;
  for (const QByteArray& name : w->dynamicPropertyNames()) {
    if (name.startsWith("_q_")) continue;
    properties << QString::fromLatin1(name) + QLatin1Char('=') + w->property(name.constData()).toString();
  }
  properties.sort();
  parts << properties;
  return parts.join(QLatin1Char(' '));
}

// Every control the other program has built against the same control of the eager one, and the image;
// every control of the eager one too once the other has all its sheets.
void CompareWithEager(UiRig& eager, UiRig& later) {
  const sonexa::ui::ControlRegistry& controls = later.window().controls();
  if (later.window().allSheetsBuilt())
    QCOMPARE(controls.controls().size(), eager.window().controls().controls().size());
  for (QWidget* control : controls.controls()) {
    QWidget* other = eager.window().controls().named(control->objectName());
    QVERIFY2(other, qPrintable(control->objectName()));
    QCOMPARE(Describe(later.program(), control), Describe(eager.program(), other));
  }
  for (int block = 0; block < sonexa::kBlockCount; ++block) {
    for (int index = 0; index < sonexa::kRowCells; ++index) {
      QCOMPARE(later.image().device(block, index), eager.image().device(block, index));
      QCOMPARE(later.image().view(block, index), eager.image().view(block, index));
    }
  }
}

}  // namespace

class HiddenPagesTest : public QObject {
  Q_OBJECT

 private slots:
  // A sheet not shown at start has no contents until it is first chosen; then it has them all, wired.
  void builtWhenFirstChosen_data() {
    QTest::addColumn<QString>("tab");
    QTest::addColumn<QString>("built");     // a bound control of the sheet the tab shows
    QTest::addColumn<QString>("notBuilt");  // a control of a sheet still not chosen
    QTest::newRow("microphone") << "FormMICATabBtn" << "MicInputGainBar" << "EchoPreDelayBar";
    QTest::newRow("effect") << "FormEFFTabBtn" << "EchoPreDelayBar" << "MainLmuteBtn";
    QTest::newRow("output") << "FormSUBTabBtn" << "MainLmuteBtn" << "DEQRmsRatioBar3";
    QTest::newRow("dynamic EQ") << "FormDYNBtn" << "DEQRmsRatioBar3" << "MicInputGainBar";
  }
  void builtWhenFirstChosen() {
    QFETCH(QString, tab);
    QFETCH(QString, built);
    QFETCH(QString, notBuilt);
    UiRig later(false, kNoAudio, kSheetsWhenOpened);
    sonexa::ui::MainWindow& window = later.window();
    QVERIFY(window.findChild<QWidget*>(QStringLiteral("MusEQGainBar1")));
    window.show();
    QVERIFY(window.windowShown());  // the start-up ran on the first controls
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(50);
    QVERIFY(!window.findChild<QWidget*>(built));
    later.press(qPrintable(tab));
    QVERIFY(window.findChild<QWidget*>(built));
    QVERIFY(later.program().binding.addressOf(window.findChild<QWidget*>(built)) >= 0);
    QVERIFY(!window.findChild<QWidget*>(notBuilt));
    QVERIFY(!window.allSheetsBuilt());

    window.buildAllSheets();
    UiRig eager(false);
    for (QWidget* control : eager.window().controls().controls())
      QVERIFY2(window.findChild<QWidget*>(control->objectName()), qPrintable(control->objectName()));
    QVERIFY(later.program().binding.missingControls().isEmpty());
  }

  // After the same steps, the program whose sheets came later equals the eagerly built one.
  void sameAsEager_data() {
    QTest::addColumn<QStringList>("presses");
    QTest::newRow("music page at start") << QStringList();
    QTest::newRow("dynamic EQ") << QStringList{"FormDYNBtn"};
    QTest::newRow("microphone B") << QStringList{"FormMICBTabBtn"};
    QTest::newRow("reverb") << QStringList{"FormEFFTabBtn", "RvbToolButton"};
    QTest::newRow("surround output") << QStringList{"FormSURTabBtn"};
    QTest::newRow("subwoofer output") << QStringList{"FormSUBTabBtn"};
    QTest::newRow("hidden EQ of microphone A") << QStringList{"HintMicABtn"};
    QTest::newRow("English, then the centre output") << QStringList{"RzToolButton11", "FormCENTabBtn"};
    QTest::newRow("main output, then English") << QStringList{"FormMAINTabBtn", "RzToolButton11"};
  }
  void sameAsEager() {
    QFETCH(QStringList, presses);
    UiRig eager;
    UiRig later(true, kNoAudio, kSheetsWhenOpened);
    for (const QString& name : presses) {
      eager.press(qPrintable(name));
      later.press(qPrintable(name));
    }
    CompareWithEager(eager, later);
    // And it looks the same, pixel for pixel.
    const QImage shown = later.window().grab().toImage();
    QCOMPARE(shown, eager.window().grab().toImage());
    // The sheets still empty, built now behind the page shown, come up as the eager ones are.
    later.window().buildAllSheets();
    CompareWithEager(eager, later);
  }

  // A tab clicked before the first frame shows its sheet built and filled, as in the eager program.
  void clickBeforeFirstPaint() {
    UiRig eager;
    UiRig later(false, kNoAudio, kSheetsWhenOpened);
    later.window().show();  // start-up done, nothing painted yet
    QTest::mouseClick(later.find("FormMAINTabBtn"), Qt::LeftButton);
    QVERIFY(later.window().sheetBuilt(sonexa::kSheetOutput));
    QVERIFY(!later.window().sheetBuilt(sonexa::kSheetMicrophone));
    eager.press("FormMAINTabBtn");
    QVERIFY(QTest::qWaitForWindowExposed(&later.window()));
    CompareWithEager(eager, later);
  }

  // The port search waits for the first frame.
  void searchStartsAfterFirstPaint() {
    Searching later(true);
    sonexa::ui::Program& program = *later.program;
    program.window.show();
    QVERIFY(!program.link.searchTimer()->isActive());
    QCOMPARE(program.link.controller().Status(), sonexa::link::LinkStatus::None);
    QVERIFY(QTest::qWaitForWindowExposed(&program.window));
    QTRY_VERIFY(program.link.searchTimer()->isActive());
    QCOMPARE(program.link.controller().Status(), sonexa::link::LinkStatus::Searching);
  }

  // A connect click before the first frame meets the search already started, as it would have been.
  void connectClickBeforeFirstPaint() {
    Searching eager(false);
    eager.program->window.show();
    Searching later(true);
    later.program->window.show();
    for (Searching* s : {&eager, &later}) QTest::mouseClick(s->linkButton(), Qt::LeftButton);
    QCOMPARE(later.port.openAttempts, eager.port.openAttempts);
    QCOMPARE(later.program->link.controller().LinkState(), eager.program->link.controller().LinkState());
    QCOMPARE(later.program->link.controller().Status(), eager.program->link.controller().Status());
  }

 private:
  // A program that searches its port at start, as the program started from the command line does.
  struct Searching {
    explicit Searching(bool buildSheetsWhenOpened) {
      port.ports = {"COM7"};
      sonexa::ui::ProgramOptions options;
      options.port = &port;
      options.captureAudio = false;
      options.buildSheetsWhenOpened = buildSheetsWhenOpened;
      options.fileFolder = std::filesystem::path(folder.path().toStdString());
      program = std::make_unique<sonexa::ui::Program>(options);
      program->dialogs.informSink = [](const QString&, const QString&) {};
    }
    QWidget* linkButton() { return testsupport::control(&program->window, "LinkBtn"); }

    QTemporaryDir folder;
    linktest::RecordingPort port;
    std::unique_ptr<sonexa::ui::Program> program;
  };
};

QTEST_MAIN(HiddenPagesTest)
#include "tst_hiddenpages.moc"
