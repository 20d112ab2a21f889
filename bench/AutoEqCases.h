// Synthesised measurements for the automatic EQ's benchmarks: rooms and speakers made of textbook
// digital filters at 48 kHz (the cookbook biquads, not the processor's own prototypes), at frequencies,
// gains and Qs that lie between the processor's table entries, with a little ripple, smoothed as the
// window smooths a measurement.
#pragma once

#include <cmath>
#include <complex>
#include <cstdint>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "autoeq/AutoEq.h"
#include "measure/Smoothing.h"

namespace sonexa::bench {

// |H|^2 in dB of a biquad at f for the sampling rate fs.
inline double BiquadDb(double b0, double b1, double b2, double a0, double a1, double a2, double f,
                       double fs = 48000.0) {
  // Here z stands for the one-sample delay e^(-jw), so b1 and b2 weight the first and second
  // delayed samples. Taking the ratio of the two polynomials means a0 need not be normalised to 1.
  const std::complex<double> z = std::polar(1.0, -2.0 * std::numbers::pi * f / fs);
  const std::complex<double> h = (b0 + b1 * z + b2 * z * z) / (a0 + a1 * z + a2 * z * z);
  return 20.0 * std::log10(std::abs(h));
}

inline double CookbookPeakDb(double f, double f0, double gainDb, double q, double fs = 48000.0) {
  // a is the square root of the linear gain at the centre: the numerator holds alpha * a and the
  // denominator alpha / a, so their ratio at f0 is a squared. For +6 dB, a is about 1.41 and the
  // centre gain about 2.0. A gain of 0 dB gives a = 1 and a flat response.
  const double a = std::pow(10.0, gainDb / 40.0);
  const double w = 2 * std::numbers::pi * f0 / fs;
  const double alpha = std::sin(w) / (2 * q);
  return BiquadDb(1 + alpha * a, -2 * std::cos(w), 1 - alpha * a, 1 + alpha / a, -2 * std::cos(w),
                  1 - alpha / a, f, fs);
}

inline double CookbookShelfDb(double f, double f0, double gainDb, bool high, double fs = 48000.0) {
  const double a = std::pow(10.0, gainDb / 40.0);
  const double w = 2 * std::numbers::pi * f0 / fs;
  const double c = std::cos(w);
  // At slope 1 the cookbook's gain-dependent term drops out, which leaves the constant square root
  // of 2, a Q of about 0.71.
  const double alpha = std::sin(w) / 2 * std::sqrt(2.0);  // slope 1
  const double r = 2 * std::sqrt(a) * alpha;
  // The low shelf reaches the full gain towards 0 Hz and 0 dB towards half the sampling rate, with
  // half the dB gain at f0.
  if (!high)
    return BiquadDb(a * ((a + 1) - (a - 1) * c + r), 2 * a * ((a - 1) - (a + 1) * c),
                    a * ((a + 1) - (a - 1) * c - r), (a + 1) + (a - 1) * c + r, -2 * ((a - 1) + (a + 1) * c),
                    (a + 1) + (a - 1) * c - r, f, fs);
  // The high shelf is the mirror image: the sign of every cosine term flips, so 0 Hz stays at 0
  // dB.
  return BiquadDb(a * ((a + 1) + (a - 1) * c + r), -2 * a * ((a - 1) + (a + 1) * c),
                  a * ((a + 1) + (a - 1) * c - r), (a + 1) - (a - 1) * c + r, 2 * ((a - 1) - (a + 1) * c),
                  (a + 1) - (a - 1) * c - r, f, fs);
}

// A small deterministic generator, so every run fits the same measurements.
class Lcg {
 public:
  explicit Lcg(std::uint64_t seed) : state_(seed) {}
  double uniform(double lo, double hi) {
    // The unsigned product wraps modulo 2^64, which is the generator's modulus. The state moves on
    // before it is read.
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    // The low bits of such a generator repeat quickly, so they are dropped; the 53 bits kept fit a
    // double exactly.
    return lo + (hi - lo) * double(state_ >> 11) / double(1ULL << 53);
  }

