// Transform plans: lengths a plan refuses, and use from several threads at once (the shared plans of FFT()
// on their first use, and one plan shared by many callers). Accuracy is covered by tst_fft.

#include <QtTest>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "spectrum/FFT.h"

using namespace sonexa::spectrum;

namespace {

// A deterministic, unstructured signal of length n.
std::vector<Complex> Signal(int n, unsigned seed) {
  std::vector<Complex> x(n);
  for (int m = 0; m < n; ++m)
    x[m] = {float(std::sin(0.731 * m * m + seed)), float(std::cos(1.913 * m + 0.37 * seed * m * m))};
  return x;
}

bool SameBits(const std::vector<Complex>& a, const std::vector<Complex>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(Complex)) == 0;
}

}  // namespace

class TestFftPlan : public QObject {
  Q_OBJECT

 private slots:
  void refusesLengths_data() {
    QTest::addColumn<int>("length");
    QTest::newRow("0") << 0;
    QTest::newRow("negative") << -8;
    QTest::newRow("prime 1031") << 1031;
  }
  void refusesLengths() {
    QFETCH(int, length);
    QVERIFY_THROWS_EXCEPTION(FftError, FftPlan{length});
  }

  // Threads that all use lengths nobody has used before: each gets the same result as a plan of its own.
  void concurrentFirstUseOfTheSharedPlans() {
    const std::vector<int> lengths = {1536, 1920, 2400, 3000, 4096, 1458};
    const int threads = 8;
    std::vector<std::vector<Complex>> results(threads * lengths.size());
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
      workers.emplace_back([&, t] {
        for (std::size_t i = 0; i < lengths.size(); ++i) {
          const std::size_t li = (i + t) % lengths.size();  // the threads start on different lengths
          const std::vector<Complex> x = Signal(lengths[li], unsigned(li));
          std::vector<Complex>& y = results[t * lengths.size() + li];
          y.resize(x.size());
          FFT(x.data(), y.data(), int(x.size()));
        }
      });
    }
    for (std::thread& worker : workers) worker.join();
    for (std::size_t li = 0; li < lengths.size(); ++li) {
      const std::vector<Complex> x = Signal(lengths[li], unsigned(li));
      std::vector<Complex> expected(x.size());
      FftPlan(lengths[li]).Transform(x.data(), expected.data());
      for (int t = 0; t < threads; ++t)
        QVERIFY2(SameBits(results[t * lengths.size() + li], expected),
                 qPrintable(QString("length %1, thread %2").arg(lengths[li]).arg(t)));
    }
  }

  // One plan used by several threads at once, in place and between separate arrays.
  void onePlanManyThreads() {
    const FftPlan plan(2048);
    const std::vector<Complex> x = Signal(2048, 3);
    std::vector<Complex> expected(x.size());
    plan.Transform(x.data(), expected.data());
    std::vector<std::vector<Complex>> results(6, x);
    std::vector<std::thread> workers;
    for (std::size_t t = 0; t < results.size(); ++t) {
      workers.emplace_back([&, t] {
        for (int round = 0; round < 50; ++round) {
          std::vector<Complex>& y = results[t];
          y = x;
          if (t % 2 == 0) {
            plan.Transform(y.data(), y.data());
          } else {
            plan.Transform(x.data(), y.data());
          }
        }
      });
    }
    for (std::thread& worker : workers) worker.join();
    for (const std::vector<Complex>& y : results) QVERIFY(SameBits(y, expected));
  }
};

QTEST_GUILESS_MAIN(TestFftPlan)
#include "tst_fftplan.moc"
