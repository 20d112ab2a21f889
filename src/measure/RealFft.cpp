// FFTW plans by length, made under a lock on first use and run with FFTW's new-array calls, so any
// aligned buffer of the right length can be transformed by a plan made on another one.

#include "measure/RealFft.h"

#include <fftw3.h>

#include <map>
#include <mutex>
#include <new>

namespace sonexa::measure {
namespace {

struct Plans {
  fftw_plan forward = nullptr;
  fftw_plan inverse = nullptr;
};

std::mutex& PlanMutex() {
  static std::mutex m;
  return m;
}

const Plans& PlansFor(std::size_t n) {
  static std::map<std::size_t, Plans> plans;
  std::lock_guard lock(PlanMutex());
  auto it = plans.find(n);
  if (it != plans.end()) return it->second;
  FftBuffer real(n + 2);
  FftBuffer spectrum(2 * (n / 2 + 1));
  Plans p;
  p.forward = fftw_plan_dft_r2c_1d(static_cast<int>(n), real.real(),
                                   reinterpret_cast<fftw_complex*>(spectrum.real()), FFTW_ESTIMATE);
  p.inverse = fftw_plan_dft_c2r_1d(static_cast<int>(n), reinterpret_cast<fftw_complex*>(spectrum.real()),
                                   real.real(), FFTW_ESTIMATE);
  return plans.emplace(n, p).first->second;
}

}  // namespace

std::size_t FastFftLength(std::size_t n) {
  if (n <= 1) return 1;
  for (std::size_t m = n;; ++m) {
    std::size_t r = m;
    for (std::size_t p : {2u, 3u, 5u, 7u})
      while (r % p == 0) r /= p;
    if (r == 1) return m;
  }
}

FftBuffer::FftBuffer(std::size_t doubles) : size_(doubles) {
  data_ = static_cast<double*>(fftw_malloc(sizeof(double) * (doubles ? doubles : 1)));
  if (!data_) throw std::bad_alloc();
}

FftBuffer::~FftBuffer() {
  fftw_free(data_);
}

void ForwardFft(std::size_t n, double* in, std::complex<double>* out) {
  fftw_execute_dft_r2c(PlansFor(n).forward, in, reinterpret_cast<fftw_complex*>(out));
}

void InverseFft(std::size_t n, std::complex<double>* in, double* out) {
  fftw_execute_dft_c2r(PlansFor(n).inverse, reinterpret_cast<fftw_complex*>(in), out);
}

}  // namespace sonexa::measure
