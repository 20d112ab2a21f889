// Point dragging tests: where a dragged point stops, which raw values it pushes, the page rules (filters
// horizontal only, EQ PASS, unused points), the Q steps of a right-button drag and what presses start.
#include <QtTest>

#include "graph/PointDrag.h"
#include "model/ValueEncoding.h"

using namespace sonexa;
using namespace sonexa::graph;

namespace {

// Checks the rules for dragging points on the graph as plain calculations, with no window or
// mouse. Drag builds the input for one move from a fixed start, StepPointDrag turns it into a new
// place with pending raw values, and PlanDragPush says which of those differ from the shown ones.
// Further tests cover the Q steps of a right-button drag and the plans for presses and releases.
// The functions get all their state as arguments, so tests that follow a whole drag carry the
// place, shown values or start point from call to call themselves.
GraphCoordinates Plot() {
  return GraphCoordinates::OfSize(883, 268);
}

// EP3 placed on 1000 Hz and 0 dB: centre (522.45, 89) -> left 515, top 82.
constexpr PointPlace kAt1kHz{515, 82};

// The shown raw values keep their defaults here. A test that depends on what has already been
// pushed sets them itself.
DragInput Drag(int sheet, int index, int dx, int dy, bool eqPass = false) {
  DragInput in;
  in.sheet = sheet;
  in.index = index;
  in.place = kAt1kHz;
  in.dx = dx;
  in.dy = dy;
  in.plot = Plot();
  in.eqPassShown = eqPass;
  return in;
}

}  // namespace

class TestPointDrag : public QObject {
  Q_OBJECT

 private slots:
  void limits_data() {
    QTest::addColumn<int>("sheet");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("dx");
    QTest::addColumn<int>("dy");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("top");
    QTest::addColumn<float>("frequency");
    QTest::addColumn<float>("gain");
    QTest::addColumn<int>("frequencyRaw");
    QTest::addColumn<int>("gainRaw");
    // The point is 14 pixels wide, so its centre is left + 7 and top + 7; top -7 puts the centre
    // on row 0. Even with dx 0 the frequency reads 996 Hz, because the whole-pixel centre is 522
    // and not 522.45. Gain raw counts 0.2 dB steps from -24 dB: (12 + 24) * 5 = 180.
    QTest::newRow("above the plot: centre on the top row, +12.0 dB")
        << 0 << 2 << 0 << -500 << 515 << -7 << 996.0f << 12.0f << 204 << 180;
    QTest::newRow("below the plot: -24.0 dB")
        << 0 << 2 << 0 << 500 << 515 << 261 << 996.0f << -24.0f << 204 << 0;
    // The centre stops at 171 + 7 = 178, the row of -12 dB, and (-12 + 24) * 5 gives raw 60.
    QTest::newRow("dynamic EQ stops at -12 dB")
        << 8 << 1 << 0 << 500 << 515 << 171 << 996.0f << -12.0f << 204 << 60;
    // 20600 Hz lies at about x 865.7, so the centre stops on 866 and the left edge on 859, short
    // of the plot's right end.
    QTest::newRow("far right: 20600 Hz")
        << 0 << 2 << 2000 << 0 << 859 << 82 << 20600.0f << 0.0f << 361 << 120;
    QTest::newRow("far left: centre on 19.5 Hz, read as 20 Hz (index 1)")
        << 0 << 2 << -2000 << 0 << 69 << 82 << 20.0f << 0.0f << 1 << 120;
  }
  void limits() {
    QFETCH(int, sheet);
    QFETCH(int, index);
    QFETCH(int, dx);
    QFETCH(int, dy);
    QFETCH(int, left);
    QFETCH(int, top);
    QFETCH(float, frequency);
    QFETCH(float, gain);
    QFETCH(int, frequencyRaw);
    QFETCH(int, gainRaw);
    const DragStep step = StepPointDrag(Drag(sheet, index, dx, dy));
    QVERIFY(!step.stopped);
    QCOMPARE(step.place, (PointPlace{left, top}));
    QCOMPARE(step.frequency, frequency);
    QCOMPARE(step.gain, gain);
    QCOMPARE(step.pendingFrequencyRaw, frequencyRaw);
    QCOMPARE(step.pendingGainRaw, gainRaw);
    // A push is due in all these rows, even where only one of the two values has moved.
    QVERIFY(step.pushDue);
  }

