#include "spectrum/FFT.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#define SONEXA_FFT_SSE 1
#endif

namespace sonexa::spectrum {

namespace {

constexpr char kPrimeTooLarge[] =
    "Prime factor for FFT length too large. Change value for cMaxPrimeFactor in FFTs unit";

// ---- One complex value, scalar ----------------------------------------------------------------------------

struct Scalar {
  float re, im;
  friend Scalar operator+(Scalar a, Scalar b) { return {a.re + b.re, a.im + b.im}; }
  friend Scalar operator-(Scalar a, Scalar b) { return {a.re - b.re, a.im - b.im}; }
  friend Scalar operator*(float x, Scalar a) { return {x * a.re, x * a.im}; }
};
inline Scalar MulNegI(Scalar a) {
  return {a.im, -a.re};
}  // -i * a
inline Scalar MulI(Scalar a) {
  return {-a.im, a.re};
}  // i * a

struct ScalarTwiddle {
  float re, im;
};
inline Scalar Rotate(Scalar a, ScalarTwiddle t) {
  return {a.re * t.re - a.im * t.im, a.im * t.re + a.re * t.im};
}

#if SONEXA_FFT_SSE
// ---- Two complex values side by side (re0, im0, re1, im1) ------------------------------------------------

struct Pair {
  __m128 v;
  friend Pair operator+(Pair a, Pair b) { return {_mm_add_ps(a.v, b.v)}; }
  friend Pair operator-(Pair a, Pair b) { return {_mm_sub_ps(a.v, b.v)}; }
  friend Pair operator*(float x, Pair a) { return {_mm_mul_ps(_mm_set1_ps(x), a.v)}; }
};
inline __m128 Swap(__m128 v) {
  return _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 3, 0, 1));
}
inline Pair MulNegI(Pair a) {
  return {_mm_xor_ps(Swap(a.v), _mm_set_ps(-0.0f, 0.0f, -0.0f, 0.0f))};
}
inline Pair MulI(Pair a) {
  return {_mm_xor_ps(Swap(a.v), _mm_set_ps(0.0f, -0.0f, 0.0f, -0.0f))};
}

// A twiddle pair kept as (r0, r0, r1, r1) and (-i0, i0, -i1, i1): one shuffle per rotation.
struct PairTwiddle {
  __m128 re, im;
};
inline Pair Rotate(Pair a, PairTwiddle t) {
  return {_mm_add_ps(_mm_mul_ps(a.v, t.re), _mm_mul_ps(Swap(a.v), t.im))};
}
#endif

}  // namespace
}  // namespace sonexa::spectrum

#include "spectrum/FFTKernels.h"

namespace sonexa::spectrum {
namespace {

// ---- Twiddles ---------------------------------------------------------------------------------------------

// Twiddles of one data offset, u[j] = tw^j, by complex multiplication in double precision.
struct TwiddleWalk {
  double stepRe, stepIm;
  double twRe = 1.0, twIm = 0.0;

