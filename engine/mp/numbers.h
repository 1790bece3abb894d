// Numbers of every kind as doubles: the plain and exact kinds, expressions
// (evaluated) and multiprecision floats.
#pragma once

#include <complex>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "engine/value/value.h"

namespace ov {

// Bool, Int, BigInt (Overflow beyond the double range), Float, Fraction
// (infinity beyond the range), Expr (Type "Cannot convert expression to
// float" when it does not evaluate), Mpf; else Type "a number is required".
PyResultOf<double> value_to_f64(const Value& v);
// A Complex's pair, or a real number with imaginary part 0.0; else none.
std::optional<std::complex<double>> value_to_complex(const Value& v);

// Each value through value_to_f64, truncated toward zero to a count:
// negatives and NaN give 0, 2^64 and beyond the largest count. The first
// conversion failure ends the conversion and is the result.
PyResultOf<std::vector<std::uint64_t>> values_to_orders_next(std::span<const Value> values);

}  // namespace ov
