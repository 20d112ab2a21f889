// Pictures of the main window, each sheet, both languages, the volume marks and the start-up lock, written
// to SONEXA_TEST_OUTPUT for people to look at; the checks only make sure they are not blank.

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QSlider>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include "support/UiRig.h"
#include "ui/AppFont.h"
#include "ui/MainWindow.h"
#include "ui/Style.h"

using sonexa::ui::MainWindow;

// Renders the main window and each of its sheets into SONEXA_TEST_OUTPUT/window-*.png, for people to
// look at. The checks only make sure the pictures were made and are not blank.
class ScreenshotsTest : public QObject {
  Q_OBJECT

 private:
  // Filled once by initTestCase, which Qt Test runs before the test functions; save() needs it to
  // build its paths.
  QString outputDir_;

  // Renders the widget at the given scale, checks the result and writes it as a file. The QVERIFY
  // and QCOMPARE macros return only from this helper, so after a failure the calling test is
  // marked failed but still runs on to its next picture.
  void save(QWidget* window, const QString& name, qreal scale = 1.0) {
    QCoreApplication::processEvents();  // let layouts follow changed texts
    // The pixmap is sized in device pixels: a 1204 x 609 window at scale 2 needs 2408 x 1218.
    QPixmap picture(window->size() * scale);
    // With the ratio set, render() paints in the window's own coordinates and fills the whole
    // pixmap; without it a 2x picture would hold the window in its top left quarter only.
    picture.setDevicePixelRatio(scale);
    // A new pixmap has undefined contents, which could pass the blank check below by chance.
    picture.fill(Qt::transparent);
    window->render(&picture);
    const QImage image = picture.toImage();
    QVERIFY(!image.isNull());
    // QImage::width() counts device pixels, hence the scaled and rounded window width.
    QCOMPARE(image.width(), qRound(window->width() * scale));
    // A picture with a single colour means nothing was drawn.
    const QRgb first = image.pixel(0, 0);
    bool varied = false;
    // Looks at every seventh pixel in both directions and stops at the first that differs from the
    // corner. At 2408 x 1218 that is at most 344 x 174 samples.
    for (int y = 0; y < image.height() && !varied; y += 7)
      for (int x = 0; x < image.width() && !varied; x += 7) varied = image.pixel(x, y) != first;
    QVERIFY2(varied, qPrintable(name));
    const QString path = QDir(outputDir_).filePath(name);
    QVERIFY2(image.save(path), qPrintable(path));
  }

 private slots:
  // The font and style go onto the application before any test builds a window, so all the
  // pictures share them.
  void initTestCase() {
    sonexa::ui::applyApplicationFont(*qApp);
    sonexa::ui::applyApplicationStyle(*qApp);
    // The environment variable wins; the macro of the same name, fixed at build time, is used when
    // the variable is not set.
    outputDir_ = qEnvironmentVariable("SONEXA_TEST_OUTPUT", QStringLiteral(SONEXA_TEST_OUTPUT));
    QDir().mkpath(outputDir_);
  }

  void windowAtDesignSize() {
    MainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The size is in logical pixels, so the same window gives both the 1x and the 2x picture.
    QCOMPARE(w.size(), QSize(1204, 609));
    save(&w, QStringLiteral("window-main.png"));
    save(&w, QStringLiteral("window-main@2x.png"), 2.0);
  }

  void eachPageSheet() {
    MainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTabWidget* pages = w.views().sheets.pages;
    for (int i = 0; i < pages->count(); ++i) {
      pages->setCurrentIndex(i);
      save(&w, QStringLiteral("window-sheet%1-%2.png").arg(i).arg(pages->widget(i)->objectName()));
    }
    auto* effects = w.findChild<QTabWidget*>(QStringLiteral("EffPageControl"));
    QVERIFY(effects);
    // The loop above left the last page current, so page 2 is selected again before its inner tab
    // is switched.
    pages->setCurrentIndex(2);
    effects->setCurrentIndex(1);
    save(&w, QStringLiteral("window-sheet2-reverb.png"));
  }

