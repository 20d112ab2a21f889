// The smooth total curve: a cardinal spline through the curve points, given as cubic Bezier segments that
// any 2-D library can stroke. The tangent at a point is tension x (next - previous), at either end
// tension x (neighbour - end); control points lie a third of the tangent away from their point.
#pragma once

#include <span>
#include <vector>

namespace sonexa::graph {

// Tension of the response curve's spline.
inline constexpr double kCurveTension = 0.4;

// An integer point of the curve, in plot pixels.
struct CurvePoint {
  int x = 0;
  int y = 0;
  bool operator==(const CurvePoint&) const = default;
};

struct SplinePoint {
  double x = 0;
  double y = 0;
  bool operator==(const SplinePoint&) const = default;
};

// One cubic Bezier segment from `from` to `to`.
struct BezierSegment {
  SplinePoint from;
  SplinePoint control1;
  SplinePoint control2;
  SplinePoint to;
};

// The segments of the cardinal spline through `points` (points.size() - 1 of them; none for fewer than
// two points). Tension 0 gives straight lines.
std::vector<BezierSegment> CardinalSpline(std::span<const CurvePoint> points, double tension = kCurveTension);

// Point at parameter t (0..1) of a segment.
SplinePoint PointOnSegment(const BezierSegment& segment, double t);

}  // namespace sonexa::graph
