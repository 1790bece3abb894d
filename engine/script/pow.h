// The power operator ** of the script runtime and its kernels. Unlike +, -,
// * and /, ** charges no work.
//
// Size bounds: an exact integer power may have at most 4,194,304 bits,
// measured as exponent x (bit length of the base - 1); an exact rational
// power takes an exponent of magnitude at most 100000. Both are checked
// before any big multiplication.
#pragma once

#include <gmpxx.h>

#include <cstdint>

#include "engine/script/cmath.h"
#include "engine/script/value.h"

namespace ov {

inline constexpr std::int64_t kMaxExactPower = 100000;

// base ** exponent.
PyResult value_pow(const Value& base, const Value& exponent);

// Python's float power: a Float, a Complex (a negative base with a
// non-integral exponent), ZeroDivision or Overflow.
PyResult float_pow(double x, double y);
// Complex power in doubles: exact binary powering for integral exponents up
// to 100 in magnitude, the polar form otherwise. ZeroDivision or Overflow.
PyResultOf<CPair> complex_pow(CPair a, CPair b);
// Exact integer power: Unsupported "an integer beyond 64 bits" past the
// size bound; an Int or a BigInt.
PyResult bigint_pow(const mpz_class& base, std::uint64_t e);
// Exact rational power: Unsupported "an exact power beyond 100000" past the
// exponent bound, ZeroDivision for zero to a negative power.
PyResultOf<mpq_class> fraction_pow(const mpq_class& q, std::int64_t e);

}  // namespace ov