  void eachRightSheetInBothLanguages() {
    testsupport::UiRig rig;
    MainWindow& w = rig.window();
    auto* right = w.findChild<QTabWidget*>(QStringLiteral("AdvPageControl1"));
    QVERIFY(right);
    // Language 1 gives the "zh" files and 0 the "en" ones, so the window ends in language 0.
    for (int language : {1, 0}) {
      rig.program().languageSwitch.SwitchLanguage(language);
      for (int i = 0; i < right->count(); ++i) {
        right->setCurrentIndex(i);
        save(&w, QStringLiteral("window-right%1-%2.png").arg(i).arg(language == 1 ? "zh" : "en"));
      }
    }
  }

  // Marks under the current-volume bars at their limits, as the volume handlers place them.
  void volumeMarks() {
    testsupport::UiRig rig;
    MainWindow& w = rig.window();
    const struct {
      const char* bar;
      const char* start;
      const char* max;
      int position, startPosition, maxPosition;
    } rows[] = {{"SysMusNormalVolBar", "MusStartImage", "MusMaxImage", 42, 20, 70},
                {"SysMicNormalVolBar", "MicStartImage", "MicMaxImage", 0, 0, 84},
                {"SysEffNormalVolBar", "EffStartImage", "EffMaxImage", 84, 10, 84}};
    for (const auto& row : rows) {
      auto* bar = w.findChild<QSlider*>(QString::fromLatin1(row.bar));
      QVERIFY(bar);
      bar->setValue(row.position);
      QWidget* start = w.findChild<QWidget*>(QString::fromLatin1(row.start));
      QWidget* max = w.findChild<QWidget*>(QString::fromLatin1(row.max));
      // A mark sits 53 pixels in, plus 1.89 pixels for each volume step: 20 lands at 91 (90.8
      // rounded), 84 at 212 and 0 at 53. Only x changes; the mark keeps its own height.
      start->move(qRound(row.startPosition * 1.89 + 53), start->y());
      max->move(qRound(row.maxPosition * 1.89 + 53), max->y());
    }
    save(&w, QStringLiteral("window-volume-marks.png"));
  }

