#include "brellan/shared/radius.h"

#include <cmath>
#include <limits>
#include <utility>

namespace brellan::bound {

int Radius::compare_widely(Radius a, Radius b) noexcept {
  const auto rank = [](Radius r) { return r.zero() ? 0 : r.finite() ? 1 : 2; };
  const int ra = rank(a), rb = rank(b);
  if (ra != 1 || rb != 1) return (ra > rb) - (ra < rb);
  const Normal x = a.normal(), y = b.normal();
  if (x.x != y.x) return x.x < y.x ? -1 : 1;
  return (x.m > y.m) - (x.m < y.m);
}

Radius Radius::product(Radius a, Radius b) noexcept {
  // A factor of zero is none at all, whatever the other: an exact zero times
  // anything adds nothing.
  if (a.zero() || b.zero()) return Radius();
  if (!a.finite() || !b.finite()) return Radius(__builtin_huge_val());
  const Normal x = a.normal(), y = b.normal();
  return Radius(up(x.m * y.m), x.x + y.x);
}

Radius Radius::quotient(Radius a, Radius b) noexcept {
  if (a.zero()) return Radius();
  if (b.zero() || !a.finite() || !b.finite()) return Radius(__builtin_huge_val());
  const Normal x = a.normal(), y = b.normal();
  return Radius(up(x.m / y.m), x.x - y.x);
}

Radius Radius::sum(Radius a, Radius b) noexcept {
  if (a.zero()) return b;
  if (b.zero()) return a;
  if (!a.finite() || !b.finite()) return Radius(__builtin_huge_val());
  Normal x = a.normal(), y = b.normal();
  if (x.x < y.x) std::swap(x, y);
  const std::int64_t apart = x.x - y.x;
  // A term below 2^-64 of the other moves it by less than the rounding up.
  if (apart > 64) return Radius(up(x.m), x.x);
  return Radius(up(x.m + ov::scale_binary(y.m, -static_cast<int>(apart))), x.x);
}

double Radius::to_double_beyond() const noexcept {
  if (zero()) return 0;
  if (!finite()) return __builtin_huge_val();
  const Normal n = normal();
  // m 2^x with m in [0.5, 1) lies in [2^(x-1), 2^x).
  if (n.x > 1024) return __builtin_huge_val();
  if (n.x >= -1021) return ov::scale_binary(n.m, static_cast<int>(n.x));
  if (n.x < -1073) return std::numeric_limits<double>::denorm_min();
  // A subnormal double holds fewer bits: rounded to nearest, then up.
  return std::nextafter(std::ldexp(n.m, static_cast<int>(n.x)), __builtin_huge_val());
}

Radius sqrt(Radius a) noexcept {
  if (a.zero() || !a.finite()) return a;
  Radius::Normal n = a.normal();
  // An even exponent: the mantissa in [0.5, 2).
  if (n.x % 2 != 0) {
    n.m *= 2;
    n.x -= 1;
  }
  return Radius(Radius::up(std::sqrt(n.m)), n.x / 2);
}

Radius power(Radius a, double n) noexcept {
  if (a.zero() || !a.finite()) return a;
  if (!(n > 0) || !std::isfinite(n)) return Radius(__builtin_huge_val());
  const Radius::Normal r = a.normal();
  // log2(a^n) = n x + n log2(m): the first term as a rounded product and its
  // exact remainder, the whole part of the sum kept apart from its fraction.
  const double x = static_cast<double>(r.x);
  const double p = x * n;
  if (!(std::fabs(p) < 0x1p60)) return p < 0 ? Radius() : Radius(__builtin_huge_val());
  const double remainder = std::fma(x, n, -p);
  const double whole = std::floor(p);
  const double rest = (p - whole) + remainder + n * std::log2(r.m);
  const double more = std::floor(rest);
  const double fraction = rest - more;
  // The product and its remainder are exact; n log2(m), the sum (both at
  // most n + 2 in size) and 2^fraction are within a few units of their last
  // place: a margin of 2^-46 of that size covers them.
  const double margin = std::exp2((n + 4) * 0x1p-46);
  const double m = std::exp2(fraction) * margin;
  return Radius(Radius::up(m), static_cast<std::int64_t>(whole) + static_cast<std::int64_t>(more));
}

}  // namespace brellan::bound
