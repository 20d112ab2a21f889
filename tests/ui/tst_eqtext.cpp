// EQ import and export as filter text from the graph panel's tool strip: the dialog that shows each filter
// as read and as the processor will hold it, refusals that name the count or the line (in both languages)
// and write nothing, paced writes onto the channel the page shows, offline storing, the export's text and
// the file dialogs' remembered folder.

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSettings>
#include <QStandardPaths>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>

#include "link/WritePipeline.h"
#include "model/PageSelection.h"
#include "support/UiRig.h"
#include "ui/eqtext/EqImportDialog.h"

using namespace sonexa;
using testsupport::UiRig;
using testsupport::Write;

namespace {

// What a room-measurement program writes: a title, notes, the preamp and the filters.
const char* const kMeasured =
    "Filter Settings file\n"
    "\n"
    "Room EQ V5.20\n"
    "Dated: 12-Mar-2024 10:31:02\n"
    "\n"
    "Notes:\n"
    "\n"
    "Equaliser: Generic\n"
    "Preamp: -4.4 dB\n"
    "Filter  1: ON  PK       Fc   63.0 Hz  Gain  -3.5 dB  Q 4.000\n"
    "Filter  2: ON  LSC      Fc    105 Hz  Gain  -6.6 dB  Q 0.707\n"
    "Filter  3: ON  PK       Fc   61.9 Hz  Gain -30.0 dB  Q 5.171\n"
    "Filter  4: ON  None\n"
    "Filter  5: OFF PK       Fc   1000 Hz  Gain   2.0 dB  Q 1.000\n"
    "Filter  6: ON  HS       Fc  10000 Hz  Gain   4.5 dB\n"
    "Filter  7: ON  HP       Fc     15 Hz\n";

// The rows the import dialog shows.
QStringList dialogRows(sonexa::ui::EqImportDialog& dialog) {
  QStringList rows;
  for (int row = 0; row < dialog.table()->rowCount(); ++row) rows.append(dialog.rowText(row));
  return rows;
}

// The image cells of the outputs page's EQ and filters (page block 6, indexes 16..70), as the view shows
// them.
QList<int> outputEqView(UiRig& rig) {
  QList<int> cells;
  for (int index = 16; index < BlockSizeTable[6]; ++index) cells.append(rig.image().view(6, index));
  return cells;
}

}  // namespace

class TestEqText : public QObject {
  Q_OBJECT

  QTemporaryDir files_;

  QString writeFile(const QString& name, const QByteArray& text) {
    const QString path = QDir(files_.path()).filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
      qFatal("cannot write %s", qPrintable(path));
    return path;
  }

  // Chooses "导入EQ" with `path` chosen in the file dialog; the import dialog (when one shows) goes to
  // `seen` and is answered with `accept`.
  void importThrough(UiRig& rig, const QString& path, bool accept,
                     std::function<void(sonexa::ui::EqImportDialog&)> seen = {}) {
    rig.chosenFile = path;
    rig.program().dialogs.dialogSink = [&](QDialog& dialog) {
      auto* importDialog = qobject_cast<sonexa::ui::EqImportDialog*>(&dialog);
      if (!importDialog) qFatal("not the import dialog");
      if (seen) seen(*importDialog);
      return accept;
    };
    rig.find<QAction>("EQImportAction")->trigger();
  }

 private slots:
  void initTestCase() {
    // The rig keeps settings in the test location; the remembered folder starts unset.
    QStandardPaths::setTestModeEnabled(true);
    QSettings().remove(QStringLiteral("eqText"));
  }

  void menuInBothLanguages() {
    UiRig rig;
    const auto texts = [&rig] {
      return QStringList{rig.text("EQFileBtn"), rig.find<QAction>("EQImportAction")->text(),
                         rig.find<QAction>("EQExportAction")->text()};
    };
    QCOMPARE(texts(), (QStringList{"EQ文件", "导入EQ", "导出EQ"}));
    rig.press("RzToolButton11");
    QCOMPARE(texts(), (QStringList{"EQ File", "Import EQ", "Export EQ"}));
    rig.press("RzToolButton11");
    QCOMPARE(texts(), (QStringList{"EQ文件", "导入EQ", "导出EQ"}));
  }