  void pageRules_data() {
    QTest::addColumn<int>("sheet");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("eqPass");
    QTest::addColumn<bool>("stopped");
    QTest::addColumn<int>("movedX");
    QTest::addColumn<int>("movedY");
    // Index n is point EP(n + 1), while 20 and 21 are the high-pass and low-pass points. Every row
    // asks for a move of 10 and 30 pixels, so the last two columns show what the rule lets
    // through.
    QTest::newRow("music band moves freely") << 0 << 2 << false << false << 10 << 30;
    QTest::newRow("music HPF only horizontally") << 0 << 20 << false << false << 10 << 0;
    QTest::newRow("music LPF only horizontally") << 0 << 21 << false << false << 10 << 0;
    QTest::newRow("music band frozen by EQ PASS") << 0 << 2 << true << true << 0 << 0;
    // On the music sheet EQ PASS also freezes the filters. On the other sheets listed with it
    // shown, the filters keep moving.
    QTest::newRow("music HPF frozen by EQ PASS") << 0 << 20 << true << true << 0 << 0;
    QTest::newRow("microphone HPF moves under EQ PASS") << 1 << 20 << true << false << 10 << 0;
    QTest::newRow("microphone EP20 frozen by EQ PASS") << 1 << 19 << true << true << 0 << 0;
    QTest::newRow("effects LPF moves under EQ PASS") << 2 << 21 << true << false << 10 << 0;
    QTest::newRow("effects EP7 frozen by EQ PASS") << 2 << 6 << true << true << 0 << 0;
    QTest::newRow("outputs HPF only horizontally") << 3 << 20 << false << false << 10 << 0;
    QTest::newRow("outputs EP10 frozen by EQ PASS") << 3 << 9 << true << true << 0 << 0;
    QTest::newRow("hidden EQ EP5 moves freely") << 4 << 4 << false << false << 10 << 30;
    QTest::newRow("hidden EQ EP6 does not move") << 4 << 5 << false << false << 0 << 0;
    // EP4 stays put without being stopped, although EQ PASS is shown. Not moving an unused point
    // and stopping the drag are separate results.
    QTest::newRow("dynamic EQ EP4 does not move") << 8 << 3 << true << false << 0 << 0;
    QTest::newRow("dynamic EQ EP3 frozen by EQ PASS") << 8 << 2 << true << true << 0 << 0;
    // With no rule for the sheet, even the high-pass point moves vertically and EQ PASS has no
    // effect.
    QTest::newRow("another sheet has no rule") << 5 << 20 << true << false << 10 << 30;
  }
  void pageRules() {
    QFETCH(int, sheet);
    QFETCH(int, index);
    QFETCH(bool, eqPass);
    QFETCH(bool, stopped);
    QFETCH(int, movedX);
    QFETCH(int, movedY);
    const DragStep step = StepPointDrag(Drag(sheet, index, 10, 30, eqPass));
    QCOMPARE(step.stopped, stopped);
    QCOMPARE(step.place, (PointPlace{kAt1kHz.left + movedX, kAt1kHz.top + movedY}));
    if (stopped) QVERIFY(!step.pushDue);
  }

  void filterOnTheZeroLineKeepsZeroGain() {
    // The 25 pixels down are dropped for a filter, so its centre stays on row 89, which reads 0.0
    // dB, raw 120.
    const DragStep step = StepPointDrag(Drag(kSheetMusic, kHighPassPoint, -40, 25));
    QCOMPARE(step.gain, 0.0f);
    QCOMPARE(step.pendingGainRaw, 120);
  }

