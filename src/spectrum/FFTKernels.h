#pragma once

// Butterfly kernels of the transform, shared by its instruction-set variants. Private to the FFT sources:
// everything here has internal linkage, so each source compiles its own copy for its own target.
// A value type V is one or more complex numbers side by side; it needs +, -, float * V, MulNegI (-i * v)
// and MulI (i * v), found by argument-dependent lookup.

#include "spectrum/Complex.h"

namespace sonexa::spectrum {

namespace detail {
// The twiddled pass of a fixed radix (2, 3, 4, 5, 8, 10) with the offsets taken four at a time in 256-bit
// registers, when the processor has AVX2 and FMA and sofar is a multiple of 4. Returns false, having done
// nothing, otherwise.
bool QuadOffsetsPass(Complex* y, int radix, int sofar, int remain);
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
  const V m2 = c3_2 * MulNegI(z[1] - z[2]);
  const V s1 = z[0] + m1;
  z[1] = s1 + m2;
  z[2] = s1 - m2;
}

template <class V>
[[gnu::always_inline]] inline void Kernel4(V& z0, V& z1, V& z2, V& z3) {
  const V t1 = z0 + z2;
  const V t2 = z1 + z3;
  const V m2 = z0 - z2;
  const V m3 = MulNegI(z1 - z3);
  z0 = t1 + t2;
  z2 = t1 - t2;
  z1 = m2 + m3;
  z3 = m2 - m3;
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
  const V m3 = c5_3 * MulI(t3 + t4);
  const V m4 = c5_4 * MulI(t4);
  const V m5 = c5_5 * MulI(t3);
  const V s3 = m3 - m4;
  const V s5 = m3 + m5;
  const V s1 = z0 + m1;
  const V s2 = s1 + m2;
  const V s4 = s1 - m2;
  z1 = s2 + s3;
  z2 = s4 + s5;
  z3 = s4 - s5;
  z4 = s2 - s3;
}

template <class V>
[[gnu::always_inline]] inline void Kernel8(V* z) {
  V a0 = z[0], a1 = z[2], a2 = z[4], a3 = z[6];
  V b0 = z[1], b1 = z[3], b2 = z[5], b3 = z[7];
  Kernel4(a0, a1, a2, a3);
  Kernel4(b0, b1, b2, b3);
  b1 = c8 * (b1 + MulNegI(b1));
  b2 = MulNegI(b2);
  b3 = c8 * (MulNegI(b3) - b3);
  z[0] = a0 + b0;
  z[4] = a0 - b0;
  z[1] = a1 + b1;
  z[5] = a1 - b1;
  z[2] = a2 + b2;
  z[6] = a2 - b2;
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
