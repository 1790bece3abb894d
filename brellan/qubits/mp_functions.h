// One-argument functions of the multiprecision library (mpmath.<name>(x))
// as operations of a formula: at a working precision above 53 bits they
// give Mpf values at that precision, at 53 bits Floats.
#pragma once

#include <utility>

#include "brellan/shared/body.h"
#include "brellan/shared/wide_math.h"

namespace brellan::mpfn {

inline ov::PyResult cos(const ov::Value& x) { return notation::mpmath_of("cos", x); }
inline ov::PyResult sin(const ov::Value& x) { return notation::mpmath_of("sin", x); }
inline ov::PyResult sqrt(const ov::Value& x) { return notation::mpmath_of("sqrt", x); }
inline ov::PyResult asin(const ov::Value& x) { return notation::mpmath_of("asin", x); }
inline ov::PyResult atan(const ov::Value& x) { return notation::mpmath_of("atan", x); }

// F(x) as a step of a formula, e.g. of<&mpfn::sin>(B / 2).
template <ov::PyResult (*F)(const ov::Value&), class A>
  requires notation::Operand<A>
auto of(A&& x) {
  return notation::unary<notation::Call<F>>(std::forward<A>(x));
}

}  // namespace brellan::mpfn
