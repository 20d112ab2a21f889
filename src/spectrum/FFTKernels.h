// Butterfly kernels of the transform, shared by its instruction-set variants. Private to the FFT sources:
// everything here has internal linkage, so each source compiles its own copy for its own target.
// A value type V is one or more complex numbers side by side; it needs +, -, float * V and MulNegI (-i * v),
// found by argument-dependent lookup; a type may bring its own AddNegI and SubNegI where it can fuse them.

#pragma once

#include <type_traits>

#include "spectrum/Complex.h"
#include "spectrum/FFT.h"

namespace sonexa::spectrum {

namespace detail {
// The twiddled pass of a fixed radix (2, 3, 4, 5, 8, 10) with the offsets taken four at a time in 256-bit
// registers, when the processor has AVX2 and FMA and sofar is a multiple of 4. Returns false, having done
// nothing, otherwise. tw is the pass's twiddle table, tw[(j - 1) * sofar + d] = exp(-2 pi i d j / (sofar R)).
bool QuadOffsetsPass(Complex* y, int radix, int sofar, int remain, const Complex* tw);

// The digit-reversal permutation fused with the first pass (no twiddles), four groups at a time in 256-bit
// registers: the four groups whose inputs differ only in the last digit read neighbouring inputs, and the
// results are transposed on their way out. Needs AVX2 and FMA, an even first radix with a fixed kernel, at
// least two passes and a last factor that is a multiple of 4; returns false, having done nothing,
// otherwise. starts[g] is the input index of group g's first value.
bool QuadFirstPass(const FactorPlan& plan, const int* starts, const Complex* input, Complex* output);
}  // namespace detail

namespace {

// Butterfly constants, single precision.
constexpr float c3_1 = -1.5f;         // cos(2pi/3) - 1
constexpr float c3_2 = 0.8660254f;    // sin(2pi/3)
constexpr float c5_1 = -1.25f;        // (cos(2pi/5) + cos(4pi/5)) / 2 - 1
constexpr float c5_2 = 0.559017f;     // (cos(2pi/5) - cos(4pi/5)) / 2
constexpr float c5_3 = -0.95105654f;  // -sin(2pi/5)
constexpr float c5_4 = -1.5388417f;   // -(sin(2pi/5) + sin(4pi/5))
constexpr float c5_5 = 0.36327127f;   // sin(2pi/5) - sin(4pi/5)
constexpr float c8 = 0.70710677f;     // sqrt(1/2)

// a - i * b and a + i * b. Multiplying by -i is exact, so any fused form gives the same bits.
template <class V>
[[gnu::always_inline]] inline V AddNegI(V a, V b) {
  return a + MulNegI(b);
}
template <class V>
[[gnu::always_inline]] inline V SubNegI(V a, V b) {
  return a - MulNegI(b);
}

// ---- Butterfly kernels, forward, in place ---------------------------------------------------------------

template <class V>
[[gnu::always_inline]] inline void Kernel2(V* z) {
  const V a = z[0];
  z[0] = a + z[1];
  z[1] = a - z[1];
}

template <class V>
[[gnu::always_inline]] inline void Kernel3(V* z) {
  const V t1 = z[1] + z[2];
  z[0] = z[0] + t1;
  const V m1 = c3_1 * t1;
  const V m2 = c3_2 * (z[1] - z[2]);
  const V s1 = z[0] + m1;
  z[1] = AddNegI(s1, m2);
  z[2] = SubNegI(s1, m2);
}

template <class V>
[[gnu::always_inline]] inline void Kernel4(V& z0, V& z1, V& z2, V& z3) {
  const V t1 = z0 + z2;
  const V t2 = z1 + z3;
  const V m2 = z0 - z2;
  const V m3 = z1 - z3;
  z0 = t1 + t2;
  z2 = t1 - t2;
  z1 = AddNegI(m2, m3);
  z3 = SubNegI(m2, m3);
}

template <class V>
[[gnu::always_inline]] inline void Kernel5(V& z0, V& z1, V& z2, V& z3, V& z4) {
  const V t1 = z1 + z4;
  const V t2 = z2 + z3;
  const V t3 = z1 - z4;
  const V t4 = z3 - z2;
  const V t5 = t1 + t2;
  z0 = z0 + t5;
  const V m1 = c5_1 * t5;
  const V m2 = c5_2 * (t1 - t2);
  const V m3 = c5_3 * (t3 + t4);
  const V m4 = c5_4 * t4;
  const V m5 = c5_5 * t3;
  const V s3 = m3 - m4;  // i * s3 and i * s5 are the odd parts
  const V s5 = m3 + m5;
  const V s1 = z0 + m1;
  const V s2 = s1 + m2;
  const V s4 = s1 - m2;
  z1 = SubNegI(s2, s3);
  z2 = SubNegI(s4, s5);
  z3 = AddNegI(s4, s5);
  z4 = AddNegI(s2, s3);
}

template <class V>
[[gnu::always_inline]] inline void Kernel8(V* z) {
  V a0 = z[0], a1 = z[2], a2 = z[4], a3 = z[6];
  V b0 = z[1], b1 = z[3], b2 = z[5], b3 = z[7];
  Kernel4(a0, a1, a2, a3);
  Kernel4(b0, b1, b2, b3);
  b1 = c8 * AddNegI(b1, b1);   // b1 * exp(-i pi / 4)
  b3 = -c8 * SubNegI(b3, b3);  // b3 * exp(-3i pi / 4)
  z[0] = a0 + b0;
  z[4] = a0 - b0;
  z[1] = a1 + b1;
  z[5] = a1 - b1;
  z[2] = AddNegI(a2, b2);  // b2 * -i
  z[6] = SubNegI(a2, b2);
  z[3] = a3 + b3;
  z[7] = a3 - b3;
}

template <class V>
[[gnu::always_inline]] inline void Kernel10(V* z) {
  V a0 = z[0], a1 = z[2], a2 = z[4], a3 = z[6], a4 = z[8];
  V b0 = z[5], b1 = z[7], b2 = z[9], b3 = z[1], b4 = z[3];
  Kernel5(a0, a1, a2, a3, a4);
  Kernel5(b0, b1, b2, b3, b4);
  z[0] = a0 + b0;
  z[5] = a0 - b0;
  z[6] = a1 + b1;
  z[1] = a1 - b1;
  z[2] = a2 + b2;
  z[7] = a2 - b2;
  z[8] = a3 + b3;
  z[3] = a3 - b3;
  z[4] = a4 + b4;
  z[9] = a4 - b4;
}

// Calls f(std::integral_constant<int, R>()) when radix R has a fixed kernel (2, 3, 4, 5, 8, 10) and
// returns true; returns false for any other radix.
template <class F>
bool WithFixedRadix(int radix, F&& f) {
  switch (radix) {
    case 2:
      f(std::integral_constant<int, 2>());
      return true;
    case 3:
      f(std::integral_constant<int, 3>());
      return true;
    case 4:
      f(std::integral_constant<int, 4>());
      return true;
    case 5:
      f(std::integral_constant<int, 5>());
      return true;
    case 8:
      f(std::integral_constant<int, 8>());
      return true;
    case 10:
      f(std::integral_constant<int, 10>());
      return true;
    default:
      return false;
  }
}

template <int R, class V>
[[gnu::always_inline]] inline void Butterfly(V* z) {
  if constexpr (R == 2) {
    Kernel2(z);
  } else if constexpr (R == 3) {
    Kernel3(z);
  } else if constexpr (R == 4) {
    Kernel4(z[0], z[1], z[2], z[3]);
  } else if constexpr (R == 5) {
    Kernel5(z[0], z[1], z[2], z[3], z[4]);
  } else if constexpr (R == 8) {
    Kernel8(z);
  } else {
    Kernel10(z);
  }
}

}  // namespace
}  // namespace sonexa::spectrum