  TwiddleWalk(int sofar, int radix) {
    const double omega = 2.0 * std::numbers::pi / (double(sofar) * radix);
    stepRe = std::cos(omega);
    stepIm = -std::sin(omega);
  }
  // Fills u[0..radix-1] for the current offset and moves on to the next one.
  template <class Store>
  void Next(int radix, Store store) {
    double re = 1.0, im = 0.0;
    store(0, re, im);
    for (int j = 1; j < radix; ++j) {
      const double r = twRe * re - twIm * im;
      im = twRe * im + twIm * re;
      re = r;
      store(j, re, im);
    }
    Advance();
  }
  void Advance() {
    const double r = stepRe * twRe - stepIm * twIm;
    twIm = stepRe * twIm + stepIm * twRe;
    twRe = r;
  }
};

// ---- Passes with the fixed kernels ------------------------------------------------------------------------

inline Scalar LoadScalar(const Complex* p) {
  return {p->re, p->im};
}
inline void StoreScalar(Complex* p, Scalar v) {
  *p = Complex{v.re, v.im};
}

template <int R>
void ScalarPass(Complex* y, int sofar, int remain, int dBegin) {
  TwiddleWalk walk(sofar, R);
  ScalarTwiddle u[R] = {};
  // Catch the twiddle walk up with the first offset handled here.
  for (int d = 0; d < dBegin; ++d) walk.Next(R, [](int, double, double) {});
  for (int d = dBegin; d < sofar; ++d) {
    const bool twiddled = sofar > 1 && d > 0;
    if (sofar > 1) walk.Next(R, [&](int j, double re, double im) { u[j] = {float(re), float(im)}; });
    for (int g = 0; g < remain; ++g) {
      Complex* base = y + d + g * sofar * R;
      Scalar z[R];
      z[0] = LoadScalar(base);
      for (int j = 1; j < R; ++j) {
        z[j] = LoadScalar(base + j * sofar);
        if (twiddled) z[j] = Rotate(z[j], u[j]);
      }
      Butterfly<R>(z);
      for (int j = 0; j < R; ++j) StoreScalar(base + j * sofar, z[j]);
    }
  }
}

#if SONEXA_FFT_SSE
inline Pair LoadPair(const Complex* p) {
  return {_mm_loadu_ps(reinterpret_cast<const float*>(p))};
}
inline Pair LoadPair(const Complex* lo, const Complex* hi) {
  const __m128 l = _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(lo));
  return {_mm_loadh_pi(l, reinterpret_cast<const __m64*>(hi))};
}
inline void StorePair(Complex* p, Pair v) {
  _mm_storeu_ps(reinterpret_cast<float*>(p), v.v);
}
inline void StorePair(Complex* lo, Complex* hi, Pair v) {
  _mm_storel_pi(reinterpret_cast<__m64*>(lo), v.v);
  _mm_storeh_pi(reinterpret_cast<__m64*>(hi), v.v);
}

// Offsets d and d + 1 lie next to each other, so each butterfly input of the two is one load.
template <int R>
void PairedOffsetsPass(Complex* y, int sofar, int remain) {
  // Twiddles in double precision: the even and the odd offsets walk separately (two independent chains of
  // multiplications), and the powers u[j] = tw^j are built as u[j / 2] * u[j - j / 2], a few products deep.
  TwiddleWalk even(sofar, R);
  TwiddleWalk odd(sofar, R);
  odd.twRe = even.stepRe;
  odd.twIm = even.stepIm;
  even.stepRe = odd.stepRe = even.stepRe * even.stepRe - even.stepIm * even.stepIm;
  even.stepIm = odd.stepIm = 2.0 * odd.twRe * odd.twIm;
  double powRe[2][R];
  double powIm[2][R];
  PairTwiddle u[R];
  for (int d = 0; d + 1 < sofar; d += 2) {
    powRe[0][1] = even.twRe;
    powIm[0][1] = even.twIm;
    powRe[1][1] = odd.twRe;
    powIm[1][1] = odd.twIm;
    even.Advance();
    odd.Advance();
    for (int j = 2; j < R; ++j) {
      const int a = j / 2;
      const int b = j - a;
      for (int lane = 0; lane < 2; ++lane) {
        powRe[lane][j] = powRe[lane][a] * powRe[lane][b] - powIm[lane][a] * powIm[lane][b];
        powIm[lane][j] = powRe[lane][a] * powIm[lane][b] + powIm[lane][a] * powRe[lane][b];
      }
    }
    for (int j = 1; j < R; ++j) {
      const float r0 = float(powRe[0][j]), i0 = float(powIm[0][j]);
      const float r1 = float(powRe[1][j]), i1 = float(powIm[1][j]);
      u[j] = {_mm_set_ps(r1, r1, r0, r0), _mm_set_ps(i1, -i1, i0, -i0)};
    }
    for (int g = 0; g < remain; ++g) {
      Complex* base = y + d + g * sofar * R;
      Pair z[R];
      z[0] = LoadPair(base);
      for (int j = 1; j < R; ++j) z[j] = Rotate(LoadPair(base + j * sofar), u[j]);
      Butterfly<R>(z);
      for (int j = 0; j < R; ++j) StorePair(base + j * sofar, z[j]);
    }
  }
  if (sofar % 2 != 0) ScalarPass<R>(y, sofar, remain, sofar - 1);
}

// First pass (no twiddles): two neighbouring groups at once.
template <int R>
void PairedGroupsPass(Complex* y, int remain) {
  int g = 0;
  for (; g + 1 < remain; g += 2) {
    Complex* base = y + g * R;
    Pair z[R];
    for (int j = 0; j < R; ++j) z[j] = LoadPair(base + j, base + R + j);
    Butterfly<R>(z);
    for (int j = 0; j < R; ++j) StorePair(base + j, base + R + j, z[j]);
  }
  if (g < remain) ScalarPass<R>(y + g * R, 1, 1, 0);
}
#endif

template <int R>
void FixedPass(Complex* y, int sofar, int remain) {
  if (sofar % 4 == 0 && detail::QuadOffsetsPass(y, R, sofar, remain)) return;
#if SONEXA_FFT_SSE
  if (sofar == 1) {
    PairedGroupsPass<R>(y, remain);
  } else {
    PairedOffsetsPass<R>(y, sofar, remain);
  }
#else
  ScalarPass<R>(y, sofar, remain, 0);
#endif
}

// ---- Pass with the general odd kernel ---------------------------------------------------------------------

struct Wide {
  double re, im;
};

void GeneralPass(Complex* y, int sofar, int radix, int remain) {
  // Root table t[j] = w^j, w = exp(-2 pi i / radix), by repeated multiplication (in double).
  Wide t[kMaxPrimeFactor];
  Wide u[kMaxPrimeFactor];
  Wide z[kMaxPrimeFactor];
  Wide v[kMaxPrimeFactor / 2 + 1];
  Wide w[kMaxPrimeFactor / 2 + 1];
  const double wRe = std::cos(2.0 * std::numbers::pi / radix);
  const double wIm = -std::sin(2.0 * std::numbers::pi / radix);
  t[0] = {1.0, 0.0};
  for (int j = 1; j < radix; ++j) {
    t[j] = {wRe * t[j - 1].re - wIm * t[j - 1].im, wRe * t[j - 1].im + wIm * t[j - 1].re};
  }
  const int h = (radix + 1) / 2;
  TwiddleWalk walk(sofar, radix);
  for (int d = 0; d < sofar; ++d) {
    const bool twiddled = sofar > 1 && d > 0;
    if (sofar > 1) walk.Next(radix, [&](int j, double re, double im) { u[j] = {re, im}; });
    for (int g = 0; g < remain; ++g) {
      Complex* base = y + d + g * sofar * radix;
      for (int j = 0; j < radix; ++j) {
        const Complex c = base[j * sofar];
        if (twiddled && j > 0) {
          z[j] = {c.re * u[j].re - c.im * u[j].im, c.im * u[j].re + c.re * u[j].im};
        } else {
          z[j] = {c.re, c.im};
        }
      }
      for (int j = 1; j < h; ++j) {
        v[j] = {z[j].re + z[radix - j].re, z[j].im - z[radix - j].im};
        w[j] = {z[j].re - z[radix - j].re, z[j].im + z[radix - j].im};
      }
      for (int j = 1; j < h; ++j) {
        Wide lo = z[0];
        Wide hi = z[0];
        int k = j;
        for (int i = 1; i < h; ++i) {
          const double rere = t[k].re * v[i].re;
          const double imim = t[k].im * v[i].im;
          const double reim = t[k].re * w[i].im;
          const double imre = t[k].im * w[i].re;
          hi.re += rere + imim;
          hi.im += reim - imre;
          lo.re += rere - imim;
          lo.im += reim + imre;
          k += j;
          if (k >= radix) k -= radix;
        }
        base[j * sofar] = Complex{float(lo.re), float(lo.im)};
        base[(radix - j) * sofar] = Complex{float(hi.re), float(hi.im)};
      }
      Wide sum = z[0];
      for (int j = 1; j < h; ++j) {
        sum.re += v[j].re;
        sum.im += w[j].im;
      }
      base[0] = Complex{float(sum.re), float(sum.im)};
    }
  }
}

// ---- Digit-reversal permutation ---------------------------------------------------------------------------

// Output position i, written as mixed-radix digits c[1..m] (c[1] fastest, c[j] < factors[j]), takes the
// input at k = sum of c[j] * remainRadix[j]. The odometer counts the digits above the first one and keeps
// k for c[1] = 0; the first digit runs in plain loops. The last position always takes the last input.
struct DigitOdometer {
  const FactorPlan& plan;
  int counter[kMaxFactors + 2] = {};
  int k = 0;

