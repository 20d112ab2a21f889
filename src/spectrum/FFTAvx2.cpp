// The transform's twiddled passes in 256-bit registers: four neighbouring data offsets at once. Chosen at
// run time by the processor's features; everything else of the transform is in FFT.cpp.
#include <cmath>
#include <numbers>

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
inline Quad MulI(Quad a) {
  return {_mm256_xor_ps(Swap(a.v), _mm256_set_ps(0.0f, -0.0f, 0.0f, -0.0f, 0.0f, -0.0f, 0.0f, -0.0f))};
}

// Twiddles kept as (r, r) and (-i, i) per complex value.
struct QuadTwiddle {
  __m256 re, im;
};
inline Quad Rotate(Quad a, QuadTwiddle t) {
  return {_mm256_fmadd_ps(Swap(a.v), t.im, _mm256_mul_ps(a.v, t.re))};
}

}  // namespace
}  // namespace sonexa::spectrum

#include "spectrum/FFTKernels.h"

namespace sonexa::spectrum {
namespace {

template <int R>
void QuadPass(Complex* y, int sofar, int remain) {
  // Offset d + k (k = 0..3) starts at step^k and moves on by step^4; the powers tw^j are built in double
  // precision as tw^(j/2) * tw^(j - j/2), a few products deep.
  const double omega = 2.0 * std::numbers::pi / (double(sofar) * R);
  __m256d twRe = _mm256_set_pd(std::cos(3 * omega), std::cos(2 * omega), std::cos(omega), 1.0);
  __m256d twIm = _mm256_set_pd(-std::sin(3 * omega), -std::sin(2 * omega), -std::sin(omega), 0.0);
  const __m256d stepRe = _mm256_set1_pd(std::cos(4 * omega));
  const __m256d stepIm = _mm256_set1_pd(-std::sin(4 * omega));
  __m256d powRe[R];
  __m256d powIm[R];
  QuadTwiddle u[R];
  for (int d = 0; d + 3 < sofar; d += 4) {
    powRe[1] = twRe;
    powIm[1] = twIm;
    const __m256d nextRe = _mm256_fmsub_pd(stepRe, twRe, _mm256_mul_pd(stepIm, twIm));
    twIm = _mm256_fmadd_pd(stepRe, twIm, _mm256_mul_pd(stepIm, twRe));
    twRe = nextRe;
    for (int j = 2; j < R; ++j) {
      const int a = j / 2;
      const int b = j - a;
      powRe[j] = _mm256_fmsub_pd(powRe[a], powRe[b], _mm256_mul_pd(powIm[a], powIm[b]));
      powIm[j] = _mm256_fmadd_pd(powRe[a], powIm[b], _mm256_mul_pd(powIm[a], powRe[b]));
    }
    for (int j = 1; j < R; ++j) {
      const __m128 re = _mm256_cvtpd_ps(powRe[j]);
      const __m128 im = _mm256_cvtpd_ps(powIm[j]);
      const __m128 negIm = _mm_xor_ps(im, _mm_set1_ps(-0.0f));
      u[j].re = _mm256_set_m128(_mm_unpackhi_ps(re, re), _mm_unpacklo_ps(re, re));
      u[j].im = _mm256_set_m128(_mm_unpackhi_ps(negIm, im), _mm_unpacklo_ps(negIm, im));
    }
    for (int g = 0; g < remain; ++g) {
      float* base = reinterpret_cast<float*>(y + d + g * sofar * R);
      const int stride = 2 * sofar;
      Quad z[R];
      z[0] = {_mm256_loadu_ps(base)};
      for (int j = 1; j < R; ++j) z[j] = Rotate(Quad{_mm256_loadu_ps(base + j * stride)}, u[j]);
      Butterfly<R>(z);
      for (int j = 0; j < R; ++j) _mm256_storeu_ps(base + j * stride, z[j].v);
    }
  }
}

bool CpuHasAvx2() {
  static const bool available = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
  return available;
}

}  // namespace

bool detail::QuadOffsetsPass(Complex* y, int radix, int sofar, int remain) {
  if (sofar % 4 != 0 || !CpuHasAvx2()) return false;
  switch (radix) {
    case 2:
      QuadPass<2>(y, sofar, remain);
      return true;
    case 3:
      QuadPass<3>(y, sofar, remain);
      return true;
    case 4:
      QuadPass<4>(y, sofar, remain);
      return true;
    case 5:
      QuadPass<5>(y, sofar, remain);
      return true;
    case 8:
      QuadPass<8>(y, sofar, remain);
      return true;
    case 10:
      QuadPass<10>(y, sofar, remain);
      return true;
    default:
      return false;
  }
}

}  // namespace sonexa::spectrum

#else

namespace sonexa::spectrum::detail {
bool QuadOffsetsPass(Complex*, int, int, int) {
  return false;
}
}  // namespace sonexa::spectrum::detail

#endif
