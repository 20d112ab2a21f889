// Presets and parameter files on the system sheet: the preset list and its questions and refusals, the
// frames a load and a save send, and the file list, save, overwrite, load and every kind of damaged or
// badly named file.

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>

#include "link/FrameCodec.h"
#include "model/PageSelection.h"
#include "model/Registers.h"
#include "presets/ParameterFile.h"
#include "support/UiRig.h"
#include "ui/Style.h"

using namespace sonexa;
using testsupport::UiRig;
using testsupport::Write;

namespace {

// A downloaded processor: names, the current preset and the administrator flag in the image.
void Downloaded(UiRig& rig, int current, int administrator) {
  DeviceStores& stores = rig.model().stores();
  // Clears all names first, so just slots 2, 4 and 17 carry one and the other entries can show how
  // a nameless preset looks.
  stores.PresetNames = {};
  stores.PresetNames[2] = "KTV";
  stores.PresetNames[4] = "ROCK";
  stores.PresetNames[17] = "DISCO";
  stores.Downloaded = true;
  rig.image().setDevice(kControlBlock, AddressIndex(PresetRegister), current);
  rig.image().setDevice(kControlBlock, AddressIndex(AdminModeRegister), administrator);
  // Stores and image are filled before this notification, so whatever refreshes on it reads
  // finished data, as at the end of a real download.
  rig.model().Notify({ChangeKind::Everything, ChangeCause::Download});
}

}  // namespace

// QtTest runs each private slot as a test and feeds it the rows of the slot with the same name
// plus "_data". Every test builds its own UiRig, so no image, question or message carries over
// from one to the next.
class TestPresetsFiles : public QObject {
  Q_OBJECT

 private slots:
  void presetListFollowsTheImage() {
    UiRig rig;
    // Before the first download there is no entry to load or save.
    QCOMPARE(rig.find<QComboBox>("SysModeBox")->currentIndex(), -1);
    QVERIFY(!rig.find("SysLoadModeBtn")->isEnabled());
    QVERIFY(!rig.find("SysSaveModeBtn")->isEnabled());

    Downloaded(rig, 7, 0);
    auto* list = rig.find<QComboBox>("SysModeBox");
    QCOMPARE(list->count(), 22);
    // Labels count from one while indexes count from zero: index 2 reads "3-KTV", and the nameless
    // index 12 keeps its dash as "13-". Index 17 is a factory entry with numbering of its own,
    // "MF2".
    QCOMPARE(list->itemText(2), QStringLiteral("3-KTV"));
    QCOMPARE(list->itemText(12), QStringLiteral("13-"));
    QCOMPARE(list->itemText(17), QStringLiteral("MF2-DISCO"));
    QCOMPARE(list->currentIndex(), 7);
    // Preset 7 lights none of the quick buttons checked below; the second box shows it instead, as
    // "8".
    QCOMPARE(rig.find<QComboBox>("SysModeBox2")->currentText(), QStringLiteral("8"));
    for (const char* quick : {"SysModeBtn1", "SysModeBtn4", "SysFactoryBtn", "SysFactoryBtn6"})
      QCOMPARE(ui::buttonLook(rig.find(quick)), ui::ButtonLook::Up);
    QVERIFY(rig.find("SysLoadModeBtn")->isEnabled());

    // Choosing an entry puts its name in the edit.
    list->setCurrentIndex(17);
    // QComboBox emits activated only for a user's choice, not for setCurrentIndex, so the test
    // emits it by hand.
    emit list->activated(17);
    QCOMPARE(rig.text("PresetModeEdit"), QStringLiteral("DISCO"));
    list->setCurrentIndex(12);
    emit list->activated(12);
    // Entry 12 has no name, so the edit must be emptied; otherwise "DISCO" from the previous
    // choice would remain and could be saved under the wrong preset.
    QCOMPARE(rig.text("PresetModeEdit"), QString());

    Downloaded(rig, 2, 0);
    QCOMPARE(rig.text("PresetModeEdit"), QStringLiteral("KTV"));
    // Preset 2 has a quick button, number 3, so that button is down and the second box drops its
    // selection: the two never mark a preset together here.
    QCOMPARE(ui::buttonLook(rig.find("SysModeBtn3")), ui::ButtonLook::Down);
    QCOMPARE(rig.find<QComboBox>("SysModeBox2")->currentIndex(), -1);
  }

