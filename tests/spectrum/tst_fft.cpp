// The mixed-radix FFT: the factor passes planned per length, agreement with a double-precision DFT within
// a rounding bound, simple signals, in-place use, lengths refused for a large prime factor, complex helpers.

#include <QtTest>
#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <vector>

#include "spectrum/Complex.h"
#include "spectrum/FFT.h"

using namespace sonexa::spectrum;

namespace {

using Reference = std::vector<std::complex<double>>;

// Direct DFT in double precision; angles reduced exactly through (k * m) mod n.
Reference DirectDft(const std::vector<Complex>& x) {
  const int n = int(x.size());
  std::vector<std::complex<double>> roots(n);
  // Table of the n roots of unity, exp(-2 pi i j / n); the minus sign sets the forward direction
  // that FFT is compared with.
  for (int j = 0; j < n; ++j) roots[j] = std::polar(1.0, -2.0 * std::numbers::pi * j / n);
  Reference out(n);
  for (int k = 0; k < n; ++k) {
    std::complex<double> sum = 0;
    // For n = 10, k = 7 and m = 8 the product 56 leaves 6, so roots[6] is used. The cast comes
    // before the multiplication, as k * m would overflow an int for lengths above 46341.
    for (int m = 0; m < n; ++m) sum += std::complex<double>(x[m].re, x[m].im) * roots[(long long)k * m % n];
    out[k] = sum;
  }
  return out;
}

// The seed fixes the signal, so a failing length can be run again with the same input. Both parts
// lie in [-1, 1), with re drawn before im.
std::vector<Complex> RandomSignal(int n, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> value(-1.0f, 1.0f);
  std::vector<Complex> x(n);
  for (Complex& c : x) c = {value(rng), value(rng)};
  return x;
}

// Runs FFT with separate input and output buffers; the in-place case has its own test.
std::vector<Complex> Transform(const std::vector<Complex>& x) {
  std::vector<Complex> y(x.size());
  FFT(x.data(), y.data(), int(x.size()));
  return y;
}

bool SameBits(const std::vector<Complex>& a, const std::vector<Complex>& b) {
  // The size test must come first, because this form of std::equal reads as many elements from b
  // as a has. Comparing bytes is stricter than ==: it tells 0 from -0.
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](const Complex& p, const Complex& q) {
           return std::memcmp(&p, &q, sizeof(Complex)) == 0;
         });
}

}  // namespace

// Checks the transform from its plan to its output. PlanFft is tested for the factors it picks,
// then FFT is compared with the slow DirectDft on random signals and with results known by hand
// for simple ones. The remaining tests cover shared buffers, refused lengths, length zero and the
// complex helpers. Each test builds its own buffers, so the order of the tests does not matter.
class TestFft : public QObject {
  Q_OBJECT

 private slots:
  void passOrder_data() {
    QTest::addColumn<int>("length");
    QTest::addColumn<QList<int>>("passes");
    QTest::newRow("2048") << 2048 << QList<int>{4, 8, 8, 8};
    QTest::newRow("16: 8 x 2 becomes 4 x 4") << 16 << QList<int>{4, 4};
    QTest::newRow("48: 8 x 3 x 2 becomes 4 x 3 x 4") << 48 << QList<int>{4, 3, 4};
    QTest::newRow("10: radix 10 alone") << 10 << QList<int>{10};
    QTest::newRow("1000") << 1000 << QList<int>{10, 10, 10};
    QTest::newRow("7: general kernel") << 7 << QList<int>{7};
    // 1021 is a prime factor that is still accepted; refusesLargePrime uses 1031, which is not.
    QTest::newRow("2 x 1021") << 2042 << QList<int>{1021, 2};
    QTest::newRow("7 x 7 x 11") << 539 << QList<int>{11, 7, 7};
    QTest::newRow("1") << 1 << QList<int>{1};
  }
  void passOrder() {
    QFETCH(int, length);
    QFETCH(QList<int>, passes);
    const FactorPlan plan = PlanFft(length);
    QList<int> got;
    // The plan's arrays are used from index 1 up to and including count.
    for (int i = 1; i <= plan.count; ++i) got << plan.factors[i];
    QCOMPARE(got, passes);
    int product = 1;
    for (int i = 1; i <= plan.count; ++i) {
      // sofarRadix is the product of the factors before this pass and remainRadix what is left
      // after it. For 48 with passes 4, 3, 4 they are 1, 4, 12 and 12, 4, 1.
      QCOMPARE(plan.sofarRadix[i], product);
      product *= plan.factors[i];
      QCOMPARE(plan.remainRadix[i], length / product);
    }
  }