  // With the EQ file menu the strip still holds every tool whole, on the fullest page in either language.
  void theToolStripHoldsEveryButtonWhole() {
    UiRig rig;
    rig.press("FormMAINTabBtn");
    rig.press("ManulModeBtn");
    QWidget* strip = rig.find("ChannelToolStrip");
    for (int language : {1, 0}) {
      rig.program().languageSwitch.SwitchLanguage(language);
      QCoreApplication::processEvents();
      for (QToolButton* button : strip->findChildren<QToolButton*>()) {
        if (!button->isVisibleTo(strip)) continue;
        const QRect inStrip(button->mapTo(strip, QPoint(0, 0)), button->size());
        const QString name = button->objectName() + QLatin1Char(' ') + button->text();
        QVERIFY2(strip->rect().contains(inStrip), qPrintable(name));
        QVERIFY2(button->parentWidget()->rect().contains(button->geometry()), qPrintable(name));
        QVERIFY2(button->width() >= button->minimumWidth(), qPrintable(name));
      }
    }
  }

  // Cancelled, the dialog has shown everything and nothing changed.
  void dialogShowsEachFilterAsReadAndAsHeld_data() {
    QTest::addColumn<bool>("english");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("header");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("chinese")
        << false << "导入EQ"
        << "文件: measured.txt\n导入到: 主输出左 (唱歌)\n前级增益 -4.4 dB 不会导入\n"
           "设备未连接: 只保存在电脑上, 不发送"
        << QStringList{
               "1 PK | 频段 1 | 63 Hz → 62.5 Hz | -3.5 dB → -3.6 dB | 4 → 4.00",
               "2 LSC | 频段 2 | 105 Hz → 105.0 Hz | -6.6 dB → -6.6 dB | 0.707 → 0.71",
               "3 PK | 频段 3 | 61.9 Hz → 61.3 Hz | -30 dB → -24.0 dB (限值) | 5.171 → 5.30",
               "4 None | 不导入 |  |  | ",
               "5 PK OFF | 不导入 | 1000 Hz | 2 dB | 1",
               "6 HS | 频段 4 | 10000 Hz → 10100 Hz | 4.5 dB → 4.4 dB | 0.707 (默认) → 0.71",
               "7 HP | 高通 | 15 Hz → 19.7 Hz (最低) |  | 12dB Butterworth",
               " | 频段 5–10 | 设为平直 (PK 0 dB) |  | ",
           };
    QTest::newRow("english")
        << true << "Import EQ"
        << "File: measured.txt\nOnto: Main L (Sing)\nPreamp -4.4 dB is not imported\n"
           "Off line: kept on the PC, not sent"
        << QStringList{
               "1 PK | Band 1 | 63 Hz → 62.5 Hz | -3.5 dB → -3.6 dB | 4 → 4.00",
               "2 LSC | Band 2 | 105 Hz → 105.0 Hz | -6.6 dB → -6.6 dB | 0.707 → 0.71",
               "3 PK | Band 3 | 61.9 Hz → 61.3 Hz | -30 dB → -24.0 dB (limit) | 5.171 → 5.30",
               "4 None | Not imported |  |  | ",
               "5 PK OFF | Not imported | 1000 Hz | 2 dB | 1",
               "6 HS | Band 4 | 10000 Hz → 10100 Hz | 4.5 dB → 4.4 dB | 0.707 (default) → 0.71",
               "7 HP | High-pass | 15 Hz → 19.7 Hz (lowest) |  | 12dB Butterworth",
               " | Bands 5–10 | set flat (PK 0 dB) |  | ",
           };
  }
  void dialogShowsEachFilterAsReadAndAsHeld() {
    QFETCH(bool, english);
    QFETCH(QString, title);
    QFETCH(QString, header);
    QFETCH(QStringList, rows);
    UiRig rig;
    if (english) rig.press("RzToolButton11");
    rig.press("FormMAINTabBtn");
    rig.press("ManulModeBtn");
    const QList<int> before = outputEqView(rig);
    QString shownTitle;
    QString shownHeader;
    QStringList shownRows;
    importThrough(rig, writeFile("measured.txt", kMeasured), false, [&](sonexa::ui::EqImportDialog& dialog) {
      shownTitle = dialog.windowTitle();
      shownHeader = dialog.header()->text();
      shownRows = dialogRows(dialog);
    });
    QCOMPARE(shownTitle, title);
    QCOMPARE(shownHeader, header);
    QCOMPARE(shownRows, rows);
    QCOMPARE(rig.messages, QStringList());
    QCOMPARE(outputEqView(rig), before);
    QCOMPARE(rig.port().sent.size(), std::size_t(0));
  }

