// Undo and redo through the real window, and one-way showing: each step is checked by the words that
// leave on the line and by what the page shows. The history's quiet second runs on a clock the test
// drives, so nothing here sleeps.

#include <QLineEdit>
#include <QToolButton>
#include <QtTest>
#include <memory>

#include "model/EqDefaults.h"
#include "model/ParameterMap.h"
#include "presets/ParameterFolder.h"
#include "support/UiRig.h"
#include "ui/history/EditHistory.h"

using namespace sonexa;
using namespace sonexa::ui;
using testsupport::Write;

namespace {

int BandAddress(int block, int band, int field) {
  return MakeAddress(block, EqBandAddress(EqBaseTable[static_cast<size_t>(block)], band, field));
}

}  // namespace

class TestHistory : public QObject {
  Q_OBJECT

  std::unique_ptr<testsupport::UiRig> rig_;
  qint64 now_ = 0;

  EditHistory& history() { return rig_->program().history; }
  QUndoStack& stack() { return history().stack(); }
  QLineEdit* edit(const char* name) { return rig_->find<QLineEdit>(name); }
  void arrow(const char* name, int key) {
    QLineEdit* e = edit(name);
    rig_->program().editor.onEditClicked(e);
    QTest::keyClick(e, static_cast<Qt::Key>(key));
  }

 private slots:
  void init() {
    rig_ = std::make_unique<testsupport::UiRig>();
    now_ = 0;
    history().setClock([this] { return now_; });
    rig_->goOnline();
    rig_->writes();
  }
  void cleanup() { rig_.reset(); }

  // A page refresh fills the controls one way: no handler stores or sends anything.
  void refreshStoresAndSendsNothing() {
    int stores = 0;
    rig_->model().Subscribe([&](const ModelChange& c) {
      if (c.kind == ChangeKind::Parameter || c.kind == ChangeKind::Words) ++stores;
    });
    // A view value the bar cannot show and a Q above the table: shown as they are, never stored back.
    rig_->image().setDevice(0, EqBandAddress(10, 2, kEqPeakQ), 250);
    rig_->model().Notify({ChangeKind::PageChanged, ChangeCause::Selection, -1, 0, kRefreshAll});
    for (int tab = 0; tab <= 9; ++tab) rig_->program().navigation.onPageTabClicked(tab);
    rig_->program().navigation.onPageTabClicked(0);
    QCOMPARE(stores, 0);
    QCOMPARE(rig_->writes(), QList<Write>());
    QCOMPARE(rig_->image().view(0, EqBandAddress(10, 2, kEqPeakQ)), 250);
    QVERIFY(!stack().canUndo());
  }

  // Arrow steps of one box within a second are one step; a second of quiet starts the next one.
  void arrowRunMergesUntilQuiet() {
    const int gain = BandAddress(0, 2, kEqGain);
    arrow("MusGainEdit3", Qt::Key_Up);
    now_ += 300;
    arrow("MusGainEdit3", Qt::Key_Up);
    now_ += 300;
    arrow("MusGainEdit3", Qt::Key_Up);
    QCOMPARE(stack().count(), 1);
    QCOMPARE(rig_->image().deviceAt(gain), 123);
    now_ += 1000;
    arrow("MusGainEdit3", Qt::Key_Down);
    QCOMPARE(stack().count(), 2);
    rig_->holdTicks(10);
    rig_->writes();

    history().undo();
    history().undo();
    rig_->holdTicks(10);
    // Each undo writes only the one word it changes.
    QCOMPARE(rig_->writes(), (QList<Write>{{gain, 123}, {gain, 120}}));
    QCOMPARE(rig_->image().deviceAt(gain), 120);
    QCOMPARE(edit("MusGainEdit3")->text(), QStringLiteral("0.0dB"));
    QVERIFY(!stack().canUndo());

    history().redo();
    rig_->holdTicks(10);
    QCOMPARE(rig_->writes(), (QList<Write>{{gain, 123}}));
    QCOMPARE(edit("MusGainEdit3")->text(), QStringLiteral("0.6dB"));
  }

  // A run of one box that ends where it started leaves no step.
  void runBackToTheStartLeavesNoStep() {
    arrow("MusGainEdit3", Qt::Key_Up);
    arrow("MusGainEdit3", Qt::Key_Down);
    QCOMPARE(stack().count(), 0);
  }

  void tooltipsNameTheStepInTheCurrentLanguage() {
    arrow("MusGainEdit3", Qt::Key_Down);
    QToolButton* undo = rig_->find<QToolButton>("UndoBtn");
    QToolButton* redo = rig_->find<QToolButton>("RedoBtn");
    QVERIFY(undo->isEnabled());
    QVERIFY(!redo->isEnabled());
    QCOMPARE(undo->toolTip(), QStringLiteral("撤销: 音乐 EQ3 增益 -0.2dB"));
    rig_->program().languageSwitch.SwitchLanguage(0);
    QCOMPARE(undo->toolTip(), QStringLiteral("Undo: Music EQ3 gain -0.2dB"));
    undo->click();
    QVERIFY(!undo->isEnabled());
    QCOMPARE(redo->toolTip(), QStringLiteral("Redo: Music EQ3 gain -0.2dB"));
  }