  // The response curves of the music, output and dynamic-EQ pages, with a band label, at 1x and 2x.
  void graphPages() {
    testsupport::UiRig rig;
    sonexa::ParameterImage& image = rig.image();
    // Writes one EQ band as raw device words: type, frequency and gain in fields 0 to 2, then Q in
    // field 4 for types 2 and up and in field 3 for type 1. Gain has five steps to a dB with 120
    // as zero, so 150 is +6 dB and 95 is -5 dB.
    const auto band = [&](int block, int b, int type, int frequency, int gain, int q) {
      const int base = sonexa::EqBaseTable[static_cast<std::size_t>(block)];
      image.setDevice(block, sonexa::EqBandAddress(base, b, 0), type);
      image.setDevice(block, sonexa::EqBandAddress(base, b, 1), frequency);
      image.setDevice(block, sonexa::EqBandAddress(base, b, 2), gain);
      image.setDevice(block, sonexa::EqBandAddress(base, b, type >= 2 ? 4 : 3), q);
    };
    band(0, 0, 2, 40, 150, 10);    // low shelf +6 dB
    band(0, 4, 1, 110, 95, 30);    // narrow cut
    band(0, 9, 1, 215, 140, 16);   // presence lift
    band(0, 14, 3, 320, 100, 10);  // high shelf -4 dB
    image.setDevice(0, 4, 3);      // high-pass 12 dB Butterworth at 40 Hz
    image.setDevice(0, 5, 40);
    image.setDevice(0, 6, 9);  // low-pass 24 dB Linkwitz-Riley at 16 kHz
    image.setDevice(0, 7, 323);
    band(6, 2, 1, 80, 90, 20);
    band(6, 7, 1, 250, 150, 25);
    image.setDevice(6, 16, 8);
    image.setDevice(6, 17, 60);
    image.setDevice(6, 18, 3);
    image.setDevice(6, 19, 280);
    band(1, 0, 1, 60, 90, 16);
    band(1, 1, 1, 150, 150, 22);
    band(1, 2, 3, 280, 100, 10);
    // Sent once after all the writes, so the whole set is announced as a single download before a
    // page is opened.
    rig.model().Notify({sonexa::ChangeKind::Everything, sonexa::ChangeCause::Download});
    const struct {
      const char* tab;
      const char* file;
      const char* edit;
    } pages[] = {{"FormMusTabBtn", "graph-music", "MusGainEdit5"},
                 {"FormMAINTabBtn", "graph-outputs", "MainGainEdit8"},
                 {"FormDYNBtn", "graph-dynamic-eq", "DEQGainEdit2"}};
    for (const auto& page : pages) {
      rig.press(page.tab);
      QTest::mouseClick(rig.find(page.edit), Qt::LeftButton);
      rig.program().graph.RefreshGraphTick();
      // PageCode % 256 is capped at 7 to keep the index into SelectedBand in range: a remainder of
      // 10 would read entry 7. The draw comes after the tab press and the click, because both
      // arguments are read from the page's current state.
      rig.program().graph.DrawPageGraph(
          rig.page().SelectedBand[static_cast<std::size_t>(std::min(rig.page().PageCode % 256, 7))],
          rig.page().PageBlock);
      save(&rig.window(), QString::fromLatin1(page.file) + QStringLiteral(".png"));
      save(&rig.window(), QString::fromLatin1(page.file) + QStringLiteral("@2x.png"), 2.0);
    }
  }

  // The tool strip of the outputs page and the EQ import dialog over it, in both languages, and the graph
  // after the import.
  // The A/B setups: B live with two gains changed, A's curve faint behind it; the compare dialog.
  void setupCompare() {
    testsupport::UiRig rig;
    // A is pressed first and B second, which leaves B live; the gains typed next therefore change
    // B, and A keeps the starting values.
    rig.press("SetupABtn");
    rig.press("SetupBBtn");
    rig.type(rig.find<QLineEdit>("MusGainEdit3"), QStringLiteral("-6"));
    rig.type(rig.find<QLineEdit>("MusGainEdit7"), QStringLiteral("4"));
    save(&rig.window(), QStringLiteral("setup-compare.png"));
    save(rig.find("ChannelToolStrip"), QStringLiteral("setup-compare-strip@2x.png"), 2.0);
    rig.find<QLineEdit>("FileEdit")->setText(QStringLiteral("flat"));
    // Gain 7 is 0 when RzBmpButton120 is pressed and 4 again afterwards, so the live setup differs
    // from the one at the press in that gain alone. Gain 3 stays at -6 throughout.
    rig.type(rig.find<QLineEdit>("MusGainEdit7"), QStringLiteral("0"));
    rig.press("RzBmpButton120");
    rig.type(rig.find<QLineEdit>("MusGainEdit7"), QStringLiteral("4"));
    int shown = 0;
    // The sink receives the dialog and takes its picture. It returns a bool, so QVERIFY, which
    // leaves with a bare return, cannot be used directly in it; a failed wait is reported with
    // qWarning instead.
    rig.program().dialogs.dialogSink = [&](QDialog& dialog) {
      ++shown;
      dialog.show();
      if (!QTest::qWaitForWindowExposed(&dialog)) qWarning("the dialog was not exposed");
      save(&dialog, QStringLiteral("compare-dialog.png"));
      return true;
    };
    rig.find<QAction>("CompareFileAction")->trigger();
    // Checked straight after trigger(), so the dialog has to reach the sink during that call; a
    // count of 0 means that it never opened.
    QCOMPARE(shown, 1);
  }

