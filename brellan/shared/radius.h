// The size of an error bound, with an exponent of its own: m 2^x, a double
// mantissa m and a whole exponent x that no range of the doubles limits, so
// that a bound keeps its size however far it lies beyond the doubles (a
// phase of 1e19000 rad known to 2^-63000 of itself, an error of 1e-330
// against a unit). m is 0 (no error: an exact value), a positive double, or
// infinite (a bound that says nothing). Every operation rounds up: a radius
// formed from radii is never below the exact result of the operation.
//
// A radius of exponent 0 is its mantissa, a double. A run on doubles keeps
// every bound so (brellan/shared/run_state.h) and reads it as that double; a
// run on multiprecision numbers keeps the exponent.
#pragma once

#include <cstdint>

#include "engine/base/binary_scale.h"

namespace brellan::bound {

class Radius {
 public:
  constexpr Radius() noexcept = default;
  // A double: 0, a positive number, or infinite (a NaN reads as infinite).
  constexpr Radius(double m) noexcept : m_(m) {}  // NOLINT: a double is a radius of exponent 0
  // m 2^k.
  static constexpr Radius scaled(double m, std::int64_t k) noexcept { return Radius(m, k); }
  // 2^k.
  static constexpr Radius pow2(std::int64_t k) noexcept { return Radius(0.5, k + 1); }

  bool zero() const noexcept { return m_ == 0; }
  // Finite: it says something (a NaN does not).
  bool finite() const noexcept { return m_ < __builtin_huge_val(); }
  // The mantissa as kept: the radius itself where its exponent is 0, as on
  // a run on doubles.
  double plain() const noexcept { return m_; }
  bool is_plain() const noexcept { return x_ == 0; }

  // As a double, rounded up: infinite beyond the doubles, at least the least
  // subnormal where it is not zero.
  double to_double() const noexcept { return x_ == 0 ? m_ : to_double_beyond(); }
  // This radius times 2^k as a double, rounded up (with k = -bits, a bound's
  // share of the number it bounds).
  double times_pow2_to_double(std::int64_t k) const noexcept { return times_pow2(k).to_double(); }
  // This radius times 2^k, exactly (a double where one holds it).
  Radius times_pow2(std::int64_t k) const noexcept {
    if (zero() || !finite()) return *this;
    if (x_ == 0 && k > -1000 && k < 1000) {
      const double r = ov::scale_binary(m_, static_cast<int>(k));
      if (__builtin_isnormal(r) && __builtin_isnormal(m_)) return Radius(r);
    }
    return Radius(m_, x_ + k);
  }
  // The exponent of its highest bit, floor(log2): of a finite radius that
  // is not zero.
  std::int64_t top_bit() const noexcept { return normal().x - 1; }
  // Its mantissa in [0.5, 1) and exponent, m 2^x: of a finite radius that is
  // not zero.
  void split(double& m, std::int64_t& x) const noexcept {
    const Normal n = normal();
    m = n.m;
    x = n.x;
  }

  friend Radius operator+(Radius a, Radius b) noexcept;
  friend Radius operator*(Radius a, Radius b) noexcept;
  // a / b; a zero a gives a zero radius, a zero or infinite b (a bound
  // weighed against no finite number) an infinite one.
  friend Radius operator/(Radius a, Radius b) noexcept;
  Radius& operator+=(Radius b) noexcept { return *this = *this + b; }
  Radius& operator*=(Radius b) noexcept { return *this = *this * b; }
  friend bool operator<(Radius a, Radius b) noexcept { return compare(a, b) < 0; }
  friend bool operator<=(Radius a, Radius b) noexcept { return compare(a, b) <= 0; }
  friend bool operator>(Radius a, Radius b) noexcept { return compare(a, b) > 0; }
  friend bool operator>=(Radius a, Radius b) noexcept { return compare(a, b) >= 0; }
  // The same number (not the same mantissa and exponent).
  friend bool operator==(Radius a, Radius b) noexcept { return compare(a, b) == 0; }
  friend Radius max(Radius a, Radius b) noexcept { return a < b ? b : a; }
  friend Radius min(Radius a, Radius b) noexcept { return b < a ? b : a; }
  // The square root, rounded up.
  friend Radius sqrt(Radius a) noexcept;
  // a^n for a real n > 0, rounded up (with a margin of 2^-40 of it).
  friend Radius power(Radius a, double n) noexcept;

 private:
  constexpr Radius(double m, std::int64_t x) noexcept : m_(m), x_(x) {}
  // The mantissa in [0.5, 1) and the exponent beside it, of a finite radius
  // that is not zero.
  struct Normal {
    double m;
    std::int64_t x;
  };
  Normal normal() const noexcept {
    int k = 0;
    const double m = ov::split_binary(m_, &k);
    return {m, x_ + k};
  }
  // A normal double rounded to nearest, moved up by at least a unit of its
  // last place: above the exact number it was rounded from.
  static double up(double m) noexcept { return m * (1 + 0x1p-52); }
  // -1, 0 or 1 as a is below, equal to or above b.
  static int compare(Radius a, Radius b) noexcept;
  // The operations of radii of any size (a NaN reads as infinite).
  [[gnu::noinline]] static Radius product(Radius a, Radius b) noexcept;
  [[gnu::noinline]] static Radius quotient(Radius a, Radius b) noexcept;
  [[gnu::noinline]] static Radius sum(Radius a, Radius b) noexcept;
  [[gnu::noinline]] static int compare_widely(Radius a, Radius b) noexcept;
  [[gnu::noinline]] double to_double_beyond() const noexcept;

  double m_ = 0;
  std::int64_t x_ = 0;
};

// A product or quotient whose mantissas give a normal double of moderate
// size (neither operand then zero, infinite or NaN), and a sum or
// comparison of two radii of one exponent (0 on a run on doubles), are made
// in place: the mantissas' result rounded to nearest and then up, beside
// the exponents' sum, difference or shared exponent. The others are made
// out of line. (Both give the same numbers: the general steps scale the
// mantissas by powers of two first, exactly.)
inline Radius operator*(Radius a, Radius b) noexcept {
  // A factor of zero is none at all, whatever the other: an exact zero times
  // anything adds nothing.
  if (a.m_ == 0 || b.m_ == 0) return Radius();
  const double m = a.m_ * b.m_;
  if (m >= 0x1p-900 && m <= 0x1p900) [[likely]]
    return Radius(Radius::up(m), a.x_ + b.x_);
  return Radius::product(a, b);
}

inline Radius operator/(Radius a, Radius b) noexcept {
  if (a.m_ == 0) return Radius();
  const double m = a.m_ / b.m_;
  if (m >= 0x1p-900 && m <= 0x1p900) [[likely]]
    return Radius(Radius::up(m), a.x_ - b.x_);
  return Radius::quotient(a, b);
}

inline Radius operator+(Radius a, Radius b) noexcept {
  if (a.m_ == 0) return b;
  if (b.m_ == 0) return a;
  if (a.x_ == b.x_) {
    const double m = a.m_ + b.m_;
    if (m >= 0x1p-900 && m <= 0x1p900) [[likely]]
      return Radius(Radius::up(m), a.x_);
  }
  return Radius::sum(a, b);
}

inline int Radius::compare(Radius a, Radius b) noexcept {
  if (a.x_ == b.x_ && a.m_ == a.m_ && b.m_ == b.m_) return (a.m_ > b.m_) - (a.m_ < b.m_);
  return compare_widely(a, b);
}

}  // namespace brellan::bound
