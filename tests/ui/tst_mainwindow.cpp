// The main window as built: every named control once with its kind, tabs and sheets, sizes, maximising and
// dragging, the first show's start-up, the locked page bar, key preview and the right panel's control data.

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QSlider>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <memory>
#include <stdexcept>

#include "model/PageSelection.h"
#include "support/UiRig.h"
#include "ui/ControlBinding.h"
#include "ui/ControlData.h"
#include "ui/MainWindow.h"
#include "ui/Style.h"
#include "ui/widgets/VolumeMark.h"

using sonexa::ui::MainWindow;

namespace {

// The search covers the whole widget tree below w and yields null when no tool button has that
// name. Most callers click the result straight away, so the name passed must belong to an existing
// QToolButton.
QToolButton* button(QWidget& w, const char* name) {
  return w.findChild<QToolButton*>(QString::fromLatin1(name));
}

}  // namespace

// Qt Test runs the private slots in the order they are declared, and a slot ending in _data fills
// the table for the slot of the same name, which then runs once per row. Checks that only read use
// shared_, which is never shown. A test that shows, resizes or clicks builds its own window or
// rig, so its changes cannot reach the others. The exception is tabShowsSheet, whose rows reuse
// navigation_ and therefore first bring it to a known page.
class MainWindowTest : public QObject {
  Q_OBJECT

 private:
  // One window for the checks that only read what the window was built with.
  std::unique_ptr<MainWindow> shared_;
  // One shown program for the page-tab rows.
  std::unique_ptr<testsupport::UiRig> navigation_;

 private slots:
  // Runs once before the first test. The style goes on before the shared window is built, so the
  // window is constructed under it.
  void initTestCase() {
    sonexa::ui::applyApplicationStyle(*qApp);
    shared_ = std::make_unique<MainWindow>();
  }
  // Runs once after the last test, while the application object that widgets need still exists.
  // Resetting an empty pointer does nothing, so a run that never reached tabShowsSheet ends the
  // same way.
  void cleanupTestCase() {
    navigation_.reset();
    shared_.reset();
  }

