// The spectrum of the PC's audio input as bars under the response curve: one bar per g = W div 120
// columns, its height set by the spectrum bin at the bar's centre frequency and scaled by the bar's weight.
// Plots narrower than 120 pixels get no bars.
#pragma once

#include <array>
#include <span>
#include <string_view>
#include <vector>

#include "graph/GraphCoordinates.h"

namespace sonexa::graph {

// Weights of the first 47 bars, as decimal texts (the 48th is not used). A weight scales the bar top's
// row, counted from the top of the plot, so a weight below 1 raises the bar.
inline constexpr std::array<std::string_view, 48> BarWeightTable = {
    "0.40", "0.42", "0.25", "0.47", "0.30", "0.53", "0.76", "0.69", "0.73", "0.57", "0.31", "0.45",
    "0.79", "0.84", "0.89", "0.94", "0.90", "0.92", "0.95", "0.77", "0.86", "0.93", "0.86", "0.89",
    "0.93", "0.87", "0.91", "0.85", "0.99", "0.94", "0.99", "0.94", "0.96", "0.92", "0.95", "0.97",
    "0.96", "0.93", "0.96", "0.99", "0.93", "0.97", "0.96", "0.95", "0.99", "0.94", "0.99", "0.96"};
inline constexpr int kWeightedBars = 47;

// Numeric value of BarWeightTable[bar] (read with a decimal point whatever the locale); 1 outside the table.
double BarWeight(int bar);

inline constexpr int kSpectrumBins = 2048;
inline constexpr double kHzPerBin = 23.0;
inline constexpr int kBarColumnsPerPixel = 120;  // g = W div 120

// The bars as vertical lines, one per plot column x = 0..W, from (x, H) up to (x, top[x]). A column whose
// top is H (the 2-column gap after each bar) draws nothing.
struct SpectrumBars {
  int pitch = 0;  // g; 0 when the plot is too narrow for bars
  int height = 0;
  std::vector<int> top;
};

// Bars for the magnitudes |S[k]| of the spectrum bins (bins past the span read as 0), with the level floor
// of LevelToY's floorSelector.
SpectrumBars ComputeSpectrumBars(const GraphCoordinates& plot, int floorSelector,
                                 std::span<const float> magnitudes);

}  // namespace sonexa::graph
