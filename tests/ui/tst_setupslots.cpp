// The A/B setup slots in the real window: a switch writes only the words that differ, as one undoable step
// whose undo makes the other slot live again; the status shows the switch's progress; the graph draws the
// other setup's curve; a slot saves as a parameter file that loads back.

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>
#include <memory>

#include "graph/qt/GraphArea.h"
#include "model/ParameterMap.h"
#include "presets/ParameterFolder.h"
#include "support/UiRig.h"
#include "ui/Style.h"
#include "ui/compare/SetupSlotsController.h"

using namespace sonexa;
using namespace sonexa::ui;
using testsupport::Write;

namespace {

ParamAddress MusicBand(int band, int field) {
  return MakeAddress(0, EqBandAddress(EqBaseTable[0], band, field));
}

}  // namespace

class TestSetupSlots : public QObject {
  Q_OBJECT

  std::unique_ptr<testsupport::UiRig> rig_;

  SetupSlotsController& setups() { return rig_->program().setups; }
  EditHistory& history() { return rig_->program().history; }
  QToolButton* button(int slot) {
    return rig_->find<QToolButton>(slot == kSlotA ? "SetupABtn" : "SetupBBtn");
  }
  QString status() { return rig_->text("SetupStatusLabel"); }
  void type(const char* name, const QString& text) {
    rig_->type(rig_->find<QLineEdit>(name), text);
    history().endRun();
  }
  QList<Write> sent() {
    rig_->holdTicks(40);
    return rig_->writes();
  }
  // A holds the music EQ as it starts; B has two gains changed.
  void tuneTwoSetups() {
    button(kSlotA)->click();
    button(kSlotB)->click();
    type("MusGainEdit3", QStringLiteral("-3"));
    type("MusGainEdit5", QStringLiteral("2"));
    sent();
  }

 private slots:
  void init() {
    rig_ = std::make_unique<testsupport::UiRig>();
    rig_->goOnline();
    rig_->writes();
  }
  void cleanup() { rig_.reset(); }

  // The first click on a slot makes it live without writing anything; the live slot is drawn pressed.
  void emptySlotTakesTheCurrentSetup() {
    QCOMPARE(buttonLook(button(kSlotA)), ButtonLook::Up);
    button(kSlotA)->click();
    QCOMPARE(setups().setupSlots().active(), kSlotA);
    QCOMPARE(buttonLook(button(kSlotA)), ButtonLook::Down);
    QVERIFY(rig_->program().window.views().graph.area->plot()->compareCurve().isEmpty());
    button(kSlotB)->click();
    QCOMPARE(buttonLook(button(kSlotA)), ButtonLook::Up);
    QCOMPARE(buttonLook(button(kSlotB)), ButtonLook::Down);
    QCOMPARE(sent(), QList<Write>());
    QVERIFY(!history().stack().canUndo());
  }

  // Back to A: exactly the two words that differ, paced, as one step named after the slot; undone, B is
  // live again and its words go back; redone, A once more.
  void switchWritesTheDifferenceAsOneStep() {
    tuneTwoSetups();
    const int undoable = history().stack().count();
    button(kSlotA)->click();
    QCOMPARE(status(), QStringLiteral("切换到设置 A: 1/2"));
    const QList<Write> forward{{MusicBand(2, kEqGain), 120}, {MusicBand(4, kEqGain), 120}};
    QCOMPARE(sent(), forward);
    setups().progressTick();
    QCOMPARE(status(), QStringLiteral("已切换到设置 A (2 个参数)"));
    QCOMPARE(history().stack().count(), undoable + 1);
    QCOMPARE(history().undoText(), QStringLiteral("撤销: 切换到设置 A"));
    QCOMPARE(rig_->find<QLineEdit>("MusGainEdit3")->text(), QStringLiteral("0.0dB"));
    QCOMPARE(buttonLook(button(kSlotA)), ButtonLook::Down);

    history().undo();
    QCOMPARE(sent(), (QList<Write>{{MusicBand(4, kEqGain), 130}, {MusicBand(2, kEqGain), 105}}));
    QCOMPARE(setups().setupSlots().active(), kSlotB);
    QCOMPARE(buttonLook(button(kSlotB)), ButtonLook::Down);
    QCOMPARE(rig_->find<QLineEdit>("MusGainEdit3")->text(), QStringLiteral("-3.0dB"));

    history().redo();
    QCOMPARE(sent(), forward);
    QCOMPARE(setups().setupSlots().active(), kSlotA);
    // And B is still what it was: switching to it writes its two words again.
    button(kSlotB)->click();
    QCOMPARE(sent(), (QList<Write>{{MusicBand(2, kEqGain), 105}, {MusicBand(4, kEqGain), 130}}));
  }