  // Every named control of the window exists exactly once with its kind.
  void controlExists_data() {
    // The first column doubles as the row's title below, so a failure names the control directly.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    const char* rows[][2] = {
        // chrome and regions
        {"Image2", "QWidget"},
        {"RzLabel9", "QLabel"},
        {"RzBmpButton1", "QToolButton"},
        {"RzBmpButton2", "QToolButton"},
        {"RzBmpButton3", "QToolButton"},
        {"MaINGroupBox2", "QFrame"},
        {"RzGroupBox17", "QFrame"},
        {"RzToolButton11", "QToolButton"},
        {"LinkLabel", "QLabel"},
        {"LinkBtn", "QPushButton"},
        {"UnLinkBtn", "QPushButton"},
        {"FormPageItem", "QTabWidget"},
        {"EffPageControl", "QTabWidget"},
        {"AdvTabSheet4", "QWidget"},
        {"AdvTabSheet5", "QWidget"},
        {"EchoAToolButton", "QToolButton"},
        {"EchoBToolButton", "QToolButton"},
        {"RvbToolButton", "QToolButton"},
        {"HintMusBtn", "QToolButton"},
        {"HintMicABtn", "QToolButton"},
        {"HintMicBBtn", "QToolButton"},
        {"AdvPanel1", "QFrame"},
        {"AdvPanel2", "QFrame"},
        {"Examplexx", "QLineEdit"},
        {"Memo2", "QPlainTextEdit"},
        {"ComComboBox1", "QComboBox"},
        {"DeviceIDLabel", "QLabel"},
        {"EQPassLabel", "QLabel"},
        {"FirstCheckGrop", "QFrame"},
        {"PanelPassWordEdit", "QLineEdit"},
        {"RzBmpButton4", "QToolButton"},
        // channel tools
        {"EQPassGrop", "QFrame"},
        {"MusEQAllpassBtn", "QToolButton"},
        {"EQResetBtn", "QToolButton"},
        {"CopyGrop", "QFrame"},
        {"LeftBtn", "QToolButton"},
        {"SameBtn", "QToolButton"},
        {"RightBtn", "QToolButton"},
        {"SingleDiscoGrop", "QFrame"},
        {"AutoModeBtn", "QToolButton"},
        {"ManulModeBtn", "QToolButton"},
        {"SingModeBtn", "QToolButton"},
        {"DiscoModeBtn", "QToolButton"},
        {"CodeModeBtn", "QToolButton"},
        {"PinPPBtn", "QToolButton"},
        {"PinDCFBtn", "QToolButton"},
        // right panel
        {"RzGroupBox2", "QFrame"},
        {"AdvPageControl1", "QTabWidget"},
        {"AdvTabSheet1", "QWidget"},
        {"AdvTabSheet2", "QWidget"},
        {"AdvTabSheet3", "QWidget"},
        {"SysMusNormalVolBar", "QSlider"},
        {"SysMicNormalVolBar", "QSlider"},
        {"SysEffNormalVolBar", "QSlider"},
        {"SysMusNormalVolPane", "QLabel"},
        {"SysMicNormalVolPane", "QLabel"},
        {"SysEffNormalVolPane", "QLabel"},
        {"SysMusStartVolBar", "QSlider"},
        {"SysMusMaxVolBar", "QSlider"},
        {"SysMicStartVolBar", "QSlider"},
        {"SysMicMaxVolBar", "QSlider"},
        {"SysEffStartVolBar", "QSlider"},
        {"SysEffMaxVolBar", "QSlider"},
        {"SysMusStartVolPane", "QLabel"},
        {"SysEffMaxVolPane", "QLabel"},
        {"MusStartImage", "sonexa::ui::VolumeMark"},
        {"MusMaxImage", "sonexa::ui::VolumeMark"},
        {"MicStartImage", "sonexa::ui::VolumeMark"},
        {"MicMaxImage", "sonexa::ui::VolumeMark"},
        {"EffStartImage", "sonexa::ui::VolumeMark"},
        {"EffMaxImage", "sonexa::ui::VolumeMark"},
        {"musLabel", "QLabel"},
        {"micLabel", "QLabel"},
        {"EffLabel", "QLabel"},
        {"SysVolRunBtn1", "QToolButton"},
        {"SysVolRunBtn2", "QToolButton"},
        {"SysPanelBtn1", "QToolButton"},
        {"SysPanelBtn2", "QToolButton"},
        {"PassPanelLabel1", "QLineEdit"},
        {"NewPassLabel1", "QLineEdit"},
        {"RzBmpButton22", "QToolButton"},
        {"RzBmpButton23", "QToolButton"},
        {"SysUserMangerGrop", "QFrame"},
        {"SysUserBtn", "QToolButton"},
        {"SysManagerBtn", "QToolButton"},
        {"SysPassEdit", "QLineEdit"},
        {"RzBmpButton118", "QToolButton"},
        {"SysPanelLabel1", "QLineEdit"},
        {"NewSysPassLabel1", "QLineEdit"},
        {"NewSysPassLabel2", "QLineEdit"},
        {"SysModeBox", "QComboBox"},
        {"PresetModeEdit", "QLineEdit"},
        {"SysLoadModeBtn", "QToolButton"},
        {"SysSaveModeBtn", "QToolButton"},
        {"SysModeBtn1", "QToolButton"},
        {"SysModeBtn4", "QToolButton"},
        {"SysModeBox2", "QComboBox"},
        {"SysFactoryBtn", "QToolButton"},
        {"SysFactoryBtn6", "QToolButton"},
        {"AdvGroupBox28", "QGroupBox"},
        {"ValueListEditor1", "QTableWidget"},
        {"FileEdit", "QLineEdit"},
        {"Label126", "QLabel"},
        {"RzBmpButton119", "QToolButton"},
        {"RzBmpButton120", "QToolButton"},
        {"RzBmpButton24", "QToolButton"},
        {"RzBmpButton25", "QToolButton"},
        {"SysLogoLabel", "QLabel"},
        {"SysLogoEdit", "QLineEdit"},
    };
    // Two rows with the same name would run the same check twice, so each control is listed once.
    for (const auto& row : rows)
      QTest::newRow(row[0]) << QString::fromLatin1(row[0]) << QString::fromLatin1(row[1]);
  }

  // The search asks for plain QObjects, so a second object with the same name is counted even if
  // it is of another kind. Such a duplicate would make every lookup by name depend on the order of
  // the children.
  void controlExists() {
    QFETCH(QString, name);
    QFETCH(QString, kind);
    MainWindow& w = *shared_;
    const QList<QObject*> found = w.findChildren<QObject*>(name);
    // The count has to be checked before first(), which must not be called on an empty list.
    QCOMPARE(found.size(), 1);
    // inherits() compares class names through the meta-object and accepts base classes, so a
    // "QWidget" row passes for any widget subclass. A namespaced class needs its full name, as in
    // the VolumeMark rows. On failure the message shows the class actually found.
    QVERIFY2(found.first()->inherits(kind.toLatin1().constData()), found.first()->metaObject()->className());
  }

  void window() {
    MainWindow& w = *shared_;
    QCOMPARE(w.objectName(), QStringLiteral("TForm1"));
    QCOMPARE(w.windowTitle(), QStringLiteral("Sonexa"));
    // Without a native frame there is no system title bar, so closing, maximising and dragging
    // depend on the window's own controls, which later tests exercise.
    QVERIFY(w.windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(w.findChild<QLabel*>(QStringLiteral("RzLabel9"))->text(), QStringLiteral("PX471 1.2.9"));
  }

  // The ten page tabs with their Tags, captions and English hints.
  void pageTabs_data() {
    // The Tag numbers the page tab and is not the index of the sheet it opens. For example, the
    // dynamic EQ tab has Tag 1 here but opens sheet 8 in tabShowsSheet.
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("tag");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("english");
    QTest::addColumn<bool>("visible");
    QTest::newRow("music") << "FormMusTabBtn" << 0 << "音乐"
                           << "Music" << true;
    QTest::newRow("dynamic") << "FormDYNBtn" << 1 << "动态均衡"
                             << "Dynamic EQ" << true;
    QTest::newRow("mic a") << "FormMICATabBtn" << 2 << "麦克A"
                           << "MIC A" << true;
    QTest::newRow("mic b") << "FormMICBTabBtn" << 3 << "麦克B"
                           << "MIC B" << true;
    QTest::newRow("effect") << "FormEFFTabBtn" << 4 << "效果"
                            << "Effect" << true;
    QTest::newRow("main") << "FormMAINTabBtn" << 5 << "主输出"
                          << "Main" << true;
    QTest::newRow("surround") << "FormSURTabBtn" << 6 << "环绕"
                              << "Surround" << true;
    QTest::newRow("centre") << "FormCENTabBtn" << 7 << "中置"
                            << "Center" << true;
    QTest::newRow("sub") << "FormSUBTabBtn" << 8 << "超低音"
                         << "SUB" << true;
    QTest::newRow("hidden") << "FormHintTabBtn" << 9 << "隐藏"
                            << "Hint" << false;
  }

  // Reads the tabs as built: the caption on the button is the Chinese one, while the English text
  // is fetched separately from the button's bilingual data.
  void pageTabs() {
    QFETCH(QString, name);
    QFETCH(int, tag);
    QFETCH(QString, caption);
    QFETCH(QString, english);
    QFETCH(bool, visible);
    MainWindow& w = *shared_;
    auto* tab = w.findChild<QToolButton*>(name);
    QVERIFY(tab);
    QCOMPARE(tab->parentWidget()->objectName(), QStringLiteral("RzGroupBox17"));
    QCOMPARE(sonexa::ui::tag(tab), tag);
    QCOMPARE(tab->text(), caption);
    // Index 0 selects the English text, the same number pageBarFitsInBothLanguages uses for that
    // language.
    QCOMPARE(sonexa::ui::bilingualText(tab, 0), english);
    // The shared window is never shown, so isVisible() would be false for every tab. isHidden()
    // reports only the tab's own hidden state, which is what the row describes.
    QCOMPARE(!tab->isHidden(), visible);
  }

  // Tags start again at 0 in each group, so a Tag identifies a sub-tab only together with the
  // sheet it belongs to.
  void subTabs_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("tag");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("sheet");
    QTest::newRow("echo a") << "EchoAToolButton" << 0 << "回声A"
                            << "AdvTabSheet3_Eff";
    QTest::newRow("echo b") << "EchoBToolButton" << 1 << "回声B"
                            << "AdvTabSheet3_Eff";
    QTest::newRow("reverb") << "RvbToolButton" << 2 << "混响"
                            << "AdvTabSheet3_Eff";
    QTest::newRow("hidden music") << "HintMusBtn" << 0 << "音乐"
                                  << "AdvTabSheet5_Center";
    QTest::newRow("hidden mic a") << "HintMicABtn" << 1 << "话筒A"
                                  << "AdvTabSheet5_Center";
    QTest::newRow("hidden mic b") << "HintMicBBtn" << 2 << "话筒B"
                                  << "AdvTabSheet5_Center";
  }

  void subTabs() {
    QFETCH(QString, name);
    QFETCH(int, tag);
    QFETCH(QString, caption);
    QFETCH(QString, sheet);
    MainWindow& w = *shared_;
    auto* tab = w.findChild<QToolButton*>(name);
    QVERIFY(tab);
    QCOMPARE(sonexa::ui::tag(tab), tag);
    QCOMPARE(tab->text(), caption);
    // Climbs from the button through its parents until the expected sheet is met. A button placed
    // elsewhere runs past the top-level window and leaves owner null, which fails the check below.
    // The number of containers in between does not matter.
    QWidget* owner = tab->parentWidget();
    while (owner && owner->objectName() != sheet) owner = owner->parentWidget();
    QVERIFY2(owner, "the tab is not on its sheet");
  }

  // Pins the order of the sheets, because other tests and the page selection address them by
  // index. Moving a sheet would make a page tab open the wrong one.
  void sheetsByIndex() {
    MainWindow& w = *shared_;
    QTabWidget* pages = w.views().sheets.pages;
    const char* names[] = {"AdvTabSheet1_mus",  "AdvTabSheet2_mic",    "AdvTabSheet3_Eff",
                           "AdvTabSheet4_Main", "AdvTabSheet5_Center", "AdvTabSheet6_Sub",
                           "AdvTabSheet7_sur",  "AdvTabSheet8_Sys",    "AdvTabSheet9_DEQ"};
    QCOMPARE(pages->count(), 9);
    for (int i = 0; i < 9; ++i) QCOMPARE(pages->widget(i)->objectName(), QString::fromLatin1(names[i]));
    // The strip is hidden because pages are changed with the separate tab buttons in RzGroupBox17.
    QVERIFY(pages->tabBar()->isHidden());
    auto* effects = w.findChild<QTabWidget*>(QStringLiteral("EffPageControl"));
    QCOMPARE(effects->count(), 2);
    QCOMPARE(effects->widget(0)->objectName(), QStringLiteral("AdvTabSheet4"));
    QCOMPARE(effects->widget(1)->objectName(), QStringLiteral("AdvTabSheet5"));
    // The effect sheets live in a second tab widget nested inside page sheet 2. Their names
    // resemble those of the outer sheets, but findChild matches whole names, so the two sets do
    // not mix.
    QVERIFY(pages->widget(2)->isAncestorOf(effects));
    auto* right = w.findChild<QTabWidget*>(QStringLiteral("AdvPageControl1"));
    QCOMPARE(right->count(), 3);
    QCOMPARE(right->tabText(0), QStringLiteral("主音量"));
    QCOMPARE(right->tabText(1), QStringLiteral("音量控制"));
    QCOMPARE(right->tabText(2), QStringLiteral("系统设定"));
  }

  // Design sizes, and what grows with the window.
  void regions_data() {
    QTest::addColumn<QSize>("windowSize");
    // This row gives a growth of 0 in both directions, so the checks below compare against the
    // bare design numbers.
    QTest::newRow("design") << QSize(1204, 609);
    QTest::newRow("larger") << QSize(1500, 820);
  }

  // Uses a window of its own because it resizes it. Width and height gained over the design size
  // must go entirely to the two centre panels, while the title's height and the right panel's
  // width stay fixed.
  void regions() {
    QFETCH(QSize, windowSize);
    MainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.resize(windowSize);
    // Lets pending layout work finish before any geometry is read.
    QCoreApplication::processEvents();
    QCOMPARE(w.size(), windowSize);
    // For the larger row this is 1500 - 1204 = 296 across and 820 - 609 = 211 down. AdvPanel1 must
    // then measure 1234 by 533 and AdvPanel2 1179 by 479.
    const int grow = windowSize.width() - 1204;
    const int growDown = windowSize.height() - 609;
    auto* title = w.findChild<QWidget*>(QStringLiteral("Image2"));
    QCOMPARE(title->geometry(), QRect(0, 0, windowSize.width(), 25));
    auto* right = w.findChild<QWidget*>(QStringLiteral("RzGroupBox2"));
    QCOMPARE(right->width(), 260);
    // QRect::right() is x + width - 1, so a panel flush with the window's edge ends at width - 1,
    // which is 1203 at the design size.
    QCOMPARE(right->geometry().right(), windowSize.width() - 1);
    auto* panel1 = w.findChild<QWidget*>(QStringLiteral("AdvPanel1"));
    QCOMPARE(panel1->size(), QSize(938 + grow, 322 + growDown));
    auto* panel2 = w.findChild<QWidget*>(QStringLiteral("AdvPanel2"));
    QCOMPARE(panel2->pos(), QPoint(48, 35));
    QCOMPARE(panel2->size(), QSize(883 + grow, 268 + growDown));
    // The plot fills its panel and the invisible focus sink stays above the visible area.
    QWidget* plot = panel2->findChild<QWidget*>(QStringLiteral("Image1"));
    QVERIFY(plot);
    QCOMPARE(plot->size(), panel2->size());
    // The sink is moved out of sight instead of hidden, because a hidden widget cannot take the
    // keyboard focus that tabShowsSheet expects to find on it.
    QVERIFY(w.findChild<QWidget*>(QStringLiteral("Examplexx"))->geometry().bottom() < 0);
  }

  // Maximising fills the screen's free area (task bar excluded); restoring gives the design size back.
  void maximiseAndRestore() {
    MainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Taken only after the window is exposed, since the window system may still place it while it
    // is being shown.
    const QPoint before = w.pos();
    QToolButton* max = button(w, "RzBmpButton1");
    // The same button toggles both ways: this click maximises and the next one restores.
    max->click();
    QVERIFY(w.isMaximised());
    // The window has no frame, so its geometry can be compared directly with the free area of its
    // screen.
    QCOMPARE(w.geometry(), w.screen()->availableGeometry());
    max->click();
    QVERIFY(!w.isMaximised());
    QCOMPARE(w.size(), QSize(1204, 609));
    QCOMPARE(w.pos(), before);
  }

  // Sends the mouse events straight to the window, so the result does not depend on the real
  // pointer. The point (400, 12) lies in the title strip, which is 25 pixels high.
  void dragTitleMovesWindow() {
    MainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QPoint start = w.pos();
    const QPointF local(400, 12);
    const QPointF global = w.mapToGlobal(local);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&w, &press);
    // sendEvent() returns only after the handler has run. A position that has already changed
    // means the press alone moved the window, and the offset expected at the end would no longer
    // apply.
    if (w.pos() != start) QSKIP("the platform moves the window itself");
    const QPointF by(37, 21);
    // A move event changes no button, so the button argument is NoButton, while the list of held
    // buttons still contains the left one. That is how the handler can tell a drag from plain
    // hovering.
    QMouseEvent move(QEvent::MouseMove, local + by, global + by, Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&w, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, local + by, global + by, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(&w, &release);
    QCOMPARE(w.pos(), start + by.toPoint());
  }

  // The first show builds the bindings, puts the flat EQ on every page, starts the port search, selects
  // the music page and allows the 10 ms timer, once.
  void startUp() {
    // Declared before the program that holds a pointer to it, so it is destroyed after the
    // program.
    linktest::RecordingPort port;
    sonexa::ui::ProgramOptions options;
    options.port = &port;
    sonexa::ui::Program program(options);
    MainWindow& w = program.window;
    // Construction alone must start nothing: until the first show there is no running timer, no
    // permission to tick and no binding.
    QVERIFY(!w.displayTimer()->isActive());
    QVERIFY(!w.ticksAllowed());
    QVERIFY(!program.binding.isBuilt());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(program.binding.isBuilt());
    QCOMPARE(w.findChild<QLineEdit*>(QStringLiteral("MusFreEdit15"))->text(), QStringLiteral("12000Hz"));
    QCOMPARE(w.findChild<QLabel*>(QStringLiteral("LinkLabel"))->text(), QStringLiteral("设备搜索..."));
    QVERIFY(program.link.searchTimer()->isActive());
    QVERIFY(w.windowShown());
    QVERIFY(w.ticksAllowed());
    // Only the interval is checked, not whether the timer is running, because it may already have
    // gone back to sleep for lack of work.
    QCOMPARE(w.displayTimer()->interval(), 10);
    QCOMPARE(w.views().sheets.pages->currentIndex(), 0);
    QVERIFY(sonexa::ui::isTabSelected(button(w, "FormMusTabBtn")));
    // Ends the search first. If the second show ran the start-up again, it would restart the
    // search timer and the last check would see it.
    program.link.controller().LinkBtnClick(false);
    w.hide();
    w.show();
    QVERIFY(!program.link.searchTimer()->isActive());  // the start-up ran once
  }

  // With the start-up lock already shown, the first show leaves the page bar as it is.
  void startUpKeepsPageWhenLocked() {
    // The rig is created with false and shown by hand further down, so the lock state can be set
    // before the first show triggers the start-up.
    testsupport::UiRig rig(false);
    rig.link().SetFirstSyncState(sonexa::link::FirstSync::PanelShown);
    int tabsPressed = 0;
    // Adding the condition as a number counts just the page changes caused by a selection. Page
    // changes with another cause are ignored.
    rig.model().Subscribe([&](const sonexa::ModelChange& c) {
      tabsPressed += c.kind == sonexa::ChangeKind::PageChanged && c.cause == sonexa::ChangeCause::Selection;
    });
    rig.window().show();
    QVERIFY(QTest::qWaitForWindowExposed(&rig.window()));
    QCOMPARE(tabsPressed, 0);
    // Leaving the page bar alone must not hold back the rest of the start-up, so ticks are allowed
    // here as well.
    QVERIFY(rig.window().ticksAllowed());
  }

  // The display timer sleeps while nothing waits for it: a band edit wakes it, the curve follows on a tick, and it
  // sleeps again; closing the window stops it for good.
  void tickRunsOnlyWithWork() {
    testsupport::UiRig rig;
    MainWindow& w = rig.window();
    // The start-up leaves work of its own. Waiting until the timer sleeps makes sure the wake-up
    // seen later comes from the edit. QTRY_VERIFY keeps processing events while it polls.
    QTRY_VERIFY(!w.displayTimer()->isActive());
    const sonexa::graph::PageGraph& graph = rig.program().graph.pageGraph();
    // Slots count from 0 and the edit names from 1, so slot(2) belongs to MusGainEdit3.
    const auto gainOfBand3 = [&] { return graph.slot(2).gain; };
    const auto before = gainOfBand3();
    rig.type(rig.find<QLineEdit>("MusGainEdit3"), QStringLiteral("6"));
    QVERIFY(w.displayTimer()->isActive());
    QCOMPARE(gainOfBand3(), before);  // the graph follows on the tick, not at once
    // Waits for sleep before comparing the gain, because the timer stops only when the pending
    // work is done. Reading earlier could catch the old value.
    QTRY_VERIFY(!w.displayTimer()->isActive());
    QVERIFY(gainOfBand3() != before);
    w.close();
    // Types a different value from the 6 entered before, so this is again an edit that would have
    // woken the timer while the window was open.
    rig.type(rig.find<QLineEdit>("MusGainEdit3"), QStringLiteral("3"));
    QVERIFY(!w.displayTimer()->isActive());
  }

  // Listeners of closeRequested must be able to act while the window is still on screen, so the
  // signal has to come before the hide, and once per click.
  void closeSignalsFirst() {
    MainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    bool visibleWhenSignalled = false;
    // Sender and receiver live in the same thread, so the lambda runs inside the emit and records
    // the visibility at that very moment.
    connect(&w, &MainWindow::closeRequested, &w, [&] { visibleWhenSignalled = w.isVisible(); });
    QSignalSpy spy(&w, &MainWindow::closeRequested);
    button(w, "RzBmpButton3")->click();
    QCOMPARE(spy.count(), 1);
    QVERIFY(visibleWhenSignalled);
    QVERIFY(!w.isVisible());
  }

  // Which sheet a page tab shows, and the EQ pass button that only the dynamic EQ page hides.
  void tabShowsSheet_data() {
    // Several tabs share sheet 3, so the index alone does not tell which page is open. The test
    // therefore also checks which tab is marked as selected.
    QTest::addColumn<QString>("tab");
    QTest::addColumn<int>("sheet");
    QTest::addColumn<bool>("eqPassVisible");
    QTest::newRow("music") << "FormMusTabBtn" << 0 << true;
    QTest::newRow("dynamic") << "FormDYNBtn" << 8 << false;
    QTest::newRow("mic b") << "FormMICBTabBtn" << 1 << true;
    QTest::newRow("effect") << "FormEFFTabBtn" << 2 << true;
    QTest::newRow("main") << "FormMAINTabBtn" << 3 << true;
    QTest::newRow("surround") << "FormSURTabBtn" << 3 << true;
    QTest::newRow("sub") << "FormSUBTabBtn" << 3 << true;
    QTest::newRow("hidden") << "FormHintTabBtn" << 4 << true;
  }

  // The rig is built for the first row and kept for the rest, so each row starts from whatever the
  // previous one left behind.
  void tabShowsSheet() {
    QFETCH(QString, tab);
    QFETCH(int, sheet);
    QFETCH(bool, eqPassVisible);
    if (!navigation_) navigation_ = std::make_unique<testsupport::UiRig>();
    MainWindow& w = navigation_->window();
    button(w, "FormDYNBtn")->click();  // start from a page that hides the EQ pass button
    auto* pressed = w.findChild<QToolButton*>(tab);
    // Matters for FormHintTabBtn, which is built hidden. For tabs already showing it changes
    // nothing.
    pressed->show();
    pressed->click();
    QCOMPARE(w.views().sheets.pages->currentIndex(), sheet);
    // Asks whether the button would show if the window did, so the answer covers the containers
    // around the button but not the state of the window itself.
    QCOMPARE(button(w, "MusEQAllpassBtn")->isVisibleTo(&w), eqPassVisible);
    // Exactly the pressed tab may be marked. Buttons without a Tag and RzToolButton11 share the
    // bar but are no page tabs, so they are skipped.
    for (QToolButton* t :
         w.findChild<QWidget*>(QStringLiteral("RzGroupBox17"))->findChildren<QToolButton*>()) {
      if (sonexa::ui::hasTag(t) && t->objectName() != QLatin1String("RzToolButton11"))
        QCOMPARE(sonexa::ui::isTabSelected(t), t == pressed);
    }
    // After a tab press the focus rests on the off-screen line edit instead of staying on the
    // button or in an entry field.
    QCOMPARE(QApplication::focusWidget(), w.findChild<QWidget*>(QStringLiteral("Examplexx")));
  }

  // The effect tab remembers the last effect sub-page.
  void effectTabRemembered() {
    testsupport::UiRig rig;
    MainWindow& w = rig.window();
    QList<int> refreshed;
    rig.model().Subscribe([&](const sonexa::ModelChange& c) {
      if (c.kind == sonexa::ChangeKind::PageChanged) refreshed << c.block;
    });
    auto* effects = w.findChild<QTabWidget*>(QStringLiteral("EffPageControl"));
    button(w, "FormEFFTabBtn")->click();
    QCOMPARE(effects->currentIndex(), 0);
    button(w, "RvbToolButton")->click();
    QCOMPARE(sonexa::EffectTabOf(rig.selection().CurrentEffectBlock), 2);
    // Three sub-tabs share two sheets, so the numbers differ: the reverb is effect tab 2 but sheet
    // 1.
    QCOMPARE(effects->currentIndex(), 1);
    button(w, "FormMusTabBtn")->click();
    // Drops the changes reported so far, so the list checked below holds only what returning to
    // the effect page causes.
    refreshed.clear();
    button(w, "FormEFFTabBtn")->click();
    QCOMPARE(w.views().sheets.pages->currentIndex(), 2);
    QCOMPARE(effects->currentIndex(), 1);
    // Exactly one page change, for block 5, is expected. A further entry would mean that another
    // page was announced on the way to the remembered one.
    QCOMPARE(refreshed, QList<int>({5}));
    QVERIFY(sonexa::ui::isTabSelected(button(w, "RvbToolButton")));
    QVERIFY(!sonexa::ui::isTabSelected(button(w, "EchoAToolButton")));
  }

  void hiddenTabs() {
    testsupport::UiRig rig;
    MainWindow& w = rig.window();
    // click() works on a button whose sheet is not the current one, so the hidden page need not be
    // opened first.
    button(w, "HintMicBBtn")->click();
    // The selection stores a block number, not the Tag: the button with Tag 2 leads to block 27.
    QCOMPARE(rig.selection().CurrentHiddenBlock, 27);
    QVERIFY(sonexa::ui::isTabSelected(button(w, "HintMicBBtn")));
    QVERIFY(!sonexa::ui::isTabSelected(button(w, "HintMusBtn")));
  }

  // While the start-up lock is shown, the page bar does not change pages.
  void lockedPageBar() {
    testsupport::UiRig rig;
    MainWindow& w = rig.window();
    rig.page().PageBarLocked = true;
    QToolButton* main = button(w, "FormMAINTabBtn");
    // Sends real press and release events, so the click passes through any event filter on the
    // button, which calling click() would bypass.
    QTest::mouseClick(main, Qt::LeftButton);
    QCOMPARE(w.views().sheets.pages->currentIndex(), 0);
    // A refused press must leave the marks alone too. Otherwise the bar would point to a page that
    // is not open.
    QVERIFY(!sonexa::ui::isTabSelected(main));
    QVERIFY(sonexa::ui::isTabSelected(button(w, "FormMusTabBtn")));
  }

  // With the hidden tab shown and the longer English captions, the page bar still holds everything
  // side by side.
  void pageBarFitsInBothLanguages() {
    testsupport::UiRig rig;
    MainWindow& w = rig.window();
    // Brings out the extra tab to test the fullest bar.
    button(w, "FormHintTabBtn")->show();
    for (int language : {1, 0}) {
      rig.program().languageSwitch.SwitchLanguage(language);
      // The new captions change the space the buttons need, so the layout has to settle before
      // positions are read.
      QCoreApplication::processEvents();
      QWidget* bar = w.findChild<QWidget*>(QStringLiteral("RzGroupBox17"));
      QList<QWidget*> row;
      // The names stand in the order the controls appear from left to right. The overlap check
      // compares each with the one before it, so this order matters.
      for (const char* name : {"FormMusTabBtn", "FormDYNBtn", "FormMICATabBtn", "FormMICBTabBtn",
                               "FormEFFTabBtn", "FormMAINTabBtn", "FormSURTabBtn", "FormCENTabBtn",
                               "FormSUBTabBtn", "FormHintTabBtn", "RzToolButton11", "LinkLabel", "LinkBtn"})
        row << bar->findChild<QWidget*>(QString::fromLatin1(name));
      for (int i = 0; i < row.size(); ++i) {
        // The cast gives null for LinkLabel and LinkBtn, which are not tool buttons. They are
        // checked for position only, not for the width of their text.
        if (auto* b = qobject_cast<QToolButton*>(row[i])) {
          const int text = b->fontMetrics().horizontalAdvance(b->text());
          QVERIFY2(b->width() >= text, qPrintable(b->text()));
        }
        // right() is the last pixel column inside a control, so neighbours may touch but not
        // overlap. A control at x 0 with width 50 ends at 49, and the next may start at 50.
        if (i > 0) QVERIFY2(row[i - 1]->geometry().right() < row[i]->x(), qPrintable(row[i]->objectName()));
      }
      QVERIFY(row.last()->geometry().right() < bar->width());
    }
  }

  // Works on a window that is not shown, as the tab widget reports a changed index either way.
  // Going back to sheet 0 at the end proves that the preview is switched on again, not just off.
  void keyPreviewFollowsRightSheet() {
    testsupport::UiRig rig(false);
    MainWindow& w = rig.window();
    auto* right = w.findChild<QTabWidget*>(QStringLiteral("AdvPageControl1"));
    QVERIFY(w.keyPreview());
    right->setCurrentIndex(1);
    QVERIFY(!w.keyPreview());
    right->setCurrentIndex(2);
    QVERIFY(!w.keyPreview());
    right->setCurrentIndex(0);
    QVERIFY(w.keyPreview());
  }

  // Key preview: the window's key handler sees a key typed into any of its controls once, and only
  // while the right panel shows its first sheet.
  void keyPreviewSeesKeys() {
    // A bare window without the program behind it. Its key preview is on from the start, as the
    // first key shows.
    MainWindow w;
    QList<int> keys;
    connect(&w, &MainWindow::keyPreviewed, &w, [&](int key) { keys << key; });
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto* file = w.findChild<QLineEdit*>(QStringLiteral("FileEdit"));
    file->setFocus();
    QTest::keyClick(file, Qt::Key_Q);
    QCOMPARE(keys, QList<int>({Qt::Key_Q}));
    // The preview only watches: the key must still reach the line edit it was typed into.
    QCOMPARE(file->text(), QStringLiteral("q"));
    w.setKeyPreview(false);  // what the right panel does on its other sheets
    file->setFocus();
    QTest::keyClick(file, Qt::Key_W);
    // The count stays at 1, so the second key was not reported.
    QCOMPARE(keys.size(), 1);
  }

  // Data carried by the right-panel controls: Tags (addresses) and Hints (roles).
  void rightPanelData_data() {
    // Tags of the form 29 * 256 + n pack two numbers into one address, so 29 * 256 + 5 is 7429.
    // The 7688 in the user rows equals 30 * 256 + 8. A volume mark carries the same Tag as its
    // slider, and paired buttons share one Tag and differ in their Hint, as SysVolRunBtn1 and
    // SysVolRunBtn2 do.
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("tag");
    QTest::addColumn<QString>("hint");
    QTest::newRow("mic volume") << "SysMicNormalVolBar" << 29 * 256 + 0 << "0";
    QTest::newRow("music volume") << "SysMusNormalVolBar" << 29 * 256 + 1 << "0";
    QTest::newRow("effect volume") << "SysEffNormalVolBar" << 29 * 256 + 2 << "0";
    QTest::newRow("mic start") << "SysMicStartVolBar" << 29 * 256 + 3 << "1";
    QTest::newRow("mic max") << "SysMicMaxVolBar" << 29 * 256 + 4 << "2";
    QTest::newRow("music start") << "SysMusStartVolBar" << 29 * 256 + 5 << "1";
    QTest::newRow("music max") << "SysMusMaxVolBar" << 29 * 256 + 6 << "2";
    QTest::newRow("effect start") << "SysEffStartVolBar" << 29 * 256 + 7 << "1";
    QTest::newRow("effect max") << "SysEffMaxVolBar" << 29 * 256 + 8 << "2";
    QTest::newRow("music start mark") << "MusStartImage" << 29 * 256 + 5 << "";
    QTest::newRow("music max mark") << "MusMaxImage" << 29 * 256 + 6 << "";
    QTest::newRow("mic start mark") << "MicStartImage" << 29 * 256 + 3 << "";
    QTest::newRow("effect max mark") << "EffMaxImage" << 29 * 256 + 8 << "";
    QTest::newRow("follow off") << "SysVolRunBtn1" << 29 * 256 + 9 << "0";
    QTest::newRow("follow on") << "SysVolRunBtn2" << 29 * 256 + 9 << "1";
    QTest::newRow("panel lock off") << "SysPanelBtn1" << 30 * 256 + 4 << "0";
    QTest::newRow("panel lock on") << "SysPanelBtn2" << 30 * 256 + 4 << "1";
    QTest::newRow("user") << "SysUserBtn" << 7688 << "0";
    QTest::newRow("administrator") << "SysManagerBtn" << 7688 << "1";
    // Mode and factory buttons hold small numbers instead of addresses: SysModeBtn4 has 3, and the
    // factory buttons start at 16, so the sixth has 21.
    QTest::newRow("mode 1") << "SysModeBtn1" << 0 << "";
    QTest::newRow("mode 4") << "SysModeBtn4" << 3 << "";
    QTest::newRow("factory 1") << "SysFactoryBtn" << 16 << "";
    QTest::newRow("factory 6") << "SysFactoryBtn6" << 21 << "";
    QTest::newRow("automatic") << "AutoModeBtn" << 160 << "0";
    QTest::newRow("manual") << "ManulModeBtn" << 160 << "1";
    QTest::newRow("decode") << "CodeModeBtn" << 161 << "2";
    QTest::newRow("left") << "LeftBtn" << 0 << "Left";
    QTest::newRow("same") << "SameBtn" << 1 << "";
    QTest::newRow("right") << "RightBtn" << 2 << "Right";
    // The pane has Tag 0 even though it displays the value at 29 * 256 + 1. Its link to that
    // address is checked in bindingsFindEveryControl.
    QTest::newRow("volume pane") << "SysMusNormalVolPane" << 0 << "0";
  }

  // Looks the control up as a plain QWidget because the rows mix sliders, buttons, labels and
  // marks.
  void rightPanelData() {
    QFETCH(QString, name);
    QFETCH(int, tag);
    QFETCH(QString, hint);
    MainWindow& w = *shared_;
    QWidget* control = w.findChild<QWidget*>(name);
    QVERIFY(control);
    QCOMPARE(sonexa::ui::tag(control), tag);
    QCOMPARE(sonexa::ui::hint(control), hint);
  }

  void volumeBarsAndMarks() {
    MainWindow& w = *shared_;
    // One slider of each role is sampled: normal, start and maximum. They share a range, so
    // positions can be compared between them.
    for (const char* name : {"SysMusNormalVolBar", "SysMicStartVolBar", "SysEffMaxVolBar"}) {
      auto* bar = w.findChild<QSlider*>(QString::fromLatin1(name));
      QCOMPARE(bar->minimum(), 0);
      QCOMPARE(bar->maximum(), 84);
    }
    // A mark over position 0 sits at 53 on the sheet of its bar.
    auto* bar = w.findChild<QSlider*>(QStringLiteral("SysMusNormalVolBar"));
    QWidget* mark = w.findChild<QWidget*>(QStringLiteral("MusStartImage"));
    // x() is relative to the parent, so the mark lines up with the slider only if both sit on the
    // same parent.
    QCOMPARE(mark->parentWidget(), bar->parentWidget());
    QCOMPARE(mark->x(), sonexa::ui::kMarkOrigin);
    for (const char* name : {"musLabel", "micLabel", "EffLabel"})
      QVERIFY(w.findChild<QWidget*>(QString::fromLatin1(name))->isHidden());
  }

  void presetAndFileControls() {
    MainWindow& w = *shared_;
    auto* modes = w.findChild<QComboBox*>(QStringLiteral("SysModeBox"));
    // The entries count from 1, so index 0 reads "1-" and index 21 reads "22-". Checking both ends
    // and the count shows that the list is not shifted.
    QCOMPARE(modes->count(), 22);
    QCOMPARE(modes->itemText(0), QStringLiteral("1-"));
    QCOMPARE(modes->itemText(21), QStringLiteral("22-"));
    auto* quick = w.findChild<QComboBox*>(QStringLiteral("SysModeBox2"));
    // Here the text is the index plus 5: index 0 gives 5 and index 11 gives 16.
    QCOMPARE(quick->count(), 12);
    QCOMPARE(quick->itemText(0), QStringLiteral("5"));
    QCOMPARE(quick->itemText(11), QStringLiteral("16"));
    QCOMPARE(w.findChild<QLineEdit*>(QStringLiteral("PresetModeEdit"))->maxLength(), 20);
    auto* files = w.findChild<QTableWidget*>(QStringLiteral("ValueListEditor1"));
    QCOMPARE(files->columnCount(), 2);
    QCOMPARE(files->horizontalHeaderItem(0)->text(), QStringLiteral("NO."));
    QCOMPARE(files->horizontalHeaderItem(1)->text(), QStringLiteral("File Name"));
    // The file list is for choosing only; its cells cannot be edited by the user.
    QCOMPARE(files->editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(files->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QVERIFY(w.findChild<QWidget*>(QStringLiteral("RzBmpButton25"))->isHidden());
  }

  // Fields for a new password start disabled, while those for an existing password can be used at
  // once. Panel passwords are limited to 4 characters and the others to 6.
  void passwordFields_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<bool>("masked");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("unlock") << "SysPassEdit" << 6 << true << true;
    QTest::newRow("old system") << "SysPanelLabel1" << 6 << true << true;
    QTest::newRow("new system") << "NewSysPassLabel1" << 6 << true << false;
    QTest::newRow("repeat system") << "NewSysPassLabel2" << 6 << true << false;
    // The old panel password is masked like every other password field.
    QTest::newRow("old panel") << "PassPanelLabel1" << 4 << true << true;
    QTest::newRow("new panel") << "NewPassLabel1" << 4 << true << false;
    QTest::newRow("start-up lock") << "PanelPassWordEdit" << 6 << true << true;
  }

  void passwordFields() {
    QFETCH(QString, name);
    QFETCH(int, maxLength);
    QFETCH(bool, masked);
    QFETCH(bool, enabled);
    MainWindow& w = *shared_;
    auto* edit = w.findChild<QLineEdit*>(name);
    QVERIFY(edit);
    QCOMPARE(edit->maxLength(), maxLength);
    QCOMPARE(edit->echoMode() == QLineEdit::Password, masked);
    // isEnabled() is also false when a surrounding group is disabled, so a row expecting true
    // covers the containers of the field as well.
    QCOMPARE(edit->isEnabled(), enabled);
  }

  // The binding finds every control the parameter map names, the right panel's included.
  void bindingsFindEveryControl() {
    // Builds the binding by hand against a bare window, without the program, so the only things
    // under test are the control names.
    MainWindow w;
    sonexa::ui::ControlBinding binding;
    sonexa::ParameterImage image;
    binding.BuildBindings(w.controls(), image);
    // On failure the message lists all the missing names at once, separated by spaces.
    QVERIFY2(binding.missingControls().isEmpty(),
             qPrintable(binding.missingControls().join(QLatin1Char(' '))));
    // One address can have two controls: the slider that sets the value is the primary and the
    // label that displays it the secondary.
    QCOMPARE(binding.primary(sonexa::ParamAddress(29 * 256 + 1)),
             w.findChild<QWidget*>(QStringLiteral("SysMusNormalVolBar")));
    QCOMPARE(binding.secondary(sonexa::ParamAddress(29 * 256 + 1)),
             w.findChild<QWidget*>(QStringLiteral("SysMusNormalVolPane")));
  }

  // The window is really shown here, so isVisible() means something. It is also false for a
  // control on a sheet that is not current, so the check tells what the user sees and not each
  // control's own hidden flag.
  void hiddenAtStart() {
    MainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    for (const char* name : {"FirstCheckGrop", "SysLogoLabel", "SysLogoEdit", "FormHintTabBtn", "Memo2",
                             "ComComboBox1", "DeviceIDLabel", "EQPassLabel", "UnLinkBtn"})
      QVERIFY2(!w.findChild<QWidget*>(QString::fromLatin1(name))->isVisible(), name);
    // Disabling the group also disables the controls inside it, whatever their own state.
    QVERIFY(!w.findChild<QWidget*>(QStringLiteral("SysUserMangerGrop"))->isEnabled());
  }
};

// Creates the application object before the tests run, which is why qApp can be used in
// initTestCase. The moc file has to be included because the Q_OBJECT class is defined in this
// source file and not in a header.
QTEST_MAIN(MainWindowTest)
#include "tst_mainwindow.moc"
