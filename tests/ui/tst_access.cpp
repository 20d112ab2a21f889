// Passwords and the hidden tab button as a user meets them: the system password that unlocks the
// user/administrator choice, changing the system and panel passwords (the frames they send), the digit
// filter, the length checks, and the access code read from the settings.

#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSettings>
#include <QtTest>

#include "model/Registers.h"
#include "support/UiRig.h"

using namespace sonexa;
using testsupport::UiRig;
using testsupport::Write;

namespace {

constexpr int kAdministrator = 30 * 256 + 8;

// Types into a password field key by key, as the keyboard would, ending with Enter.
void Key(QLineEdit* edit, const QString& text, bool enter = true) {
  edit->setFocus();
  QTest::keyClicks(edit, text);
  if (enter) QTest::keyClick(edit, Qt::Key_Return);
}

// With `stored` as the processor's system password, types it as the old one and `fresh` twice as the new.
void ChangeSystemPassword(UiRig& rig, const char* stored, const char* fresh) {
  rig.model().stores().SystemPassword = stored;
  Key(rig.find<QLineEdit>("SysPanelLabel1"), QString::fromLatin1(stored));
  Key(rig.find<QLineEdit>("NewSysPassLabel1"), QString::fromLatin1(fresh));
  Key(rig.find<QLineEdit>("NewSysPassLabel2"), QString::fromLatin1(fresh));
}

// The text writes sent since the last look, as (register, text).
QList<QPair<int, QByteArray>> TextWrites(UiRig& rig) {
  QList<QPair<int, QByteArray>> out;
  for (const linktest::SentFrame& f : rig.port().Take()) {
    const Bytes& b = f.bytes;
    if (b.size() > 9 && b[0] == 0xF5 && b[1] == 0xB1 && b[3] == 0xB7)
      out.append({(b[4] << 8) | b[5],
                  QByteArray(reinterpret_cast<const char*>(b.data()) + 6, static_cast<int>(b.size()) - 7)});
  }
  return out;
}

}  // namespace

