// Converting between frequency / level and pixels of the response plot, plus the graph's rounding rule.
// The horizontal scale is fixed when the grid is built; the height is read each time.
#pragma once

namespace sonexa::graph {

// Level range of the response plot: +12 dB on its top row, -24 dB on its bottom row.
inline constexpr double kDbTop = 12.0;
inline constexpr double kDbBottom = -24.0;

// Mapping between frequency / level and pixels of a plot W x H pixels wide. The frequency axis is the
// base grid (10 Hz .. 24 kHz over 462 steps) stretched by graphScale = W / 462, which is fixed when the
// grid is built; the height is read as it is now.
struct GraphCoordinates {
  int width = 462;
  int height = 1;
  double graphScale = 1.0;

  // Recompute graphScale from the width (done at every grid build).
  void rescale() { graphScale = width / 462.0; }
  // Coordinates of a plot of this size with its grid just built.
  static GraphCoordinates OfSize(int w, int h) {
    GraphCoordinates c;
    c.width = w;
    c.height = h;
    c.rescale();
    return c;
  }

  double FreqToX(double f) const;  // f > 0; no clamp
  double XToFreq(double x) const;
  double DbToY(double d) const;  // +12 dB -> 0, -24 dB -> H - 1
  double YToDb(double y) const;
  // Row of a linear spectrum magnitude v (full scale 128); floorSelector 1 gives a -64 dB floor,
  // anything else -52 dB. The floor lands on row H - 2 and 0 dB on row -1.
  double LevelToY(int floorSelector, double v) const;
};

// Nearest integer with halves to even, as pixel coordinates and the response grid round.
int RoundHalfEven(double v);

}  // namespace sonexa::graph
