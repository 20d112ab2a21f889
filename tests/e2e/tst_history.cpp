// Undo, redo and the A/B setups end to end against the simulated processor: every kind of step undone
// leaves the processor's memory as it was before, redone as it was after; an A/B switch writes exactly
// the words that differ; a download leaves nothing to undo.

#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QToolButton>
#include <QtTest>

#include "ProgramRig.h"
#include "graph/qt/GraphArea.h"
#include "model/PageSelection.h"
#include "model/ParameterImage.h"
#include "presets/ParameterFolder.h"

using namespace sonexa;
using e2e::ProgramRig;
using Write = QPair<int, int>;

namespace {

int BandIndex(int block, int band, int field) {
  return EqBandAddress(EqBaseTable[static_cast<std::size_t>(block)], band, field);
}

// A processor whose music bands are peaking bands at known places, left and right banks apart.
void FillProcessor(device::SimulatedProcessor& p) {
  for (int band = 0; band < 15; ++band) {
    p.setWord(0, BandIndex(0, band, kEqType), 1);
    p.setWord(0, BandIndex(0, band, kEqFrequency), static_cast<uint16_t>(20 + band * 22));
    p.setWord(0, BandIndex(0, band, kEqGain), static_cast<uint16_t>(110 + band));
    p.setWord(0, BandIndex(0, band, kEqPeakQ), 16);
    p.setWord(0, 85 + BandIndex(0, band, kEqGain) - 10, 125);
  }
  p.setWord(0, kMusicLinkIndex, 0);
  p.setWord(0, kManualFlagIndex, 1);
}

// The processor's setup words: every block of parameters and the input select.
QVector<int> Memory(ProgramRig& rig) {
  QVector<int> words;
  for (int block = 0; block < kDataBlockCount; ++block)
    for (int index = 0; index < kRowCells; ++index) words.append(rig.word(block, index));
  words.append(rig.word(kControlBlock, 20));
  return words;
}

enum class Action { Edit, Drag, Reset, FileLoad, Copy };

}  // namespace

Q_DECLARE_METATYPE(Action)

class HistoryEndToEnd : public QObject {
  Q_OBJECT

  std::unique_ptr<ProgramRig> rig_;

  ui::EditHistory& history() { return rig_->program->history; }
  // Online, nothing queued, the last write answered and the line quiet for a moment (a write leaves the
  // port on the event loop, after the call that made it).
  bool lineFree() {
    auto& link = rig_->program->link.controller();
    qsizetype heard = -1;
    QElapsedTimer quiet;
    return QTest::qWaitFor(
        [&] {
          if (rig_->fromPc.size() != heard) {
            heard = rig_->fromPc.size();
            quiet.start();
            return false;
          }
          return quiet.elapsed() >= 100 && rig_->online() && link.pipeline().Queue().Empty() &&
                 link.linkSignals().AckReceived;
        },
        20000);
  }
  void act(Action action) {
    switch (action) {
      case Action::Edit:
        rig_->type("MusGainEdit3", QStringLiteral("-3"));
        break;
      case Action::Drag:
        rig_->dragPoint(4, 12, -10);
        break;
      case Action::Reset:
        rig_->press("EQResetBtn");
        break;
      case Action::FileLoad: {
        ParameterImage file = rig_->program->model.image();
        file.setDevice(0, BandIndex(0, 6, kEqGain), 90);
        file.setDevice(6, kOutputDelayIndex, 33);
        file.setDevice(2, 0, 7);
        QCOMPARE(presets::SaveParameterFile(rig_->fileFolder.path().toStdString(), "show", file).status,
                 presets::SaveStatus::Saved);
        rig_->find<QLineEdit>("FileEdit")->setText(QStringLiteral("show"));
        rig_->press("RzBmpButton119");
        // The upload takes the link off line for a while.
        (void)QTest::qWaitFor([&] { return !rig_->online(); }, 2000);
        break;
      }
      case Action::Copy:
        rig_->press("SameBtn");
        break;
    }
  }

 private slots:
  void initTestCase() {
    rig_ = std::make_unique<ProgramRig>();
    FillProcessor(rig_->processor());
    QVERIFY(rig_->start());
  }
  void cleanupTestCase() { rig_.reset(); }
  void init() {
    rig_->press("FormMusTabBtn");
    QVERIFY(lineFree());
    history().endRun();
  }