class TestAccess : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    // A settings file of this test's own, so the access code is the default one.
    QCoreApplication::setOrganizationName(QStringLiteral("sonexa-tests"));
    QCoreApplication::setApplicationName(QStringLiteral("tst_access"));
    QSettings().remove(QStringLiteral("access/code"));
  }
  void cleanupTestCase() { QSettings().clear(); }

  void systemPasswordUnlocksTheChoice_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("online");
    QTest::addColumn<bool>("unlocked");
    QTest::addColumn<QString>("message");
    QTest::newRow("right") << "135790"
                           << "135790" << true << true << "";
    QTest::newRow("one digit changed") << "135790"
                                       << "135791" << true << false << "密码错误!";
    QTest::newRow("right but offline") << "135790"
                                       << "135790" << false << false << "";
    QTest::newRow("short stored password") << "13579"
                                           << "13579" << true << false << "密码错误!";
  }
  void systemPasswordUnlocksTheChoice() {
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QFETCH(bool, online);
    QFETCH(bool, unlocked);
    QFETCH(QString, message);
    UiRig rig;
    if (online) rig.goOnline();
    rig.model().stores().SystemPassword = stored.toStdString();
    QWidget* group = rig.find("SysUserMangerGrop");
    QVERIFY(!group->isEnabled());

    rig.find<QLineEdit>("SysPassEdit")->setText(typed);
    rig.press("RzBmpButton118");

    QCOMPARE(group->isEnabled(), unlocked);
    QCOMPARE(rig.text("SysPassEdit"), QString());
    QCOMPARE(rig.messages.value(0), message);
    if (!unlocked) return;
    // The choice writes the administrator flag and locks the group again.
    rig.writes();
    rig.press("SysManagerBtn");
    QCOMPARE(rig.writes(), QList<Write>({{kAdministrator, 1}}));
    QVERIFY(!group->isEnabled());
  }

  void passwordFieldsTakeDigitsOnly_data() {
    QTest::addColumn<QString>("field");
    for (const char* name : {"SysPassEdit", "SysPanelLabel1", "PassPanelLabel1", "PanelPassWordEdit"})
      QTest::newRow(name) << name;
  }
  void passwordFieldsTakeDigitsOnly() {
    QFETCH(QString, field);
    UiRig rig;
    auto* edit = rig.find<QLineEdit>(field.toLatin1().constData());
    edit->setEnabled(true);
    QCOMPARE(edit->echoMode(), QLineEdit::Password);
    Key(edit, QStringLiteral("1a2 b-3"), false);
    QCOMPARE(edit->text(), QStringLiteral("123"));
  }

  void changingTheSystemPassword_data() {
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("repeat");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("storedAfter");
    QTest::newRow("new and repeated") << "246802"
                                      << "246802"
                                      << ""
                                      << "246802";
    QTest::newRow("repeat differs") << "246802"
                                    << "246803"
                                    << "密码不一致!"
                                    << "135790";
    QTest::newRow("same as the old one") << "135790"
                                         << "135790"
                                         << ""
                                         << "135790";
  }
  void changingTheSystemPassword() {
    QFETCH(QString, first);
    QFETCH(QString, repeat);
    QFETCH(QString, message);
    QFETCH(QString, storedAfter);
    UiRig rig;
    rig.goOnline();
    rig.model().stores().SystemPassword = "135790";
    auto* old = rig.find<QLineEdit>("SysPanelLabel1");
    auto* fresh = rig.find<QLineEdit>("NewSysPassLabel1");
    auto* again = rig.find<QLineEdit>("NewSysPassLabel2");
    QVERIFY(!fresh->isEnabled() && !again->isEnabled());

    Key(old, QStringLiteral("135790"));
    QVERIFY(fresh->isEnabled());
    Key(fresh, first);
    QVERIFY(again->isEnabled());
    // The last digit alone changes nothing yet: the check sees the field as it was before the key.
    Key(again, repeat, false);
    QVERIFY(TextWrites(rig).isEmpty());
    QTest::keyClick(again, Qt::Key_Return);

    const QList<QPair<int, QByteArray>> sent = TextWrites(rig);
    if (storedAfter != QStringLiteral("135790"))
      QCOMPARE(sent, (QList<QPair<int, QByteArray>>{{0x1E07, first.toLatin1()}}));
    else
      QVERIFY(sent.isEmpty());
    QCOMPARE(QString::fromStdString(rig.model().stores().SystemPassword), storedAfter);
    QCOMPARE(rig.messages.value(0), message);
    QVERIFY(old->text().isEmpty() && fresh->text().isEmpty() && again->text().isEmpty());
    QVERIFY(!fresh->isEnabled() && !again->isEnabled());
  }

  // The new system password's frame, byte for byte.
  void systemPasswordFrame() {
    UiRig rig;
    rig.goOnline();
    ChangeSystemPassword(rig, "135790", "246802");
    const std::vector<linktest::SentFrame> sent = rig.port().Take();
    QCOMPARE(sent.size(), std::size_t{1});
    const Bytes expected{0xF5, 0xB1, 0x0A, 0xB7, 0x1E, 0x07, '2', '4', '6', '8', '0', '2'};
    QCOMPARE(Bytes(sent[0].bytes.begin(), sent[0].bytes.end() - 1), expected);
  }

  void changingThePanelPassword_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("old");
    QTest::addColumn<bool>("opens");
    QTest::newRow("right") << "1234"
                           << "1234" << true;
    QTest::newRow("wrong") << "1234"
                           << "1243" << false;
    QTest::newRow("three-character password on the processor") << "123"
                                                               << "123" << false;
  }
  void changingThePanelPassword() {
    QFETCH(QString, stored);
    QFETCH(QString, old);
    QFETCH(bool, opens);
    UiRig rig;
    rig.goOnline();
    rig.model().stores().PanelPassword = stored.toStdString();
    auto* fresh = rig.find<QLineEdit>("NewPassLabel1");
    Key(rig.find<QLineEdit>("PassPanelLabel1"), old, false);
    rig.press("RzBmpButton22");
    QCOMPARE(fresh->isEnabled(), opens);
    QVERIFY(rig.messages.isEmpty());
    if (!opens) return;
    QVERIFY(rig.text("PassPanelLabel1").isEmpty());

    Key(fresh, QStringLiteral("4321"), false);
    rig.press("RzBmpButton23");
    const std::vector<linktest::SentFrame> sent = rig.port().Take();
    QCOMPARE(sent.size(), std::size_t{1});
    const Bytes expected{0xF5, 0xB1, 0x08, 0xB7, 0x1E, 0x05, '4', '3', '2', '1'};
    QCOMPARE(Bytes(sent[0].bytes.begin(), sent[0].bytes.end() - 1), expected);
    QCOMPARE(rig.model().stores().PanelPassword, std::string("4321"));
    QVERIFY(!fresh->isEnabled());
    QVERIFY(fresh->text().isEmpty());
  }

  // Passwords never reach the diagnostic view.
  void passwordsStayOutOfTheLog() {
    UiRig rig;
    rig.goOnline();
    ChangeSystemPassword(rig, "135790", "246802");
    const QString log = rig.find<QPlainTextEdit>("Memo2")->toPlainText();
    QVERIFY(!log.contains(QStringLiteral("246802")));
    QVERIFY(!log.contains(QStringLiteral("135790")));
  }

  // The access code typed after a double click on the status label reveals the hidden tab; any other
  // text (the code in lower case too) hides it again; a different code in the settings replaces the default.
  void accessCodeRevealsTheHiddenTab() {
    UiRig rig;
    QWidget* tab = rig.find("FormHintTabBtn");
    auto* code = rig.find<QLineEdit>("SysLogoEdit");
    QVERIFY(tab->isHidden());
    QTest::mouseDClick(rig.find("LinkLabel"), Qt::LeftButton);
    QVERIFY(!code->isHidden());

    Key(code, QStringLiteral("TUNERKEY527"));
    QVERIFY(!tab->isHidden());
    QVERIFY(code->isHidden());
    QVERIFY(rig.page().HiddenTabRevealed);

    QTest::mouseDClick(rig.find("LinkLabel"), Qt::LeftButton);
    Key(code, QStringLiteral("tunerkey527"));
    QVERIFY(tab->isHidden());
    QVERIFY(!code->isHidden());
    QVERIFY(!rig.page().HiddenTabRevealed);

    QSettings().setValue(QStringLiteral("access/code"), QStringLiteral("OTHER42"));
    code->clear();
    Key(code, QStringLiteral("TUNERKEY527"));
    QVERIFY(tab->isHidden());
    code->clear();
    Key(code, QStringLiteral("OTHER42"));
    QVERIFY(!tab->isHidden());
    QSettings().remove(QStringLiteral("access/code"));
  }
};

QTEST_MAIN(TestAccess)
#include "tst_access.moc"