  // The transform against a double-precision DFT. The bound is single-precision rounding grown with the
  // number of passes: max |error| <= 2 * ceil(log2 n) * 2^-24 * sqrt(sum |x|^2).
  void matchesDirectDft_data() {
    QTest::addColumn<int>("length");
    for (int n : {2048, 1000, 7, 2042, 16, 10, 48, 840, 539, 1}) QTest::addRow("%d", n) << n;
  }
  void matchesDirectDft() {
    QFETCH(int, length);
    for (unsigned seed : {1u, 2u}) {
      const std::vector<Complex> x = RandomSignal(length, seed);
      const std::vector<Complex> y = Transform(x);
      const Reference ref = DirectDft(x);
      double energy = 0;
      // Widened to double before squaring, so that the bound itself does not suffer from float
      // rounding.
      for (const Complex& c : x) energy += double(c.re) * c.re + double(c.im) * c.im;
      double worst = 0;
      for (int k = 0; k < length; ++k)
        worst = std::max(worst, std::abs(ref[k] - std::complex<double>(y[k].re, y[k].im)));
      // For 2048 points log2 is 11 and the energy about 2048 * 2/3 = 1365, which gives a bound
      // near 4.8e-5. Length 1 has log2 = 0, and the max keeps its bound above zero.
      const double bound =
          2.0 * std::max(1.0, std::ceil(std::log2(length))) * std::ldexp(1.0, -24) * std::sqrt(energy);
      QVERIFY2(worst <= bound, qPrintable(QString("max error %1 exceeds %2").arg(worst).arg(bound)));
    }
  }

  void impulseAndConstant_data() {
    QTest::addColumn<int>("length");
    for (int n : {2048, 1000, 7, 2042}) QTest::addRow("%d", n) << n;
  }
  void impulseAndConstant() {
    QFETCH(int, length);
    std::vector<Complex> impulse(length);
    impulse[0] = {1.0f, 0.0f};
    const std::vector<Complex> flat = Transform(impulse);
    for (int k = 0; k < length; ++k) {
      QCOMPARE(flat[k].re, 1.0f);
      // QCOMPARE allows a relative difference for floats, so against 0 it accepts nothing but
      // zero.
      QCOMPARE(flat[k].im, 0.0f);
    }
    const std::vector<Complex> ones(length, Complex{1.0f, 0.0f});
    const std::vector<Complex> spike = Transform(ones);
    // All samples add up in bin 0, giving the length itself, so the tolerance grows with it: about
    // 0.002 for 2048. In the other bins the terms cancel, and the limit there is a fixed 1e-3.
    QVERIFY(std::abs(spike[0].re - length) <= length * 1e-6);
    QVERIFY(std::abs(spike[0].im) <= length * 1e-6);
    for (int k = 1; k < length; ++k) QVERIFY2(ComplexAbs(spike[k]) <= 1e-3f, qPrintable(QString::number(k)));
  }

  void cosine_data() {
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("cycles");
    QTest::newRow("2048, 100 cycles") << 2048 << 100;
    QTest::newRow("1000, 1 cycle") << 1000 << 1;
    QTest::newRow("7, 3 cycles") << 7 << 3;
  }
  void cosine() {
    QFETCH(int, length);
    QFETCH(int, cycles);
    std::vector<Complex> x(length);
    for (int m = 0; m < length; ++m)
      x[m] = {float(std::cos(2.0 * std::numbers::pi * cycles * m / length)), 0.0f};
    const std::vector<Complex> y = Transform(x);
    const float half = length / 2.0f;
    for (int k = 0; k < length; ++k) {
      // A real cosine splits evenly between bin cycles and its mirror: 100 cycles in 2048 points
      // give 1024 in bins 100 and 1948, and 3 cycles in 7 points give 3.5 in bins 3 and 4.
      const float expected = (k == cycles || k == length - cycles) ? half : 0.0f;
      QVERIFY2(std::abs(ComplexAbs(y[k]) - expected) <= 1e-3f * length, qPrintable(QString("bin %1").arg(k)));
    }
  }

