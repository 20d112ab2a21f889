// Cost of the spectrum view's work per 110 ms cycle: one analysis of 1024 captured samples (the 2048-point
// transform with its conversion and scaling) and the bar heights of a plot of 883 x 268 pixels, as the
// bar display computes them before drawing. The drawing itself is not part of this binary.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "graph/GraphCoordinates.h"
#include "spectrum/SpectrumAnalyser.h"

namespace {

using sonexa::graph::GraphCoordinates;
using sonexa::spectrum::SpectrumAnalyser;

constexpr int kWidth = 883;
constexpr int kHeight = 268;

// The weights of the first 47 bars.
constexpr std::array<double, 47> kBarWeights = {
    0.40, 0.42, 0.25, 0.47, 0.30, 0.53, 0.76, 0.69, 0.73, 0.57, 0.31, 0.45, 0.79, 0.84, 0.89, 0.94,
    0.90, 0.92, 0.95, 0.77, 0.86, 0.93, 0.86, 0.89, 0.93, 0.87, 0.91, 0.85, 0.99, 0.94, 0.99, 0.94,
    0.96, 0.92, 0.95, 0.97, 0.96, 0.93, 0.96, 0.99, 0.93, 0.97, 0.96, 0.95, 0.99, 0.94, 0.99};

// Programme-like input: three tones and a little noise around silence.
std::vector<std::uint8_t> Music() {
  std::vector<std::uint8_t> bytes(sonexa::spectrum::kSamplesUsed);
  unsigned noise = 12345;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const double t = double(i) / 48000.0;
    double x = 0.3 * std::sin(2 * std::numbers::pi * 110 * t) +
               0.2 * std::sin(2 * std::numbers::pi * 1000 * t) +
               0.1 * std::sin(2 * std::numbers::pi * 6000 * t);
    noise = noise * 1103515245u + 12345u;
    x += 0.02 * ((noise >> 16) / 32768.0 - 1.0);
    bytes[i] = std::uint8_t(std::lround(128 + 127 * x));
  }
  return bytes;
}

SpectrumAnalyser AnalyserWithMusic() {
  SpectrumAnalyser analyser;
  analyser.ButtonClicked(true, true);
  analyser.OnSamples(Music(), false);
  return analyser;
}

// The top row of every column's line: bar pitch W div 120, each bar's height from the bin at its centre
// frequency, the first 47 bars weighted, the last two columns of each pitch empty (row H).
void BarTops(const SpectrumAnalyser& analyser, const GraphCoordinates& plot, int floorSelector,
             std::array<double, kWidth + 1>& tops) {
  const int pitch = plot.width / 120;
  double y = plot.height;
  for (int x = 0; x <= plot.width; ++x) {
    const int k = x % pitch;
    if (k == 0) {
      const int bin = sonexa::graph::RoundHalfEven(plot.XToFreq(x + pitch / 2) / sonexa::spectrum::kBinWidth);
      y = plot.LevelToY(floorSelector, analyser.Magnitude(bin));
      if (x / pitch < int(kBarWeights.size())) y *= kBarWeights[x / pitch];
    } else if (k > pitch - 3) {
      y = plot.height;
    }
    tops[x] = y;
  }
}

GraphCoordinates Plot() {
  GraphCoordinates plot{.width = kWidth, .height = kHeight};
  plot.rescale();
  return plot;
}

void BM_SpectrumAnalysis(benchmark::State& state) {
  SpectrumAnalyser analyser = AnalyserWithMusic();
  for (auto _ : state) {
    benchmark::DoNotOptimize(analyser.AnalyseSpectrum());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_SpectrumAnalysis);

void BM_SpectrumBars(benchmark::State& state) {
  SpectrumAnalyser analyser = AnalyserWithMusic();
  analyser.AnalyseSpectrum();
  const GraphCoordinates plot = Plot();
  std::array<double, kWidth + 1> tops{};
  for (auto _ : state) {
    BarTops(analyser, plot, 0, tops);
    benchmark::DoNotOptimize(tops.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_SpectrumBars);

// One whole cycle of 11 ticks: the analysis on tick 5, the bar heights on tick 11.
void BM_SpectrumCycle(benchmark::State& state) {
  SpectrumAnalyser analyser = AnalyserWithMusic();
  const GraphCoordinates plot = Plot();
  std::array<double, kWidth + 1> tops{};
  for (auto _ : state) {
    for (int tick = 0; tick < 11; ++tick) {
      if (analyser.Cycle() == sonexa::spectrum::SpectrumStep::Draw) BarTops(analyser, plot, 0, tops);
    }
    benchmark::DoNotOptimize(tops.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_SpectrumCycle);

}  // namespace

BENCHMARK_MAIN();
