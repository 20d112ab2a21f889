// The response graph driven with the mouse, end to end against the simulated processor: dragging a point
// writes its band's frequency or gain one table step at a time, clamped to the plot and to the page's gain
// floor; a right drag steps the Q; other buttons and the outputs in automatic mode start nothing.

#include <QLabel>
#include <QLineEdit>
#include <QtTest>

#include "ProgramRig.h"
#include "graph/qt/GraphArea.h"
#include "model/PageSelection.h"
#include "model/ParameterImage.h"

using namespace sonexa;
using e2e::ProgramRig;
using e2e::SendMouse;
using Write = QPair<int, int>;

namespace {

constexpr int kType = 0, kFrequency = 1, kGain = 2, kPeakQ = 3;

int BandIndex(int block, int band, int field) {
  return EqBandAddress(EqBaseTable[static_cast<std::size_t>(block)], band, field);
}

// A processor whose bands are flat peaking bands at known places.
void FillProcessor(device::SimulatedProcessor& p) {
  for (int band = 0; band < 15; ++band) {
    p.setWord(0, BandIndex(0, band, kType), 1);
    p.setWord(0, BandIndex(0, band, kFrequency), static_cast<uint16_t>(20 + band * 22));
    p.setWord(0, BandIndex(0, band, kGain), 120);
    p.setWord(0, BandIndex(0, band, kPeakQ), 16);
  }
  p.setWord(0, BandIndex(0, 2, kFrequency), 204);  // band 3 at 1000 Hz
  for (int band = 0; band < 3; ++band) p.setWord(1, BandIndex(1, band, kGain), 120);
  p.setWord(0, kManualFlagIndex, 1);
}

}  // namespace

class GraphEndToEnd : public QObject {
  Q_OBJECT

  std::unique_ptr<ProgramRig> rig_;

  QWidget* point(int index) { return rig_->program->window.views().graph.area->point(index); }
  QList<Write> settledWrites() {
    if (!rig_->settle()) qWarning("no keep-alive came back");
    const QList<Write> out = rig_->writes();
    rig_->fromPc.clear();
    return out;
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
    settledWrites();
  }

  // Dragging EP3 to the right writes its frequency one table step at a time, each once; the gain stays.
  void draggingRightStepsTheFrequency() {
    const int address = MakeAddress(0, BandIndex(0, 2, kFrequency));
    const int left = point(2)->x();
    rig_->dragPoint(2, 20, 0);
    const QList<Write> writes = settledWrites();
    QVERIFY(writes.size() >= 5);
    for (int i = 0; i < writes.size(); ++i) QCOMPARE(writes[i], Write(address, 205 + i));
    QCOMPARE(rig_->word(0, BandIndex(0, 2, kFrequency)), 204 + writes.size());
    QCOMPARE(rig_->word(0, BandIndex(0, 2, kGain)), 120);
    QVERIFY(point(2)->x() > left);
    QCOMPARE(rig_->find<QLineEdit>("MusFreEdit3")->text(),
             QString::fromStdString(RawToText(kKindEqFrequency, 204 + writes.size())));
    rig_->program->link.pipeline().SetParameter(MakeAddress(0, BandIndex(0, 2, kFrequency)), 204);
    settledWrites();
    rig_->press("FormMusTabBtn");
  }