  void undoAndRedoRestoreTheProcessor_data() {
    QTest::addColumn<Action>("action");
    QTest::newRow("typed gain") << Action::Edit;
    QTest::newRow("point drag") << Action::Drag;
    QTest::newRow("EQ reset") << Action::Reset;
    QTest::newRow("parameter file load") << Action::FileLoad;
    QTest::newRow("channel copy") << Action::Copy;
  }
  void undoAndRedoRestoreTheProcessor() {
    QFETCH(Action, action);
    const QVector<int> before = Memory(*rig_);
    const int steps = history().stack().index();
    act(action);
    QVERIFY(lineFree());
    const QVector<int> after = Memory(*rig_);
    QVERIFY2(after != before, "the action changed the processor");
    QCOMPARE(history().stack().index(), steps + 1);

    history().undo();
    QTRY_VERIFY_WITH_TIMEOUT(Memory(*rig_) == before, 10000);
    QVERIFY(lineFree());
    QCOMPARE(Memory(*rig_), before);
    history().redo();
    QVector<int> redone = after;
    if (action == Action::Copy) {
      // The copy sends only the link value and mirrors the copy in the PC's image (whether the processor
      // copies by itself is not known; this one does not). Its redo writes the mirrored words too, so the
      // processor holds what the window shows.
      for (int band = 0; band < 75; ++band) redone[85 + band] = redone[10 + band];
    }
    QTRY_VERIFY_WITH_TIMEOUT(Memory(*rig_) == redone, 10000);
    QVERIFY(lineFree());
    QCOMPARE(Memory(*rig_), redone);
    QCOMPARE(rig_->processor().counters().protocolErrors(), 0);
  }

  // A switch sends exactly the words the two setups differ in, nothing else, and lands on the slot's setup.
  void abSwitchWritesExactlyTheDifference() {
    rig_->press("SetupABtn");
    const QVector<int> a = Memory(*rig_);
    rig_->press("SetupBBtn");
    rig_->type("MusGainEdit1", QStringLiteral("4"));
    rig_->type("MusFreEdit2", QStringLiteral("1000"));
    rig_->type("MusGainEdit9", QStringLiteral("-6"));
    QVERIFY(lineFree());
    const QVector<int> b = Memory(*rig_);
    QList<Write> expected;
    for (int i = 0; i < a.size(); ++i) {
      if (a[i] == b[i]) continue;
      const int block = i / kRowCells;
      expected.append(
          {block < kDataBlockCount ? MakeAddress(block, i % kRowCells) : MakeAddress(kControlBlock, 20),
           a[i]});
    }
    QCOMPARE(expected.size(), 3);

    rig_->fromPc.clear();
    const int frames = rig_->processor().counters().wordWrites;
    rig_->press("SetupABtn");
    QTRY_VERIFY_WITH_TIMEOUT(Memory(*rig_) == a, 10000);
    QVERIFY(lineFree());
    QCOMPARE(rig_->writes(), expected);
    QCOMPARE(rig_->processor().counters().wordWrites, frames + 3);

    rig_->fromPc.clear();
    rig_->press("SetupBBtn");
    QTRY_VERIFY_WITH_TIMEOUT(Memory(*rig_) == b, 10000);
    QVERIFY(lineFree());
    QCOMPARE(rig_->writes().size(), 3);
  }

  // A download (here the one after a preset load) replaces the processor's state: nothing to undo.
  void nothingToUndoAfterADownload() {
    rig_->type("MusGainEdit2", QStringLiteral("1"));
    QVERIFY(lineFree());
    QVERIFY(history().stack().canUndo());
    const int reads = rig_->processor().counters().blockReads;
    rig_->find<QComboBox>("SysModeBox")->setCurrentIndex(3);
    rig_->press("SysLoadModeBtn");
    QTRY_VERIFY_WITH_TIMEOUT(rig_->processor().counters().blockReads >= reads + 30 && rig_->online(), 30000);
    QVERIFY(lineFree());
    QVERIFY(!history().stack().canUndo());
    QVERIFY(!rig_->find<QToolButton>("UndoBtn")->isEnabled());
    const QVector<int> memory = Memory(*rig_);
    rig_->fromPc.clear();
    history().undo();
    QVERIFY(lineFree());
    QCOMPARE(rig_->writes(), QList<Write>());
    QCOMPARE(Memory(*rig_), memory);
  }
};

QTEST_MAIN(HistoryEndToEnd)
#include "tst_history.moc"
