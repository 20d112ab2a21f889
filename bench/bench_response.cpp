// Response curves: one slot as a dragged point recomputes it, and the full music page (15 EQ bands, a
// high-pass and a low-pass filter with composite crossovers) with its total, as a page change does.
#include <benchmark/benchmark.h>

#include <array>

#include "graph/FilterResponse.h"

namespace {

using sonexa::graph::ComputeSlotResponse;
using sonexa::graph::kCurveSize;
using sonexa::graph::ResponseCurve;

struct Slot {
  int frequency;
  int code;
  float q;
  float gain;
};

// The music page: 15 bands of every EQ type, a 24 dB Linkwitz-Riley high-pass and a 36 dB Linkwitz-Riley
// low-pass (the costliest crossovers: two sections each).
constexpr std::array<Slot, 17> kMusicPage = {{
    {25, 2, 1.0f, 4.0f},
    {40, 1, 1.4f, -3.0f},
    {63, 1, 2.0f, 2.4f},
    {100, 1, 0.7f, -6.0f},
    {160, 1, 4.0f, 1.2f},
    {250, 1, 1.0f, 0.0f},
    {400, 1, 8.0f, -12.0f},
    {630, 1, 1.0f, 3.0f},
    {1000, 1, 1.0f, 12.0f},
    {1600, 0, 1.0f, 5.0f},
    {2500, 1, 0.5f, -1.0f},
    {4000, 1, 1.4f, 6.0f},
    {6300, 1, 20.0f, -9.0f},
    {10000, 1, 1.0f, 2.0f},
    {16000, 3, 1.0f, -6.0f},
    {80, 109, 0.0f, 0.0f},
    {12000, 212, 0.0f, 0.0f},
}};

void BM_OneSlot(benchmark::State& state) {
  const Slot slot = kMusicPage[state.range(0)];
  ResponseCurve curve{};
  for (auto _ : state) {
    ComputeSlotResponse(slot.frequency, slot.code, slot.q, slot.gain, curve);
    benchmark::DoNotOptimize(curve.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_OneSlot)->Arg(8)->ArgName("peaking");
BENCHMARK(BM_OneSlot)->Arg(0)->ArgName("lowShelf");
BENCHMARK(BM_OneSlot)->Arg(15)->ArgName("highPass24dbLR");
BENCHMARK(BM_OneSlot)->Arg(16)->ArgName("lowPass36dbLR");

void BM_MusicPage(benchmark::State& state) {
  std::array<ResponseCurve, kMusicPage.size()> curves{};
  std::array<float, kCurveSize> total{};
  for (auto _ : state) {
    for (size_t i = 0; i < kMusicPage.size(); ++i) {
      const Slot& slot = kMusicPage[i];
      ComputeSlotResponse(slot.frequency, slot.code, slot.q, slot.gain, curves[i]);
    }
    for (int e = 0; e < kCurveSize; ++e) {
      float sum = 0;
      for (const ResponseCurve& curve : curves) sum += curve[e];
      total[e] = sum;
    }
    benchmark::DoNotOptimize(total.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MusicPage);

}  // namespace

BENCHMARK_MAIN();