  void draggingRightStepsOneTableEntryAtATime() {
    // EP3 from 1000 Hz to the right, pixel by pixel, as the refresh tick pushes each change.
    DragInput in = Drag(kSheetMusic, 2, 0, 0);
    // The drag starts with the values already shown, so the first push is only due once the point
    // reaches another table entry.
    in.shownFrequencyRaw = 204;
    in.shownGainRaw = 120;
    for (int moved = 1; moved <= 200; ++moved) {
      in.dx = 1;
      const DragStep step = StepPointDrag(in);
      in.place = step.place;
      // One pixel is a change of about 0.9 percent, which is not always enough for the next entry.
      if (!step.pushDue) continue;
      QCOMPARE(step.pendingFrequencyRaw, in.shownFrequencyRaw + 1);
      QCOMPARE(step.pendingGainRaw, in.shownGainRaw);
      const DragPush push =
          PlanDragPush(step.pendingFrequencyRaw, step.pendingGainRaw, in.shownFrequencyRaw, in.shownGainRaw);
      QVERIFY(push.frequency);
      QVERIFY(!push.gain);
      // This stands for the refresh after a push. Without it the next step would still be compared
      // with the old entry and differ by more than one.
      in.shownFrequencyRaw = step.pendingFrequencyRaw;
    }
    // 200 pixels later the shown entry is the one under the point, reached without skipping any.
    const double centre = in.place.left + kPointHalf;
    // The centre has moved from 522 to 722, about 5.8 kHz. Rounding to whole hertz before the
    // lookup gives the entry for the frequency as displayed.
    QCOMPARE(in.shownFrequencyRaw, int(TextToRaw(kKindEqFrequency, std::nearbyint(Plot().XToFreq(centre)))));
    QVERIFY(in.shownFrequencyRaw > 204 + 80);
  }

  void qSteps_data() {
    QTest::addColumn<QList<int>>("path");
    QTest::addColumn<QList<int>>("steps");
    QTest::addColumn<int>("index");
    // In the steps, 1 is up, 11 is down and 0 is none. A step needs 3 pixels from the start, which
    // then moves to the current place: 3 steps, 6 steps again, and 7 is only 1 pixel further.
    QTest::newRow("right to 7 px steps up at 3 and 6")
        << QList<int>{1, 2, 3, 4, 5, 6, 7} << QList<int>{0, 0, 1, 0, 0, 1, 0} << 1;
    // After the step at 6, going back over 5 and 4 is too short, and 3 is the first place a full 3
    // pixels lower.
    QTest::newRow("and back to 3 px steps down once")
        << QList<int>{1, 2, 3, 4, 5, 6, 7, 6, 5, 4, 3} << QList<int>{0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 11} << 1;
    QTest::newRow("EP16 takes no part") << QList<int>{3, 6, 9} << QList<int>{0, 0, 0} << 15;
    QTest::newRow("EP15 does") << QList<int>{-3, -6} << QList<int>{11, 11} << 14;
  }
  void qSteps() {
    QFETCH(QList<int>, path);
    QFETCH(QList<int>, steps);
    QFETCH(int, index);
    int start = 0;  // the press, in plot x relative to it
    for (int i = 0; i < path.size(); ++i) {
      const int step = QAdjustStep(start, path[i], true, true, index);
      QCOMPARE(step, steps[i]);
      // QAdjustStep keeps no state, so the caller must move the start after each step. Otherwise
      // every further pixel would step again.
      if (step != kStepNone) start = path[i];
    }
  }

  void qStepsNeedTheRightButtonAndTheAdjustMode() {
    // Five pixels would be enough for a step, so only the missing condition holds it back.
    QCOMPARE(QAdjustStep(0, 5, false, true, 1), kStepNone);
    QCOMPARE(QAdjustStep(0, 5, true, false, 1), kStepNone);
    QCOMPARE(QAdjustStep(0, 5, true, true, 300), kStepNone);  // a volume mark drag
  }

