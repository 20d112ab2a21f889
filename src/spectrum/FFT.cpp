// The mixed-radix transform: factor plans, the twiddle and permutation tables of FftPlan, and the passes
// in scalar and SSE2 registers (FFTAvx2.cpp holds the AVX2 passes). A plan's tables are read-only after
// construction; nothing here keeps state between calls except the shared plans of FFT().
#include "spectrum/FFT.h"

#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <numbers>
#include <vector>

#include "spectrum/CacheAligned.h"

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

// ---- Passes with the fixed kernels ------------------------------------------------------------------------

// A fixed-radix pass reads its twiddles from a table tw[(j - 1) * sofar + d] = w^(d * j), with
// w = exp(-2 pi i / (sofar * R)): for each j the offsets d lie side by side, so neighbouring offsets
// take theirs with one load.

inline Scalar LoadScalar(const Complex* p) {
  return {p->re, p->im};
}
inline void StoreScalar(Complex* p, Scalar v) {
  *p = Complex{v.re, v.im};
}

template <int R>
void ScalarPass(Complex* y, int sofar, int remain, int dBegin, const Complex* tw) {
  for (int d = dBegin; d < sofar; ++d) {
    ScalarTwiddle u[R] = {};
    for (int j = 1; j < R; ++j) u[j] = {tw[(j - 1) * sofar + d].re, tw[(j - 1) * sofar + d].im};
    for (int g = 0; g < remain; ++g) {
      Complex* base = y + d + g * sofar * R;
      Scalar z[R];
      z[0] = LoadScalar(base);
      for (int j = 1; j < R; ++j) z[j] = Rotate(LoadScalar(base + j * sofar), u[j]);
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
inline PairTwiddle LoadPairTwiddle(const Complex* t) {
  const __m128 v = _mm_loadu_ps(reinterpret_cast<const float*>(t));
  const __m128 re = _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 2, 0, 0));
  const __m128 im = _mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 3, 1, 1));
  return {re, _mm_xor_ps(im, _mm_set_ps(0.0f, -0.0f, 0.0f, -0.0f))};
}

// Offsets d and d + 1 lie next to each other, so each butterfly input of the two is one load.
template <int R>
void PairedOffsetsPass(Complex* y, int sofar, int remain, const Complex* tw) {
  for (int d = 0; d + 1 < sofar; d += 2) {
    PairTwiddle u[R];
    for (int j = 1; j < R; ++j) u[j] = LoadPairTwiddle(tw + (j - 1) * sofar + d);
    for (int g = 0; g < remain; ++g) {
      Complex* base = y + d + g * sofar * R;
      Pair z[R];
      z[0] = LoadPair(base);
      for (int j = 1; j < R; ++j) z[j] = Rotate(LoadPair(base + j * sofar), u[j]);
      Butterfly<R>(z);
      for (int j = 0; j < R; ++j) StorePair(base + j * sofar, z[j]);
    }
  }
  if (sofar % 2 != 0) ScalarPass<R>(y, sofar, remain, sofar - 1, tw);
}
#endif

// A twiddled pass (sofar > 1) of a fixed radix.
template <int R>
void FixedPass(Complex* y, int sofar, int remain, const Complex* tw) {
  if (detail::QuadOffsetsPass(y, R, sofar, remain, tw)) return;
#if SONEXA_FFT_SSE
  PairedOffsetsPass<R>(y, sofar, remain, tw);
#else
  ScalarPass<R>(y, sofar, remain, 0, tw);
#endif
}

// ---- Pass with the general odd kernel ---------------------------------------------------------------------

struct Wide {
  double re, im;
};

