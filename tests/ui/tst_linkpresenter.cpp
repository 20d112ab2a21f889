// What the link reports, as the user sees it: the status label with its colour and its other-language
// Hint, the connect button, the status dialog and the message boxes, in both languages.

#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

#include "link/FrameCodec.h"
#include "support/UiRig.h"
#include "ui/ControlData.h"

using namespace sonexa;
using namespace sonexa::link;
using testsupport::UiRig;

// Each test builds its own UiRig, so no link, language or dialog state passes from one to the
// next. The tests play the link's part by calling it directly, with SearchTick, LinkLost or bytes
// handed to the assembler, and then read the widgets. Qt pairs each slot ending in _data with the
// slot of the same name and runs the latter once per row.
class TestLinkPresenter : public QObject {
  Q_OBJECT

  static QColor labelColour(QLabel* label) { return label->palette().color(QPalette::WindowText); }

 private slots:
  void searchShowsInEveryWindow() {
    UiRig rig(false);
    auto* label = rig.find<QLabel>("LinkLabel");
    auto* button = rig.find<QPushButton>("LinkBtn");
    ui::StatusDialog& dialog = rig.program().statusDialog;
    QCOMPARE(dialog.objectName(), QStringLiteral("TForm2"));
    QVERIFY(dialog.styleSheet().isEmpty());
    // The hidden link form.
    QCOMPARE(rig.program().link.objectName(), QStringLiteral("TForm3"));
    QCOMPARE(rig.program().link.windowTitle(), QStringLiteral("系统"));
    QVERIFY(!rig.program().link.isVisible());
    QCOMPARE(dialog.windowTitle(), QStringLiteral("设备状态"));
    QVERIFY(dialog.windowFlags() & Qt::WindowStaysOnTopHint);
    QCOMPARE(dialog.warnLabel()->text(), QStringLiteral("请稍等,可能需要几秒钟才能完成操作！"));

    // One port that cannot be opened keeps the search busy. With an empty list the search fails on
    // its first tick, as messageBoxDoesNotBlock shows, and the texts checked here would be gone.
    rig.port().ports = {"/dev/sonexa-no-such-port"};
    button->click();
    QCOMPARE(label->text(), QStringLiteral("设备搜索..."));
    QCOMPARE(ui::hint(label), QStringLiteral("Search..."));
    QCOMPARE(labelColour(label), QColor(0, 0, 0));
    QCOMPARE(button->text(), QStringLiteral("断开"));
    QCOMPARE(button->palette().color(QPalette::ButtonText), QColor(243, 152, 0));
    // The timer runs but cannot fire here, because the test does not return to the event loop. The
    // ticks that count are the ones called by hand below.
    QVERIFY(rig.program().link.searchTimer()->isActive());
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.linkLabel()->text(), QStringLiteral("设备搜索..."));
    QCOMPARE(dialog.progress()->value(), 0);

