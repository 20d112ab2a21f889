// Transform plans: lengths a plan refuses, use from several threads at once (the shared plans of FFT() on
// their first use, and one plan shared by many callers), and arrays wherever they lie (aligned or not, in
// place, overlapping). Accuracy is covered by tst_fft.

#include <QtTest>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "spectrum/CacheAligned.h"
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

// Where the input and output lie, as offsets in values from the start of one cache-aligned buffer.
struct Placement {
  int input;
  int output;
};
Q_DECLARE_METATYPE(Placement)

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

  // Arrays that start off the alignment FFTW plans for, that overlap or that are one and the same give
  // the same bits as separate aligned arrays, and the input of a separate transform is left unchanged.
  void arraysWhereverTheyLie_data() {
    QTest::addColumn<Placement>("placement");
    const int n = 2048;
    QTest::newRow("separate, aligned") << Placement{0, 2 * n};
    QTest::newRow("input one value off") << Placement{1, 2 * n};
    QTest::newRow("output one value off") << Placement{0, 2 * n + 1};
    QTest::newRow("both off") << Placement{3, 2 * n + 5};
    QTest::newRow("in place, aligned") << Placement{0, 0};
    QTest::newRow("in place, off") << Placement{1, 1};
    QTest::newRow("overlapping, output later") << Placement{0, n / 2};
    QTest::newRow("overlapping, output earlier") << Placement{n / 2, 1};
  }
  void arraysWhereverTheyLie() {
    QFETCH(Placement, placement);
    const int n = 2048;
    const FftPlan plan(n);
    const std::vector<Complex> x = Signal(n, 11);
    std::vector<Complex> expected(n);
    plan.Transform(x.data(), expected.data());

    CacheAlignedVector<Complex> buffer(4 * n + 8);
    std::copy(x.begin(), x.end(), buffer.begin() + placement.input);
    plan.Transform(buffer.data() + placement.input, buffer.data() + placement.output);
    const std::vector<Complex> y(buffer.begin() + placement.output, buffer.begin() + placement.output + n);
    QVERIFY(SameBits(y, expected));
    if (std::abs(placement.output - placement.input) >= n) {
      const std::vector<Complex> input(buffer.begin() + placement.input, buffer.begin() + placement.input + n);
      QVERIFY(SameBits(input, x));
    }
  }
};

QTEST_GUILESS_MAIN(TestFftPlan)
#include "tst_fftplan.moc"
