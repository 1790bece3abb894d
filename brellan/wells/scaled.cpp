#include "brellan/wells/scaled.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "engine/script/worklimit.h"

namespace brellan {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// An exponent for ldexp: one beyond every double's is as good as any larger.
int bounded(std::int64_t exponent) { return static_cast<int>(std::clamp<std::int64_t>(exponent, -2200, 2200)); }

// One unit of the script's work for an operation of the running body.
void charge_one() {
  if (!Body::halted()) charge_operations(1);
}

}  // namespace

Scaled Scaled::normalised(double x, std::int64_t exponent) noexcept {
  if (x == 0.0 || !std::isfinite(x)) return {x, 0};
  int k = 0;
  const double f = std::frexp(x, &k);
  return {f, exponent + k};
}

Scaled::Scaled(double x) noexcept : Scaled(normalised(x, 0)) {}

Scaled::Scaled(const Term& t) : Scaled(kNaN) {
  if (!t.ok()) return;
  if (const std::optional<double> x = plain_step([&] { return ov::value_to_f64(t.value()); })) *this = Scaled(*x);
}

double Scaled::to_double() const noexcept { return std::ldexp(fraction_, bounded(exponent_)); }

// The smaller is brought to the larger's power of two: exactly, unless it
// falls below 2^-1021 of the larger, where it lies below half a unit of the
// sum's last place either way.
Scaled Scaled::sum(const Scaled& a, const Scaled& b) noexcept {
  if (!std::isfinite(a.fraction_) || !std::isfinite(b.fraction_)) return {a.fraction_ + b.fraction_, 0};
  if (a.fraction_ == 0.0) return b;
  if (b.fraction_ == 0.0) return a;
  if (a.exponent_ < b.exponent_) return sum(b, a);
  return normalised(a.fraction_ + std::ldexp(b.fraction_, bounded(b.exponent_ - a.exponent_)), a.exponent_);
}

Scaled operator+(const Scaled& a, const Scaled& b) {
  charge_one();
  return Scaled::sum(a, b);
}

Scaled operator-(const Scaled& a, const Scaled& b) {
  charge_one();
  return Scaled::sum(a, -b);
}

Scaled operator*(const Scaled& a, const Scaled& b) {
  charge_one();
  return Scaled::normalised(a.fraction_ * b.fraction_, a.exponent_ + b.exponent_);
}

Scaled operator/(const Scaled& a, const Scaled& b) {
  charge_one();
  if (b.fraction_ == 0.0) {
    if (!Body::halted()) Body::fail(ov::err_zero_division());
    return kNaN;
  }
  return Scaled::normalised(a.fraction_ / b.fraction_, a.exponent_ - b.exponent_);
}

bool operator<(const Scaled& a, const Scaled& b) {
  charge_one();
  return Scaled::sum(a, -b).fraction_ < 0.0;
}

Scaled sqrt(const Scaled& a) {
  if (a.fraction_ < 0.0) {
    if (!Body::halted()) {
      Body::note_failing_function(ov::MathFn::Sqrt);
      Body::fail(ov::err_value("math domain error"));
    }
    return kNaN;
  }
  if (a.fraction_ == 0.0 || !std::isfinite(a.fraction_)) return std::sqrt(a.fraction_);
  // An even power of two halves exactly; the fraction takes the odd one.
  const bool odd = a.exponent_ % 2 != 0;
  return Scaled::normalised(std::sqrt(odd ? 2 * a.fraction_ : a.fraction_), (a.exponent_ - (odd ? 1 : 0)) / 2);
}

Scaled pow(const Scaled& a, double p) {
  const double x = a.to_double();
  if (std::isnormal(x)) {
    const double r = std::pow(x, p);
    if (std::isnormal(r)) return r;
  }
  if (a.fraction_ == 0.0 || !std::isfinite(a.fraction_)) return std::pow(a.fraction_, p);
  // With an even power of two, p times it is whole for p a whole number or a half.
  const bool odd = a.exponent_ % 2 != 0;
  const std::int64_t even = a.exponent_ - (odd ? 1 : 0);
  return Scaled::normalised(std::pow(odd ? 2 * a.fraction_ : a.fraction_, p),
                            static_cast<std::int64_t>(p * static_cast<double>(even)));
}

}  // namespace brellan
