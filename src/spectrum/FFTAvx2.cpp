// The transform's twiddled passes in 256-bit registers: four neighbouring data offsets at once. Chosen at
// run time by the processor's features; everything else of the transform is in FFT.cpp.
#include "spectrum/FFT.h"

#if defined(__GNUC__) && !defined(__clang__) && (defined(__x86_64__) || defined(__i386__))
#define SONEXA_FFT_AVX2 1
// Only code of this file's own, with internal linkage, follows: no library template is instantiated here.
#pragma GCC target("avx2,fma")
#include <immintrin.h>
#endif

#if SONEXA_FFT_AVX2

namespace sonexa::spectrum {
namespace {

// Four complex values side by side.
struct Quad {
  __m256 v;
};
inline Quad operator+(Quad a, Quad b) {
  return {_mm256_add_ps(a.v, b.v)};
}
inline Quad operator-(Quad a, Quad b) {
  return {_mm256_sub_ps(a.v, b.v)};
}
inline Quad operator*(float x, Quad a) {
  return {_mm256_mul_ps(_mm256_set1_ps(x), a.v)};
}
inline __m256 Swap(__m256 v) {
  return _mm256_permute_ps(v, 0xB1);
}  // (re, im) -> (im, re)
inline Quad MulNegI(Quad a) {
  return {_mm256_xor_ps(Swap(a.v), _mm256_set_ps(-0.0f, 0.0f, -0.0f, 0.0f, -0.0f, 0.0f, -0.0f, 0.0f))};
}
// a - i * b = (a.re + b.im, a.im - b.re) and a + i * b = (a.re - b.im, a.im + b.re): one alternating add
// of the swapped b (multiplied by 1, which is exact).
inline Quad AddNegI(Quad a, Quad b) {
  return {_mm256_fmsubadd_ps(a.v, _mm256_set1_ps(1.0f), Swap(b.v))};
}
inline Quad SubNegI(Quad a, Quad b) {
  return {_mm256_addsub_ps(a.v, Swap(b.v))};
}

// Twiddles spread as (r, r) and (i, i) per complex value: a * t = a * r -/+ swap(a) * i, in one fmaddsub.
struct QuadTwiddle {
  __m256 re, im;
};
inline Quad Rotate(Quad a, QuadTwiddle t) {
  return {_mm256_fmaddsub_ps(a.v, t.re, _mm256_mul_ps(Swap(a.v), t.im))};
}

}  // namespace
}  // namespace sonexa::spectrum

#include "spectrum/FFTKernels.h"

namespace sonexa::spectrum {
namespace {

template <int R>
void QuadPass(Complex* y, int sofar, int remain, const Complex* tw) {
  const int stride = 2 * sofar;  // floats between the inputs of one butterfly
  for (int d = 0; d + 3 < sofar; d += 4) {
    QuadTwiddle u[R];
    for (int j = 1; j < R; ++j) {
      const __m256 t = _mm256_loadu_ps(reinterpret_cast<const float*>(tw + (j - 1) * sofar + d));
      u[j] = {_mm256_moveldup_ps(t), _mm256_movehdup_ps(t)};
    }
    for (int g = 0; g < remain; ++g) {
      float* base = reinterpret_cast<float*>(y + d + g * sofar * R);
      Quad z[R];
      z[0] = {_mm256_loadu_ps(base)};
      for (int j = 1; j < R; ++j) z[j] = Rotate(Quad{_mm256_loadu_ps(base + j * stride)}, u[j]);
      Butterfly<R>(z);
      for (int j = 0; j < R; ++j) _mm256_storeu_ps(base + j * stride, z[j].v);
    }
  }
}

// Groups g + l * lanePitch (l = 0..3) of the first pass read the four neighbouring inputs at
// starts[g] + j * remainRadix[1]; after the butterfly, z[j] holds output j of each of the four groups.
// Rows j and j + 1 are interleaved into one (z[j], z[j + 1]) pair per group and stored 16 bytes at a time.
template <int R>
void QuadFirst(const FactorPlan& plan, const int* starts, const Complex* input, Complex* output) {
  const int r1 = plan.remainRadix[1];
  const int groups = plan.length / R;
  const int lanePitch = groups / plan.factors[plan.count];  // groups between neighbouring last digits
  for (int g0 = 0; g0 < groups; g0 += 4 * lanePitch) {
    for (int g = g0; g < g0 + lanePitch; ++g) {
      const float* in = reinterpret_cast<const float*>(input + starts[g]);
      Quad z[R];
      for (int j = 0; j < R; ++j) z[j] = {_mm256_loadu_ps(in + 2 * j * r1)};
      Butterfly<R>(z);
      float* out[4];
      for (int l = 0; l < 4; ++l) out[l] = reinterpret_cast<float*>(output + (g + l * lanePitch) * R);
      for (int j = 0; j < R; j += 2) {
        const __m256d lo = _mm256_unpacklo_pd(_mm256_castps_pd(z[j].v), _mm256_castps_pd(z[j + 1].v));
        const __m256d hi = _mm256_unpackhi_pd(_mm256_castps_pd(z[j].v), _mm256_castps_pd(z[j + 1].v));
        _mm_storeu_ps(out[0] + 2 * j, _mm256_castps256_ps128(_mm256_castpd_ps(lo)));
        _mm_storeu_ps(out[1] + 2 * j, _mm256_castps256_ps128(_mm256_castpd_ps(hi)));
        _mm_storeu_ps(out[2] + 2 * j, _mm256_extractf128_ps(_mm256_castpd_ps(lo), 1));
        _mm_storeu_ps(out[3] + 2 * j, _mm256_extractf128_ps(_mm256_castpd_ps(hi), 1));
      }
    }
  }
}

bool CpuHasAvx2() {
  static const bool available = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
  return available;
}

}  // namespace

bool detail::QuadOffsetsPass(Complex* y, int radix, int sofar, int remain, const Complex* tw) {
  if (sofar % 4 != 0 || !CpuHasAvx2()) return false;
  return WithFixedRadix(radix, [&](auto r) { QuadPass<decltype(r)::value>(y, sofar, remain, tw); });
}

bool detail::QuadFirstPass(const FactorPlan& plan, const int* starts, const Complex* input, Complex* output) {
  const int radix = plan.factors[1];
  if (plan.count < 2 || radix % 2 != 0 || plan.factors[plan.count] % 4 != 0 || !CpuHasAvx2()) return false;
  return WithFixedRadix(radix, [&](auto r) {
    if constexpr (decltype(r)::value % 2 == 0) QuadFirst<decltype(r)::value>(plan, starts, input, output);
  });
}

}  // namespace sonexa::spectrum

#else

namespace sonexa::spectrum::detail {
bool QuadOffsetsPass(Complex*, int, int, int, const Complex*) {
  return false;
}
bool QuadFirstPass(const FactorPlan&, const int*, const Complex*, Complex*) {
  return false;
}
}  // namespace sonexa::spectrum::detail

#endif
