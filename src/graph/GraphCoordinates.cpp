// The plot's frequency, level and spectrum-level mappings; see GraphCoordinates.h.
// RoundHalfEven relies on the default floating-point rounding mode, which rounds halves to even.

#include "graph/GraphCoordinates.h"

#include <cmath>

#include "graph/FilterResponse.h"

namespace sonexa::graph {

double GraphCoordinates::FreqToX(double f) const {
  return (std::log10(f) - 1.0) / kDecadeSpan * kBaseWidth * graphScale;
}

double GraphCoordinates::XToFreq(double x) const {
  return std::pow(10.0, x * kDecadeSpan / (kBaseWidth * graphScale) + 1.0);
}

double GraphCoordinates::DbToY(double d) const {
  return (kDbTop - d) / (kDbTop - kDbBottom) * (height - 1);
}

double GraphCoordinates::YToDb(double y) const {
  return kDbTop - y / (height - 1) * (kDbTop - kDbBottom);
}

double GraphCoordinates::LevelToY(int floorSelector, double v) const {
  const double floor = floorSelector == 1 ? -64.0 : -52.0;
  if (v > 120.0) v = 120.0;
  if (v == 0.0) v = 0.001;
  double level = 20.0 * std::log10(v / 128.0);
  if (level < floor) level = floor;
  if (level > 0.0) level = 0.0;
  return (height - 2) - (level - floor) / (0.0 - floor) * (height - 1);
}

int RoundHalfEven(double v) {
  // The default floating-point rounding mode rounds halves to even.
  return static_cast<int>(std::nearbyint(v));
}

}  // namespace sonexa::graph