 private:
  std::uint64_t state_;
};

struct AutoEqCase {
  std::string name;
  autoeq::FitRequest request;
};

// A measurement from 10 Hz to 24 kHz at 96 points per octave, smoothed to 1/24 octave.
inline measure::Measurement Synthesise(const std::string& name, const std::function<double(double)>& shape,
                                       double rippleDb, std::uint64_t seed) {
  Lcg random(seed);
  std::vector<double> phases(6);
  for (double& p : phases) p = random.uniform(0, 2 * std::numbers::pi);
  measure::Measurement m;
  m.name = name;
  // Multiplying by 2^(1/96) spaces the points evenly per octave: about 11.2 octaves give some 1078
  // points.
  for (double f = 10.0; f <= 24000.0; f *= std::exp2(1.0 / 96)) {
    double ripple = 0;
    // Six sines over log frequency, each with a sixth of rippleDb, so their sum stays within plus
    // or minus rippleDb. Their periods run from about 2.1 octaves down to about 0.47.
    for (std::size_t k = 0; k < phases.size(); ++k)
      ripple += rippleDb / phases.size() * std::sin(std::log2(f) * (3.0 + 2.1 * double(k)) + phases[k]);
    m.frequencyHz.push_back(f);
    m.magnitudeDb.push_back(80.0 + shape(f) + ripple);
  }
  return measure::Smooth(m, 24);
}

inline std::vector<autoeq::FitBand> FlatBands(int count) {
  std::vector<autoeq::FitBand> bands(static_cast<std::size_t>(count));
  // Gain index 120 is 0 dB, so the bands start flat.
  for (auto& b : bands) b = {EqBand{1, 100, 120, 16, 10}, true};
  return bands;
}

// Random modes: peaks and dips between lo and hi.
inline std::function<double(double)> Modes(int count, double lo, double hi, double maxDb, double qLo,
                                           double qHi, std::uint64_t seed) {
  Lcg random(seed);
  struct Mode {
    double f, g, q;
  };
  std::vector<Mode> modes;
  for (int i = 0; i < count; ++i) {
    // The draw is uniform in log frequency: between 30 and 400 Hz a draw of 0.5 lands near 110 Hz,
    // not at 215.
    const double f = lo * std::pow(hi / lo, random.uniform(0, 1));
    const double g = random.uniform(-maxDb, maxDb);
    // Dips are scaled to 70 %, so maxDb = 10 gives gains from -7 to +10 dB. Frequency, gain and Q
    // are drawn in this order; changing it changes every synthesised case.
    modes.push_back({f, g < 0 ? g * 0.7 : g, random.uniform(qLo, qHi)});
  }
  // The modes are captured by value because the returned function outlives this call.
  return [modes](double f) {
    double sum = 0;
    for (const Mode& m : modes) sum += CookbookPeakDb(f, m.f, m.g, m.q);
    return sum;
  };
}

// The benchmarks pick cases by position (0, 4 and 7), so a new case belongs at the end or those
// indices must move with it.
inline std::vector<AutoEqCase> AutoEqCases() {
  std::vector<AutoEqCase> cases;
  // The returned pointer aims into the vector, and the next add may reallocate it, so it must be
  // used before then.
  auto add = [&](std::string name, std::function<double(double)> shape, double ripple, std::uint64_t seed,
                 double lo, double hi, int bands, double boost = 3.0) {
    AutoEqCase c;
    c.name = name;
    c.request.measurement = Synthesise(name, shape, ripple, seed);
    c.request.bands = FlatBands(bands);
    c.request.settings.lowHz = lo;
    c.request.settings.highHz = hi;
    c.request.settings.maxBoostDb = boost;
    cases.push_back(c);
    return &cases.back();
  };
  add("room modes, 20-500 Hz, 10 bands", Modes(7, 30, 400, 10, 2, 12, 1), 0.5, 11, 20, 500, 10);
  add("room modes, 20-500 Hz, 5 bands", Modes(7, 30, 400, 10, 2, 12, 2), 0.5, 12, 20, 500, 5);
  add("subwoofer, 20-200 Hz, 5 bands", Modes(4, 25, 180, 12, 3, 15, 3), 0.3, 13, 20, 200, 5);
  add(
      "room with bass gain, 20-500 Hz, 10 bands",
      [m = Modes(5, 40, 400, 8, 3, 10, 4)](double f) { return m(f) + CookbookShelfDb(f, 90, 8, false); }, 0.5,
      14, 20, 500, 10);
  add(
      "speaker, 20 Hz-20 kHz, 15 bands",
      [m = Modes(10, 40, 16000, 6, 0.7, 5, 5)](double f) {
        return m(f) + CookbookShelfDb(f, 6000, -4, true) + CookbookShelfDb(f, 60, -6, false);
      },
      0.4, 15, 20, 20000, 15);
  // With 24 modes against 15 bands, the bands cannot take one mode each.
  add("dense ripple, 20 Hz-20 kHz, 15 bands", Modes(24, 25, 18000, 5, 1, 8, 6), 0.6, 16, 20, 20000, 15);
  add("microphone channel, 80 Hz-12 kHz, 7 bands", Modes(6, 100, 10000, 7, 1, 6, 7), 0.3, 17, 80, 12000, 7,
      0.0);
  // This is the last add, so the pointer stays valid while the target is set below.
  AutoEqCase* house = add(
      "room against a house curve, 20 Hz-20 kHz, 15 bands",
      [m = Modes(8, 30, 8000, 8, 1.5, 10, 8)](double f) { return m(f) + CookbookShelfDb(f, 4000, 3, true); },
      0.5, 18, 20, 20000, 15, 6.0);
  house->request.target.kind = autoeq::TargetKind::House;
  house->request.target.house = {6.0, 120.0, 1.0, 1000.0};
  return cases;
}

}  // namespace sonexa::bench