  explicit DigitOdometer(const FactorPlan& p) : plan(p) {}
  void Advance() {
    for (int j = 2; j <= plan.count; ++j) {
      k += plan.remainRadix[j];
      if (++counter[j] < plan.factors[j]) return;
      k -= plan.factors[j] * plan.remainRadix[j];
      counter[j] = 0;
    }
  }
};

void Permute(const FactorPlan& plan, const Complex* input, Complex* output) {
  const int f1 = plan.factors[1];
  const int r1 = plan.remainRadix[1];
  DigitOdometer odometer(plan);
  for (int i = 0; i < plan.length; i += f1) {
    const Complex* column = input + odometer.k;
    for (int c = 0; c < f1; ++c) output[i + c] = column[c * r1];
    odometer.Advance();
  }
}

// The permutation fused with the first pass, which has no twiddles: each group of the first radix is
// gathered from its digit-reversed places in the input, transformed, and stored in order.
template <int R>
void PermuteFirstPass(const FactorPlan& plan, const Complex* input, Complex* output) {
  const int r1 = plan.remainRadix[1];
  DigitOdometer odometer(plan);
  int i = 0;
#if SONEXA_FFT_SSE
  for (; i + 2 * R <= plan.length; i += 2 * R) {
    const Complex* a = input + odometer.k;
    odometer.Advance();
    const Complex* b = input + odometer.k;
    odometer.Advance();
    Pair z[R];
    for (int j = 0; j < R; ++j) z[j] = LoadPair(a + j * r1, b + j * r1);
    Butterfly<R>(z);
    for (int j = 0; j < R; ++j) StorePair(output + i + j, output + i + R + j, z[j]);
  }
#endif
  for (; i < plan.length; i += R) {
    const Complex* a = input + odometer.k;
    odometer.Advance();
    Scalar z[R];
    for (int j = 0; j < R; ++j) z[j] = LoadScalar(a + j * r1);
    Butterfly<R>(z);
    for (int j = 0; j < R; ++j) StoreScalar(output + i + j, z[j]);
  }
}

bool Overlaps(const Complex* a, const Complex* b, int n) {
  const auto pa = reinterpret_cast<std::uintptr_t>(a);
  const auto pb = reinterpret_cast<std::uintptr_t>(b);
  const std::uintptr_t bytes = std::uintptr_t(n) * sizeof(Complex);
  return pa < pb + bytes && pb < pa + bytes;
}

}  // namespace

