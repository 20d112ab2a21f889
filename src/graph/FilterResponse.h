// The response of one EQ band or crossover filter as dB on the graph's 463-column base grid.
// Each response is computed as a prototype centred on column 231, then shifted to the slot's frequency.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace sonexa::graph {

// The response graph's base frequency grid: columns 0..462, 10 Hz at column 0, 24 kHz at column 462,
// logarithmic over log10(2400) decades.
inline constexpr int kBaseWidth = 462;
inline constexpr int kCurveSize = kBaseWidth + 1;
inline constexpr double kDecadeSpan = 3.380211241711606;

// Response in dB at each base column.
using ResponseCurve = std::array<float, kCurveSize>;

// What a slot is; only the low byte counts. 0..99 EQ band (1 peaking, 2 low shelf, 3 high shelf, anything
// else flat), 100..199 high-pass filter, 200..255 low-pass filter; the crossover type is the low byte mod 20.
using SlotTypeCode = int;

// Crossover types as the filter type lists show them.
enum CrossoverType : int {
  kXoverBypass = 0,
  kXover6dbFirst = 1,
  kXover12dbBessel = 2,
  kXover12dbButterworth = 3,
  kXover12dbLinkwitzRiley = 4,
  kXover18dbBessel = 5,
  kXover18dbButterworth = 6,
  kXover24dbBessel = 7,
  kXover24dbButterworth = 8,
  kXover24dbLinkwitzRiley = 9,
  kXover36dbBessel = 10,
  kXover36dbButterworth = 11,
  kXover36dbLinkwitzRiley = 12,
};

// Real-valued column of a frequency on the base grid; frequencies below 1 Hz count as 1 Hz.
double FreqToBaseColumn(double f);
// Frequency of a (real-valued) base column.
double BaseColumnToFreq(double x);

// Fills curve with the dB response of one slot: an EQ band (gain and Q used) or a crossover filter (gain 0,
// Q unused). Crossover types 13..19 leave curve as it was. Never fails.
void ComputeSlotResponse(int frequency, SlotTypeCode typeCode, float q, float gainDb, ResponseCurve& curve);

// The building blocks, exposed for tests and benchmarks. A prototype is the shape of a band or section with
// its centre at sample 231; PlacePrototype shifts it so that sample 231 lands on the column of frequency.
using Prototype = std::array<float, kCurveSize>;

// One section of a crossover filter.
enum class SectionKind {
  Unity,
  FirstOrder,
  Bessel,          // second order, Q = 1/sqrt(3)
  Butterworth,     // second order, Q = 1/sqrt(2)
  Butterworth4_0,  // first section of a 4th-order Butterworth, Q = 1.3066
  Butterworth4_1,  // second section of a 4th-order Butterworth, Q = 0.5412
  Butterworth3_0,  // second-order section of a 3rd-order Butterworth, Q = 1.0
};

// Slot frequency snapped to the base grid: the whole number of hertz at the nearest column (1000 -> 994).
int SnapFrequency(int frequency);
// The five largest Q table values are drawn as 98..103; any other q passes unchanged.
float CompressQ(float q);

void PeakingPrototype(float gainDb, float q, Prototype& out);
void ShelfPrototype(float gainDb, float q, bool high, Prototype& out);
void HighPassSection(SectionKind kind, Prototype& out);
void LowPassSection(SectionKind kind, Prototype& out);
// Angular frequencies of the warped grid with knee K (inclusive or exclusive), 463 samples.
std::array<double, kCurveSize> WarpedGrid(int knee, bool inclusive);
void PlacePrototype(const Prototype& prototype, int frequency, ResponseCurve& curve);

// EQ bands between the columns, for fitting on a grid finer than the graph's. An EQ band of type 1..3 is
// its prototype placed with its middle sample on BandColumn(frequency): the band's value at column x is
// the prototype at sample 231 + (x - BandColumn), sample 0 further left, sample 461 further right.
// Column a band of this whole-hertz frequency is placed at (its snapped frequency's column).
int BandColumn(int frequency);
// The prototype of an EQ band (type 1 peaking, 2 low shelf, 3 high shelf; any other type is flat) at a
// fractional sample position j, evaluated by the same formulas; q as the Q table holds it (the largest
// values are compressed as ComputeSlotResponse does). At a whole j it is the prototype's sample.
double BandPrototypeAt(int bandType, float gainDb, float q, double j);
// The same prototype sampled `subdivision` times per column: out[m] is sample m / subdivision, for m in
// 0..462 * subdivision. A flat band (gain 0 or not an EQ type) is all zeros.
void FineBandPrototype(int bandType, float gainDb, float q, int subdivision, std::vector<float>& out);

}  // namespace sonexa::graph
