// DrawPageGraph without the drawing: slot refresh, curve computation, point placement, the band label and
// the total curve. Pixel positions round halves to even; label texts round halves away from zero.
#include "graph/PageGraph.h"

#include <charconv>
#include <cmath>

namespace sonexa::graph {

namespace {

// Turns the slots of one page block into the data a redraw needs. DrawPageGraph refreshes the
// slots first, because the refresh result tells how many of them count, then computes the
// requested curves, and only then derives the label and the total from what the slots hold. Slots
// and curves persist in the PageGraph between calls, so a single-band redraw sums curves left by
// earlier ones and needs a full redraw of the same block before it. PageTotalResponse runs the
// same path on a temporary PageGraph.
constexpr int kFirstBlockWithoutGraph = 28;

bool IsHighPass(SlotTypeCode type) {
  return type >= 100 && type < 200;
}
bool IsLowPass(SlotTypeCode type) {
  return type >= 200 && type < 300;
}

// Subtracts the half size before rounding, which matters for halves: x = 10.5 gives 3.5 and so 4,
// while rounding first would give 10 - 7 = 3.
PointPlace PointAt(const GraphCoordinates& plot, double frequency, double gain) {
  return {RoundHalfEven(plot.FreqToX(frequency) - kPointHalf), RoundHalfEven(plot.DbToY(gain) - kPointHalf)};
}

}  // namespace

std::string FormatFixed(float value, int decimals) {
  // The shortest decimal that reads back as the value, then decimal rounding of its digits: a table value
  // such as 19.7 rounds as the 19.7 it stands for, not as its binary neighbour.
  char buffer[64];
  const auto [end, ec] =
      std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::fixed);
  if (ec != std::errc()) return "0";
  const std::string text(buffer, end);
  const std::size_t point = text.find('.');
  std::string whole = text.substr(0, point);
  std::string fraction = point == std::string::npos ? std::string() : text.substr(point + 1);
  // Must be decided before the resize below cuts off the deciding digit. With one decimal, 9.96
  // has fraction "96", so the '6' rounds up.
  const bool roundUp = fraction.size() > static_cast<std::size_t>(decimals) &&
                       fraction[static_cast<std::size_t>(decimals)] >= '5';
  fraction.resize(static_cast<std::size_t>(decimals), '0');
  std::string digits = whole + fraction;
  if (roundUp) {
    int i = static_cast<int>(digits.size()) - 1;
    // Carries through trailing nines: "99" becomes "00", and the inserted 1 makes "100", which
    // splits into "10.0".
    for (; i >= 0 && digits[static_cast<std::size_t>(i)] == '9'; --i)
      digits[static_cast<std::size_t>(i)] = '0';
    if (i < 0) {
      digits.insert(digits.begin(), '1');
    } else {
      ++digits[static_cast<std::size_t>(i)];
    }
  }
  std::string result = digits.substr(0, digits.size() - fraction.size());
  if (decimals > 0) result += '.' + digits.substr(digits.size() - fraction.size());
  // Tested on the rounded digits, so -0.04 with one decimal reads "0.0" without a minus sign.
  const bool zero = digits.find_first_not_of('0') == std::string::npos;
  return (value < 0 && !zero) ? "-" + result : result;
}

std::string BandLabelText(const BandSlot& slot) {
  // The 200 test must come first, since low-pass types also pass the 100 test.
  if (slot.type >= 200) return "LPF:" + FormatFixed(slot.frequency, 2) + "Hz";
  if (slot.type >= 100) return "HPF:" + FormatFixed(slot.frequency, 2) + "Hz";
  return FormatFixed(slot.gain, 1) + "dB\rQ:" + FormatFixed(slot.q, 2) + "\r" +
         FormatFixed(slot.frequency, 2) + "Hz";
}

PointPlace PlaceBandLabel(PointPlace anchor, int anchorWidth, int anchorHeight, int labelWidth,
                          int labelHeight, bool below) {
  const int left = anchor.left + anchorWidth / 2 - labelWidth / 2;
  const int top = below ? anchor.top + anchorHeight : anchor.top - labelHeight - 1;
  return {left, top};
}