  void inPlace_data() {
    QTest::addColumn<int>("length");
    for (int n : {2048, 1000, 7, 2042}) QTest::addRow("%d", n) << n;
  }
  void inPlace() {
    QFETCH(int, length);
    const std::vector<Complex> x = RandomSignal(length, 7);
    // A writable copy, so x stays available to show whether FFT touched its input.
    std::vector<Complex> input = x;
    const std::vector<Complex> separate = [&] {
      std::vector<Complex> y(length);
      FFT(input.data(), y.data(), length);
      return y;
    }();
    QVERIFY(SameBits(input, x));  // the input is left alone
    // Has to come after the separate run, as it overwrites the input. The result must match bit
    // for bit, not just within rounding.
    FFT(input.data(), input.data(), length);
    QVERIFY(SameBits(input, separate));
  }

  void refusesLargePrime_data() {
    QTest::addColumn<int>("length");
    QTest::newRow("1031") << 1031;
    QTest::newRow("2 x 1031") << 2062;
    QTest::newRow("7 x 1031") << 7 * 1031;
  }
  void refusesLargePrime() {
    QFETCH(int, length);
    std::vector<Complex> input(length, Complex{1.0f, 2.0f});
    // Marker values that the transform must leave in place when it refuses a length.
    std::vector<Complex> output(length, Complex{-7.0f, 7.0f});
    // Stays empty if FFT does not throw, and the comparison below then fails.
    QString message;
    try {
      FFT(input.data(), output.data(), length);
    } catch (const FftError& error) {
      message = QString::fromUtf8(error.what());
    }
    QCOMPARE(message,
             QString("Prime factor for FFT length too large. Change value for cMaxPrimeFactor in FFTs unit"));
    // The refusal has to come before anything is written, so a caller's output buffer keeps its
    // old content.
    for (int k = 0; k < length; ++k) {
      QCOMPARE(output[k].re, -7.0f);
      QCOMPARE(output[k].im, 7.0f);
    }
  }

  void zeroLengthWritesNothing() {
    Complex in{1.0f, 1.0f};
    Complex out{5.0f, 5.0f};
    // Both pointers are valid, so only the length tells FFT to do nothing.
    FFT(&in, &out, 0);
    QCOMPARE(out.re, 5.0f);
    QCOMPARE(out.im, 5.0f);
  }

  // The operands are exact in binary, so the sums and products carry no rounding and the expected
  // values can be worked out by hand.
  void complexOperations() {
    const Complex a = ComplexMake(3.0f, -4.0f);
    const Complex b = ComplexMake(0.5f, 2.0f);
    const Complex sum = ComplexAdd(a, b);
    const Complex difference = ComplexSub(a, b);
    const Complex product = ComplexMul(a, b);  // (3 - 4i)(0.5 + 2i) = 9.5 + 4i
    const Complex scaled = ComplexScale(a, -2.0);
    QCOMPARE(sum.re, 3.5f);
    QCOMPARE(sum.im, -2.0f);
    QCOMPARE(difference.re, 2.5f);
    QCOMPARE(difference.im, -6.0f);
    QCOMPARE(product.re, 9.5f);
    QCOMPARE(product.im, 4.0f);
    QCOMPARE(scaled.re, -6.0f);
    QCOMPARE(scaled.im, 8.0f);
    QCOMPARE(ComplexAbs(a), 5.0f);
    // Computed wider than single precision: the squares of 3e20 overflow a float but not the result.
    QCOMPARE(ComplexAbs(ComplexMake(3e20f, 4e20f)), 5e20f);
  }
};

QTEST_MAIN(TestFft)
#include "tst_fft.moc"
