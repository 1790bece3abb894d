// Arithmetic of univariate polynomials with exact rational coefficients
// (the rational Poly of expr.h: coefficient of degree k at index k, no
// trailing zero, expr_coeffs unset). Every result is trimmed and every
// operation is exact; none fails. Generators are not compared: a result
// carries the generator of its first operand.
#pragma once

#include <gmpxx.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/sym/expr.h"

namespace ov {

// The rational Poly with these coefficients (trimmed) in `gen`.
Poly poly_from_coeffs(std::vector<mpq_class> coeffs, std::string gen);

Poly poly_add(const Poly& a, const Poly& b);
Poly poly_neg(const Poly& p);
// Schoolbook product.
Poly poly_mul(const Poly& a, const Poly& b);
// p multiplied n times into the constant 1 (p**0 is 1, also for p = 0).
Poly poly_pow(const Poly& p, unsigned n);
// (quotient, remainder) of long division; `b` must not be zero.
std::pair<Poly, Poly> poly_divmod(const Poly& a, const Poly& b);
// p divided by its leading coefficient; zero stays zero.
Poly poly_monic(const Poly& p);
// The monic greatest common divisor (Euclid); gcd(0, 0) is 0.
Poly poly_gcd(const Poly& a, const Poly& b);
Poly poly_diff(const Poly& p);
// The antiderivative with constant term 0.
Poly poly_integrate(const Poly& p);
// The exact value at x of the polynomial with these coefficients.
mpq_class poly_horner(const std::vector<mpq_class>& coeffs, const mpq_class& x);

// p = lead * product of factor**multiplicity: monic, pairwise coprime
// factors by ascending multiplicity (Yun's algorithm).
struct SqfFactor {
  Poly factor;
  unsigned long multiplicity = 0;
};
struct SqfList {
  mpq_class lead;
  std::vector<SqfFactor> factors;
};
SqfList poly_sqf_list(const Poly& p);
// The monic square-free part (a nonzero constant gives 1, zero gives zero).
Poly poly_sqf_part(const Poly& p);

}  // namespace ov