// roots: exp(-2 pi i j / radix) for j < radix; tw: w^(d * j) at [d * (radix - 1) + j - 1], w as for the
// fixed passes; both as (re, im) pairs of doubles. The pass computes in double and rounds when it stores.
void GeneralPass(Complex* y, int sofar, int radix, int remain, const double* roots, const double* tw) {
  Wide z[kMaxPrimeFactor];
  Wide v[kMaxPrimeFactor / 2 + 1];
  Wide w[kMaxPrimeFactor / 2 + 1];
  const auto t = [roots](int j) { return Wide{roots[2 * j], roots[2 * j + 1]}; };
  const int h = (radix + 1) / 2;
  for (int d = 0; d < sofar; ++d) {
    const double* u = tw + 2 * d * (radix - 1) - 2;  // u[2 * j], u[2 * j + 1] for j >= 1
    for (int g = 0; g < remain; ++g) {
      Complex* base = y + d + g * sofar * radix;
      z[0] = {base[0].re, base[0].im};
      for (int j = 1; j < radix; ++j) {
        const Complex c = base[j * sofar];
        if (d > 0) {
          z[j] = {c.re * u[2 * j] - c.im * u[2 * j + 1], c.im * u[2 * j] + c.re * u[2 * j + 1]};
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
          const Wide tk = t(k);
          const double rere = tk.re * v[i].re;
          const double imim = tk.im * v[i].im;
          const double reim = tk.re * w[i].im;
          const double imre = tk.im * w[i].re;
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

bool HasFixedKernel(int radix) {
  return WithFixedRadix(radix, [](auto) {});
}

// exp(-2 pi i m / n), 0 <= m < n, in double.
Wide Root(long long m, long long n) {
  const double angle = 2.0 * std::numbers::pi * double(m) / double(n);
  return {std::cos(angle), -std::sin(angle)};
}

// ---- Digit-reversal permutation ---------------------------------------------------------------------------

// Output position i, written as mixed-radix digits c[1..m] (c[1] fastest, c[j] < factors[j]), takes the
// input at k = sum of c[j] * remainRadix[j]. Group g of the first pass (positions g * factors[1] ...) thus
// starts at the input index with c[1] = 0, and its values lie remainRadix[1] apart from there.
std::vector<int> GatherStarts(const FactorPlan& plan) {
  std::vector<int> starts(plan.length / plan.factors[1]);
  int counter[kMaxFactors + 2] = {};
  int k = 0;
  for (int& start : starts) {
    start = k;
    for (int j = 2; j <= plan.count; ++j) {
      k += plan.remainRadix[j];
      if (++counter[j] < plan.factors[j]) break;
      k -= plan.factors[j] * plan.remainRadix[j];
      counter[j] = 0;
    }
  }
  return starts;
}

void Permute(const FactorPlan& plan, const int* starts, const Complex* input, Complex* output) {
  const int f1 = plan.factors[1];
  const int r1 = plan.remainRadix[1];
  for (int i = 0, g = 0; i < plan.length; i += f1, ++g) {
    const Complex* column = input + starts[g];
    for (int c = 0; c < f1; ++c) output[i + c] = column[c * r1];
  }
}

// The permutation fused with the first pass, which has no twiddles: each group of the first radix is
// gathered from its digit-reversed places in the input, transformed, and stored in order.
template <int R>
void PermuteFirstPass(const FactorPlan& plan, const int* starts, const Complex* input, Complex* output) {
  const int r1 = plan.remainRadix[1];
  int i = 0;
#if SONEXA_FFT_SSE
  for (; i + 2 * R <= plan.length; i += 2 * R) {
    const Complex* a = input + starts[i / R];
    const Complex* b = input + starts[i / R + 1];
    Pair z[R];
    for (int j = 0; j < R; ++j) z[j] = LoadPair(a + j * r1, b + j * r1);
    Butterfly<R>(z);
    for (int j = 0; j < R; ++j) StorePair(output + i + j, output + i + R + j, z[j]);
  }
#endif
  for (; i < plan.length; i += R) {
    const Complex* a = input + starts[i / R];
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

// ---- Plans ------------------------------------------------------------------------------------------------

struct FftPlan::Pass {
  int radix = 0;
  int sofar = 0;
  int remain = 0;
  CacheAlignedVector<Complex> twiddles;  // fixed radix: [(j - 1) * sofar + d]
  std::vector<double> roots;             // general radix: (re, im) of exp(-2 pi i j / radix)
  std::vector<double> wide;  // general radix: (re, im) of the twiddles at [d * (radix - 1) + j - 1]
};

FftPlan::FftPlan(int n) {
  if (n < 1) throw FftError("FFT length must be at least 1");
  factors_ = PlanFft(n);  // throws for a prime factor too large
  if (n == 1) return;
  gather_ = GatherStarts(factors_);
  // A fixed first radix runs together with the permutation; a general one runs as a pass of its own.
  for (int i = HasFixedKernel(factors_.factors[1]) ? 2 : 1; i <= factors_.count; ++i) {
    Pass pass;
    pass.radix = factors_.factors[i];
    pass.sofar = factors_.sofarRadix[i];
    pass.remain = factors_.remainRadix[i];
    const int radix = pass.radix;
    const int sofar = pass.sofar;
    // Twiddle exponents are reduced modulo sofar * radix before the angle is formed, so every twiddle is
    // as accurate as one cosine and one sine in double precision.
    const long long period = (long long)sofar * radix;
    if (HasFixedKernel(radix)) {
      pass.twiddles.resize(std::size_t(radix - 1) * sofar);
      for (int j = 1; j < radix; ++j) {
        for (int d = 0; d < sofar; ++d) {
          const Wide w = Root((long long)d * j % period, period);
          pass.twiddles[std::size_t(j - 1) * sofar + d] = Complex{float(w.re), float(w.im)};
        }
      }
    } else {
      for (int j = 0; j < radix; ++j) {
        const Wide w = Root(j, radix);
        pass.roots.push_back(w.re);
        pass.roots.push_back(w.im);
      }
      for (int d = 0; d < sofar; ++d) {
        for (int j = 1; j < radix; ++j) {
          const Wide w = Root((long long)d * j % period, period);
          pass.wide.push_back(w.re);
          pass.wide.push_back(w.im);
        }
      }
    }
    passes_.push_back(std::move(pass));
  }
}

FftPlan::FftPlan(FftPlan&&) noexcept = default;
FftPlan& FftPlan::operator=(FftPlan&&) noexcept = default;
FftPlan::~FftPlan() = default;

void FftPlan::Transform(const Complex* input, Complex* output) const {
  const int n = length();
  if (n == 1) {
    output[0] = input[0];
    return;
  }
  thread_local std::vector<Complex> copy;
  if (Overlaps(input, output, n)) {
    copy.assign(input, input + n);
    input = copy.data();
  }
  const int* starts = gather_.data();
  // The first pass runs together with the permutation when its radix has a fixed kernel.
  if (!detail::QuadFirstPass(factors_, starts, input, output) &&
      !WithFixedRadix(factors_.factors[1], [&](auto r) {
        PermuteFirstPass<decltype(r)::value>(factors_, starts, input, output);
      })) {
    Permute(factors_, starts, input, output);
  }
  for (const Pass& pass : passes_) {
    const Complex* tw = pass.twiddles.data();
    if (!WithFixedRadix(pass.radix, [&](auto r) {
          FixedPass<decltype(r)::value>(output, pass.sofar, pass.remain, tw);
        })) {
      GeneralPass(output, pass.sofar, pass.radix, pass.remain, pass.roots.data(), pass.wide.data());
    }
  }
}

namespace {

// The plan of length n, built on first use and kept for the life of the program.
const FftPlan& SharedPlan(int n) {
  thread_local const FftPlan* last = nullptr;
  if (last != nullptr && last->length() == n) return *last;
  static std::mutex mutex;
  static std::map<int, std::unique_ptr<const FftPlan>> plans;
  const std::lock_guard lock(mutex);
  auto found = plans.find(n);
  if (found == plans.end()) found = plans.emplace(n, std::make_unique<const FftPlan>(n)).first;  // may throw
  last = found->second.get();
  return *last;
}

}  // namespace

void FFT(const Complex* input, Complex* output, int n) {
  if (n <= 0) return;
  SharedPlan(n).Transform(input, output);
}

}  // namespace sonexa::spectrum
