// Target shapes and curve interpolation for the automatic EQ; see Target.h.
#include "autoeq/Target.h"

#include <algorithm>
#include <cmath>

namespace sonexa::autoeq {

// Gives a target's level in dB at a frequency, from the house curve's formula, from a file's curve
// or as 0 for flat, and tidies measured curves into strictly rising frequencies. The functions
// keep no state.
double HouseCurveDb(const HouseCurve& house, double hz) {
  double db = 0;
  if (house.bassDb != 0 && house.bassCornerHz > 0)
    db += house.bassDb / (1.0 + std::pow(hz / house.bassCornerHz, 4.0));
  // Below the corner the logarithm would be negative and turn the fall into a rise, so the term
  // starts at the corner, where it is 0.
  if (house.trebleFallDbPerOctave != 0 && house.trebleCornerHz > 0 && hz > house.trebleCornerHz)
    db -= house.trebleFallDbPerOctave * std::log2(hz / house.trebleCornerHz);
  return db;
}

Curve CleanCurve(const Curve& curve) {
  const std::size_t n = std::min(curve.frequencyHz.size(), curve.magnitudeDb.size());
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < n; ++i) {
    if (std::isfinite(curve.frequencyHz[i]) && curve.frequencyHz[i] > 0 &&
        std::isfinite(curve.magnitudeDb[i]))
      order.push_back(i);
  }
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return curve.frequencyHz[a] < curve.frequencyHz[b]; });
  Curve out;
  out.name = curve.name;
  // Each round takes one run of equal frequencies: 2 dB and 4 dB at 50 Hz leave a single point of
  // 3 dB.
  for (std::size_t k = 0; k < order.size();) {
    std::size_t end = k;
    double sum = 0;
    while (end < order.size() && curve.frequencyHz[order[end]] == curve.frequencyHz[order[k]])
      sum += curve.magnitudeDb[order[end++]];
    out.frequencyHz.push_back(curve.frequencyHz[order[k]]);
    out.magnitudeDb.push_back(sum / double(end - k));
    k = end;
  }
  return out;
}

double TargetShapeDb(const Target& target, double hz) {
  switch (target.kind) {
    case TargetKind::House:
      return HouseCurveDb(target.house, hz);
    case TargetKind::File:
      // An empty file curve has no level to look up and counts as flat.
      return target.file.frequencyHz.empty() ? 0.0 : measure::MagnitudeAt(target.file, hz);
    default:
      return 0.0;
  }
}

}  // namespace sonexa::autoeq