  void loadAsksThenWritesThePresetNumber_data() {
    QTest::addColumn<bool>("english");
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("question");
    QTest::newRow("chinese") << false << 2 << "模式切换为3-KTV?";
    QTest::newRow("english factory") << true << 17 << "Load Mode toMF2-DISCO?";
  }
  void loadAsksThenWritesThePresetNumber() {
    QFETCH(bool, english);
    QFETCH(int, entry);
    QFETCH(QString, question);
    UiRig rig;
    if (english) rig.press("RzToolButton11");
    rig.goOnline();
    Downloaded(rig, 0, 0);
    // Called to take the writes gathered so far, so that the comparison after the declined
    // question sees only what the load button caused.
    rig.writes();
    auto* list = rig.find<QComboBox>("SysModeBox");
    list->setCurrentIndex(entry);
    rig.answer = false;
    rig.press("SysLoadModeBtn");
    QCOMPARE(rig.questions, QStringList{question});
    QCOMPARE(rig.writes(), QList<Write>());
    rig.answer = true;
    rig.press("SysLoadModeBtn");
    QCOMPARE(rig.otherFrames().size(), 0);
    QCOMPARE(rig.port().sent.size(), std::size_t(1));
    // The frame carries the zero-based list index, not the number in the label: "3-KTV" goes out
    // as 2 and "MF2-DISCO" as 17.
    QCOMPARE(rig.port().sent[0].bytes, EncodeWordWrite(PresetRegister, entry));
    // The processor is loading: the link waits for its acknowledgement, then downloads everything.
    QVERIFY(!rig.link().Online());
  }

