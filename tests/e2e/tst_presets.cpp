// Presets and parameter files end to end against the simulated processor: a file load uploads the whole
// image and the pages show it, a preset load downloads everything again, a preset save names the preset,
// and user mode refuses the save.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

#include "ProgramRig.h"
#include "model/Registers.h"
#include "presets/ParameterFolder.h"

using namespace sonexa;
using e2e::ProgramRig;

class PresetsEndToEnd : public QObject {
  Q_OBJECT

 private slots:
  // Saved, changed on the processor, loaded back: the processor holds the file's values again, the
  // pages show them and nothing else was touched.
  void fileLoadUploadsEverything() {
    device::SimulatorSettings settings;
    settings.inputSelect = 1;
    ProgramRig rig(settings);
    rig.processor().setWord(2, 0, 12);
    rig.processor().setWord(21, 30, 140);
    QVERIFY(rig.start());
    rig.find<QLineEdit>("FileEdit")->setText(QStringLiteral("before the show"));
    rig.press("RzBmpButton120");
    QVERIFY(rig.messages.isEmpty());

    // Someone changes the processor; a new download shows it.
    rig.processor().setWord(2, 0, 30);
    rig.processor().setWord(21, 30, 100);
    rig.processor().setWord(kControlBlock, 20, 3);
    rig.program->link.LinkBtnClick();  // disconnect
    rig.program->link.LinkBtnClick();  // search and download again
    QTRY_VERIFY_WITH_TIMEOUT(rig.online(), 30000);
    QCOMPARE(rig.program->model.image().device(2, 0), 30);

    rig.press("RzBmpButton119");
    QCOMPARE(rig.questions.last(), QStringLiteral("加载模式：before the show ?"));
    QTRY_VERIFY_WITH_TIMEOUT(!rig.online(), 2000);
    QTRY_VERIFY_WITH_TIMEOUT(rig.online(), 30000);
    QCOMPARE(rig.word(2, 0), 12);
    QCOMPARE(rig.word(21, 30), 140);
    QCOMPARE(rig.word(kControlBlock, 20), 1);
    rig.press("FormMICATabBtn");
    QCOMPARE(rig.find<QLabel>("MicInputGainPane")->text(), QStringLiteral("-4dB"));
    QCOMPARE(rig.processor().counters().protocolErrors(), 0);
    QVERIFY(rig.messages.isEmpty());
  }

  // A preset load asks, writes the number and downloads the processor's new memory.
  void presetLoadReloadsEverything() {
    ProgramRig rig;
    QVERIFY(rig.start());
    const int downloads = rig.processor().counters().blockReads;
    auto* list = rig.find<QComboBox>("SysModeBox");
    list->setCurrentIndex(3);
    rig.press("SysLoadModeBtn");
    QCOMPARE(rig.questions.size(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(rig.processor().currentPreset(), 3, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(rig.processor().counters().blockReads >= downloads + 30 && rig.online(), 30000);
    QCOMPARE(list->currentIndex(), 3);
    QCOMPARE(rig.program->model.image().device(kControlBlock, 2), 3);
    QVERIFY(rig.messages.isEmpty());
  }

  void presetSaveNamesThePreset() {
    device::SimulatorSettings settings;
    settings.adminMode = 1;
    ProgramRig rig(settings);
    QVERIFY(rig.start());
    auto* list = rig.find<QComboBox>("SysModeBox");
    list->setCurrentIndex(4);
    rig.find<QLineEdit>("PresetModeEdit")->setText(QStringLiteral("ROCK"));
    rig.fromPc.clear();
    rig.press("SysSaveModeBtn");
    QCOMPARE(rig.questions, QStringList{QStringLiteral("保存当前模式为 5-ROCK?")});
    QTRY_COMPARE_WITH_TIMEOUT(rig.messages, QStringList{QStringLiteral("保存成功!")}, 5000);
    QCOMPARE(rig.processor().preset(4).name, std::string("ROCK"));
    QVERIFY(rig.fromPc.contains(QByteArray::fromStdString(
        std::string(reinterpret_cast<const char*>(EncodePresetSave(4, "ROCK").data()), 29))));
    QCOMPARE(list->itemText(4), QStringLiteral("5-ROCK"));
    QVERIFY(rig.online());
  }

  void userModeRefusesTheSave() {
    device::SimulatorSettings settings;
    settings.adminMode = 0;
    ProgramRig rig(settings);
    QVERIFY(rig.start());
    rig.find<QComboBox>("SysModeBox")->setCurrentIndex(4);
    rig.press("SysSaveModeBtn");
    QCOMPARE(rig.messages, QStringList{QStringLiteral("用户模式无法执行保存操作!")});
    QVERIFY(rig.questions.isEmpty());
    QCOMPARE(rig.processor().counters().presetSaves, 0);
  }
};

QTEST_MAIN(PresetsEndToEnd)
#include "tst_presets.moc"