  // While both slots hold a setup, the graph draws the other one's curve: flat for A, with B's cut at
  // the band of EQ3 while A is live.
  void graphDrawsTheOtherSetup() {
    tuneTwoSetups();
    const QVector<QPointF>& curve = rig_->program().window.views().graph.area->plot()->compareCurve();
    QCOMPARE(curve.size(), graph::kCurveSize);
    for (const QPointF& p : curve) QVERIFY2(std::abs(p.y()) < 0.01, "the other setup (A) is flat");
    button(kSlotA)->click();
    const auto lowest = std::min_element(curve.begin(), curve.end(),
                                         [](const QPointF& a, const QPointF& b) { return a.y() < b.y(); });
    QVERIFY2(lowest->y() < -2.5, "B's 3 dB cut shows");
    const double eq3 =
        std::stod(RawToText(kKindEqFrequency, rig_->image().deviceAt(MusicBand(2, kEqFrequency))));
    QVERIFY(lowest->x() > eq3 / 1.2 && lowest->x() < eq3 * 1.2);
  }

  // The menu's store replaces the other slot; the save writes a parameter file that reads back as the slot.
  void storeAndSave() {
    tuneTwoSetups();
    rig_->find<QAction>("SetupAStoreAction")->trigger();
    button(kSlotA)->click();
    QCOMPARE(sent(), QList<Write>());  // A holds B's setup now

    rig_->chosenFile = rig_->fileFolder() + QStringLiteral("/compare.Nddt");
    QVERIFY(setups().saveSlot(kSlotB));
    const presets::ReadResult read = presets::ReadParameterFileAt(rig_->chosenFile.toStdString());
    QCOMPARE(int(read.status), int(presets::LoadStatus::Loaded));
    ParameterImage saved;
    for (const WordValue& w : presets::FileWords(read.file.entries)) saved.setDeviceAt(w.at, w.value);
    QCOMPARE(saved.deviceAt(MusicBand(2, kEqGain)), 105);
    QCOMPARE(saved.deviceAt(MusicBand(4, kEqGain)), 130);
    // The file shows in the files' list.
    QVERIFY(rig_->find<QTableWidget>("ValueListEditor1")
                ->findItems(QStringLiteral("compare"), Qt::MatchExactly)
                .size() == 1);
  }

  void textsFollowTheLanguage() {
    button(kSlotA)->click();
    QCOMPARE(button(kSlotB)->toolTip(), QStringLiteral("设置 B: 单击切换, 右击存入或保存"));
    QCOMPARE(rig_->find<QAction>("SetupBStoreAction")->text(), QStringLiteral("把当前设置存入 B"));
    QVERIFY(!rig_->find<QAction>("SetupBSaveAction")->isEnabled());
    QVERIFY(!rig_->find<QAction>("SetupAStoreAction")->isEnabled());
    QVERIFY(rig_->find<QAction>("SetupBStoreAction")->isEnabled());
    rig_->program().languageSwitch.SwitchLanguage(0);
    QCOMPARE(button(kSlotB)->toolTip(),
             QStringLiteral("Setup B: click to switch, right-click to store or save"));
    QCOMPARE(rig_->find<QAction>("SetupASaveAction")->text(),
             QStringLiteral("Save setup A as a parameter file…"));
    QCOMPARE(status(), QStringLiteral("Setup A active (0 settings written)"));
  }
};

QTEST_MAIN(TestSetupSlots)
#include "tst_setupslots.moc"