  void tooManyFiltersAreRefusedBeforeAnythingIsWritten_data() {
    QTest::addColumn<QString>("tab");
    QTest::addColumn<bool>("english");
    QTest::addColumn<int>("filters");
    QTest::addColumn<QString>("message");
    QTest::newRow("dynamic EQ, four filters for three bands")
        << "FormDYNBtn" << false << 4 << "文件有 4 个滤波器, 此页只有 3 个频段。未写入任何数据。";
    QTest::newRow("outputs, eleven filters for ten bands")
        << "FormMAINTabBtn" << true << 11
        << "The file has 11 filters, this page has 10 bands. Nothing was written.";
  }
  void tooManyFiltersAreRefusedBeforeAnythingIsWritten() {
    QFETCH(QString, tab);
    QFETCH(bool, english);
    QFETCH(int, filters);
    QFETCH(QString, message);
    QByteArray text;
    for (int i = 1; i <= filters; ++i)
      text += QStringLiteral("Filter %1: ON PK Fc %2 Hz Gain -2.0 dB Q 2.0\n").arg(i).arg(100 * i).toLatin1();
    // An OFF filter takes no band and is not counted.
    text += QStringLiteral("Filter %1: OFF PK Fc 50 Hz Gain 1.0 dB Q 1.0\n").arg(filters + 1).toLatin1();
    UiRig rig;
    if (english) rig.press("RzToolButton11");
    rig.goOnline();
    rig.press(tab.toLatin1().constData());
    rig.press("ManulModeBtn");  // the outputs under manual control (hidden elsewhere)
    rig.writes();
    const ParameterImage before = rig.image();
    bool dialogShown = false;
    importThrough(rig, writeFile("many.txt", text), true,
                  [&](sonexa::ui::EqImportDialog&) { dialogShown = true; });
    QVERIFY(!dialogShown);
    QCOMPARE(rig.messages, QStringList{message});
    QCOMPARE(rig.writes(), QList<Write>());
    QVERIFY(rig.image() == before);
  }

  void aBrokenLineIsNamed_data() {
    QTest::addColumn<bool>("english");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown type, chinese")
        << false
        << QByteArray("Filter 1: ON PK Fc 63 Hz Gain -3 dB Q 4\nFilter 2: ON XX Fc 100 Hz Gain 1 dB Q 1\n")
        << "第 2 行 (\"Filter 2: ON XX Fc 100 Hz Gain 1 dB Q 1\"): 未知的滤波器类型 \"XX\"";
    QTest::newRow("unknown type, english")
        << true
        << QByteArray("Filter 1: ON PK Fc 63 Hz Gain -3 dB Q 4\nFilter 2: ON XX Fc 100 Hz Gain 1 dB Q 1\n")
        << "Line 2 (\"Filter 2: ON XX Fc 100 Hz Gain 1 dB Q 1\"): unknown filter type \"XX\"";
    QTest::newRow("decimal comma after a header, chinese")
        << false << QByteArray("Preamp: -2 dB\r\n\r\nFilter 1: ON PK Fc 63,5 Hz Gain -3 dB Q 4\r\n")
        << "第 3 行 (\"Filter 1: ON PK Fc 63,5 Hz Gain -3 dB Q 4\"): \"63,5\" 使用了小数逗号, 请使用小数点";
    QTest::newRow("peaking without Q, english")
        << true << QByteArray("Filter 1: ON PK Fc 63 Hz Gain -3 dB\n")
        << "Line 1 (\"Filter 1: ON PK Fc 63 Hz Gain -3 dB\"): a peaking filter needs a Q";
  }
  void aBrokenLineIsNamed() {
    QFETCH(bool, english);
    QFETCH(QByteArray, text);
    QFETCH(QString, message);
    UiRig rig;
    if (english) rig.press("RzToolButton11");
    rig.goOnline();
    rig.writes();
    const ParameterImage before = rig.image();
    importThrough(rig, writeFile("broken.txt", text), true,
                  [](sonexa::ui::EqImportDialog&) { QFAIL("dialog shown"); });
    QCOMPARE(rig.messages, QStringList{message});
    QCOMPARE(rig.writes(), QList<Write>());
    QVERIFY(rig.image() == before);
  }

  void aMissingFileIsNamed() {
    UiRig rig;
    const QString path = QDir(files_.path()).filePath(QStringLiteral("nowhere.txt"));
    importThrough(rig, path, true);
    QCOMPARE(rig.messages, QStringList{QStringLiteral("文件无法读取: ") + path +
                                       QStringLiteral(": No such file or directory")});
  }

