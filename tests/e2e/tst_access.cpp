// Passwords and locks against the simulated processor: the panel lock at connect keeps the window locked on
// the music page until the panel password is entered, the system password unlocks the administrator
// switch whose write reaches the processor, and new passwords are stored by the processor.

#include <QLineEdit>
#include <QToolButton>
#include <QtTest>

#include "ProgramRig.h"
#include "model/PageSelection.h"
#include "model/Registers.h"

using namespace sonexa;
using e2e::ProgramRig;

// Each test builds its own rig, so the locks and passwords set on one simulated processor cannot
// affect the next test. The settings go in before start(), which returns once the link is online
// or has failed. After that the widgets are driven by object name, and results are read from the
// window or, after settle(), from the processor itself.
class TestAccessE2e : public QObject {
  Q_OBJECT

 private slots:
  void panelLockAtConnect() {
    device::SimulatorSettings settings;
    settings.panelLock = 1;
    settings.panelPassword = "2468";
    ProgramRig rig(settings);
    QVERIFY(rig.start());
    // start() returns as soon as the link is online, so the lock group gets up to 5 seconds to
    // appear.
    QVERIFY(QTest::qWaitFor([&] { return rig.find("FirstCheckGrop")->isVisible(); }, 5000));
    QCOMPARE(rig.program->model.page().CurrentTab, int(kTabMusic));
    QVERIFY(!rig.find("FormPageItem")->isEnabled());
    QVERIFY(!rig.find("AdvPageControl1")->isEnabled());
    QVERIFY(!rig.find("AdvPanel1")->isEnabled());
    // The page tabs do not switch pages while locked.
    rig.press("FormMAINTabBtn");
    QCOMPARE(rig.program->model.page().CurrentTab, int(kTabMusic));

    // One digit off: the group stays, the field is emptied and no message appears.
    rig.type("PanelPassWordEdit", QStringLiteral("2469"));
    QVERIFY(rig.find("FirstCheckGrop")->isVisible());
    QCOMPARE(rig.find<QLineEdit>("PanelPassWordEdit")->text(), QString());
    QVERIFY(rig.messages.isEmpty());

    rig.type("PanelPassWordEdit", QStringLiteral("2468"));
    QVERIFY(!rig.find("FirstCheckGrop")->isVisible());
    QVERIFY(rig.find("FormPageItem")->isEnabled());
    // The whole list is compared, so the unlock must be the only message since the rig was built.
    QCOMPARE(rig.messages, QStringList{QStringLiteral("解锁成功")});
    rig.press("FormMAINTabBtn");
    QVERIFY(rig.program->model.page().CurrentTab != kTabMusic);
  }

  // Default settings, with panelLock left as it comes, are the counterpart of the locked start.
  void noLockWhenThePanelLockIsOff() {
    ProgramRig rig;
    QVERIFY(rig.start());
    QVERIFY(!rig.find("FirstCheckGrop")->isVisible());
    QVERIFY(rig.find("FormPageItem")->isEnabled());
  }

  void administratorModeAndNewPasswordsReachTheProcessor() {
    device::SimulatorSettings settings;
    settings.systemPassword = "135790";
    settings.panelPassword = "1234";
    ProgramRig rig(settings);
    QVERIFY(rig.start());

    rig.type("SysPassEdit", QStringLiteral("135790"));
    QVERIFY(rig.find("SysUserMangerGrop")->isEnabled());
    rig.press("SysManagerBtn");
    // The register is read only after a further keep-alive, when the processor has taken the
    // write.
    QVERIFY(rig.settle());
    QCOMPARE(rig.word(kControlBlock, AddressIndex(AdminModeRegister)), 1);

    // The first letter picks the text: SysPanelLabel1 gets the current password, both New fields
    // the same new one.
    for (const char* field : {"SysPanelLabel1", "NewSysPassLabel1", "NewSysPassLabel2"}) {
      auto* edit = rig.find<QLineEdit>(field);
      edit->setFocus();
      QTest::keyClicks(edit, QString::fromLatin1(field[0] == 'S' ? "135790" : "975310"));
      QTest::keyClick(edit, Qt::Key_Return);
    }
    // The panel password takes two steps, each with its own button: the current 1234, then the new
    // 8642.
    rig.find<QLineEdit>("PassPanelLabel1")->setText(QStringLiteral("1234"));
    rig.press("RzBmpButton22");
    rig.find<QLineEdit>("NewPassLabel1")->setText(QStringLiteral("8642"));
    rig.press("RzBmpButton23");
    QVERIFY(rig.settle());
    QCOMPARE(rig.processor().systemPassword(), std::string("975310"));
    QCOMPARE(rig.processor().panelPassword(), std::string("8642"));
  }
};

QTEST_MAIN(TestAccessE2e)
#include "tst_access.moc"