  void eqImportDialog() {
    // The folder is deleted with its file when this object goes out of scope, so it has to outlive
    // both imports below.
    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath(QStringLiteral("room correction.txt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The rows vary in form: 1 and 10 have no gain, 9 and 10 have no Q, 6 is switched off, and 8
    // asks for a cut of 30 dB.
    file.write(
        "Filter Settings file\n"
        "Equaliser: Generic\n"
        "Preamp: -5.0 dB\n"
        "Filter  1: ON  HPQ      Fc   30.1 Hz                  Q 0.577\n"
        "Filter  2: ON  PK       Fc   45.3 Hz  Gain  -5.0 dB  Q 6.800\n"
        "Filter  3: ON  PK       Fc   61.9 Hz  Gain  -8.2 dB  Q 5.171\n"
        "Filter  4: ON  LSC      Fc  105.0 Hz  Gain   3.0 dB  Q 0.707\n"
        "Filter  5: ON  PK       Fc    250 Hz  Gain  -2.4 dB  Q 2.000\n"
        "Filter  6: OFF PK       Fc    500 Hz  Gain   6.0 dB  Q 1.000\n"
        "Filter  7: ON  PK       Fc   1000 Hz  Gain   1.4 dB  Q 1.410\n"
        "Filter  8: ON  PK       Fc   4000 Hz  Gain -30.0 dB  Q 3.000\n"
        "Filter  9: ON  HS       Fc  10000 Hz  Gain  -4.5 dB\n"
        "Filter 10: ON  LP       Fc  24000 Hz\n");
    // Closing flushes the buffered text, so the import reads the complete file.
    file.close();
    testsupport::UiRig rig;
    rig.press("FormMAINTabBtn");
    rig.press("ManulModeBtn");
    rig.chosenFile = path;
    int shown = 0;
    for (int language : {1, 0}) {
      rig.program().languageSwitch.SwitchLanguage(language);
      save(rig.find("ChannelToolStrip"),
           QStringLiteral("tool-strip-%1@2x.png").arg(language == 1 ? "zh" : "en"), 2.0);
      auto* menu = rig.find<QMenu>("EQFileMenu");
      // popup() returns at once, unlike exec(), so the test can photograph the open menu and hide
      // it itself. It opens 24 pixels below the button's top edge.
      menu->popup(rig.find("EQFileBtn")->mapToGlobal(QPoint(0, 24)));
      save(menu, QStringLiteral("eq-file-menu-%1@2x.png").arg(language == 1 ? "zh" : "en"), 2.0);
      menu->hide();
      rig.program().dialogs.dialogSink = [&](QDialog& dialog) {
        ++shown;
        dialog.show();
        if (!QTest::qWaitForWindowExposed(&dialog)) qWarning("the dialog was not exposed");
        save(&dialog, QStringLiteral("eq-import-dialog-%1.png").arg(language == 1 ? "zh" : "en"));
        // The first pass, in language 1, answers false and the second answers true, so both
        // dialogs are pictured but only one is accepted, just before the final graph.
        return language == 0;
      };
      rig.find<QAction>("EQImportAction")->trigger();
    }
    QCOMPARE(shown, 2);
    // Neither pass may raise a message, although the file holds unusual rows.
    QCOMPARE(rig.messages, QStringList());
    rig.program().graph.RefreshGraphTick();
    save(&rig.window(), QStringLiteral("graph-outputs-imported.png"));
  }

  void startupLock() {
    MainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QWidget* lock = w.findChild<QWidget*>(QStringLiteral("FirstCheckGrop"));
    QVERIFY(lock);
    // The lock is shown by hand, so the picture does not depend on the start-up sequence bringing
    // it up.
    lock->show();
    save(&w, QStringLiteral("window-lock.png"));
  }
};

// Supplies main() with the application object that qApp refers to in initTestCase, then runs the
// private slots in the order they are declared.
QTEST_MAIN(ScreenshotsTest)
#include "tst_screenshots.moc"
