// Switching the captions between Chinese and English: each control's other text kept in its Hint, what is
// never swapped, fixed texts, the link and language buttons, and switching twice restoring everything.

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

struct Texts {
  QString caption;
  QString hint;
};

QMap<QObject*, Texts> bilingualTexts(QWidget& w) {
  QMap<QObject*, Texts> texts;
  for (QWidget* c : w.findChildren<QWidget*>())
    if (sonexa::ui::isBilingual(c)) texts.insert(c, {sonexa::ui::controlCaption(c), sonexa::ui::hint(c)});
  return texts;
}

}  // namespace

class LanguageTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<MainWindow> shared_;

  // Every control of a bare widget tree, registered as the builders would.
  static sonexa::ui::ControlRegistry registryOf(QWidget& window) {
    sonexa::ui::ControlRegistry controls;
    int n = 0;
    for (QWidget* w : window.findChildren<QWidget*>()) {
      if (w->objectName().isEmpty()) w->setObjectName(QStringLiteral("control%1").arg(++n));
      controls.add(w);
    }
    return controls;
  }

 private slots:
  void initTestCase() { shared_ = std::make_unique<MainWindow>(); }
  void cleanupTestCase() { shared_.reset(); }

  // A few controls of each kind start with the Chinese caption and keep the English text in their Hint.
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
    QVERIFY(sonexa::ui::isBilingual(control));
    QCOMPARE(sonexa::ui::controlCaption(control), caption);
    QCOMPARE(sonexa::ui::hint(control), english);
  }

  // Once the pages are built, every pair of the table is carried by at least one control.
  void everyPairHasItsControls() {
    QStringList missing;
    for (const sonexa::ui::LanguagePair& pair : sonexa::ui::languagePairs()) {
      const QString chinese = QString::fromUtf8(pair.chinese);
      const QString english = QString::fromUtf8(pair.english);
      int carriers = 0;
      for (QWidget* c : shared_->findChildren<QWidget*>())
        if (sonexa::ui::isBilingual(c) && sonexa::ui::controlCaption(c) == chinese &&
            sonexa::ui::hint(c) == english)
          ++carriers;
      if (carriers == 0) missing << QStringLiteral("\"%1\"/\"%2\"").arg(chinese, english);
    }
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral("; "))));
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

  // Two switches restore every caption and hint, including a text that code set in between.
  void switchTwiceRestores() {
    UiRig rig(false);
    MainWindow& w = rig.window();
    auto& language = rig.program().languageSwitch;
    const QMap<QObject*, Texts> before = bilingualTexts(w);
    QVERIFY(before.size() > 100);
    language.SwitchLanguage(0);
    QCOMPARE(rig.program().language.flag(), 0);
    for (auto it = before.begin(); it != before.end(); ++it) {
      QCOMPARE(sonexa::ui::controlCaption(it.key()), it.value().hint);
      QCOMPARE(sonexa::ui::hint(it.key()), it.value().caption);
    }
    QObject* group = w.findChild<QObject*>(QStringLiteral("SysPassGroup"));
    sonexa::ui::setBilingualText(group, QStringLiteral("麦克风B压限"), QStringLiteral("MiC B Limit"),
                                 rig.program().language.flag());
    QCOMPARE(sonexa::ui::controlCaption(group), QStringLiteral("MiC B Limit"));
    language.SwitchLanguage(0);  // the same language again changes nothing
    QCOMPARE(sonexa::ui::controlCaption(group), QStringLiteral("MiC B Limit"));
    language.SwitchLanguage(1);
    QCOMPARE(sonexa::ui::controlCaption(group), QStringLiteral("麦克风B压限"));
    QCOMPARE(sonexa::ui::hint(group), QStringLiteral("MiC B Limit"));
    for (auto it = before.begin(); it != before.end(); ++it) {
      if (it.key() == group) continue;
      QCOMPARE(sonexa::ui::controlCaption(it.key()), it.value().caption);
      QCOMPARE(sonexa::ui::hint(it.key()), it.value().hint);
    }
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

  // A Chinese text shared by two pairs gives the first pair to as many controls as it counts, in the
  // order the controls were made, and the second pair to the rest.
  void sharedChineseText() {
    QWidget window;
    QList<QLabel*> labels;
    for (int i = 0; i < 7; ++i) labels << new QLabel(QStringLiteral("高通"), &window);
    auto* pane = new QLabel(QStringLiteral("高通"), &window);
    pane->setProperty("role", QStringLiteral("pane"));
    sonexa::ui::installLanguageTexts(registryOf(window), 1);
    for (int i = 0; i < 7; ++i) {
      QVERIFY(sonexa::ui::isBilingual(labels[i]));
      QCOMPARE(sonexa::ui::hint(labels[i]), i < 5 ? QStringLiteral("HPF") : QStringLiteral("HP"));
    }
    QVERIFY(!sonexa::ui::isBilingual(pane));
  }

  // Installing in English gives English captions and Chinese hints; a label without a pair is left alone.
  void installInEnglish() {
    QWidget window;
    auto* group = new QGroupBox(QStringLiteral("回声延时"), &window);
    auto* other = new QLabel(QStringLiteral("回声高低通"), &window);
    QCOMPARE(sonexa::ui::installLanguageTexts(registryOf(window), 0), 1);
    QCOMPARE(group->title(), QStringLiteral("Echo Delay"));
    QCOMPARE(sonexa::ui::hint(group), QStringLiteral("回声延时"));
    QVERIFY(!sonexa::ui::isBilingual(other));
    QCOMPARE(other->text(), QStringLiteral("回声高低通"));
  }
};

QTEST_MAIN(LanguageTest)
#include "tst_language.moc"
