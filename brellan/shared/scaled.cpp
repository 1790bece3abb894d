#include "brellan/shared/scaled.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace brellan {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// An exponent for ldexp: one beyond every double's is as good as any larger.
int bounded(std::int64_t exponent) { return static_cast<int>(std::clamp<std::int64_t>(exponent, -2200, 2200)); }

}  // namespace

Scaled Scaled::rebalanced(double x, std::int64_t exponent) noexcept {
  if (x == 0.0 || !std::isfinite(x)) return {x, 0};
  int k = 0;
  const double f = std::frexp(x, &k);
  return {f, exponent + k};
}

double Scaled::other(const Term& t) {
  if (!t.ok()) return kNaN;
  const std::optional<double> x = plain_step([&] { return ov::value_to_f64(t.value()); });
  return x ? *x : kNaN;
}

double Scaled::rounded() const noexcept { return std::ldexp(value_, bounded(exponent_)); }

// The smaller is brought to the larger's power of two: exactly, unless it
// falls below 2^-1021 of the larger, where it lies below half a unit of the
// sum's last place either way.
Scaled Scaled::aligned_sum(const Scaled& a, const Scaled& b) noexcept {
  if (!std::isfinite(a.value_) || !std::isfinite(b.value_)) return {a.value_ + b.value_, 0};
  if (a.value_ == 0.0) return b;
  if (b.value_ == 0.0) return a;
  if (std::ilogb(a.value_) + a.exponent_ < std::ilogb(b.value_) + b.exponent_) return aligned_sum(b, a);
  return balanced(a.value_ + std::ldexp(b.value_, bounded(b.exponent_ - a.exponent_)), a.exponent_);
}

Scaled Scaled::division_by_zero() {
  if (!Body::halted()) Body::fail(ov::err_zero_division());
  return kNaN;
}

Scaled sqrt(const Scaled& a) {
  if (a.value_ < 0.0) {
    if (!Body::halted()) {
      Body::note_failing_function(ov::MathFn::Sqrt);
      Body::fail(ov::err_value("math domain error"));
    }
    return kNaN;
  }
  // An even power of two halves exactly; the double takes an odd one.
  const bool odd = a.exponent_ % 2 != 0;
  return Scaled::balanced(std::sqrt(odd ? 2 * a.value_ : a.value_), (a.exponent_ - (odd ? 1 : 0)) / 2);
}

Scaled pow(const Scaled& a, double p) {
  const double x = a.to_double();
  if (std::isnormal(x)) {
    const double r = std::pow(x, p);
    if (std::isnormal(r)) return r;
  }
  if (a.value_ == 0.0 || !std::isfinite(a.value_)) return std::pow(a.value_, p);
  // The power of a fraction with an even power of two, p times which is
  // whole for p a whole number or a half.
  int k = 0;
  double f = std::frexp(a.value_, &k);
  std::int64_t even = a.exponent_ + k;
  if (even % 2 != 0) {
    f *= 2;
    even -= 1;
  }
  return Scaled::balanced(std::pow(f, p), static_cast<std::int64_t>(p * static_cast<double>(even)));
}

}  // namespace brellan
