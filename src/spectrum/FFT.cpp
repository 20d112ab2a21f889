// The transform behind FftPlan: FFTW's single-precision complex DFT, planned once per length. The length
// rules (factor plan, largest prime factor) are checked here first, so a length the program refuses is
// refused whatever FFTW could do with it.
#include "spectrum/FFT.h"

#include <fftw3.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

namespace sonexa::spectrum {

namespace {

constexpr char kPrimeTooLarge[] =
    "Prime factor for FFT length too large. Change value for cMaxPrimeFactor in FFTs unit";

static_assert(sizeof(Complex) == sizeof(fftwf_complex), "Complex must lie in memory as FFTW's complex does");

// FFTW's planner keeps global state: plans are made and destroyed under this lock. Running a plan needs none.
// Never destroyed: the shared plans of FFT() are destroyed as the program ends, after statics made later.
std::mutex& PlannerMutex() {
  static auto* mutex = new std::mutex;
  return *mutex;
}

// Arrays that start where FFTW's own allocation would (its plans are made on such arrays).
struct FftwFree {
  void operator()(fftwf_complex* p) const { fftwf_free(p); }
};
using FftwArray = std::unique_ptr<fftwf_complex[], FftwFree>;

FftwArray AllocateArray(int n) {
  FftwArray array(fftwf_alloc_complex(std::size_t(n)));
  if (!array) throw std::bad_alloc();
  return array;
}

bool Aligned(const Complex* p) {
  return fftwf_alignment_of(const_cast<float*>(reinterpret_cast<const float*>(p))) == 0;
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

// One out-of-place plan serves every call, so a transform gives the same bits whether it runs in place,
// between separate arrays or from unaligned ones (those go through aligned copies). A measured plan is
// kept by FFTW as wisdom, so a second measured plan of the same length is the same plan.
struct FftPlan::Engine {
  fftwf_plan plan = nullptr;
  ~Engine() {
    const std::lock_guard lock(PlannerMutex());
    fftwf_destroy_plan(plan);
  }
};

FftPlan::FftPlan(int n, FftPlanning planning) {
  if (n < 1) throw FftError("FFT length must be at least 1");
  factors_ = PlanFft(n);  // throws for a prime factor too large
  if (n == 1) return;
  const FftwArray in = AllocateArray(n);
  const FftwArray out = AllocateArray(n);
  auto engine = std::make_unique<Engine>();
  {
    const std::lock_guard lock(PlannerMutex());
    engine->plan = fftwf_plan_dft_1d(n, in.get(), out.get(), FFTW_FORWARD,
                                     planning == FftPlanning::Measured ? FFTW_MEASURE : FFTW_ESTIMATE);
  }
  if (engine->plan == nullptr) throw FftError("FFTW could not plan a transform of this length");
  engine_ = std::move(engine);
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
  const auto run = [this](const Complex* in, Complex* out) {
    fftwf_execute_dft(engine_->plan, reinterpret_cast<fftwf_complex*>(const_cast<Complex*>(in)),
                      reinterpret_cast<fftwf_complex*>(out));
  };
  if (Aligned(input) && Aligned(output) && !Overlaps(input, output, n)) {
    run(input, output);
    return;
  }
  // In place, overlapping or unaligned: from an aligned copy of the input, into the output when it is
  // aligned, else into a second aligned array first.
  thread_local FftwArray copyIn, copyOut;
  thread_local int capacity = 0;
  if (capacity < n) {
    copyIn = AllocateArray(n);
    copyOut = AllocateArray(n);
    capacity = n;
  }
  auto* in = reinterpret_cast<Complex*>(copyIn.get());
  std::memcpy(in, input, std::size_t(n) * sizeof(Complex));
  if (Aligned(output)) {
    run(in, output);
  } else {
    auto* out = reinterpret_cast<Complex*>(copyOut.get());
    run(in, out);
    std::memcpy(output, out, std::size_t(n) * sizeof(Complex));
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
