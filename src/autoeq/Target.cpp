// Target shapes and curve interpolation for the automatic EQ; see Target.h.
#include "autoeq/Target.h"

#include <algorithm>
#include <cmath>

namespace sonexa::autoeq {

double HouseCurveDb(const HouseCurve& house, double hz) {
  double db = 0;
  if (house.bassDb != 0 && house.bassCornerHz > 0) db += house.bassDb / (1.0 + std::pow(hz / house.bassCornerHz, 4.0));
  if (house.trebleFallDbPerOctave != 0 && house.trebleCornerHz > 0 && hz > house.trebleCornerHz)
    db -= house.trebleFallDbPerOctave * std::log2(hz / house.trebleCornerHz);
  return db;
}

double CurveDbAt(const Curve& curve, double hz) {
  const std::vector<double>& f = curve.frequencyHz;
  if (hz <= f.front()) return curve.db.front();
  if (hz >= f.back()) return curve.db.back();
  const auto upper = std::upper_bound(f.begin(), f.end(), hz);
  const std::size_t i = static_cast<std::size_t>(upper - f.begin());
  const double t = std::log(hz / f[i - 1]) / std::log(f[i] / f[i - 1]);
  return curve.db[i - 1] + t * (curve.db[i] - curve.db[i - 1]);
}

Curve CleanCurve(const Curve& curve) {
  const std::size_t n = std::min(curve.frequencyHz.size(), curve.db.size());
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < n; ++i) {
    if (std::isfinite(curve.frequencyHz[i]) && curve.frequencyHz[i] > 0 && std::isfinite(curve.db[i]))
      order.push_back(i);
  }
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return curve.frequencyHz[a] < curve.frequencyHz[b]; });
  Curve out;
  for (std::size_t k = 0; k < order.size();) {
    std::size_t end = k;
    double sum = 0;
    while (end < order.size() && curve.frequencyHz[order[end]] == curve.frequencyHz[order[k]])
      sum += curve.db[order[end++]];
    out.frequencyHz.push_back(curve.frequencyHz[order[k]]);
    out.db.push_back(sum / double(end - k));
    k = end;
  }
  return out;
}

double TargetShapeDb(const Target& target, double hz) {
  switch (target.kind) {
    case TargetKind::House:
      return HouseCurveDb(target.house, hz);
    case TargetKind::File:
      return target.file.frequencyHz.empty() ? 0.0 : CurveDbAt(target.file, hz);
    default:
      return 0.0;
  }
}

}  // namespace sonexa::autoeq