FactorPlan PlanFft(int n) {
  FactorPlan plan;
  plan.length = n;
  int found[kMaxFactors + 1];
  int count = 0;
  if (n == 1) found[count++] = 1;
  static constexpr int kRadices[] = {2, 3, 4, 5, 8, 10};
  int rest = n;
  for (int r = int(std::size(kRadices)) - 1; r >= 0 && rest > 1; --r) {
    while (rest > 1 && rest % kRadices[r] == 0) {
      found[count++] = kRadices[r];
      rest /= kRadices[r];
    }
  }
  if (count >= 2 && found[count - 1] == 2) {
    for (int i = count - 2; i >= 0; --i) {
      if (found[i] == 8) {
        found[i] = 4;
        found[count - 1] = 4;
        break;
      }
    }
  }
  if (rest > 1) {
    const int limit = int(std::sqrt(double(rest)));
    for (int k = 2; k <= limit; ++k) {
      while (rest % k == 0) {
        found[count++] = k;
        rest /= k;
      }
    }
    if (rest > 1) found[count++] = rest;
  }
  if (count > 0 && found[count - 1] > kMaxPrimeFactor) throw FftError(kPrimeTooLarge);
  plan.count = count;
  for (int i = 1; i <= count; ++i) plan.factors[i] = found[count - i];
  plan.sofarRadix[1] = 1;
  plan.remainRadix[0] = n;
  plan.remainRadix[1] = count > 0 ? n / plan.factors[1] : n;
  for (int i = 2; i <= count; ++i) {
    plan.sofarRadix[i] = plan.sofarRadix[i - 1] * plan.factors[i - 1];
    plan.remainRadix[i] = plan.remainRadix[i - 1] / plan.factors[i];
  }
  return plan;
}

void FFT(const Complex* input, Complex* output, int n) {
  if (n <= 0) return;
  const FactorPlan plan = PlanFft(n);  // throws before anything is written
  if (n == 1) {
    output[0] = input[0];
    return;
  }
  std::vector<Complex> copy;
  if (Overlaps(input, output, n)) {
    copy.assign(input, input + n);
    input = copy.data();
  }
  // The first pass runs together with the permutation when its radix has a fixed kernel.
  int first = 2;
  switch (plan.factors[1]) {
    case 2:
      PermuteFirstPass<2>(plan, input, output);
      break;
    case 3:
      PermuteFirstPass<3>(plan, input, output);
      break;
    case 4:
      PermuteFirstPass<4>(plan, input, output);
      break;
    case 5:
      PermuteFirstPass<5>(plan, input, output);
      break;
    case 8:
      PermuteFirstPass<8>(plan, input, output);
      break;
    case 10:
      PermuteFirstPass<10>(plan, input, output);
      break;
    default:
      Permute(plan, input, output);
      first = 1;
      break;
  }
  for (int i = first; i <= plan.count; ++i) {
    const int sofar = plan.sofarRadix[i];
    const int remain = plan.remainRadix[i];
    switch (plan.factors[i]) {
      case 2:
        FixedPass<2>(output, sofar, remain);
        break;
      case 3:
        FixedPass<3>(output, sofar, remain);
        break;
      case 4:
        FixedPass<4>(output, sofar, remain);
        break;
      case 5:
        FixedPass<5>(output, sofar, remain);
        break;
      case 8:
        FixedPass<8>(output, sofar, remain);
        break;
      case 10:
        FixedPass<10>(output, sofar, remain);
        break;
      default:
        GeneralPass(output, sofar, plan.factors[i], remain);
        break;
    }
  }
}

}  // namespace sonexa::spectrum