  void saveIsRefusedOrAsked_data() {
    QTest::addColumn<int>("administrator");
    QTest::addColumn<int>("entry");
    QTest::addColumn<bool>("hiddenTab");
    QTest::addColumn<bool>("online");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("question");
    QTest::newRow("user mode") << 0 << 4 << false << true << "用户模式无法执行保存操作!"
                               << "";
    QTest::newRow("factory slot") << 1 << 17 << false << true << "工厂模式无法保存"
                                  << "";
    // Differs from the row above only in the revealed tab, which turns the refusal of a factory
    // slot into the ordinary question. In the same way the offline and administrator rows below
    // differ only in the connection.
    QTest::newRow("factory with hidden tab") << 1 << 17 << true << true << ""
                                             << "保存当前模式为 MF2-DISCO?";
    QTest::newRow("offline") << 1 << 4 << false << false << "设备未连接,无法保存模式!"
                             << "";
    QTest::newRow("administrator") << 1 << 4 << false << true << ""
                                   << "保存当前模式为 5-ROCK?";
  }
  void saveIsRefusedOrAsked() {
    QFETCH(int, administrator);
    QFETCH(int, entry);
    QFETCH(bool, hiddenTab);
    QFETCH(bool, online);
    QFETCH(QString, message);
    QFETCH(QString, question);
    UiRig rig;
    if (online) rig.goOnline();
    // The entry is made the current preset, which selects it in the list, so the save button acts
    // on it without a separate choice.
    Downloaded(rig, entry, administrator);
    rig.page().HiddenTabRevealed = hiddenTab;
    // Drops the frames that going online and the refresh may have left, since the last check needs
    // an empty port.
    rig.port().Take();
    // Declining lets one check serve all rows: neither a refused save nor one that reaches the
    // question may send anything.
    rig.answer = false;
    rig.press("SysSaveModeBtn");
    QCOMPARE(rig.messages, message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(rig.questions, question.isEmpty() ? QStringList() : QStringList{question});
    QVERIFY(rig.port().sent.empty());
  }

  // The save frame goes straight to the port; the list shows the new name once the processor
  // acknowledged the save itself.
  void saveSendsTheNameAndWaitsForItsAcknowledgement() {
    UiRig rig;
    rig.goOnline();
    Downloaded(rig, 4, 1);
    // The typed name, not the stored "ROCK", must appear in the question and in the frame.
    rig.find<QLineEdit>("PresetModeEdit")->setText(QStringLiteral("STAGE"));
    rig.port().Take();
    rig.press("SysSaveModeBtn");
    QCOMPARE(rig.questions, QStringList{QStringLiteral("保存当前模式为 5-STAGE?")});
    QCOMPARE(rig.port().sent.size(), std::size_t(1));
    QCOMPARE(rig.port().sent[0].bytes, EncodePresetSave(4, "STAGE"));
    QCOMPARE(rig.text("LinkLabel"), QStringLiteral("保存中..."));
    rig.link().HoldTick();
    QVERIFY(!rig.link().Online());  // an earlier acknowledgement does not count
    // The two acknowledgement bytes enter through the assembler, as if received from the port. The
    // result is checked after the next HoldTick, which is where the link leaves its hold; the tick
    // before, without these bytes, left it offline.
    rig.program().link.assembler().OnBytesReceived(Bytes{0xEE, 0xBB}, 100);
    rig.link().HoldTick();
    QVERIFY(rig.link().Online());
    QCOMPARE(rig.messages, QStringList{QStringLiteral("保存成功!")});
    QCOMPARE(rig.find<QComboBox>("SysModeBox")->itemText(4), QStringLiteral("5-STAGE"));
    QCOMPARE(rig.find<QComboBox>("SysModeBox")->currentIndex(), 4);
  }

  // Quick buttons load at once (with the question) while online, and do nothing offline.
  void quickLoads() {
    UiRig rig;
    Downloaded(rig, 0, 0);
    rig.press("SysFactoryBtn3");
    QVERIFY(rig.questions.isEmpty());
    rig.goOnline();
    rig.press("SysFactoryBtn3");
    // Slot 18 has no name, so the label "MF3-" is followed directly by the question mark.
    QCOMPARE(rig.questions, QStringList{QStringLiteral("模式切换为MF3-?")});
    // Going online may have sent frames of its own, so the load is looked for as the last frame,
    // not as the only one.
    QCOMPARE(rig.port().sent.back().bytes, EncodeWordWrite(PresetRegister, 18));
  }

  // Save lists the file, asks before overwriting (Cancel keeps the old file), and load verifies the file
  // and sends the whole image up.
  void filesSaveListOverwriteAndLoad() {
    UiRig rig;
    // A marker value: 77 goes into the file, the image is later changed to 78, and loading must
    // bring 77 back. The change also makes an unwanted overwrite visible in the file's bytes.
    rig.image().setDevice(5, 3, 77);
    auto* name = rig.find<QLineEdit>("FileEdit");
    name->setText(QStringLiteral("Club Night"));
    rig.press("RzBmpButton120");
    const QString path = rig.fileFolder() + QStringLiteral("/Club Night.Nddt");
    QVERIFY(QFile::exists(path));
    auto* list = rig.find<QTableWidget>("ValueListEditor1");
    QCOMPARE(list->rowCount(), 1);
    QCOMPARE(list->item(0, 1)->text(), QStringLiteral("Club Night"));
    QVERIFY(list->toolTip().contains(rig.fileFolder()));

    // Overwriting is asked; Cancel keeps the file as it was.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    rig.image().setDevice(5, 3, 78);
    rig.answer = false;
    rig.press("RzBmpButton120");
    QCOMPARE(rig.questions, QStringList{QStringLiteral("文件已存在,覆盖它吗?")});
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
    file.close();

    // Loading asks, applies the file to the device image and uploads it while online.
    rig.goOnline();
    rig.questions.clear();
    rig.answer = true;
    rig.press("RzBmpButton119");
    QCOMPARE(rig.questions, QStringList{QStringLiteral("加载模式：Club Night ?")});
    QCOMPARE(rig.image().device(5, 3), 77);
    QCOMPARE(rig.text("LinkLabel"), QStringLiteral("下载数据..."));
    // Encoded from the image as it stands after the load, so the expected frames hold the file's
    // values. The last frame sent must be the last of block 0, which shows that the upload has
    // begun there.
    const std::vector<Bytes> first = EncodeBlockWrite(0, rig.image());
    QCOMPARE(rig.port().sent.back().bytes, first.back());
  }

  void badNamesAreRefused_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("separator") << "../escape";
    QTest::newRow("backslash") << "a\\b";
    QTest::newRow("dot dot") << "..";
    // The \t is an escape, so the name is "tab", a tab character and "here".
    QTest::newRow("control") << QStringLiteral("tab\there");
    QTest::newRow("too long") << QString(101, QLatin1Char('x'));
  }
  void badNamesAreRefused() {
    QFETCH(QString, name);
    UiRig rig;
    rig.find<QLineEdit>("FileEdit")->setText(name);
    rig.press("RzBmpButton120");
    QCOMPARE(rig.messages.size(), 1);
    QVERIFY(rig.messages[0].startsWith(QStringLiteral("文件名无效: ")));
    QCOMPARE(QDir(rig.fileFolder()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    // A name such as "../escape" would land beside the folder, where the listing above cannot see
    // it, so the parent is checked too.
    QCOMPARE(QDir(rig.fileFolder() + QStringLiteral("/..")).exists(QStringLiteral("escape.Nddt")), false);
  }

  // A damaged file changes nothing and says what is wrong.
  void damagedFilesChangeNothing_data() {
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("message");
    ParameterImage image;
    image.setDevice(1, 1, 5);
    const QByteArray good = QByteArray::fromStdString(presets::SerializeParameterFile(image));
    QList<QByteArray> lines = good.split('\n');
    QByteArray missingLine;
    for (int i = 0; i < lines.size(); ++i)
      if (i != 100) missingLine += lines[i] + (i + 1 < lines.size() ? "\n" : "");
    QByteArray changedValue = good;
    const int at = changedValue.indexOf('\n', changedValue.indexOf('\n', 0) + 1) + 1;  // line 2
    // Writes 'A' unless the byte is already 'A', so the contents differ from the good file
    // whatever stood there.
    changedValue[at] = changedValue[at] == 'A' ? 'B' : 'A';
    QTest::newRow("empty") << QByteArray() << "文件格式错误!";
    QTest::newRow("garbage") << QByteArray("hello\r\nworld\r\n") << "文件格式错误!";
    QTest::newRow("line deleted") << missingLine << "数据文件损坏!";
    QTest::newRow("value changed") << changedValue << "文件格式错误!";
  }
  void damagedFilesChangeNothing() {
    QFETCH(QByteArray, contents);
    QFETCH(QString, message);
    UiRig rig;
    rig.goOnline();
    QFile file(rig.fileFolder() + QStringLiteral("/broken.Nddt"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(contents);
    file.close();
    // The files come from an image with 5 at this address, so even a partly applied file would
    // show against the 9 set here.
    rig.image().setDevice(1, 1, 9);
    const ParameterImage before = rig.image();
    rig.port().Take();
    rig.find<QLineEdit>("FileEdit")->setText(QStringLiteral("broken"));
    rig.press("RzBmpButton119");
    QCOMPARE(rig.messages, QStringList{message});
    QVERIFY(rig.image() == before);
    QVERIFY(rig.port().sent.empty());
    QVERIFY(rig.link().Online());
  }

  // "Compare with current…" on a file of the grid lists what the file sets differently, as the console
  // tool's diff does: page, control, the file's value, the current value; a damaged file is reported.
  void compareWithCurrent_data() {
    QTest::addColumn<QList<Write>>("changes");  // made to the image after the file was saved
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("summary");
    QTest::newRow("same") << QList<Write>{} << QStringList{} << "文件与当前设置相同";
    // The file holds the untouched value, shown as 0.0dB. The raw values 105 and 130 shown as
    // -3.0dB and 2.0dB fit steps of 0.2 dB around 120: (105 - 120) * 0.2 = -3.
    QTest::newRow("one gain") << QList<Write>{{MakeAddress(0, 17), 105}}
                              << QStringList{"music\tMusGainEdit2\t0.0dB\t-3.0dB"} << "1 个参数";
    QTest::newRow("gain and a delay")
        << QList<Write>{{MakeAddress(0, 17), 130}, {MakeAddress(6, kOutputDelayIndex), 10}}
        << QStringList{"music\tMusGainEdit2\t0.0dB\t2.0dB", "main-l\tMainLdelayBar\t0.0ms\t1.0ms"}
        << "2 个参数";
  }
  void compareWithCurrent() {
    QFETCH(QList<Write>, changes);
    QFETCH(QStringList, rows);
    QFETCH(QString, summary);
    UiRig rig;
    rig.find<QLineEdit>("FileEdit")->setText(QStringLiteral("before"));
    rig.press("RzBmpButton120");
    // Changed only after the save, so the file keeps the old values and the image becomes the
    // "current" side of the comparison.
    for (const Write& w : changes) rig.image().setDeviceAt(w.first, w.second);
    QStringList shown;
    QString shownSummary;
    // The sink copies the table and the summary into locals, so the checks do not depend on the
    // dialog still existing. If no dialog came, the summary would stay empty and fail even the
    // "same" row, which expects no table rows.
    rig.program().dialogs.dialogSink = [&](QDialog& dialog) {
      auto* table = dialog.findChild<QTableWidget*>(QStringLiteral("CompareTable"));
      for (int row = 0; row < table->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < 4; ++column) cells << table->item(row, column)->text();
        shown << cells.join(QLatin1Char('\t'));
      }
      shownSummary = dialog.findChild<QLabel*>(QStringLiteral("CompareSummary"))->text();
      return true;
    };
    rig.find<QTableWidget>("ValueListEditor1")->setCurrentCell(0, 1);
    rig.find<QAction>("CompareFileAction")->trigger();
    QCOMPARE(shown, rows);
    QCOMPARE(shownSummary, summary);
    QCOMPARE(rig.find<QAction>("CompareFileAction")->text(), QStringLiteral("与当前设置比较…"));
  }

  void compareWithADamagedFileSaysSo() {
    UiRig rig;
    QFile file(rig.fileFolder() + QStringLiteral("/broken.Nddt"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("hello\r\n");
    file.close();
    // The test wrote the file itself, so the list has to be filled again before the action can
    // find it.
    rig.program().presets.FillFileList();
    bool opened = false;
    // The assignment both records that a dialog came and supplies the return value.
    rig.program().dialogs.dialogSink = [&](QDialog&) { return opened = true; };
    rig.find<QAction>("CompareFileAction")->trigger();
    QCOMPARE(rig.messages, QStringList{QStringLiteral("文件格式错误!")});
    QVERIFY(!opened);
  }

  void missingFile() {
    UiRig rig;
    // The name is a valid one, so the message is about the absent file and not about the name.
    rig.find<QLineEdit>("FileEdit")->setText(QStringLiteral("nothing here"));
    rig.press("RzBmpButton119");
    QCOMPARE(rig.messages, QStringList{QStringLiteral("文件不存在")});
  }
};

QTEST_MAIN(TestPresetsFiles)
#include "tst_presetsfiles.moc"
