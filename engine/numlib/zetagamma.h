// Special functions of the multiprecision library: the Riemann zeta function,
// the incomplete gamma integral, the factorial, the Debye heat-capacity
// integral and the exponential integral E1. Zeta works in double precision; the incomplete gamma integral and the
// factorial work in double precision up to 53 bits and at the working
// precision above; E1 works at the working precision (at least 64 bits) up to
// 300 bits.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/mp/mpfloat.h"
#include "engine/script/value.h"

namespace ov {

// zeta(s) for s > 1 in double precision: Value "zeta(1) is a pole";
// Unsupported "mpmath.zeta for s <= 1"; NaN gives NaN.
PyResultOf<double> zeta_f64(double s);

// The regularized incomplete gamma functions P(a, x) and Q(a, x) = 1 - P.
struct GammaPQ {
  double p = 0.0;
  double q = 1.0;
};
GammaPQ gamma_pq(double a, double x);

// The integral of t^(a-1) e^-t from x0 to x1 in double precision.
// Unsupported "mpmath.gammainc of an order <= 0" unless a > 0; Overflow when
// Gamma(a) fails.
PyResultOf<double> gammainc_f64(double a, double x0, double x1);

// The same integral correct to `prec` bits: the lower integral by its series
// below a + 1, the upper one by its continued fraction above, never as a
// difference that cancels. Same errors as gammainc_f64.
PyResultOf<MpFloat> gammainc_mp(const MpFloat& a, const MpFloat& x0, const MpFloat& x1, std::uint64_t prec);

// gamma(a + k, x), the lower integral from 0 to x, for k = 0 ... count - 1,
// each correct to `prec` bits, from one evaluation at the top order and the
// recurrence gamma(b, x) = (gamma(b + 1, x) + x^b e^-x) / b downwards: every
// step adds two positive numbers, so no error grows. An x at most 0 counts
// as 0, NaN gives NaN. Same errors as gammainc_mp.
PyResultOf<std::vector<MpFloat>> lower_gamma_orders(const MpFloat& a, std::size_t count, const MpFloat& x,
                                                    std::uint64_t prec);

// Gamma(a + k, x), the upper integral from x to infinity, likewise: one
// evaluation at the lowest order and Gamma(b + 1, x) = b Gamma(b, x) +
// x^b e^-x upwards, again a sum of positive numbers at every step.
PyResultOf<std::vector<MpFloat>> upper_gamma_orders(const MpFloat& a, std::size_t count, const MpFloat& x,
                                                    std::uint64_t prec);

// Both of the above for the same orders; one order takes one evaluation for
// both, the part not computed directly being its complement in Gamma(a).
struct GammaOrders {
  std::vector<MpFloat> lower;
  std::vector<MpFloat> upper;
};
PyResultOf<GammaOrders> gamma_orders(const MpFloat& a, std::size_t count, const MpFloat& x, std::uint64_t prec);

// "gammainc" of the library with its positional arguments (a [, x0 [, x1]]):
// x1 is read only when there are exactly three arguments. A Float at 53 bits
// or less, an Mpf above.
PyResult mpmath_gammainc(std::span<const Value> args);

// "factorial": Gamma(x + 1); Value "factorial" at a pole or on overflow. A
// Float at 53 bits or less, else an Mpf correct to the working precision.
PyResult mpmath_factorial(const Value& x);

// The Debye heat-capacity integral, the integral of t^4 e^t / (e^t - 1)^2
// from 0 to x, correct to `prec` bits (at least 64): from its Bernoulli
// series up to x = 2, beyond from 4 pi^4/15 less the exponential tail
// sum_n e^-nx (x^3/n + 3x^2/n^2 + 6x/n^3 + 6/n^4) and the boundary term
// x^4/(e^x - 1). Odd in x; 4 pi^4/15 from x = 1e6 on, where the tail lies
// far below any precision, and at infinity; NaN gives NaN.
MpFloat debye_heat_integral(const MpFloat& x, std::uint64_t prec);

// debye_heat_integral of a number value at the working precision: a Float
// at 53 bits or less, an Mpf above. Type "debye of a non-number".
PyResult mpmath_debye_heat_integral(const Value& x);

// 3 D(x) / x^3 of the Debye integral D above, correct to `prec` bits (at
// least 64): its own Bernoulli series up to |x| = 2, so that a tiny x whose
// cube lies below the multiprecision numbers' range still gives it (1 at
// x = 0), beyond from D itself. Even in x; 0 at infinity; NaN gives NaN.
// It falls from 1 towards 0 no faster than x^-3: |x R'(x) / R(x)| <= 3.
MpFloat debye_heat_ratio(const MpFloat& x, std::uint64_t prec);

// debye_heat_ratio of a number value at the working precision, as
// mpmath_debye_heat_integral gives that.
PyResult mpmath_debye_heat_ratio(const Value& x);

// E1(x) = integral of e^-t / t from x to infinity; a Float at 53 bits or
// less, an Mpf above. Type "e1 of a non-number"; Unsupported
// "mpmath.e1 of a negative argument (complex)", "mpmath.e1 above 300 bits".
PyResult mpmath_e1(const Value& x);

}  // namespace ov
