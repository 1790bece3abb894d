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

// q = num / den in lowest terms (den above 0) where a number is exactly
// q pi; den 0 where it is not known to be one.
struct PiMultiple {
  std::int32_t num = 0;
  std::int32_t den = 0;
  bool known() const noexcept { return den != 0; }
  friend bool operator==(const PiMultiple&, const PiMultiple&) = default;
};
inline constexpr PiMultiple kNone{};
inline constexpr PiMultiple kZero{0, 1};
inline constexpr PiMultiple kOne{1, 1};

// a + b, a - b; a times and over a whole number: none where either is
// unknown, or the fraction leaves 32 bits.
PiMultiple sum(PiMultiple a, PiMultiple b);
PiMultiple difference(PiMultiple a, PiMultiple b);
PiMultiple times(PiMultiple a, std::int64_t k);
PiMultiple over(PiMultiple a, std::int64_t k);

// The sign of a - b (-1, 0 or 1), both known.
int order(PiMultiple a, PiMultiple b);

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
