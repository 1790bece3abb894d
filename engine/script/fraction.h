// Python's fractions.Fraction: Fraction values from numbers and from text.
#pragma once

#include <gmpxx.h>

#include <span>
#include <string_view>

#include "engine/script/value.h"

namespace ov {

// The largest magnitude of a decimal exponent that the text reader accepts
// (after the digits after the point are counted in).
inline constexpr std::int64_t kMaxDecimalExponent = 100000;

// Fraction(x) or Fraction(n, d).
PyResult builtin_fraction(std::span<const Value> args);

// Reads "3/4", "-1.25e-3", " 5. " and the like: an exact rational, or Value
// "Invalid literal for Fraction: {}" (the text quoted as given), ZeroDivision
// for a zero denominator, Unsupported "a decimal exponent beyond 100000".
PyResultOf<mpq_class> fraction_from_text(std::string_view text);

}  // namespace ov
