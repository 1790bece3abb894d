// Powers and exact roots of expressions. expr_pow builds every power in
// simplified form: trivial exponents and bases, exact rational powers and
// roots, powers of products, of powers and of exp, and the undefined powers
// of 0 and ComplexInfinity.
#pragma once

#include <gmpxx.h>

#include <cstdint>
#include <optional>
#include <utility>

#include "engine/sym/expr.h"

namespace ov {

// The simplified power b**c.
Expr expr_pow(const Expr& b, const Expr& c);
// The exact value of a**c for rationals, or none when no exact value is
// computed (a negative base under a root, an exponent beyond 64 bits, a root
// degree of 2^32 or more, or a result larger than the exact-power bound);
// the caller then keeps the plain power.
std::optional<Expr> expr_rational_pow(const mpq_class& a, const mpq_class& c);
// (outside, inside) with n = outside^d * inside, for n > 0 and 2 <= d < 2^32:
// the d-th powers of factors below 100000 and a remaining perfect d-th power
// are taken out.
std::pair<mpz_class, mpz_class> perfect_power_split(const mpz_class& n, std::uint32_t d);
// x**(1/2).
Expr expr_sqrt(const Expr& x);

// The largest product |exponent| * (bit length of the base - 1) for which an
// exact power of a rational is computed.
inline constexpr std::uint64_t kExactPowerBits = 4194304;

}  // namespace ov
