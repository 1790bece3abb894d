// Evaluation of symbolic expressions at the working precision, with
// multiprecision values bound to their symbols: the extended-precision side
// of the functions made from expressions. Rational numbers of the expression
// are taken at a precision the caller gives (R); everything else is computed
// at the thread's MP_PREC (P) and rounded to it. Failures are the kinds of
// the double-precision evaluation (engine/sym/eval.h).
#pragma once

#include <gmpxx.h>

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <variant>

#include "engine/mp/mpfloat.h"
#include "engine/sym/eval.h"
#include "engine/sym/expr.h"

namespace ov {

// An MpFloat or an EvalFailure.
class MpEvalResult {
 public:
  MpEvalResult(MpFloat x) : v_(std::move(x)) {}
  MpEvalResult(EvalFailure f) : v_(f) {}
  bool ok() const { return v_.index() == 0; }
  const MpFloat& value() const& { return std::get<0>(v_); }
  MpFloat&& value() && { return std::get<0>(std::move(v_)); }
  EvalFailure failure() const { return std::get<1>(v_); }

 private:
  std::variant<MpFloat, EvalFailure> v_;
};

// Parameter names and their values, matched by position. A symbol takes the
// value of the first parameter of its name; a parameter past the values has
// none.
struct MpBinding {
  std::span<const std::string> names;
  std::span<const MpFloat> values;
};

// The expression's value. Fails with Undefined (a symbol without a value,
// zoo, nan), Overflow (an integral exponent beyond 64 bits), DivisionByZero
// (a zero base with a negative exponent; csc or cot where the sine is zero)
// or NotReal (even roots and logarithms of negative numbers, non-integral
// powers of negative numbers, asin and acos beyond 1). NaN and infinite
// values are results.
MpEvalResult expr_eval_mpf(const Expr& e, const MpBinding& binding, std::uint64_t rational_bits);

// x^y at `bits` bits, nearest even.
MpFloat mp_pow(const MpFloat& x, const MpFloat& y, std::uint64_t bits);
// z rounded to max(bits, 64) bits.
MpFloat bigint_to_mpf(const mpz_class& z, std::uint64_t bits);
// One of the elementary functions of expressions at `bits` bits.
MpEvalResult mp_func_eval(FuncKind kind, const MpFloat& x, std::uint64_t bits);

}  // namespace ov
