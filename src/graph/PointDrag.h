// Editing EQ bands and filters with the graph's points: one mouse-move step of a dragged point, the Q step
// of a right-button drag, and what a press or release on a point starts. Pure rules; the ui applies them
// to its widgets and pushes the raw values through the ordinary value path.
#pragma once

#include "graph/GraphCoordinates.h"
#include "graph/PageGraph.h"
#include "model/PageSelection.h"
#include "model/ParameterImage.h"

namespace sonexa::graph {

// Drag limits.
inline constexpr double kLowestDragHz = 19.5;      // a point's centre stops at this column on the left
inline constexpr float kHighestDragHz = 20600.0f;  // and at this frequency on the right
inline constexpr float kDynamicEqLowestDb = -12.0f;

// One mouse move while a point is dragged. The point follows the mouse by (dx, dy) = mouse position
// minus where the point was grabbed, both in the point's own coordinates.
struct DragInput {
  int sheet = kSheetMusic;  // PageSheet shown
  int index = 0;            // the dragged point, 0..21
  PointPlace place;         // the point's left and top now, in plot coordinates
  int dx = 0;
  int dy = 0;
  GraphCoordinates plot;
  bool eqPassShown = false;   // "EQ PASS" is shown: band points stay (every point on the music page)
  int shownFrequencyRaw = 0;  // raw values last pushed to the band's controls
  int shownGainRaw = 0;
};

struct DragStep {
  bool stopped = false;         // the page's rules hold the point: nothing moves, nothing below is set
  PointPlace place;             // where the point goes
  float frequency = 0;          // DragFrequency, a whole number of hertz
  float gain = 0;               // DragGain, dB
  int pendingFrequencyRaw = 0;  // FrequencyTable index of the frequency
  int pendingGainRaw = 0;       // (gain + 24) x 5, rounded halves to even
  bool pushDue = false;         // a raw value differs from the shown one: the refresh tick runs now
};

DragStep StepPointDrag(const DragInput& input);

// Which dragged values the refresh tick pushes, frequency first.
struct DragPush {
  bool frequency = false;
  bool gain = false;
};
DragPush PlanDragPush(int pendingFrequencyRaw, int pendingGainRaw, int shownFrequencyRaw, int shownGainRaw);

// Q adjustment by horizontal mouse movement over the plot after a right press on a band point: a step code
// (kStepUp, kStepDown or kStepNone) for the mouse at x, measured from dragStartX. Only while the right
// button is held, the Q adjustment is on and the point is one of the first 15.
int QAdjustStep(int dragStartX, int x, bool rightHeld, bool qAdjustMode, int dragIndex);
inline constexpr int kQStepPixels = 3;
inline constexpr int kQAdjustPoints = 15;

// On the outputs page the points do nothing while the output EQ is in automatic mode (mode 0).
bool OutputLockHolds(int sheet, int outputEqMode);

enum class PointButton { Left, Right, Other };

// What a press on a point does after the drag state took the press (DragStart := press, Dragging := true,
// DragIndex := index, cross-hair cursor).
struct PointPressPlan {
  bool dragging = true;                  // Dragging after the press
  bool clearQAdjust = false;             // QAdjustMode := false
  bool dragStartOnPlot = false;          // DragStart := the press in plot coordinates (point left/top + x/y)
  int redrawSlot = -1;                   // DrawPageGraph(redrawSlot, block): a filter's slot and label
  ParamAddress selectEdit = kNoAddress;  // make the enabled edit box bound here the current edit
  bool qAdjustOnEdit = false;            // QAdjustMode := true when the control at selectEdit is an edit box
};
PointPressPlan PlanPointPress(PointButton button, int index, int block, bool windowShown, bool outputLocked);

// What a release on a point does (left button only; others do nothing).
struct PointReleasePlan {
  bool clearQAdjust = false;             // QAdjustMode := false
  bool endDrag = false;                  // Dragging := false, default cursor
  ParamAddress selectEdit = kNoAddress;  // as for a press
};
PointReleasePlan PlanPointRelease(PointButton button, int index, int block, bool dragging, bool outputLocked);

// Page address of field `field` of the band of point `index` on page block `block`.
ParamAddress PointBandAddress(int block, int index, int field);

}  // namespace sonexa::graph
