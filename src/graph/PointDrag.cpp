// Point dragging rules. Positions are in plot coordinates (the points and the plot share their parent);
// the drag keeps a point's centre on the plot, between 19.5 Hz and 20600 Hz and -24 and +12 dB.
#include "graph/PointDrag.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "model/ValueEncoding.h"

namespace sonexa::graph {

namespace {

// How a page holds its points while dragged: points above `lastBand` are its filters (they move only
// horizontally) or its unused points (they do not move at all); the others stop while "EQ PASS" shows.
struct SheetRule {
  int lastBand = 0;
  bool othersFrozen = false;  // points above lastBand do not move at all
  bool passStopsAll = false;  // "EQ PASS" stops every point, not only the bands
};

std::optional<SheetRule> RuleOf(int sheet) {
  switch (sheet) {
    case kSheetMusic:
      return SheetRule{14, false, true};
    case kSheetMicrophone:
      return SheetRule{19, false, false};
    case kSheetEffect:
      return SheetRule{6, false, false};
    case kSheetOutput:
      return SheetRule{9, false, false};
    case kSheetHiddenEq:
      return SheetRule{4, true, false};
    case kSheetDynamicEq:
      return SheetRule{2, true, false};
    default:
      return std::nullopt;
  }
}

}  // namespace

DragStep StepPointDrag(const DragInput& in) {
  DragStep step;
  int dx = in.dx;
  int dy = in.dy;
  if (const std::optional<SheetRule> rule = RuleOf(in.sheet)) {
    const bool beyond = in.index > rule->lastBand;
    if (beyond) {
      dy = 0;
      if (rule->othersFrozen) dx = 0;
    }
    if (in.eqPassShown && (rule->passStopsAll || !beyond)) {
      step.stopped = true;
      step.place = in.place;
      return step;
    }
  }

  const GraphCoordinates& plot = in.plot;
  int left = in.place.left + dx;
  int top = std::clamp(in.place.top + dy, -kPointHalf, plot.height - kPointHalf);
  if (left < plot.FreqToX(kLowestDragHz) - kPointHalf)
    left = RoundHalfEven(plot.FreqToX(kLowestDragHz)) - kPointHalf;

  // Far right of the plot the frequency outgrows an int: round it as a double (halves to even).
  const double rounded = std::nearbyint(plot.XToFreq(left + kPointHalf));
  float frequency = static_cast<float>(rounded);
  if (rounded > kHighestDragHz) {
    frequency = kHighestDragHz;
    left = RoundHalfEven(plot.FreqToX(kHighestDragHz) - kPointHalf);
  }
  float gain = static_cast<float>(plot.YToDb(top + kPointHalf));
  gain = std::clamp(gain, static_cast<float>(kDbBottom), static_cast<float>(kDbTop));
  if (in.sheet == kSheetDynamicEq && gain < kDynamicEqLowestDb) {
    gain = kDynamicEqLowestDb;
    top = RoundHalfEven(plot.DbToY(kDynamicEqLowestDb) - kPointHalf);
  }

  step.place = {left, top};
  step.frequency = frequency;
  step.gain = gain;
  step.pendingFrequencyRaw = static_cast<int>(TextToRaw(kKindEqFrequency, frequency));
  step.pendingGainRaw = static_cast<int>(TextToRaw(kKindEqGain, gain));
  step.pushDue = step.pendingFrequencyRaw != in.shownFrequencyRaw || step.pendingGainRaw != in.shownGainRaw;
  return step;
}

DragPush PlanDragPush(int pendingFrequencyRaw, int pendingGainRaw, int shownFrequencyRaw, int shownGainRaw) {
  return {pendingFrequencyRaw != shownFrequencyRaw, pendingGainRaw != shownGainRaw};
}

int QAdjustStep(int dragStartX, int x, bool rightHeld, bool qAdjustMode, int dragIndex) {
  if (!rightHeld || !qAdjustMode || dragIndex >= kQAdjustPoints) return kStepNone;
  if (x - dragStartX >= kQStepPixels) return kStepUp;
  if (dragStartX - x >= kQStepPixels) return kStepDown;
  return kStepNone;
}

bool OutputLockHolds(int sheet, int outputEqMode) {
  return sheet == kSheetOutput && outputEqMode == 0;
}

ParamAddress PointBandAddress(int block, int index, int field) {
  if (block < 0 || block >= kBlockCount) return kNoAddress;
  return MakeAddress(block, EqBandAddress(EqBaseTable[static_cast<std::size_t>(block)], index, field));
}

PointPressPlan PlanPointPress(PointButton button, int index, int block, bool windowShown, bool outputLocked) {
  PointPressPlan plan;
  if (!windowShown) return plan;
  plan.clearQAdjust = true;
  switch (button) {
    case PointButton::Left:
      if (outputLocked) {
        plan.dragging = false;
      } else if (index >= kHighPassPoint) {
        if (FilterIndexesOf(block)) {
          plan.redrawSlot = EqBandCountTable[static_cast<std::size_t>(block)] + index - kHighPassPoint;
        }
      } else {
        plan.selectEdit = PointBandAddress(block, index, kEqFrequency);
      }
      break;
    case PointButton::Right:
      plan.dragging = false;
      plan.dragStartOnPlot = true;
      if (!outputLocked) {
        plan.selectEdit = PointBandAddress(block, index, kEqPeakQ);
        plan.qAdjustOnEdit = true;
      }
      break;
    case PointButton::Other:
      plan.dragging = false;
      break;
  }
  return plan;
}

PointReleasePlan PlanPointRelease(PointButton button, int index, int block, bool dragging,
                                  bool outputLocked) {
  PointReleasePlan plan;
  if (button != PointButton::Left) return plan;
  plan.clearQAdjust = true;
  if (!dragging) return plan;
  plan.endDrag = true;
  if (index < kHighPassPoint && !outputLocked) plan.selectEdit = PointBandAddress(block, index, kEqFrequency);
  return plan;
}

}  // namespace sonexa::graph