  // Accepted online on the main right channel: the first write leaves at once, the others wait and leave one
  // per acknowledgement, all at the right channel's block, and the page shows the new values.
  void acceptedImportWritesTheChannelShownOnePerAcknowledgement() {
    UiRig rig;
    rig.goOnline();
    rig.press("FormMAINTabBtn");
    rig.press("ManulModeBtn");
    rig.press("RightBtn");
    QCOMPARE(rig.selection().CurrentOutputBlock, 9);
    rig.writes();
    const int leftFrequency = rig.image().device(6, 22);
    importThrough(rig,
                  writeFile("three.txt",
                            "Filter 1: ON PK Fc 1000 Hz Gain -3.0 dB Q 1.0\n"
                            "Filter 2: ON LS Fc 2000 Hz Gain 6.0 dB Q 0.5\n"
                            "Filter 3: ON HS Fc 8000 Hz Gain -24.0 dB\n"),
                  true);
    QCOMPARE(rig.messages, QStringList());
    QList<Write> sent = rig.writes();
    QCOMPARE(sent.size(), 1);
    const link::WritePipeline& pipeline = rig.link().pipeline();
    // Bands 4..10 were flat peaking bands (the start's flat EQ): type and gain are written again.
    QCOMPARE(pipeline.Queue().Waiting(), 3 * 4 + 7 * 2 - 1);
    while (!pipeline.Queue().Empty()) {
      rig.holdTicks(1);
      sent += rig.writes();
    }
    const auto at = [](int index, int value) { return Write(MakeAddress(9, index), value); };
    QList<Write> expected = {at(21, 1), at(22, 204), at(23, 105), at(24, 16),   // PK 1000 Hz -3.0 dB Q 1.00
                             at(26, 2), at(27, 240), at(28, 150), at(30, 4),    // LS 2000 Hz +6.0 dB Q 0.50
                             at(31, 3), at(32, 312), at(33, 0),   at(35, 10)};  // HS 8000 Hz -24.0 dB Q 0.71
    for (int band = 3; band < 10; ++band) {
      expected.append(at(21 + 5 * band, 1));
      expected.append(at(23 + 5 * band, 120));
    }
    QCOMPARE(sent, expected);
    // Stored at the right channel; the page shows it.
    QCOMPARE(rig.image().device(9, 27), 240);
    QCOMPARE(rig.image().view(6, 27), 240);
    QCOMPARE(rig.image().device(6, 22), leftFrequency);
    QCOMPARE(rig.text("MainGainEdit2"), QStringLiteral("6.0dB"));
  }

  // The link may bring another channel onto the page while the dialog is open: nothing is written.
  void aChannelChangeWhileTheDialogIsOpenWritesNothing() {
    UiRig rig;
    rig.goOnline();
    rig.press("FormMICATabBtn");
    rig.writes();
    const ParameterImage before = rig.image();
    importThrough(rig, writeFile("mic.txt", "Filter 1: ON PK Fc 1000 Hz Gain -3.0 dB Q 1.0\n"), true,
                  [&rig](sonexa::ui::EqImportDialog&) { rig.press("FormMICBTabBtn"); });
    QCOMPARE(rig.messages, QStringList{"对话框打开期间页面已改变。未写入任何数据。"});
    QCOMPARE(rig.writes(), QList<Write>());
    for (int block : {2, 3})
      for (int index = 0; index < BlockSizeTable[static_cast<std::size_t>(block)]; ++index)
        QCOMPARE(rig.image().device(block, index), before.device(block, index));
  }

  // Offline the values are stored as the page shows them and nothing is sent.
  void offlineImportIsStoredNotSent() {
    UiRig rig;
    rig.press("FormMICATabBtn");
    importThrough(rig, writeFile("mic.txt", "Filter 1: ON PK Fc 1000 Hz Gain -3.0 dB Q 1.0\n"), true);
    QCOMPARE(rig.port().sent.size(), std::size_t(0));
    const int base = EqBaseTable[2];
    QCOMPARE(rig.image().device(2, base + 1), 204);
    QCOMPARE(rig.image().device(2, base + 2), 105);
  }

  // Under automatic control the outputs take no import; exporting them still works.
  void importWaitsWhileTheOutputsAreAutomatic() {
    UiRig rig;
    rig.press("FormMAINTabBtn");
    QCOMPARE(rig.page().ManualFlag, 0);
    QVERIFY(!rig.find<QAction>("EQImportAction")->isEnabled());
    QVERIFY(rig.find<QAction>("EQExportAction")->isEnabled());
    rig.press("ManulModeBtn");
    QVERIFY(rig.find<QAction>("EQImportAction")->isEnabled());
    rig.press("AutoModeBtn");
    QVERIFY(!rig.find<QAction>("EQImportAction")->isEnabled());
    rig.press("FormMusTabBtn");
    QVERIFY(rig.find<QAction>("EQImportAction")->isEnabled());
    rig.press("FormSUBTabBtn");
    QVERIFY(!rig.find<QAction>("EQImportAction")->isEnabled());
  }