  // Undoing a step of another page shows that page first.
  void undoShowsTheStepsPage() {
    rig_->press("FormMICBTabBtn");
    arrow("MicGainEdit1", Qt::Key_Up);
    rig_->press("FormMusTabBtn");
    QCOMPARE(rig_->page().CurrentTab, 0);
    rig_->holdTicks(10);
    rig_->writes();
    history().undo();
    QCOMPARE(rig_->page().CurrentTab, 3);
    QCOMPARE(rig_->selection().CurrentMicBlock, 3);
    rig_->holdTicks(10);
    QCOMPARE(rig_->writes(), (QList<Write>{{BandAddress(3, 0, kEqGain), 120}}));
  }

  // An EQ reset is one step; undoing it writes back exactly the words the reset changed.
  void resetIsOneStep() {
    arrow("MusGainEdit1", Qt::Key_Up);
    now_ += 2000;
    arrow("MusFreEdit4", Qt::Key_Right);
    rig_->holdTicks(10);
    rig_->writes();
    rig_->press("EQResetBtn");
    rig_->holdTicks(200);
    QCOMPARE(rig_->writes().size(), 75);
    QCOMPARE(stack().count(), 3);
    history().undo();
    rig_->holdTicks(20);
    QCOMPARE(rig_->writes(), (QList<Write>{{BandAddress(0, 3, kEqFrequency), 74}, {BandAddress(0, 0, kEqGain), 121}}));
    QCOMPARE(edit("MusGainEdit1")->text(), QStringLiteral("0.2dB"));
  }

  // A set of words applied as one step (the remote API, an EQ fit) is undone as one.
  void applyStepIsOneUndoableStep() {
    const std::vector<WordValue> words = {{BandAddress(0, 0, kEqGain), 100}, {BandAddress(0, 1, kEqGain), 130}};
    const auto records = history().applyStep(words, ChangeCause::Remote, QStringLiteral("phone"));
    QCOMPARE(records.size(), std::size_t(2));
    rig_->holdTicks(10);
    QCOMPARE(rig_->writes(), (QList<Write>{{words[0].at, 100}, {words[1].at, 130}}));
    QCOMPARE(history().undoText(), QStringLiteral("撤销: phone"));
    QCOMPARE(edit("MusGainEdit2")->text(), QStringLiteral("2.0dB"));
    history().undo();
    rig_->holdTicks(10);
    QCOMPARE(rig_->writes(), (QList<Write>{{words[1].at, 120}, {words[0].at, 120}}));
  }

  // A download replaces the processor's state: nothing before it can be undone.
  void downloadClearsTheHistory() {
    arrow("MusGainEdit3", Qt::Key_Up);
    QVERIFY(stack().canUndo());
    rig_->model().Notify({ChangeKind::Everything, ChangeCause::Download});
    QVERIFY(!stack().canUndo());
    QVERIFY(!rig_->find<QToolButton>("UndoBtn")->isEnabled());
  }

  // Offline an undo stores and marks the change unsent; nothing goes on the line.
  void offlineUndoMarksUnsent() {
    rig_->model().stores().Downloaded = true;
    arrow("MusGainEdit3", Qt::Key_Up);
    rig_->link().LinkLost();
    rig_->writes();
    rig_->model().SetUnsentChanges(false);
    history().undo();
    QCOMPARE(rig_->writes(), QList<Write>());
    QVERIFY(rig_->model().UnsentChanges());
    QCOMPARE(rig_->image().deviceAt(BandAddress(0, 2, kEqGain)), 120);
  }

  // A parameter file loaded offline shows on the page at once, and its load is one step.
  void fileLoadedOfflineShowsAtOnce() {
    rig_->link().LinkLost();
    ParameterImage saved = rig_->model().image();
    saved.setDevice(0, EqBandAddress(10, 4, kEqGain), 90);
    QCOMPARE(presets::SaveParameterFile(rig_->fileFolder().toStdString(), "loud", saved).status, presets::SaveStatus::Saved);
    rig_->program().presets.setFileFolder(rig_->fileFolder().toStdString());
    rig_->program().presets.FillFileList();
    rig_->find<QLineEdit>("FileEdit")->setText(QStringLiteral("loud"));
    rig_->press("RzBmpButton119");
    QCOMPARE(edit("MusGainEdit5")->text(), QStringLiteral("-6.0dB"));
    QCOMPARE(stack().count(), 1);
    history().undo();
    QCOMPARE(edit("MusGainEdit5")->text(), QStringLiteral("0.0dB"));
  }
};

QTEST_MAIN(TestHistory)
#include "tst_history.moc"
