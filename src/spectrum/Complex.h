// Complex numbers of the spectrum code: two single-precision floats, with helpers that compute in
// double and round once, so chains of them lose no more than one rounding per result.

#pragma once

#include <cmath>

namespace sonexa::spectrum {

// A complex number as the spectrum code stores it: two single-precision floats, real part first. Arrays of
// Complex are contiguous. The operations compute in double and round once when the result is stored.
struct Complex {
  float re = 0.0f;
  float im = 0.0f;
  friend bool operator==(const Complex&, const Complex&) = default;
};

inline Complex ComplexMake(float re, float im) {
  return Complex{re, im};
}

inline Complex ComplexAdd(const Complex& a, const Complex& b) {
  return Complex{float(double(a.re) + b.re), float(double(a.im) + b.im)};
}

inline Complex ComplexSub(const Complex& a, const Complex& b) {
  return Complex{float(double(a.re) - b.re), float(double(a.im) - b.im)};
}

inline Complex ComplexMul(const Complex& a, const Complex& b) {
  return Complex{float(double(a.re) * b.re - double(a.im) * b.im),
                 float(double(a.im) * b.re + double(a.re) * b.im)};
}

inline Complex ComplexScale(const Complex& a, double x) {
  return Complex{float(x * a.re), float(x * a.im)};
}

inline float ComplexAbs(const Complex& a) {
  return float(std::sqrt(double(a.re) * a.re + double(a.im) * a.im));
}

}  // namespace sonexa::spectrum
