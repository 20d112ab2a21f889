// Switching the captions between Chinese and English: every control carries its text id from its builder
// and shows that text in the language of the moment (every control of the window, both ways), what never
// switches, fixed texts, the link and language buttons, sheets built later, and texts set at run time.

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>
#include <memory>

#include "support/UiRig.h"
#include "ui/ControlData.h"
#include "ui/ControlRegistry.h"
#include "ui/LanguageTable.h"
#include "ui/MainWindow.h"

using sonexa::ui::MainWindow;
using testsupport::UiRig;

namespace {

// The caption every registered control shows, by control.
QMap<QObject*, QString> captions(const sonexa::ui::ControlRegistry& controls) {
  QMap<QObject*, QString> shown;
  for (QWidget* c : controls.controls())
    if (sonexa::ui::hasCaption(c)) shown.insert(c, sonexa::ui::controlCaption(c));
  return shown;
}

// Controls whose captions the fixed texts or the link presenter set on every switch.
bool hasFixedText(const QObject* control) {
  if (control->objectName() == QLatin1String("LinkBtn")) return true;
  for (const sonexa::ui::FixedText& t : sonexa::ui::fixedTexts())
    if (control->objectName() == QLatin1String(t.name)) return true;
  return false;
}

}  // namespace

class LanguageTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<MainWindow> shared_;

 private slots:
  void initTestCase() { shared_ = std::make_unique<MainWindow>(); }
  void cleanupTestCase() { shared_.reset(); }

  // A few controls of each kind start with the Chinese caption and carry the text id of both wordings.
  void installed_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("english");
    QTest::newRow("language button") << "RzToolButton11"
                                     << "English"
                                     << "中文";
    QTest::newRow("page tab") << "FormDYNBtn"
                              << "动态均衡"
                              << "Dynamic EQ";
    QTest::newRow("hidden-EQ tab") << "HintMicABtn"
                                   << "话筒A"
                                   << "MIC A";
    QTest::newRow("right sheet") << "AdvTabSheet2"
                                 << "音量控制"
                                 << "Volume Set";
    QTest::newRow("group") << "SysVolRunGroup"
                           << "音量跟随"
                           << "Main volume";
    QTest::newRow("value label") << "EffLabel"
                                 << "0"
                                 << "Music Vol";
    QTest::newRow("panel password") << "PassPanelOldLabel"
                                    << "旧密码"
                                    << "Old:";
    QTest::newRow("system password") << "SysPassOldLabel"
                                     << "旧密码"
                                     << "Old";
    QTest::newRow("repeat field") << "SysPassRepeatLabel"
                                  << "确定"
                                  << "confirm";
    QTest::newRow("three lines")
        << "SysVolRunWarnLabel"
        << "警告：音量跟随功能，如果控制不好则\n可能导致音量突然增大，对你的系统有\n"
           "破坏性的影响，建议禁用，慎用！！！"
        << "Warning:Please use carefully,\noverloaded signal will cause \ndamage to the system.";
    QTest::newRow("trailing line feed") << "SysFactoryNoteLabel"
                                        << "调用出厂模式时候，音量不会变化"
                                        << "The factory pattern volume will not change\n";
  }

  void installed() {
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QString, english);
    QObject* control = shared_->findChild<QObject*>(name);
    QVERIFY(control);
    QVERIFY(!sonexa::ui::textId(control).isEmpty());
    QCOMPARE(sonexa::ui::controlCaption(control), caption);
    QCOMPARE(sonexa::ui::bilingualText(control, 1), caption);
    QCOMPARE(sonexa::ui::bilingualText(control, 0), english);
  }

  // Once the pages are built, every text of the table is carried by a control, every bilingual control
  // carries a text id of the table (no wording outside it), and ids are unique.
  void everyTextHasItsControls() {
    QSet<QString> carried;
    QStringList withoutId;
    for (QWidget* c : shared_->controls().controls()) {
      if (!sonexa::ui::isBilingual(c)) continue;
      if (sonexa::ui::textId(c).isEmpty()) withoutId << c->objectName();
      carried.insert(sonexa::ui::textId(c));
    }
    QVERIFY2(withoutId.isEmpty(),
             qPrintable(QStringLiteral("no text id: ") + withoutId.join(QStringLiteral(", "))));
    QStringList missing;
    QSet<QString> ids;
    for (const sonexa::ui::ControlText& text : sonexa::ui::controlTexts()) {
      const QString id = QString::fromLatin1(text.id);
      QVERIFY2(!ids.contains(id), qPrintable(id));
      ids.insert(id);
      if (!carried.contains(id)) missing << id;
    }
    QVERIFY2(missing.isEmpty(),
             qPrintable(QStringLiteral("carried by no control: ") + missing.join(QStringLiteral(", "))));
  }

  // Labels carrying numbers, panes, picture buttons and the model caption are not swapped.
  void notSwapped_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("model caption") << "RzLabel9";
    QTest::newRow("value pane") << "SysMusNormalVolPane";
    QTest::newRow("picture button") << "SameBtn";
    QTest::newRow("switch") << "SysPanelBtn1";
    QTest::newRow("status") << "LinkLabel";
    QTest::newRow("connect") << "LinkBtn";
  }

  void notSwapped() {
    QFETCH(QString, name);
    QObject* control = shared_->findChild<QObject*>(name);
    QVERIFY(control);
    QVERIFY(!sonexa::ui::isBilingual(control));
  }

  // Every control of the window across a switch and back: a control with a text id shows the English
  // text of its id, then the Chinese one again; every other caption stays as it was (fixed texts aside);
  // a text that code set in between follows too.
  void switchOverEveryControl() {
    UiRig rig(false);
    const sonexa::ui::ControlRegistry& controls = rig.window().controls();
    auto& language = rig.program().languageSwitch;
    const QMap<QObject*, QString> before = captions(controls);
    QVERIFY(before.size() > 300);
    language.SwitchLanguage(0);
    QCOMPARE(rig.program().language.flag(), 0);
    QStringList wrong;
    int switched = 0;
    for (auto it = before.begin(); it != before.end(); ++it) {
      QObject* c = it.key();
      if (hasFixedText(c)) continue;
      const sonexa::ui::ControlText* text = sonexa::ui::controlText(sonexa::ui::textId(c));
      const QString expected = text                         ? QString::fromUtf8(text->english)
                               : sonexa::ui::isBilingual(c) ? sonexa::ui::bilingualText(c, 0)
                                                            : it.value();
      switched += sonexa::ui::isBilingual(c);
      if (sonexa::ui::controlCaption(c) != expected) wrong << c->objectName();
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("in English: ") + wrong.join(QStringLiteral(", "))));
    QVERIFY2(switched > 150, qPrintable(QString::number(switched)));

    QObject* group = rig.window().findChild<QObject*>(QStringLiteral("SysPassGroup"));
    sonexa::ui::setBilingualText(group, QStringLiteral("麦克风B压限"), QStringLiteral("MiC B Limit"),
                                 rig.program().language.flag());
    QCOMPARE(sonexa::ui::controlCaption(group), QStringLiteral("MiC B Limit"));
    language.SwitchLanguage(0);  // the same language again changes nothing
    QCOMPARE(sonexa::ui::controlCaption(group), QStringLiteral("MiC B Limit"));
    language.SwitchLanguage(1);
    QCOMPARE(sonexa::ui::controlCaption(group), QStringLiteral("麦克风B压限"));
    for (auto it = before.begin(); it != before.end(); ++it) {
      if (it.key() == group) continue;
      if (sonexa::ui::controlCaption(it.key()) != it.value()) wrong << it.key()->objectName();
    }
    QVERIFY2(wrong.isEmpty(),
             qPrintable(QStringLiteral("back in Chinese: ") + wrong.join(QStringLiteral(", "))));
  }

  // Sheets built after a switch come up in the language of the moment.
  void sheetBuiltLaterShowsTheCurrentLanguage() {
    UiRig rig(false, false, true);
    QVERIFY(!rig.window().allSheetsBuilt());
    rig.program().languageSwitch.SwitchLanguage(0);
    rig.window().buildAllSheets();
    QVERIFY(rig.window().allSheetsBuilt());
    QCOMPARE(rig.find<QLabel>("OutRmsLevelLabel")->text(), QStringLiteral("Limit Level"));
    QCOMPARE(rig.find<QLabel>("MicFBELabel")->text(), QStringLiteral("Feedback"));
    QCOMPARE(rig.find<QLabel>("EchoTimeLabel")->text(), QStringLiteral("Echo Delay"));
    rig.program().languageSwitch.SwitchLanguage(1);
    QCOMPARE(rig.find<QLabel>("OutRmsLevelLabel")->text(), QStringLiteral("压限启动电平"));
  }

  void fixedTexts_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("chinese");
    QTest::addColumn<QString>("english");
    QTest::newRow("spectrum") << "PinPPBtn"
                              << "频谱"
                              << "Spectrum";
    QTest::newRow("sync") << "SameBtn"
                          << "同步"
                          << "SYNC";
    QTest::newRow("decode") << "CodeModeBtn"
                            << "解码"
                            << "decode";
    QTest::newRow("save to PC") << "RzBmpButton120"
                                << "保存数据到电脑"
                                << "Save Data to PC";
    QTest::newRow("enable") << "SysVolRunBtn2"
                            << "启用"
                            << "Enable";
    QTest::newRow("ok") << "RzBmpButton118"
                        << "确定"
                        << "OK";
    QTest::newRow("dynamic trigger") << "DEQTYpeAboveBtn2"
                                     << "高启动"
                                     << "Above";
  }

  void fixedTexts() {
    QFETCH(QString, name);
    QFETCH(QString, chinese);
    QFETCH(QString, english);
    UiRig rig(false);
    QObject* control = rig.window().findChild<QObject*>(name);
    QVERIFY(control);
    const QString hintBefore = sonexa::ui::hint(control);
    QCOMPARE(sonexa::ui::controlCaption(control), chinese);
    rig.program().languageSwitch.SwitchLanguage(0);
    QCOMPARE(sonexa::ui::controlCaption(control), english);
    QCOMPARE(sonexa::ui::hint(control), hintBefore);  // the Hint keeps its state
    rig.program().languageSwitch.SwitchLanguage(1);
    QCOMPARE(sonexa::ui::controlCaption(control), chinese);
  }

  void connectButtonFollowsLink_data() {
    QTest::addColumn<bool>("online");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("chinese");
    QTest::newRow("online") << true << "Unlink"
                            << "断开";
    QTest::newRow("offline") << false << "Link"
                             << "联机";
  }

  void connectButtonFollowsLink() {
    QFETCH(bool, online);
    QFETCH(QString, english);
    QFETCH(QString, chinese);
    UiRig rig(false);
    rig.program().presenter.SetLinkButtonLinked(online);
    auto* link = rig.find<QPushButton>("LinkBtn");
    QCOMPARE(link->text(), chinese);
    rig.program().languageSwitch.SwitchLanguage(0);
    QCOMPARE(link->text(), english);
    rig.program().languageSwitch.SwitchLanguage(1);
    QCOMPARE(link->text(), chinese);
  }

  // The language button switches to the language it names and then names the other one.
  void languageButton() {
    UiRig rig;
    MainWindow& w = rig.window();
    int switched = 0;
    rig.model().Subscribe([&](const sonexa::ModelChange& c) {
      switched += c.kind == sonexa::ChangeKind::PageChanged && c.cause == sonexa::ChangeCause::Language;
    });
    QSignalSpy changed(&rig.program().languageSwitch, &sonexa::ui::LanguageController::languageChanged);
    auto* button = w.findChild<QToolButton*>(QStringLiteral("RzToolButton11"));
    QCOMPARE(sonexa::ui::tag(button), 0);
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(rig.program().language.flag(), 0);
    QCOMPARE(button->text(), QStringLiteral("中文"));
    QCOMPARE(sonexa::ui::tag(button), 1);
    QCOMPARE(w.findChild<QToolButton*>(QStringLiteral("FormMAINTabBtn"))->text(), QStringLiteral("Main"));
    auto* right = w.findChild<QTabWidget*>(QStringLiteral("AdvPageControl1"));
    QCOMPARE(right->tabText(2), QStringLiteral("System setting"));
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(rig.program().language.flag(), 1);
    QCOMPARE(button->text(), QStringLiteral("English"));
    QCOMPARE(right->tabText(2), QStringLiteral("系统设定"));
    QCOMPARE(switched, 2);
    QCOMPARE(changed.count(), 2);
  }

  // Every run-time text has a Chinese and an English wording, and the table holds them in enum order.
  void everyRunTimeTextHasBothWordings() {
    for (int i = 0; i < static_cast<int>(sonexa::ui::UiText::Count); ++i) {
      const sonexa::ui::TextPair& pair = sonexa::ui::textPair(static_cast<sonexa::ui::UiText>(i));
      QVERIFY2(pair.chinese[0] != '\0' && pair.english[0] != '\0', qPrintable(QString::number(i)));
    }
  }

  // A message raised after a switch speaks the new language; switching back brings the old one.
  void messagesFollowTheLanguage() {
    UiRig rig;
    rig.goOnline();
    rig.model().stores().SystemPassword = "123456";
    auto* edit = rig.find<QLineEdit>("SysPassEdit");
    QTest::mouseClick(rig.find("RzToolButton11"), Qt::LeftButton);
    rig.type(edit, QStringLiteral("654321"));
    QCOMPARE(rig.messages.value(0), QStringLiteral("Wrong password!"));
    QTest::mouseClick(rig.find("RzToolButton11"), Qt::LeftButton);
    rig.type(edit, QStringLiteral("654321"));
    QCOMPARE(rig.messages.value(1), QStringLiteral("密码错误!"));
  }

  // A control keeps its text whatever code shows in it meanwhile: the switch shows the text of its id.
  void textFollowsTheControlNotItsCaption() {
    QWidget window;
    window.setObjectName(QStringLiteral("window"));
    auto* label = new QLabel(QStringLiteral("x"), &window);
    label->setObjectName(QStringLiteral("label"));
    sonexa::ui::setTextId(label, QStringLiteral("limiter.threshold"), 1);
    QCOMPARE(label->text(), QStringLiteral("压限启动电平"));
    label->setText(QStringLiteral("something else"));
    sonexa::ui::ControlRegistry controls;
    controls.add(label);
    sonexa::ui::applyLanguage(controls, 0);
    QCOMPARE(label->text(), QStringLiteral("Limit Level"));
    sonexa::ui::applyLanguage(controls, 1);
    QCOMPARE(label->text(), QStringLiteral("压限启动电平"));
    QVERIFY(sonexa::ui::hint(label).isEmpty());  // nothing of the other language is kept in the control
  }
};

QTEST_MAIN(LanguageTest)
#include "tst_language.moc"
