// The spectrum view's 2048-point transform, side by side with FFTW (single precision, measured plan) and
// KissFFT on the same input. Our transform is timed through an explicit FftPlan and through the plain FFT()
// call (which finds its plan in the shared table); building a plan is timed on its own.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "spectrum/CacheAligned.h"
#include "spectrum/FFT.h"

#if SONEXA_BENCH_FFTW
#include <fftw3.h>
#endif
#if SONEXA_BENCH_KISSFFT
#include <kissfft/kiss_fft.h>
#endif

namespace {

using sonexa::spectrum::Complex;
// Our arrays start on a cache line, as FFTW's own allocation aligns its arrays.
using Signal = sonexa::spectrum::CacheAlignedVector<Complex>;

Signal MakeSignal(int n) {
  std::mt19937 rng(42);
  std::uniform_real_distribution<float> value(-1.0f, 1.0f);
  Signal x(n);
  for (Complex& c : x) c = {value(rng), value(rng)};
  return x;
}

void BM_Sonexa_FftPlan(benchmark::State& state) {
  const int n = int(state.range(0));
  const sonexa::spectrum::FftPlan plan(n);
  const Signal input = MakeSignal(n);
  Signal output(n);
  for (auto _ : state) {
    plan.Transform(input.data(), output.data());
    benchmark::DoNotOptimize(output.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Sonexa_FftPlan)->Arg(2048)->Arg(1000);

void BM_Sonexa_FftPlanBuild(benchmark::State& state) {
  const int n = int(state.range(0));
  for (auto _ : state) {
    sonexa::spectrum::FftPlan plan(n);
    benchmark::DoNotOptimize(&plan);
  }
}
BENCHMARK(BM_Sonexa_FftPlanBuild)->Arg(2048);

void BM_Sonexa_FFT(benchmark::State& state) {
  const int n = int(state.range(0));
  const Signal input = MakeSignal(n);
  Signal output(n);
  for (auto _ : state) {
    sonexa::spectrum::FFT(input.data(), output.data(), n);
    benchmark::DoNotOptimize(output.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Sonexa_FFT)->Arg(2048)->Arg(1000);

void BM_Sonexa_FFT_InPlace(benchmark::State& state) {
  const int n = int(state.range(0));
  Signal data = MakeSignal(n);
  for (auto _ : state) {
    sonexa::spectrum::FFT(data.data(), data.data(), n);
    benchmark::DoNotOptimize(data.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Sonexa_FFT_InPlace)->Arg(2048);

#if SONEXA_BENCH_FFTW
void BM_FFTW_Measure(benchmark::State& state) {
  const int n = int(state.range(0));
  fftwf_complex* in = fftwf_alloc_complex(n);
  fftwf_complex* out = fftwf_alloc_complex(n);
  fftwf_plan plan = fftwf_plan_dft_1d(n, in, out, FFTW_FORWARD, FFTW_MEASURE);  // planning overwrites in
  const Signal signal = MakeSignal(n);
  for (int i = 0; i < n; ++i) {
    in[i][0] = signal[i].re;
    in[i][1] = signal[i].im;
  }
  for (auto _ : state) {
    fftwf_execute(plan);
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  }
  fftwf_destroy_plan(plan);
  fftwf_free(in);
  fftwf_free(out);
}
BENCHMARK(BM_FFTW_Measure)->Arg(2048)->Arg(1000);
#endif

#if SONEXA_BENCH_KISSFFT
void BM_KissFFT(benchmark::State& state) {
  const int n = int(state.range(0));
  kiss_fft_cfg config = kiss_fft_alloc(n, 0, nullptr, nullptr);
  const Signal signal = MakeSignal(n);
  std::vector<kiss_fft_cpx> in(n);
  std::vector<kiss_fft_cpx> out(n);
  for (int i = 0; i < n; ++i) in[i] = {signal[i].re, signal[i].im};
  for (auto _ : state) {
    kiss_fft(config, in.data(), out.data());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  kiss_fft_free(config);
}
BENCHMARK(BM_KissFFT)->Arg(2048)->Arg(1000);
#endif

}  // namespace

BENCHMARK_MAIN();
