// A real number carried as a double and a power of two of its own, for the
// formulas whose products and quotients pass beyond the range of a double on
// the way to a result that lies within it: (n pi hbar/L)^2 for a wide box,
// 2 m V0 for a heavy particle, V0^2 for a high barrier, h c / lambda for a
// photon of a very long wavelength.
//
// The double is kept between 2^-511 and 2^511, so that the product or
// quotient of two is a normal number; the power of two takes the rest, and
// stays 0 for every value of that band. Each operation therefore rounds
// exactly as the same operation on plain doubles rounds where that result is
// a normal number: a formula gives the very bits the script's arithmetic
// gives wherever no intermediate value overflows or underflows, and the
// right value where one would. The operators charge the work of the
// script's: one unit for each two-operand +, -, *, / and each <, none for a
// power, a square root or a unary minus. A division by zero fails the
// running body as the script's does.
//
// A formula reads as on Terms once its first operand is Scaled:
// Scaled(n) * PI * HBAR / L. The value leaves as a Float Term, rounded once
// (to a subnormal, to 0.0 below them, to infinity beyond the largest double).
#pragma once

#include <cstdint>
#include <type_traits>

#include "brellan/shared/body.h"

namespace brellan {

class Scaled {
 public:
  Scaled(double x) noexcept : Scaled(balanced(x, 0)) {}       // NOLINT: a Float literal
  Scaled(int i) noexcept : Scaled(static_cast<double>(i)) {}  // NOLINT: an Int literal
  Scaled(Constant c) noexcept : Scaled(c.value) {}            // NOLINT: a model constant
  // A Float or Int step's value; NaN once the body has failed, and a value of
  // another kind fails the body with the conversion's error.
  Scaled(const Term& t) : Scaled(t.ok() && t.value().is_float() ? t.value().as_float() : other(t)) {}  // NOLINT
  // A formula, run now.
  template <notation::Formula N>
    requires(!std::is_lvalue_reference_v<N>)
  Scaled(N&& formula) : Scaled(Term(std::move(formula))) {}  // NOLINT

  // The nearest double.
  double to_double() const noexcept { return exponent_ == 0 ? value_ : rounded(); }
  // The nearest double as a Float step.
  operator Term() const { return Term(to_double()); }  // NOLINT: an output or a step of the script

  friend Scaled operator+(const Scaled& a, const Scaled& b) {
    charge_one();
    return sum(a, b);
  }
  friend Scaled operator-(const Scaled& a, const Scaled& b) {
    charge_one();
    return sum(a, -b);
  }
  friend Scaled operator*(const Scaled& a, const Scaled& b) {
    charge_one();
    return balanced(a.value_ * b.value_, a.exponent_ + b.exponent_);
  }
  friend Scaled operator/(const Scaled& a, const Scaled& b) {
    charge_one();
    if (b.value_ == 0.0) [[unlikely]]
      return division_by_zero();
    return balanced(a.value_ / b.value_, a.exponent_ - b.exponent_);
  }
  friend Scaled operator-(const Scaled& a) noexcept { return {-a.value_, a.exponent_}; }
  friend bool operator<(const Scaled& a, const Scaled& b) {
    charge_one();
    return sum(a, -b).value_ < 0.0;
  }
  friend Scaled sqrt(const Scaled& a);
  friend Scaled abs(const Scaled& a) noexcept { return {a.value_ < 0 ? -a.value_ : a.value_, a.exponent_}; }
  // a^p for p a whole number or a half (2, 1.5): the double's own power
  // where it and its result are normal, else the power of its fraction.
  friend Scaled pow(const Scaled& a, double p);

 private:
  Scaled(double value, std::int64_t exponent) noexcept : value_(value), exponent_(exponent) {}
  // x 2^exponent with x brought into the band (a zero or a value that is not
  // finite keeps the power 0).
  static Scaled balanced(double x, std::int64_t exponent) noexcept {
    const double size = x < 0 ? -x : x;
    if (size >= 0x1p-511 && size <= 0x1p511) [[likely]]
      return {x, exponent};
    return rebalanced(x, exponent);
  }
  static Scaled rebalanced(double x, std::int64_t exponent) noexcept;
  // a + b, uncharged.
  static Scaled sum(const Scaled& a, const Scaled& b) noexcept {
    if (a.exponent_ == b.exponent_) [[likely]]
      return balanced(a.value_ + b.value_, a.exponent_);
    return aligned_sum(a, b);
  }
  static Scaled aligned_sum(const Scaled& a, const Scaled& b) noexcept;
  // The value of a step other than a Float.
  static double other(const Term& t);
  // The value beyond the band, rounded to a double.
  double rounded() const noexcept;
  // One unit of the script's work for an operation of the running body.
  static void charge_one() {
    if (!Body::halted() && !ov::charge_work()) [[unlikely]]
      Body::fail(ov::work_limit_error());
  }
  // NaN, the running body failing with the script's division by zero.
  static Scaled division_by_zero();

  double value_;           // 0, 2^-511 <= |value| <= 2^511, or not finite
  std::int64_t exponent_;  // the power of two
};

}  // namespace brellan
