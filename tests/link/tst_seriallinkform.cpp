// The link form's windows: the main window's status label and connect button, the status dialog,
// message boxes and the three timers.

#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

#include "link/DeviceStores.h"
#include "link/FrameCodec.h"
#include "link/qt/LinkForm.h"
#include "link/qt/StatusDialog.h"
#include "model/ParameterImage.h"

using namespace sonexa;
using namespace sonexa::link;

namespace {

struct FormRig {
  FormRig() {
    auto* layout = new QHBoxLayout(&window);
    label = new QLabel(&window);
    label->setObjectName(QStringLiteral("LinkLabel"));
    button = new QPushButton(&window);
    button->setObjectName(QStringLiteral("LinkBtn"));
    layout->addWidget(label);
    layout->addWidget(button);
    form.attachMainWindow(&window);
    form.setStatusDialog(&dialog);
    form.setLanguageSource([this] { return chinese; });
    form.port().setListSystemPorts(false);
  }

  QColor LabelColour() const { return label->palette().color(QPalette::WindowText); }
  QColor ButtonColour() const { return button->palette().color(QPalette::ButtonText); }

  ParameterImage image;
  SelectionState selection;
  DeviceStores stores;
  QWidget window;
  QLabel* label = nullptr;
  QPushButton* button = nullptr;
  StatusDialog dialog;
  LinkForm form{image, selection, stores};
  bool chinese = true;
};

}  // namespace

class TestSerialLinkForm : public QObject {
  Q_OBJECT

