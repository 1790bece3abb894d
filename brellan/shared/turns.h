// Angles that are exact fractions of a turn. A number typed in a unit that
// is a fraction of a turn ("180 deg", "0.5 rev", "45 deg") is q pi exactly,
// q a fraction; no run holds it exactly, and a comparison with pi, rounded
// as well, ties at every precision. The notation carries q beside such a
// number's value (brellan/shared/body.h): a comparison of two multiples of
// pi (pi itself, or zero) compares their fractions, and a sine, cosine or
// tangent at a whole number of quarter turns is the exact -1, 0 or 1, on
// every run.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/script/math.h"

namespace ov {
struct TypedNumber;
}

namespace brellan::turns {

// q = num / den (den above 0, not always in lowest terms) where a number
// is exactly q pi; den 0 where it is not known to be one.
struct PiMultiple {
  std::int32_t num = 0;
  std::int32_t den = 0;
  bool known() const noexcept { return den != 0; }
};
inline constexpr PiMultiple kNone{};
inline constexpr PiMultiple kZero{0, 1};
inline constexpr PiMultiple kOne{1, 1};

namespace detail {
// a + sign b of fractions over unlike denominators, reduced.
PiMultiple combined(PiMultiple a, PiMultiple b, int sign);
// a + sign b: at a glance where one is zero or both have one denominator
// (and 32 bits hold the sum).
inline PiMultiple added(PiMultiple a, PiMultiple b, int sign) {
  if (!a.known() || !b.known()) return kNone;
  if (b.num == 0) return a;
  if (a.num == 0) return {sign * b.num, b.den};
  const std::int64_t num = std::int64_t{a.num} + sign * std::int64_t{b.num};
  if (a.den == b.den && num <= INT32_MAX && num >= -INT32_MAX) return {static_cast<std::int32_t>(num), a.den};
  return combined(a, b, sign);
}
}  // namespace detail

// a + b, a - b, a over a whole number: none where either is unknown, or
// the fraction leaves 32 bits.
inline PiMultiple sum(PiMultiple a, PiMultiple b) { return detail::added(a, b, 1); }
inline PiMultiple difference(PiMultiple a, PiMultiple b) { return detail::added(a, b, -1); }
PiMultiple over(PiMultiple a, std::int64_t k);

// The sign of a - b (-1, 0 or 1), both known.
inline int order(PiMultiple a, PiMultiple b) {
  const std::int64_t l = std::int64_t{a.num} * b.den, r = std::int64_t{b.num} * a.den;
  return l < r ? -1 : (l > r ? 1 : 0);
}

// sin, cos or tan of q pi where it is a whole number: the sine and cosine
// at whole quarter turns, the tangent at whole half turns; none elsewhere
// (and for any other function).
std::optional<int> whole_value(ov::MathFn f, PiMultiple q);

// The multiple of pi a typed number is: its decimal (over its divisor)
// times a unit's factor of the form pi times decimals to whole powers and
// a power of ten ("deg", "rev", "rpm"); 0 for a number typed as zero
// without an offset; none for any other.
PiMultiple of_typed(const ov::TypedNumber& typed);

}  // namespace brellan::turns
