// Spectrum bar geometry. Each bar's top is computed at its first column and held across the bar; the
// last two columns of every pitch drop to the bottom row, leaving the gap between bars.
#include "graph/SpectrumBars.h"

#include <charconv>

namespace sonexa::graph {

namespace {

std::array<double, BarWeightTable.size()> ParseWeights() {
  std::array<double, BarWeightTable.size()> weights{};
  for (std::size_t i = 0; i < BarWeightTable.size(); ++i) {
    const std::string_view text = BarWeightTable[i];
    double value = 1.0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    weights[i] = value;
  }
  return weights;
}

}  // namespace

double BarWeight(int bar) {
  static const std::array<double, BarWeightTable.size()> weights = ParseWeights();
  return bar >= 0 && bar < static_cast<int>(weights.size()) ? weights[static_cast<std::size_t>(bar)] : 1.0;
}

SpectrumBars ComputeSpectrumBars(const GraphCoordinates& plot, int floorSelector,
                                 std::span<const float> magnitudes) {
  SpectrumBars bars;
  bars.height = plot.height;
  const int g = plot.width / kBarColumnsPerPixel;
  bars.pitch = g;
  if (g <= 0) return bars;
  bars.top.resize(static_cast<std::size_t>(plot.width) + 1, plot.height);
  double y = plot.height;
  for (int x = 0; x <= plot.width; ++x) {
    const int k = x % g;
    if (k == 0) {
      const int bin = RoundHalfEven(plot.XToFreq(x + g / 2) / kHzPerBin);
      const double magnitude = bin >= 0 && bin < static_cast<int>(magnitudes.size())
                                   ? magnitudes[static_cast<std::size_t>(bin)]
                                   : 0.0;
      y = plot.LevelToY(floorSelector, magnitude);
      if (x / g < kWeightedBars) y *= BarWeight(x / g);
    }
    if (k > g - 3) y = plot.height;
    bars.top[static_cast<std::size_t>(x)] = RoundHalfEven(y);
  }
  return bars;
}

}  // namespace sonexa::graph