 private slots:
  void formsAsDesigned() {
    FormRig rig;
    QCOMPARE(rig.form.objectName(), QStringLiteral("TForm3"));
    QCOMPARE(rig.form.windowTitle(), QStringLiteral("系统"));
    QVERIFY(!rig.form.isVisible());
    QCOMPARE(rig.form.timer1()->interval(), 1000);
    QCOMPARE(rig.form.timer2()->interval(), 100);
    QCOMPARE(rig.form.holdTimer()->interval(), 20);
    for (QTimer* t : {rig.form.timer1(), rig.form.timer2(), rig.form.holdTimer()}) QVERIFY(!t->isActive());

    QCOMPARE(rig.dialog.objectName(), QStringLiteral("TForm2"));
    QCOMPARE(rig.dialog.windowTitle(), QStringLiteral("设备状态"));
    QVERIFY(rig.dialog.windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(rig.dialog.findChild<QLabel*>(QStringLiteral("LinkLabel")));
    QVERIFY(rig.dialog.findChild<QLabel*>(QStringLiteral("ComLabel")));
    QVERIFY(rig.dialog.findChild<QProgressBar*>(QStringLiteral("RzProgressStatus1")));
    QCOMPARE(rig.dialog.findChild<QLabel*>(QStringLiteral("WarnLabel"))->text(),
             QStringLiteral("请稍等,可能需要几秒钟才能完成操作！"));
  }

  void searchShowsInEveryWindow() {
    FormRig rig;
    rig.form.port().setExtraPorts({"/dev/sonexa-no-such-port"});
    rig.button->click();
    QCOMPARE(rig.label->text(), QStringLiteral("设备搜索..."));
    QCOMPARE(rig.label->property("Hint").toString(), QStringLiteral("Search..."));
    QCOMPARE(rig.LabelColour(), QColor(0, 0, 0));
    QCOMPARE(rig.button->text(), QStringLiteral("断开"));
    QCOMPARE(rig.ButtonColour(), QColor(243, 152, 0));
    QVERIFY(rig.form.timer1()->isActive());
    QVERIFY(rig.dialog.isVisible());
    QCOMPARE(rig.dialog.linkLabel()->text(), QStringLiteral("设备搜索..."));
    QCOMPARE(rig.dialog.progress()->value(), 0);

    rig.form.controller().Timer1Tick();
    QCOMPARE(rig.dialog.comLabel()->text(), QStringLiteral("/dev/sonexa-no-such-port"));

    // Closing the dialog only hides it.
    rig.dialog.close();
    QVERIFY(!rig.dialog.isVisible());
    rig.form.controller().Timer1Tick();
    QVERIFY(rig.dialog.isVisible());
  }

  void englishTexts() {
    FormRig rig;
    rig.button->click();
    rig.chinese = false;
    rig.form.languageChanged();
    QCOMPARE(rig.label->text(), QStringLiteral("Search..."));
    QCOMPARE(rig.label->property("Hint").toString(), QStringLiteral("设备搜索..."));
    QCOMPARE(rig.button->text(), QStringLiteral("Unlink"));
    QCOMPARE(rig.dialog.windowTitle(), QStringLiteral("Device Staus"));
    QCOMPARE(rig.dialog.warnLabel()->text(), QStringLiteral("Please Wait for a moment!"));
    QCOMPARE(rig.dialog.linkLabel()->text(), QStringLiteral("Search..."));

    // Disconnect: plain look, offline colour.
    rig.form.controller().LinkBtnClick(false);
    QCOMPARE(rig.button->text(), QStringLiteral("Link"));
    QCOMPARE(rig.ButtonColour(), QColor(0, 0, 0));
    QCOMPARE(rig.label->text(), QStringLiteral("Off Line"));
    QCOMPARE(rig.LabelColour(), QColor(255, 0, 0));
    QVERIFY(!rig.dialog.isVisible());
    for (QTimer* t : {rig.form.timer1(), rig.form.timer2(), rig.form.holdTimer()}) QVERIFY(!t->isActive());
  }

  void messageBoxDoesNotBlock() {
    FormRig rig;
    rig.window.show();
    rig.button->click();
    rig.form.controller().Timer1Tick();  // no ports: the search fails at once
    QVERIFY(!rig.form.timer1()->isActive());
    QMessageBox* box = nullptr;
    QTRY_VERIFY((box = rig.window.findChild<QMessageBox*>(QStringLiteral("LinkMessageBox"))) != nullptr);
    QCOMPARE(box->text(), QStringLiteral("连接失败!"));
    QCOMPARE(box->windowTitle(), QStringLiteral("提示"));
    QCOMPARE(box->buttons().size(), 1);
    QVERIFY(box->isVisible());
    QPointer<QMessageBox> guard(box);
    box->button(QMessageBox::Ok)->click();
    QTRY_VERIFY(guard.isNull());
  }

  void logAndIdentityReachTheWindow() {
    ParameterImage image;
    SelectionState selection;
    DeviceStores stores;
    QWidget window;
    auto* memo = new QPlainTextEdit(&window);
    memo->setObjectName(QStringLiteral("Memo2"));
    auto* idLabel = new QLabel(&window);
    idLabel->setObjectName(QStringLiteral("DeviceIDLabel"));
    LinkForm form(image, selection, stores);
    form.attachMainWindow(&window);

    Bytes id = EncodeFrame(CmdRead, DeviceIdRegister, Bytes{0x0A, 0x1B, 0x2C, 0x3D});
    form.assembler().OnBytesReceived(id, 10);
    QCOMPARE(idLabel->text(), QStringLiteral("0A1B2C3D"));

    Bytes spoilt = EncodeFrame(CmdRead, MakeAddress(5, 3), Bytes{1, 0});
    spoilt.back() ^= 0xFF;
    const int before = memo->document()->blockCount();
    form.assembler().OnBytesReceived(spoilt, 20);
    QVERIFY(memo->toPlainText().contains(QStringLiteral("校验数据匹配不一致:")));
    QVERIFY(memo->document()->blockCount() >= before + 2);
    QCOMPARE(image.device(5, 3), 1);  // applied all the same
  }

  void messageSinkTakesTheBoxes() {
    FormRig rig;
    QList<QPair<QString, QString>> messages;
    rig.form.setMessageSink([&](const QString& text, const QString& caption) {
      messages.append({text, caption});
    });
    rig.chinese = false;
    rig.button->click();
    rig.form.controller().Timer1Tick();
    QCOMPARE(messages, (QList<QPair<QString, QString>>{{"Off Line!", "Confirm"}}));
    QVERIFY(rig.window.findChild<QMessageBox*>() == nullptr);
  }
};

QTEST_MAIN(TestSerialLinkForm)
#include "tst_seriallinkform.moc"
