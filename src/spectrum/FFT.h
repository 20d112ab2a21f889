// Fast Fourier transform of any length whose prime factors are at most kMaxPrimeFactor, run by FFTW.
// An FftPlan holds everything that depends on the length alone (the factor plan and FFTW's plan), so a
// caller that transforms one length many times builds it once; FFT() keeps one plan per length for you.

#pragma once

#include <array>
#include <memory>
#include <stdexcept>

#include "spectrum/Complex.h"

namespace sonexa::spectrum {

// Largest prime factor a transform length may have.
inline constexpr int kMaxPrimeFactor = 1021;
inline constexpr int kMaxFactors = 20;

// Raised for a length the transform cannot factor; nothing has been written to the output.
class FftError : public std::domain_error {
 public:
  using std::domain_error::domain_error;
};

// How a length is split into passes: factors in pass order, with the products before and after each pass.
struct FactorPlan {
  int length = 0;
  int count = 0;                                  // number of passes m
  std::array<int, kMaxFactors + 1> factors{};     // factors[1..m], in pass order
  std::array<int, kMaxFactors + 2> sofarRadix{};  // sofarRadix[i] = factors[1] * ... * factors[i-1]
  std::array<int, kMaxFactors + 2>
      remainRadix{};  // remainRadix[i] = length / (factors[1] * ... * factors[i])
};

// The factor plan of length n >= 1. Radices 10, 8, 5, 4, 3 and 2 are taken first (10s before 8s and so on),
// a trailing 8 x 2 becomes 4 x 4, and any rest is split into primes; the passes run in the reverse order of
// discovery (2048: 4, 8, 8, 8). Throws FftError when a prime factor exceeds kMaxPrimeFactor.
FactorPlan PlanFft(int n);

// How thoroughly FFTW chooses its way of transforming a length.
enum class FftPlanning {
  Measured,   // times a few ways of splitting the length: 50 to 100 ms for 2048, once per program (a second
              // plan of a length is the same plan); the fastest transform
  Estimated,  // from FFTW's model alone: about a millisecond; a transform some 10 % slower
};

// What one transform length needs: its factor plan (which decides which lengths are taken) and FFTW's plan
// of that length. Immutable once built, so one plan may be used by any number of threads at once.
class FftPlan {
 public:
  // Throws FftError when n < 1 or n has a prime factor above kMaxPrimeFactor.
  explicit FftPlan(int n, FftPlanning planning = FftPlanning::Measured);
  FftPlan(FftPlan&&) noexcept;
  FftPlan& operator=(FftPlan&&) noexcept;
  ~FftPlan();

  int length() const { return factors_.length; }
  const FactorPlan& factors() const { return factors_; }

  // Forward transform of length() values, unscaled, as FFT() below. The input is left unchanged; input
  // and output may be the same (or overlapping) arrays, and give the same bits either way. Arrays that
  // start on a 64-byte boundary (CacheAligned.h) and do not overlap are transformed where they lie;
  // others through aligned copies.
  void Transform(const Complex* input, Complex* output) const;

 private:
  struct Engine;
  FactorPlan factors_;
  std::unique_ptr<Engine> engine_;  // FFTW's plan; none for length 1
};

// Forward discrete Fourier transform of the first n values of input into output, unscaled:
//   output[k] = sum over m of input[m] * exp(-2 pi i k m / n).
// n <= 0 does nothing. The input is left unchanged; input and output may be the same (or overlapping)
// arrays. Throws FftError, writing nothing, when n has a prime factor above kMaxPrimeFactor.
// The plan of each length is built on its first use and kept until the program ends; first uses from
// several threads at once are safe (the shared table of plans is guarded by a mutex, and each thread
// remembers the plan it used last, so repeated calls of one length take no lock).
void FFT(const Complex* input, Complex* output, int n);

}  // namespace sonexa::spectrum