  // The export holds the processor's values in the measurement programs' columns: bands in order, a
  // bypassed band OFF, then the high-pass and low-pass.
  void exportWritesThePagesEq() {
    UiRig rig;
    rig.press("FormMAINTabBtn");
    ParameterImage& image = rig.image();
    const auto band = [&](int b, int type, int frequency, int gain, int peakQ, int shelfQ) {
      for (int field = 0; field < 5; ++field)
        image.setDevice(6, 21 + 5 * b + field, std::array{type, frequency, gain, peakQ, shelfQ}[field]);
    };
    for (int b = 0; b < 10; ++b) band(b, 1, 204, 120, 16, 10);
    band(0, 1, 60, 102, 40, 10);
    band(1, 2, 87, 87, 16, 10);
    band(2, 0, 204, 130, 16, 10);  // bypassed
    band(3, 3, 324, 142, 16, 24);
    image.setDevice(6, 16, 3);  // high-pass 12dB Butterworth at 42.5 Hz
    image.setDevice(6, 17, 40);
    image.setDevice(6, 18, 0);  // low-pass bypassed
    image.setDevice(6, 19, 361);
    rig.model().Notify({ChangeKind::Everything, ChangeCause::Download});
    rig.press("FormMAINTabBtn");

    rig.chosenFile = QDir(files_.path()).filePath(QStringLiteral("export/main.txt"));
    QVERIFY(QDir(files_.path()).mkpath(QStringLiteral("export")));
    rig.find<QAction>("EQExportAction")->trigger();
    QCOMPARE(rig.messages, QStringList());
    QFile file(rig.chosenFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(file.readAll()),
             QStringLiteral("Filter  1: ON  PK       Fc   62.5 Hz  Gain  -3.6 dB  Q 4.00\n"
                            "Filter  2: ON  LSC      Fc  105.0 Hz  Gain  -6.6 dB  Q 0.71\n"
                            "Filter  3: OFF PK       Fc   1000 Hz  Gain   2.0 dB  Q 1.00\n"
                            "Filter  4: ON  HSC      Fc  10100 Hz  Gain   4.4 dB  Q 1.60\n"
                            "Filter  5: ON  PK       Fc   1000 Hz  Gain   0.0 dB  Q 1.00\n"
                            "Filter  6: ON  PK       Fc   1000 Hz  Gain   0.0 dB  Q 1.00\n"
                            "Filter  7: ON  PK       Fc   1000 Hz  Gain   0.0 dB  Q 1.00\n"
                            "Filter  8: ON  PK       Fc   1000 Hz  Gain   0.0 dB  Q 1.00\n"
                            "Filter  9: ON  PK       Fc   1000 Hz  Gain   0.0 dB  Q 1.00\n"
                            "Filter 10: ON  PK       Fc   1000 Hz  Gain   0.0 dB  Q 1.00\n"
                            "Filter 11: ON  HP       Fc   42.5 Hz\n"
                            "Filter 12: OFF LP       Fc  20600 Hz\n"));
  }

  // The export suggests the EQ's name; the next file dialog opens where the last file was chosen.
  void fileDialogsRememberTheFolder() {
    QSettings().remove(QStringLiteral("eqText"));
    UiRig rig;
    rig.press("FormSURTabBtn");
    rig.press("ManulModeBtn");
    rig.chosenFile = QDir(files_.path()).filePath(QStringLiteral("surround.txt"));
    rig.find<QAction>("EQExportAction")->trigger();
    QCOMPARE(rig.fileStarts.size(), 1);
    QCOMPARE(QFileInfo(rig.fileStarts[0]).fileName(), QStringLiteral("Surround L Sing EQ.txt"));
    rig.chosenFile.clear();  // cancelled: the folder stays
    rig.find<QAction>("EQImportAction")->trigger();
    rig.find<QAction>("EQImportAction")->trigger();
    QCOMPARE(rig.fileStarts.size(), 3);
    const QString folder = QFileInfo(files_.path()).canonicalFilePath();
    QCOMPARE(QFileInfo(rig.fileStarts[1]).canonicalFilePath(), folder);
    QCOMPARE(QFileInfo(rig.fileStarts[2]).canonicalFilePath(), folder);
    QCOMPARE(rig.messages, QStringList());
  }
};

QTEST_MAIN(TestEqText)
#include "tst_eqtext.moc"
