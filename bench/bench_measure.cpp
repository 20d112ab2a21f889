// Measurement math: deconvolving a 4 s sweep recorded at 48 kHz (with the path's delay and a tail) into an
// impulse response, its magnitude response, and 1/48-octave smoothing of a measurement.

#include <benchmark/benchmark.h>

#include <cmath>

#include "measure/Smoothing.h"
#include "measure/Sweep.h"

using namespace sonexa::measure;

namespace {

SweepSettings FourSeconds() {
  SweepSettings s;
  s.seconds = 4;
  return s;
}

// The recording: 0.3 s before the sweep arrives, the sweep, 0.7 s after it.
std::vector<float> Recording(const SweepSettings& s) {
  std::vector<float> rec(14400, 0.0f);
  const auto sweep = MakeSweep(s);
  rec.insert(rec.end(), sweep.begin(), sweep.end());
  rec.resize(rec.size() + 33600, 0.0f);
  return rec;
}

void BM_deconvolve_4s(benchmark::State& state) {
  const SweepSettings s = FourSeconds();
  const SweepDeconvolver d(s);
  const auto rec = Recording(s);
  d.Deconvolve(rec);  // the inverse filter's spectrum for this length, kept between sweeps
  for (auto _ : state) benchmark::DoNotOptimize(d.Deconvolve(rec));
}
BENCHMARK(BM_deconvolve_4s)->Unit(benchmark::kMillisecond);

// The first sweep of a measurement: the inverse filter made and transformed as well.
void BM_deconvolve_4s_first(benchmark::State& state) {
  const SweepSettings s = FourSeconds();
  const auto rec = Recording(s);
  for (auto _ : state) {
    const SweepDeconvolver d(s);
    benchmark::DoNotOptimize(d.Deconvolve(rec));
  }
}
BENCHMARK(BM_deconvolve_4s_first)->Unit(benchmark::kMillisecond);

void BM_response_from_impulse(benchmark::State& state) {
  const SweepSettings s = FourSeconds();
  const auto ir = SweepDeconvolver(s).Deconvolve(Recording(s));
  for (auto _ : state) benchmark::DoNotOptimize(ResponseFromImpulse(ir));
}
BENCHMARK(BM_response_from_impulse)->Unit(benchmark::kMillisecond);

// A 1/48-octave measurement (the text form written by a sweep, 20 Hz .. 20 kHz) and a dense one (every
// bin of a 64k-point FFT), both smoothed to 1/48 octave.
void BM_smooth_1_48(benchmark::State& state) {
  Measurement m;
  const int points = static_cast<int>(state.range(0));
  for (int i = 0; i < points; ++i) {
    const double f =
        state.range(1) ? 20 * std::exp2(i * std::log2(1000.0) / (points - 1)) : 20 + i * (19980.0 / points);
    m.frequencyHz.push_back(f);
    m.magnitudeDb.push_back(10 * std::sin(i * 0.01));
  }
  for (auto _ : state) benchmark::DoNotOptimize(Smooth(m, 48));
}
BENCHMARK(BM_smooth_1_48)->Args({479, 1})->Args({957, 1})->Args({32768, 0})->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
