// Real-input FFTs for the measurement math, on FFTW (double precision). Plans are made once per length
// (FFTW_ESTIMATE, so making one costs microseconds, not a timed search) and kept; making them is guarded,
// running them is safe from any thread.

#pragma once

#include <complex>
#include <cstddef>
#include <memory>
#include <vector>

namespace sonexa::measure {

// The smallest length >= n with no prime factor above 7, which FFTW transforms fastest.
std::size_t FastFftLength(std::size_t n);

// A buffer FFTW can run its plans on (SIMD-aligned), real or complex.
class FftBuffer {
 public:
  explicit FftBuffer(std::size_t doubles);
  ~FftBuffer();
  FftBuffer(const FftBuffer&) = delete;
  FftBuffer& operator=(const FftBuffer&) = delete;
  double* real() { return data_; }
  std::complex<double>* complex() { return reinterpret_cast<std::complex<double>*>(data_); }
  std::size_t doubles() const { return size_; }

 private:
  double* data_;
  std::size_t size_;
};

// Forward: n reals in, n/2 + 1 complex bins out (unscaled). Inverse: n/2 + 1 bins in (destroyed), n reals
// out, unscaled (n times the signal).
void ForwardFft(std::size_t n, double* in, std::complex<double>* out);
void InverseFft(std::size_t n, std::complex<double>* in, double* out);

}  // namespace sonexa::measure
