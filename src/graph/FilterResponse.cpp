// Biquad prototypes of bands and crossover sections and their placement on the base grid; see
// FilterResponse.h. Low-pass sections guard the vanishing numerator at the top of the grid against log(0).

#include "graph/FilterResponse.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "graph/GraphCoordinates.h"

namespace sonexa::graph {

namespace {

constexpr int kHalf = kBaseWidth / 2;  // 231: the prototype's middle sample
constexpr double kStep = std::numbers::pi / kBaseWidth;
constexpr int kShelfKnee = 108;      // round(462 * 120 / 512)
constexpr int kCrossoverKnee = 126;  // round(462 * 140 / 512)

// Every prototype is designed at a quarter of the sampling rate, taken as the single-precision value of
// pi/2: sin is 1 and cos a tiny negative number.
const double kOmega0 = static_cast<double>(1.5707964f);
const double kSin0 = std::sin(kOmega0);
const double kCos0 = std::cos(kOmega0);

struct Coefficients {
  double b0, b1, b2, a0, a1, a2;
};

// Angular frequency of (possibly fractional) sample j of the warped grid with knee K.
double WarpedOmega(double j, int knee, bool inclusive) {
  if (j <= kHalf) {
    const bool inside = inclusive ? j >= knee : j > knee;
    return inside ? kStep * kHalf * (j - knee) / double(kHalf - knee) : kStep;
  }
  if (j <= kBaseWidth - knee) return kStep * (kHalf + kHalf * (j - kHalf) / double(kHalf - knee));
  return (kBaseWidth - 1) * kStep;
}

Coefficients PeakingCoefficients(double gainDb, double q) {
  const double a = std::pow(10.0, gainDb / 40.0);
  const double effectiveQ = (q + 0.01) / 0.35714285714285714;
  const double alpha = kSin0 / (2.0 * effectiveQ);
  return {1 + alpha * a, -2 * kCos0, 1 - alpha * a, 1 + alpha / a, -2 * kCos0, 1 - alpha / a};
}

Coefficients ShelfCoefficients(double gainDb, double q, bool high) {
  const double s = kSin0;
  const double c = kCos0;
  const double slope = std::min(q, 4.0) + 0.001;
  const double a = std::pow(10.0, gainDb / 40.0);
  const double alpha = (s / 2.0) * std::sqrt(std::abs((a + 1 / a) * (1 / slope - 1) + 2));
  const double r = 2 * std::sqrt(a) * alpha;
  if (!high) {
    return {a * ((a + 1) - (a - 1) * c + r), 2 * a * ((a - 1) - (a + 1) * c), a * ((a + 1) - (a - 1) * c - r),
            (a + 1) + (a - 1) * c + r,       -2 * ((a - 1) + (a + 1) * c),    (a + 1) + (a - 1) * c - r};
  }
  return {a * ((a + 1) + (a - 1) * c + r), -2 * a * ((a - 1) + (a + 1) * c), a * ((a + 1) + (a - 1) * c - r),
          (a + 1) - (a - 1) * c + r,       2 * ((a - 1) - (a + 1) * c),      (a + 1) - (a - 1) * c - r};
}

// G = (2 sin(w/2))^2 for each sample of a frequency grid. The grids never change, so each is built once.
using GTable = std::array<double, kCurveSize>;

GTable MakeGTable(const std::array<double, kCurveSize>& omega) {
  GTable g{};
  for (int j = 0; j < kCurveSize; ++j) {
    const double h = 2.0 * std::sin(omega[j] / 2.0);
    g[j] = h * h;
  }
  return g;
}

const GTable& LinearG() {
  static const GTable table = [] {
    std::array<double, kCurveSize> omega{};
    for (int j = 0; j < kCurveSize; ++j) omega[j] = j * std::numbers::pi / kBaseWidth;
    return MakeGTable(omega);
  }();
  return table;
}

const GTable& ShelfG() {
  static const GTable table = MakeGTable(WarpedGrid(kShelfKnee, true));
  return table;
}

const GTable& CrossoverG() {
  static const GTable table = MakeGTable(WarpedGrid(kCrossoverKnee, false));
  return table;
}

// Squared magnitude of x0 + x1 z^-1 + x2 z^-2 on the unit circle, in the cookbook's form.
inline double Power(double g, double x0, double x1, double x2) {
  const double sum = x0 + x1 + x2;
  return g * (g * x0 * x2 - (x1 * (x0 + x2) + 4.0 * x0 * x2)) + sum * sum;
}

// dB response of a section on a grid. The two logarithms are merged into one of the quotient; equal powers
// give exactly 0 dB either way.
void Evaluate(const Coefficients& k, const GTable& g, Prototype& out) {
  for (int j = 0; j < kCurveSize; ++j) {
    const double num = Power(g[j], k.b0, k.b1, k.b2);
    const double den = Power(g[j], k.a0, k.a1, k.a2);
    out[j] = static_cast<float>(10.0 * std::log10(num / den));
  }
}

// As Evaluate, for low-pass sections, whose numerator vanishes at w = pi. A power that is zero up to the
// rounding of its expression (it may come out as a tiny positive or negative number rather than an exact
// zero) takes the previous column's value instead of an infinite or undefined logarithm.
void EvaluateLowPass(const Coefficients& k, const GTable& g, Prototype& out) {
  const double bScale = std::abs(k.b0) + std::abs(k.b1) + std::abs(k.b2);
  const double aScale = std::abs(k.a0) + std::abs(k.a1) + std::abs(k.a2);
  const double bNoise = 1e-12 * bScale * bScale;
  const double aNoise = 1e-12 * aScale * aScale;
  for (int j = 0; j < kCurveSize; ++j) {
    const double num = Power(g[j], k.b0, k.b1, k.b2);
    const double den = Power(g[j], k.a0, k.a1, k.a2);
    if (num <= bNoise || den <= aNoise) {
      out[j] = j > 0 ? out[j - 1] : 0.0f;
    } else {
      out[j] = static_cast<float>(10.0 * std::log10(num / den));
    }
  }
}

double SectionDivisor(SectionKind kind) {
  // 2 * Qs of each second-order section.
  auto butterworth = [](int order, int k) {
    return 2.0 * (1.0 / (2.0 * std::sin((k + 0.5) * std::numbers::pi / order)));
  };
  switch (kind) {
    case SectionKind::Bessel:
      return 2.0 / std::sqrt(3.0);
    case SectionKind::Butterworth:
      return std::sqrt(2.0);
    case SectionKind::Butterworth4_0:
      return butterworth(4, 0);
    case SectionKind::Butterworth4_1:
      return butterworth(4, 1);
    case SectionKind::Butterworth3_0:
      return butterworth(3, 0);
    default:
      return 1.0;
  }
}

Coefficients SectionCoefficients(SectionKind kind, bool highPass) {
  const double s = kSin0;
  const double c = kCos0;
  if (kind == SectionKind::Unity) return {1, 0, 0, 1, 0, 0};
  if (kind == SectionKind::FirstOrder) {
    Coefficients k{0, 0, 0, 1 + c + s, s - c - 1, 0};
    if (highPass) {
      k.b0 = 1 + c;
      k.b1 = -(1 + c);
    } else {
      k.b0 = s;
      k.b1 = s;
    }
    return k;
  }
  const double alpha = s / SectionDivisor(kind);
  Coefficients k{0, 0, 0, 1 + alpha, -2 * c, 1 - alpha};
  if (highPass) {
    k.b0 = k.b2 = (1 + c) / 2;
    k.b1 = -(1 + c);
  } else {
    k.b0 = k.b2 = (1 - c) / 2;
    k.b1 = 1 - c;
  }
  return k;
}

// The sections of a crossover type, and how their curves add up.
struct CrossoverRecipe {
  SectionKind first;
  SectionKind second;  // Unity when there is one section only
  enum Sum { Single, Plus, PlusTwice, TwiceBoth } sum;
};

CrossoverRecipe RecipeOf(int type) {
  using S = SectionKind;
  switch (type) {
    case kXover6dbFirst:
      return {S::FirstOrder, S::Unity, CrossoverRecipe::Single};
    case kXover12dbBessel:
      return {S::Bessel, S::Unity, CrossoverRecipe::Single};
    case kXover12dbButterworth:
      return {S::Butterworth, S::Unity, CrossoverRecipe::Single};
    case kXover12dbLinkwitzRiley:
      return {S::FirstOrder, S::FirstOrder, CrossoverRecipe::Plus};
    case kXover18dbBessel:
      return {S::Bessel, S::FirstOrder, CrossoverRecipe::Plus};
    case kXover18dbButterworth:
      return {S::Butterworth, S::FirstOrder, CrossoverRecipe::Plus};
    case kXover24dbBessel:
      return {S::Bessel, S::Bessel, CrossoverRecipe::Plus};
    case kXover24dbButterworth:
      return {S::Butterworth4_0, S::Butterworth4_1, CrossoverRecipe::Plus};
    case kXover24dbLinkwitzRiley:
      return {S::Butterworth, S::Butterworth, CrossoverRecipe::Plus};
    case kXover36dbBessel:
      return {S::Bessel, S::Bessel, CrossoverRecipe::PlusTwice};
    case kXover36dbButterworth:
      return {S::Butterworth4_0, S::Butterworth4_1, CrossoverRecipe::PlusTwice};
    case kXover36dbLinkwitzRiley:
      return {S::Butterworth3_0, S::FirstOrder, CrossoverRecipe::TwiceBoth};
    default:
      return {S::Unity, S::Unity, CrossoverRecipe::Single};
  }
}

void Section(SectionKind kind, bool highPass, Prototype& out) {
  if (highPass) {
    HighPassSection(kind, out);
  } else {
    LowPassSection(kind, out);
  }
}

void ComputeCrossover(int frequency, int type, bool highPass, ResponseCurve& curve) {
  const CrossoverRecipe recipe = RecipeOf(type);
  Prototype prototype;
  Section(recipe.first, highPass, prototype);
  if (recipe.sum == CrossoverRecipe::Single) {
    PlacePrototype(prototype, frequency, curve);
    return;
  }
  ResponseCurve r1;
  ResponseCurve r2;
  PlacePrototype(prototype, frequency, r1);
  if (recipe.second != recipe.first) Section(recipe.second, highPass, prototype);
  PlacePrototype(prototype, frequency, r2);
  for (int j = 0; j < kCurveSize; ++j) {
    switch (recipe.sum) {
      case CrossoverRecipe::Plus:
        curve[j] = r1[j] + r2[j];
        break;
      case CrossoverRecipe::PlusTwice:
        curve[j] = r1[j] + 2 * r2[j];
        break;
      default:
        curve[j] = 2 * (r1[j] + r2[j]);
        break;
    }
  }
}

}  // namespace

double FreqToBaseColumn(double f) {
  return (std::log10(std::max(f, 1.0)) - 1.0) / kDecadeSpan * kBaseWidth;
}

double BaseColumnToFreq(double x) {
  return std::pow(10.0, x * kDecadeSpan / kBaseWidth + 1.0);
}

int SnapFrequency(int frequency) {
  const int column = RoundHalfEven(FreqToBaseColumn(frequency));
  return RoundHalfEven(BaseColumnToFreq(column));
}

float CompressQ(float q) {
  if (q == 102.0f) return 98.0f;
  if (q == 108.0f) return 100.0f;
  if (q == 114.0f) return 101.0f;
  if (q == 121.0f) return 102.0f;
  if (q == 128.0f) return 103.0f;
  return q;
}

std::array<double, kCurveSize> WarpedGrid(int knee, bool inclusive) {
  std::array<double, kCurveSize> omega{};
  for (int j = 0; j < kCurveSize; ++j) omega[j] = WarpedOmega(j, knee, inclusive);
  return omega;
}

void PeakingPrototype(float gainDb, float q, Prototype& out) {
  Evaluate(PeakingCoefficients(gainDb, q), LinearG(), out);
}

void ShelfPrototype(float gainDb, float q, bool high, Prototype& out) {
  Evaluate(ShelfCoefficients(gainDb, q, high), ShelfG(), out);
}

void HighPassSection(SectionKind kind, Prototype& out) {
  Evaluate(SectionCoefficients(kind, true), CrossoverG(), out);
}

void LowPassSection(SectionKind kind, Prototype& out) {
  EvaluateLowPass(SectionCoefficients(kind, false), CrossoverG(), out);
}

void PlacePrototype(const Prototype& prototype, int frequency, ResponseCurve& curve) {
  const int e = RoundHalfEven(FreqToBaseColumn(std::max(frequency, 10)));
  for (int x = e; x >= 0; --x) {
    const int index = kHalf - (e - x);
    curve[x] = index < 0 ? prototype[0] : prototype[index];
  }
  for (int x = e; x <= kBaseWidth; ++x) {
    const int index = kHalf + (x - e);
    curve[x] = index >= kBaseWidth ? prototype[kBaseWidth - 1] : prototype[index];
  }
}

void ComputeSlotResponse(int frequency, SlotTypeCode typeCode, float q, float gainDb, ResponseCurve& curve) {
  const int snapped = SnapFrequency(frequency);
  q = CompressQ(q);
  const int low = typeCode & 0xFF;
  const int group = low / 100;
  Prototype prototype;
  if (group == 0) {
    switch (low) {
      case 1:
        PeakingPrototype(gainDb, q, prototype);
        break;
      case 2:
        ShelfPrototype(gainDb, q, false, prototype);
        break;
      case 3:
        ShelfPrototype(gainDb, q, true, prototype);
        break;
      default:
        PeakingPrototype(0.0f, q, prototype);  // flat: exactly 0 dB
        break;
    }
    PlacePrototype(prototype, snapped, curve);
    return;
  }
  const int type = low % 20;
  if (type > kXover36dbLinkwitzRiley) return;  // types 13..19 leave the curve as it was
  ComputeCrossover(snapped, type, group == 1, curve);
}

int BandColumn(int frequency) {
  return RoundHalfEven(FreqToBaseColumn(std::max(SnapFrequency(frequency), 10)));
}

namespace {

// G of a fractional sample position of the peaking (linear) or shelf (warped) grid.
double BandG(int bandType, double j) {
  const double omega = bandType == 1 ? j * std::numbers::pi / kBaseWidth : WarpedOmega(j, kShelfKnee, true);
  const double h = 2.0 * std::sin(omega / 2.0);
  return h * h;
}

Coefficients BandCoefficients(int bandType, float gainDb, float q) {
  return bandType == 1 ? PeakingCoefficients(gainDb, q) : ShelfCoefficients(gainDb, q, bandType == 3);
}

}  // namespace

double BandPrototypeAt(int bandType, float gainDb, float q, double j) {
  if (bandType < 1 || bandType > 3) return 0.0;
  j = std::clamp(j, 0.0, double(kBaseWidth - 1));  // placement copies sample 461 beyond the right end
  const Coefficients k = BandCoefficients(bandType, gainDb, CompressQ(q));
  const double g = BandG(bandType, j);
  return 10.0 * std::log10(Power(g, k.b0, k.b1, k.b2) / Power(g, k.a0, k.a1, k.a2));
}

void FineBandPrototype(int bandType, float gainDb, float q, int subdivision, std::vector<float>& out) {
  const int size = kBaseWidth * subdivision + 1;
  out.assign(static_cast<std::size_t>(size), 0.0f);
  if (bandType < 1 || bandType > 3 || gainDb == 0.0f) return;  // flat bands are exactly 0 dB
  // The grids' G values depend only on the sample position: kept per grid and subdivision.
  static thread_local std::vector<double> gTables[2];
  static thread_local int gSubdivision[2] = {0, 0};
  const int grid = bandType == 1 ? 0 : 1;
  std::vector<double>& g = gTables[grid];
  if (gSubdivision[grid] != subdivision) {
    g.resize(static_cast<std::size_t>(size));
    for (int m = 0; m < size; ++m)
      g[static_cast<std::size_t>(m)] = BandG(bandType, std::min(double(m) / subdivision, double(kBaseWidth - 1)));
    gSubdivision[grid] = subdivision;
  }
  const Coefficients k = BandCoefficients(bandType, gainDb, CompressQ(q));
  for (int m = 0; m < size; ++m) {
    const double gm = g[static_cast<std::size_t>(m)];
    out[static_cast<std::size_t>(m)] =
        static_cast<float>(10.0 * std::log10(Power(gm, k.b0, k.b1, k.b2) / Power(gm, k.a0, k.a1, k.a2)));
  }
}

}  // namespace sonexa::graph