    rig.link().SearchTick();
    QCOMPARE(dialog.comLabel()->text(), QStringLiteral("/dev/sonexa-no-such-port"));
    // Closing the dialog only hides it.
    dialog.close();
    QVERIFY(!dialog.isVisible());
    // A search still under way brings the closed dialog back on its next tick.
    rig.link().SearchTick();
    QVERIFY(dialog.isVisible());
    rig.link().LinkBtnClick(false);
  }

  // Every state and message in both languages; a switch shows the same state in the other language.
  void textsFollowTheLanguage_data() {
    QTest::addColumn<bool>("chinese");
    QTest::addColumn<QString>("transition");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QString>("message");
    QTest::newRow("lost zh") << true << "LinkLost" << "设备未连接"
                             << "Off Line"
                             << "已断开连接!";
    QTest::newRow("lost en") << false << "LinkLost" << "Off Line"
                             << "设备未连接"
                             << "Off Line!";
    QTest::newRow("failed zh") << true << "LinkFailed" << "设备未连接"
                               << "Off Line"
                               << "连接失败!";
    // The English wording is the same for a lost and a failed link, so only the Chinese rows tell
    // the two messages apart.
    QTest::newRow("failed en") << false << "LinkFailed" << "Off Line"
                               << "设备未连接"
                               << "Off Line!";
    QTest::newRow("saved zh") << true << "PresetSaved" << "设备已连接"
                              << "Online"
                              << "保存成功!";
    QTest::newRow("saved en") << false << "PresetSaved" << "Online"
                              << "设备已连接"
                              << "Save Success!";
  }
  void textsFollowTheLanguage() {
    QFETCH(bool, chinese);
    QFETCH(QString, transition);
    QFETCH(QString, caption);
    QFETCH(QString, hint);
    QFETCH(QString, message);
    UiRig rig(false);
    // The window starts in Chinese, so only the English rows switch, and they do so before the
    // link comes up.
    if (!chinese) rig.program().languageSwitch.SwitchLanguage(0);
    rig.goOnline();
    QList<QPair<QString, QString>> boxes;
    // Installed after goOnline, so the count of one below covers only the box that the transition
    // raises.
    rig.program().dialogs.informSink = [&](const QString& text, const QString& cap) {
      boxes.append({text, cap});
    };
    // The row's text picks the call. A name that matches none of the three raises no box, and the
    // row fails.
    if (transition == "LinkLost") rig.link().LinkLost();
    if (transition == "LinkFailed") rig.link().LinkFailed();
    if (transition == "PresetSaved") rig.link().PresetSaved();
    auto* label = rig.find<QLabel>("LinkLabel");
    QCOMPARE(label->text(), caption);
    QCOMPARE(ui::hint(label), hint);
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].first, message);
    QCOMPARE(boxes[0].second, chinese ? QStringLiteral("提示") : QStringLiteral("Confirm"));
    // Blue goes with a link that is still up, red with one that is lost or failed.
    QCOMPARE(labelColour(label), transition == "PresetSaved" ? QColor(0, 51, 153) : QColor(255, 0, 0));

    rig.program().languageSwitch.SwitchLanguage(chinese ? 0 : 1);
    // Caption and Hint trade places on a switch, so one pair per row serves both checks. For "lost
    // zh" the label goes from "设备未连接" with the Hint "Off Line" to "Off Line" with the Hint
    // "设备未连接".
    QCOMPARE(label->text(), hint);
    QCOMPARE(ui::hint(label), caption);
    QCOMPARE(rig.program().statusDialog.windowTitle(),
             chinese ? QStringLiteral("Device Staus") : QStringLiteral("设备状态"));
    QCOMPARE(rig.program().statusDialog.warnLabel()->text(),
             chinese ? QStringLiteral("Please Wait for a moment!")
                     : QStringLiteral("请稍等,可能需要几秒钟才能完成操作！"));
    // The button names what a click would do, so it offers to disconnect after a save and to
    // connect after a loss. The language is already the other one here, hence English for the
    // Chinese rows.
    QCOMPARE(rig.find<QPushButton>("LinkBtn")->text(),
             transition == "PresetSaved" ? (chinese ? QStringLiteral("Unlink") : QStringLiteral("断开"))
                                       : (chinese ? QStringLiteral("Link") : QStringLiteral("联机")));
  }

  // A message box does not block the link: it stays on screen while the timers go on.
  void messageBoxDoesNotBlock() {
    UiRig rig;
    // Without a sink the program puts up a real QMessageBox, which this test needs.
    rig.program().dialogs.informSink = nullptr;
    rig.find<QPushButton>("LinkBtn")->click();
    rig.link().SearchTick();  // no ports: the search fails at once
    // The window goes on searching quietly behind the box.
    QVERIFY(rig.link().Reconnecting());
    QVERIFY(rig.program().link.searchTimer()->isActive());
    QMessageBox* box = nullptr;
    // The box may appear only once events are handled, so the lookup is repeated while the event
    // loop runs. The assignment inside the condition keeps the box that was found.
    QTRY_VERIFY((box = rig.window().findChild<QMessageBox*>(QStringLiteral("MessageBox"))) != nullptr);
    QCOMPARE(box->text(), QStringLiteral("连接失败!"));
    QCOMPARE(box->windowTitle(), QStringLiteral("提示"));
    QCOMPARE(box->buttons().size(), 1);
    QVERIFY(box->isVisible());
    // The guard turns null when the box is destroyed, so the last check proves that OK deletes the
    // box and does not merely hide it. The wait allows for a deletion that is deferred to the
    // event loop.
    QPointer<QMessageBox> guard(box);
    box->button(QMessageBox::Ok)->click();
    QTRY_VERIFY(guard.isNull());
  }

  // After a loss the label and the button say that the search goes on, in either language.
  void quietSearchShowsInBothLanguages_data() {
    QTest::addColumn<bool>("chinese");
    QTest::newRow("zh") << true;
    QTest::newRow("en") << false;
  }
  void quietSearchShowsInBothLanguages() {
    QFETCH(bool, chinese);
    UiRig rig(false);
    if (!chinese) rig.program().languageSwitch.SwitchLanguage(0);
    rig.goOnline();
    rig.link().PortFailed();
    // Comparing the whole list also proves that the loss is reported only once.
    QCOMPARE(rig.messages,
             QStringList{chinese ? QStringLiteral("已断开连接!") : QStringLiteral("Off Line!")});
    rig.link().SearchTick();
    auto* label = rig.find<QLabel>("LinkLabel");
    auto* button = rig.find<QPushButton>("LinkBtn");
    const QString zh = QStringLiteral("正在搜索设备...");
    const QString en = QStringLiteral("Searching...");
    QCOMPARE(label->text(), chinese ? zh : en);
    QCOMPARE(ui::hint(label), chinese ? en : zh);
    // The quiet search keeps the red of a lost link and leaves the status dialog hidden. A search
    // started with the button shows black text and opens the dialog.
    QCOMPARE(labelColour(label), QColor(255, 0, 0));
    QCOMPARE(button->text(), chinese ? QStringLiteral("断开") : QStringLiteral("Unlink"));
    QVERIFY(!rig.program().statusDialog.isVisible());
    rig.program().languageSwitch.SwitchLanguage(chinese ? 0 : 1);
    QCOMPARE(label->text(), chinese ? en : zh);
    // The button reads "断开" and does what it reads.
    button->click();
    // A click during the quiet search ends it instead of starting a new one, and the label falls
    // back to the plain offline text in the language switched to above.
    QVERIFY(!rig.program().link.searchTimer()->isActive());
    QCOMPARE(label->text(), chinese ? QStringLiteral("Off Line") : QStringLiteral("设备未连接"));
  }

  // The processor is back and the PC holds changes made offline: the question comes in the language of
  // the moment, after the link's tick, and its answer decides the transfer.
  void unsentChangesQuestion_data() {
    QTest::addColumn<bool>("chinese");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QString>("begins");
    QTest::newRow("zh, the PC's settings") << true << true << QStringLiteral("设备已重新连接。");
    QTest::newRow("en, the processor's settings")
        << false << false << QStringLiteral("The processor is back.");
  }
  void unsentChangesQuestion() {
    QFETCH(bool, chinese);
    QFETCH(bool, answer);
    QFETCH(QString, begins);
    UiRig rig(false);
    if (!chinese) rig.program().languageSwitch.SwitchLanguage(0);
    rig.goOnline();
    rig.model().stores().Downloaded = true;
    rig.link().PortFailed();
    // Changed while the port is down, so the value stays on the PC as an unsent change. Without it
    // there would be nothing to ask about.
    rig.program().link.pipeline().SetParameter(MakeAddress(2, 3), 9);
    QVERIFY(rig.model().UnsentChanges());
    rig.port().ports = {"COM1"};
    rig.link().SearchTick();
    // These bytes play the processor's reply. They must arrive between the two ticks: the first
    // tries the port, the second acts on the answer.
    rig.program().link.assembler().OnBytesReceived(Bytes{0xEE, 0xBB}, 10);
    // Set before the question can come up, because the rig replies with this value as soon as it
    // is asked.
    rig.answer = answer;
    rig.link().SearchTick();
    // The tick itself must not ask. The question comes only when QTRY_COMPARE lets the event loop
    // run.
    QVERIFY(rig.questions.isEmpty());
    QTRY_COMPARE(rig.questions.size(), 1);
    QVERIFY2(rig.questions[0].startsWith(begins), qPrintable(rig.questions[0]));
    QVERIFY(!rig.link().AwaitingUnsentChoice());
    QVERIFY(rig.program().link.sequencerTimer()->isActive());
    QCOMPARE(rig.link().Direction(), answer ? SyncDirection::Upload : SyncDirection::Download);
    // Either transfer starts at block 0: an upload with the first of that block's write frames, a
    // download with its read request.
    const Bytes firstFrame = answer ? EncodeBlockWrite(0, rig.image()).front() : EncodeBlockRead(0);
    std::vector<Bytes> sent;
    for (const linktest::SentFrame& f : rig.port().Take()) sent.push_back(f.bytes);
    // The frame may stand anywhere among those sent, so other traffic on the port does not disturb
    // the check.
    QVERIFY(std::find(sent.begin(), sent.end(), firstFrame) != sent.end());
    rig.link().LinkBtnClick(false);
  }

  void logAndIdentityReachTheWindow() {
    UiRig rig(false);
    auto* memo = rig.find<QPlainTextEdit>("Memo2");
    // The label shows the four data bytes in the order received, two upper-case hex digits each:
    // 0A, 1B, 2C, 3D become "0A1B2C3D".
    rig.program().link.assembler().OnBytesReceived(
        EncodeFrame(CmdRead, DeviceIdRegister, Bytes{0x0A, 0x1B, 0x2C, 0x3D}), 10);
    QCOMPARE(rig.find<QLabel>("DeviceIDLabel")->text(), QStringLiteral("0A1B2C3D"));
    Bytes spoilt = EncodeFrame(CmdRead, MakeAddress(5, 3), Bytes{1, 0});
    // Inverting every bit of the last byte makes it differ whatever its value was, so the frame is
    // bound to fail its check.
    spoilt.back() ^= 0xFF;
    const int before = memo->document()->blockCount();
    rig.program().link.assembler().OnBytesReceived(spoilt, 20);
    QVERIFY(memo->toPlainText().contains(QStringLiteral("校验数据匹配不一致:")));
    // A spoilt frame adds at least two lines to the log. The count is taken just before, so
    // earlier lines do not matter.
    QVERIFY(memo->document()->blockCount() >= before + 2);
  }
};

// The class is declared in a .cpp file, so its moc output has to be included at the end for the
// Q_OBJECT code to link.
QTEST_MAIN(TestLinkPresenter)
#include "tst_linkpresenter.moc"
