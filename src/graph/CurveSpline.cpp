// Cardinal spline to Bezier conversion. The control offsets are tension / 3 times the chord between the
// neighbours, which is how the Windows drawing interface builds its curves (tension 0.5 being its default).
#include "graph/CurveSpline.h"

#include <cstddef>

namespace sonexa::graph {

std::vector<BezierSegment> CardinalSpline(std::span<const CurvePoint> points, double tension) {
  std::vector<BezierSegment> segments;
  const std::size_t n = points.size();
  if (n < 2) return segments;
  const double k = tension / 3.0;
  // Control offset at point i: k x (P[i+1] - P[i-1]), the ends using themselves for the missing neighbour.
  auto offset = [&](std::size_t i) {
    const CurvePoint& next = points[i + 1 < n ? i + 1 : i];
    const CurvePoint& previous = points[i > 0 ? i - 1 : i];
    return SplinePoint{k * (next.x - previous.x), k * (next.y - previous.y)};
  };
  segments.reserve(n - 1);
  SplinePoint outgoing = offset(0);
  for (std::size_t i = 0; i + 1 < n; ++i) {
    const SplinePoint incoming = offset(i + 1);
    const SplinePoint from{double(points[i].x), double(points[i].y)};
    const SplinePoint to{double(points[i + 1].x), double(points[i + 1].y)};
    segments.push_back(
        {from, {from.x + outgoing.x, from.y + outgoing.y}, {to.x - incoming.x, to.y - incoming.y}, to});
    outgoing = incoming;
  }
  return segments;
}

SplinePoint PointOnSegment(const BezierSegment& s, double t) {
  const double u = 1.0 - t;
  const double a = u * u * u;
  const double b = 3 * u * u * t;
  const double c = 3 * u * t * t;
  const double d = t * t * t;
  return {a * s.from.x + b * s.control1.x + c * s.control2.x + d * s.to.x,
          a * s.from.y + b * s.control1.y + c * s.control2.y + d * s.to.y};
}

}  // namespace sonexa::graph