  void draggingOutOfThePlotStopsAtItsEdges_data() {
    QTest::addColumn<QString>("tab");
    QTest::addColumn<int>("block");
    QTest::addColumn<int>("dy");
    QTest::addColumn<int>("raw");
    QTest::newRow("above the plot") << "FormMusTabBtn" << 0 << -400 << 180;
    QTest::newRow("below the plot") << "FormMusTabBtn" << 0 << 400 << 0;
    QTest::newRow("dynamic EQ floor") << "FormDYNBtn" << 1 << 400 << 60;
  }
  void draggingOutOfThePlotStopsAtItsEdges() {
    QFETCH(QString, tab);
    QFETCH(int, block);
    QFETCH(int, dy);
    QFETCH(int, raw);
    rig_->press(tab.toLatin1().constData());
    settledWrites();
    rig_->dragPoint(0, 0, dy);
    const QList<Write> writes = settledWrites();
    QVERIFY(!writes.isEmpty());
    QCOMPARE(writes.last(), Write(MakeAddress(block, BandIndex(block, 0, kGain)), raw));
    QCOMPARE(rig_->word(block, BandIndex(block, 0, kGain)), raw);
    // The point's centre rests on the plot's top or bottom row (or the -12 dB row).
    const QRect plot = rig_->program->window.views().graph.area->plot()->geometry();
    const int centre = point(0)->y() + 7;
    QVERIFY2(centre >= plot.top() - 1 && centre <= plot.bottom() + 1, qPrintable(QString::number(centre)));
    rig_->program->link.pipeline().SetParameter(MakeAddress(block, BandIndex(block, 0, kGain)), 120);
    settledWrites();
  }

  // A right press makes the band's Q the current edit; each 3 pixels moved right with the button held
  // step the Q once, and moving back steps it down.
  void rightDragStepsTheQ() {
    QWidget* p = point(1);
    const int address = MakeAddress(0, BandIndex(0, 1, kPeakQ));
    const QPoint at(7, 7);
    SendMouse(p, QEvent::MouseButtonPress, at, Qt::RightButton, Qt::RightButton);
    QCOMPARE(rig_->program->editor.CurrentEdit(), rig_->find("MusQEdit2"));
    QVERIFY(rig_->program->graph.qAdjustMode());
    for (int x = 1; x <= 7; ++x) {
      SendMouse(p, QEvent::MouseMove, at + QPoint(x, 0), Qt::NoButton, Qt::RightButton);
      rig_->waitForAnswers();
    }
    QCOMPARE(settledWrites(), (QList<Write>{{address, 17}, {address, 18}}));
    for (int x = 6; x >= 3; --x) {
      SendMouse(p, QEvent::MouseMove, at + QPoint(x, 0), Qt::NoButton, Qt::RightButton);
      rig_->waitForAnswers();
    }
    QCOMPARE(settledWrites(), (QList<Write>{{address, 17}}));
    SendMouse(p, QEvent::MouseButtonRelease, at + QPoint(3, 0), Qt::RightButton, Qt::NoButton);
    QVERIFY(!rig_->program->graph.qAdjustMode());
    QCOMPARE(rig_->program->editor.CurrentEdit(), rig_->find("MusQEdit2"));
    QCOMPARE(rig_->word(0, BandIndex(0, 1, kPeakQ)), 17);
  }

  void middlePressStartsNothing() {
    QWidget* p = point(4);
    const QPoint before = p->pos();
    SendMouse(p, QEvent::MouseButtonPress, QPoint(7, 7), Qt::MiddleButton, Qt::MiddleButton);
    QVERIFY(!rig_->program->drag.dragging);
    SendMouse(p, QEvent::MouseMove, QPoint(30, 30), Qt::NoButton, Qt::MiddleButton);
    SendMouse(p, QEvent::MouseButtonRelease, QPoint(30, 30), Qt::MiddleButton, Qt::NoButton);
    QCOMPARE(p->pos(), before);
    QCOMPARE(settledWrites(), QList<Write>());
  }

  // In automatic mode the outputs page's points stay where they are.
  void automaticModeFreezesTheOutputPoints() {
    rig_->press("FormMAINTabBtn");
    rig_->press("AutoModeBtn");
    settledWrites();
    const QPoint before = point(0)->pos();
    rig_->dragPoint(0, 15, -30);
    QCOMPARE(point(0)->pos(), before);
    QCOMPARE(settledWrites(), QList<Write>());
    rig_->press("ManulModeBtn");
    settledWrites();
  }
};

QTEST_MAIN(GraphEndToEnd)
#include "tst_graph.moc"
