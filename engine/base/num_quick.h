// The number routes that exist only for speed. Each gives exactly what the
// general route of num.cpp gives with std::to_chars and std::from_chars, or
// nothing when its steps cannot tell, and the general route then decides;
// removing them changes no text and no value. tests/engine/base/
// num_quick_test.cpp compares each with the general route on random inputs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "engine/base/num_decimal.h"
#include "engine/base/num_tens.h"

namespace ov::num_quick {

// The shortest digits that read back as x (finite, not zero), the nearest
// to x of them, as to_chars writes them: in d, or false when the quick
// steps cannot tell.
bool shortest_digits(double x, Decimal& d);

// x (finite, not zero) rounded to `digits` significant digits, ties to even,
// and read back, correctly rounded; none when the quick steps cannot tell.
std::optional<double> round_to_digits(double x, int digits);

// Whether every number within relative_error * |x| of x (finite, not zero)
// rounds to the same `digits` significant digits; none when the quick steps
// cannot tell (near a decade's edge, or x beyond the exact powers of ten).
std::optional<bool> digits_stable(double x, double relative_error, int digits);

// round_to_digits(x, digits) where every number within relative_error * |x|
// of x rounds alike (digits_stable), both from one scaling of x; none where
// the digits may not be stable or the quick steps cannot tell.
std::optional<double> round_to_stable_digits(double x, double relative_error, int digits);

// The double nearest to digits * 10^-q (0 <= q <= 55, digits not zero), ties
// to even, by exact integer steps, in `out`; false when they cannot tell.
bool nearest_double(std::uint64_t digits, int q, double& out);
inline std::optional<double> nearest_double(std::uint64_t digits, int q) {
  double v;
  if (!nearest_double(digits, q, v)) return std::nullopt;
  return v;
}

// The double nearest to `digits` * 10^scale, where `digits` holds the first
// significant digits of a decimal text and `count` says how many it has
// (past 19 they are cut off, and nothing is read), in `out`; false when the
// quick steps cannot tell. Inline, and without an optional (which would pass
// through memory): it is most of the reading of a short number.
inline bool read_decimal(std::uint64_t digits, std::size_t count, std::int64_t scale, double& out) {
  // At most 15 digits and a scale that is an exact power of ten: one
  // correctly rounded product or quotient of two exact doubles (Clinger).
  if (count <= 15 && scale >= -22 && scale <= 22) {
    out = scaled_by_ten(static_cast<double>(digits), static_cast<int>(scale));
    return true;
  }
  // Small numbers and long digit strings: by exact integer steps.
  if (count <= 19 && scale < 0 && scale >= -55) {
    return nearest_double(digits, static_cast<int>(-scale), out);
  }
  return false;
}

}  // namespace ov::num_quick