  void presses_data() {
    QTest::addColumn<int>("button");  // 0 left, 1 right, 2 middle
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("block");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<bool>("dragging");
    QTest::addColumn<int>("redrawSlot");
    QTest::addColumn<int>("selectEdit");
    QTest::addColumn<bool>("qAdjust");
    // In this table -1 means no slot to redraw or no edit to select.
    QTest::newRow("music HPF shows slot 15") << 0 << 20 << 0 << false << true << 15 << -1 << false;
    QTest::newRow("music LPF shows slot 16") << 0 << 21 << 0 << false << true << 16 << -1 << false;
    QTest::newRow("microphone HPF shows slot 20") << 0 << 20 << 2 << false << true << 20 << -1 << false;
    QTest::newRow("microphone LPF shows slot 21") << 0 << 21 << 2 << false << true << 21 << -1 << false;
    QTest::newRow("outputs HPF shows slot 10") << 0 << 20 << 6 << false << true << 10 << -1 << false;
    QTest::newRow("outputs LPF shows slot 11") << 0 << 21 << 6 << false << true << 11 << -1 << false;
    // The same filter index leads to different slots depending on the block, and block 1 has none,
    // though the drag still starts.
    QTest::newRow("dynamic EQ has no filter slot") << 0 << 20 << 1 << false << true << -1 << -1 << false;
    QTest::newRow("left on EP3 selects its frequency edit")
        << 0 << 2 << 0 << false << true << -1 << 21 << false;
    // A right press on a band starts Q adjustment instead of a drag, so dragging stays false.
    QTest::newRow("right on EP2 selects its Q edit") << 1 << 1 << 0 << false << false << -1 << 18 << true;
    QTest::newRow("right on dynamic EQ EP2 selects its Q edit")
        << 1 << 1 << 1 << false << false << -1 << MakeAddress(1, 15) << true;
    QTest::newRow("middle button starts nothing") << 2 << 2 << 0 << false << false << -1 << -1 << false;
    QTest::newRow("automatic outputs: left does nothing")
        << 0 << 2 << 6 << true << false << -1 << -1 << false;
    QTest::newRow("automatic outputs: HPF does nothing")
        << 0 << 20 << 6 << true << false << -1 << -1 << false;
    QTest::newRow("automatic outputs: right does nothing")
        << 1 << 2 << 6 << true << false << -1 << -1 << false;
  }
  void presses() {
    QFETCH(int, button);
    QFETCH(int, index);
    QFETCH(int, block);
    QFETCH(bool, locked);
    QFETCH(bool, dragging);
    QFETCH(int, redrawSlot);
    QFETCH(int, selectEdit);
    QFETCH(bool, qAdjust);
    const PointButton buttons[] = {PointButton::Left, PointButton::Right, PointButton::Other};
    const PointPressPlan plan = PlanPointPress(buttons[button], index, block, true, locked);
    QCOMPARE(plan.dragging, dragging);
    // Once the window is shown, every press clears an earlier Q adjustment, including locked ones
    // and the middle button.
    QVERIFY(plan.clearQAdjust);
    QCOMPARE(plan.redrawSlot, redrawSlot);
    QCOMPARE(plan.selectEdit, selectEdit);
    QCOMPARE(plan.qAdjustOnEdit, qAdjust);
    // The start point is taken for the right button even under the lock, where nothing else
    // begins.
    QCOMPARE(plan.dragStartOnPlot, button == 1);
  }

  // The fourth argument says whether the window is shown. Without it even a right press starts a
  // plain drag, and no Q edit is selected.
  void pressBeforeTheWindowIsShownOnlyStartsTheDrag() {
    const PointPressPlan plan = PlanPointPress(PointButton::Right, 2, 0, false, false);
    QVERIFY(plan.dragging);
    QVERIFY(!plan.clearQAdjust);
    QCOMPARE(plan.selectEdit, kNoAddress);
  }

  void outputLock_data() {
    QTest::addColumn<int>("sheet");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("locked");
    // The lock needs both the outputs sheet and mode 0. Its result is what PlanPointPress takes as
    // its last argument.
    QTest::newRow("outputs, automatic") << 3 << 0 << true;
    QTest::newRow("outputs, manual") << 3 << 1 << false;
    QTest::newRow("music, automatic") << 0 << 0 << false;
  }
  void outputLock() {
    QFETCH(int, sheet);
    QFETCH(int, mode);
    QFETCH(bool, locked);
    QCOMPARE(OutputLockHolds(sheet, mode), locked);
  }

  void releases() {
    // Releasing a band selects the same frequency edit as pressing it, number 21 for EP3, while a
    // filter has no edit to select.
    const PointReleasePlan band = PlanPointRelease(PointButton::Left, 2, 0, true, false);
    QVERIFY(band.endDrag);
    QCOMPARE(band.selectEdit, MakeAddress(0, 21));
    const PointReleasePlan filter = PlanPointRelease(PointButton::Left, 20, 0, true, false);
    QVERIFY(filter.endDrag);
    QCOMPARE(filter.selectEdit, kNoAddress);
    // A right press started no drag, so its release ends none, and the Q adjustment stays on after
    // the button is up.
    const PointReleasePlan right = PlanPointRelease(PointButton::Right, 2, 0, true, false);
    QVERIFY(!right.endDrag);
    QVERIFY(!right.clearQAdjust);
  }
};

// No application object is created, which is enough while the tests only call plain functions. A
// test that uses widgets would need a different main macro.
QTEST_APPLESS_MAIN(TestPointDrag)
#include "tst_pointdrag.moc"