CurvePoints TotalCurvePoints(const BandSlotTable& table, int last, const GraphCoordinates& plot) {
  // Narrowed to single precision on purpose of the x rule in the header; each x is a fresh
  // product, so rounding errors don't add up across columns.
  const float xstep = static_cast<float>(plot.width / double(kBaseWidth));
  CurvePoints points{};
  for (int e = 0; e < kCurveSize; ++e) {
    float sum = 0;
    for (int i = 0; i <= last && i < kSlotCount; ++i) sum += table[static_cast<std::size_t>(i)].curve[e];
    points[e] = {RoundHalfEven(e * double(xstep)), RoundHalfEven(plot.DbToY(sum))};
  }
  return points;
}

PageGraphUpdate PageGraph::DrawPageGraph(int band, int block, const ParameterImage::Row& view,
                                         const GraphCoordinates& plot, const RedrawState& state) {
  PageGraphUpdate update;
  if (band > kAllBands || state.refreshRunning || block >= kFirstBlockWithoutGraph) return update;
  update.drawn = true;

  const int r = BuildBandSlots(band, block, view);
  // The result packs two numbers: 206 means bands 0..6 plus two filters, which follow directly as
  // slots 7 and 8, so last is 8.
  const int lastBand = r % 100;
  const int filters = r / 100;
  if (band == kAllBands) {
    std::array<bool, kSlotCount> visible{};
    for (int i = 0; i < kSlotCount; ++i) visible[static_cast<std::size_t>(i)] = i <= lastBand;
    // Filter points have fixed indices, unlike their slots, so these lines override what the loop
    // set there.
    visible[kHighPassPoint] = filters >= 1;
    visible[kLowPassPoint] = filters >= 2;
    update.visible = visible;
  }
  const int last = lastBand + filters;
  update.lastSlot = last;

  for (int i = 0; i <= last && i < kSlotCount; ++i) {
    if (band != kAllBands && band != i) continue;
    BandSlot& slot = slots_[static_cast<std::size_t>(i)];
    ComputeSlotResponse(RoundHalfEven(slot.frequency), slot.type, slot.q, slot.gain, slot.curve);
    int point = -1;
    if (slot.type < 100) {
      point = i;
    } else if (IsHighPass(slot.type)) {
      // The zero gain puts the point on the 0 dB row, and also makes the label below choose the
      // under-point position.
      slot.gain = 0;
      point = kHighPassPoint;
    } else if (IsLowPass(slot.type)) {
      slot.gain = 0;
      point = kLowPassPoint;
    }
    if (point >= 0 && !state.dragging) {
      update.moves[static_cast<std::size_t>(point)] = PointAt(plot, slot.frequency, slot.gain);
    }
  }

  if (band < kSlotCount) {
    const BandSlot& slot = slots_[static_cast<std::size_t>(band)];
    BandLabel label;
    label.text = BandLabelText(slot);
    label.anchor = slot.type >= 200 ? kLowPassPoint : slot.type >= 100 ? kHighPassPoint : band;
    label.below = slot.gain >= 0;
    update.label = label;
  }

  curvePoints_ = TotalCurvePoints(slots_, last, plot);
  update.curve = curvePoints_;
  return update;
}

std::optional<ResponseCurve> PageTotalResponse(int block, const ParameterImage::Row& view) {
  ResponseCurve total{};
  PageGraph graph;
  // The plot size affects only pixel results, which are dropped here; the total is summed from the
  // unrounded dB curves.
  const PageGraphUpdate update =
      graph.DrawPageGraph(kAllBands, block, view, GraphCoordinates::OfSize(kBaseWidth, 2), RedrawState{});
  if (!update.drawn) return std::nullopt;
  for (int i = 0; i <= update.lastSlot && i < kSlotCount; ++i) {
    const ResponseCurve& curve = graph.slot(i).curve;
    for (int e = 0; e < kCurveSize; ++e)
      total[static_cast<std::size_t>(e)] += curve[static_cast<std::size_t>(e)];
  }
  return total;
}

}  // namespace sonexa::graph
