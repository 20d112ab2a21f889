// The page graph: the band slots of the page shown, their curves and the total curve, and what a redraw
// changes on screen (points, band label, curve) as plain data for the Qt side to apply. Only the slots
// asked for are recomputed; the total always sums the stored curves of every slot of the page.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "graph/BandSlots.h"
#include "graph/CurveSpline.h"
#include "graph/GraphCoordinates.h"
#include "model/ParameterImage.h"

namespace sonexa::graph {

inline constexpr int kPointSize = 14;  // points are 14 x 14; their centre is h div 2 = 7 from left and top
inline constexpr int kPointHalf = kPointSize / 2;

// The total curve at every base column, in plot pixels.
using CurvePoints = std::array<CurvePoint, kCurveSize>;
// The spline is drawn through the first 462 of the 463 curve points.
inline constexpr int kSplinePointCount = kBaseWidth;

// Left and top of a point widget.
struct PointPlace {
  int left = 0;
  int top = 0;
  bool operator==(const PointPlace&) const = default;
};

// The band label (EQlabel) after a redraw of one slot.
struct BandLabel {
  std::string text;   // lines separated by '\r'
  int anchor = 0;     // point index the label is placed at
  bool below = true;  // under the point (gain 0 dB or more), else above it
};

// What the plot needs when a redraw runs.
struct RedrawState {
  bool refreshRunning = false;  // a page refresh is running: redraws are skipped
  bool dragging = false;        // a point is dragged: no point moves
};

// Everything one DrawPageGraph changes. When `drawn` is false the redraw was skipped and nothing changes.
// Otherwise the plot goes back to the empty grid, then (spectrum bars, when the analyser is on, and) the
// curve through `curve` is drawn.
struct PageGraphUpdate {
  bool drawn = false;
  std::optional<std::array<bool, kSlotCount>> visible;      // full redraws: which points show, by index
  std::array<std::optional<PointPlace>, kSlotCount> moves;  // points to move, by index
  std::optional<BandLabel> label;                           // the label to show; nothing: hide it
  int lastSlot = 0;                                         // the curve sums slots 0..lastSlot
  CurvePoints curve{};
};

// Position of the band label on a point: centred on it, just below it or just above it.
PointPlace PlaceBandLabel(PointPlace anchor, int anchorWidth, int anchorHeight, int labelWidth,
                          int labelHeight, bool below);

// Text of the band label of a slot: "-3.4dB\rQ:1.40\r125.00Hz" for an EQ band, "HPF:80.00Hz" or
// "LPF:12000.00Hz" for a filter. Values round halves away from zero and carry no plus sign.
std::string BandLabelText(const BandSlot& slot);

// Decimal text of a single-precision value with a fixed number of decimals, halves away from zero, no plus
// sign ("#0.0", "#0.00").
std::string FormatFixed(float value, int decimals);

// The total of slots 0..last as curve points: x = round(e x xstep) with xstep = W / 462 in single
// precision, y = round(DbToY(sum)).
CurvePoints TotalCurvePoints(const BandSlotTable& table, int last, const GraphCoordinates& plot);

// The total response of every slot of page block `block` as `view` holds it, in dB at each base column
// (column e lies at GraphCoordinates{}.XToFreq(e)): the curve a page of another setup would show.
// Nothing for a block without a graph.
std::optional<ResponseCurve> PageTotalResponse(int block, const ParameterImage::Row& view);

class PageGraph {
 public:
  // Redraws slot `band` (0..99) or every slot of the page (kAllBands) of page block `block` from its view
  // row. Skipped (nothing drawn, nothing changed) for a band above 100, while a page refresh runs and for
  // blocks 28 and up.
  PageGraphUpdate DrawPageGraph(int band, int block, const ParameterImage::Row& view,
                                const GraphCoordinates& plot, const RedrawState& state);

  // Refreshes the slots without drawing (see BuildBandSlots).
  int BuildBandSlots(int band, int block, const ParameterImage::Row& view) {
    return graph::BuildBandSlots(slots_, band, block, view);
  }

  const BandSlotTable& slotTable() const { return slots_; }
  const BandSlot& slot(int index) const { return slots_.at(static_cast<std::size_t>(index)); }
  // The last total curve drawn, which the spectrum overlay draws again on top of its bars.
  const CurvePoints& curvePoints() const { return curvePoints_; }

 private:
  BandSlotTable slots_{};
  CurvePoints curvePoints_{};
};

}  // namespace sonexa::graph
