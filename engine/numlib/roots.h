// Zeros: "findroot" bisects a bracketed sign change; "polyroots" finds every
// complex root of a polynomial by the Durand-Kerner iteration, in double
// precision or at the working precision.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "engine/mp/mpfloat.h"
#include "engine/script/value.h"

namespace ov {

// Bisection of f over a bracket of two numbers; a Float.
PyResult mpmath_findroot(const Value& f, const Value& bracket);

// Roots of the polynomial with the coefficients highest degree first, in
// double precision: a List of Float (real roots) and Complex values.
PyResult polyroots_f64(std::span<const Value> coefficients);

// The same at the working precision; none (declined) when a coefficient is
// not a number or MP_PREC is above 1000 bits with degree 1 or more.
std::optional<PyResult> polyroots_mpf(std::span<const Value> coefficients);

// A coefficient at working precision; im is zero unless `complex`.
struct MpCoefficient {
  MpFloat re;
  MpFloat im;
  bool complex = false;
};

// Durand-Kerner at W bits with at most `sweeps` sweeps; P sets the
// tolerance 2^(1-P) and the precision of the results. ZeroDivision for a zero
// leading coefficient; Other "NoConvergence".
PyResult durand_kerner_mp(std::uint64_t P, const std::vector<MpCoefficient>& c, std::uint64_t W, int sweeps);

}  // namespace ov
