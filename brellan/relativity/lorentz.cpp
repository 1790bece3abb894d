/*
 * Turns a speed into beta = v/c, and beta into the Lorentz factor or its excess over 1. The speed
 * check comes first, since the other two functions take its quotient and do not test |beta| < 1
 * themselves.
 */
#include "brellan/relativity/lorentz.h"

#include "brellan/constants.h"
#include "engine/script/arith.h"
#include "engine/script/builtins.h"
#include "engine/script/math.h"
#include "engine/script/order.h"

namespace brellan {

using ov::PyResult;
using ov::Value;

namespace {

// sqrt((1.0 - beta) * (1.0 + beta)).
PyResult root_term(const Value& beta) {
  // Near |beta| = 1 the factors keep digits that 1 - beta * beta would lose in rounding the
  // square.
  const Value one = Value::from_float(1.0);
  OV_TRY(Value a, ov::value_sub(one, beta));
  OV_TRY(Value b, ov::value_add(one, beta));
  OV_TRY(Value p, ov::value_mul(a, b));
  return ov::math_call("sqrt", p);
}

}  // namespace

ov::PyResult require_subluminal(const Value& v) {
  OV_TRY(Value f, ov::math_call("isfinite", v));
  // NaN and infinities leave f false and so meet the same refusal as |v| >= c.
  if (ov::truth_value(f)) {
    OV_TRY(Value a, ov::builtin_abs(v));
    OV_TRY(Value c, C_LIGHT());
    OV_TRY(f, ov::value_lt(a, c));
  }
  if (!ov::truth_value(f)) return ov::err_value("the speed must be smaller than the speed of light (|v| < c)");
  OV_TRY(Value c, C_LIGHT());
  return ov::value_truediv(v, c);
}

ov::PyResult gamma_from_beta(const Value& beta) {
  OV_TRY(Value s, root_term(beta));
  return ov::value_truediv(Value::from_float(1.0), s);
}

ov::PyResult gamma_minus_one(const Value& beta) {
  OV_TRY(Value s, root_term(beta));
  OV_TRY(Value q, ov::value_mul(beta, beta));
  OV_TRY(Value t, ov::value_add(Value::from_float(1.0), s));
  OV_TRY(Value d, ov::value_mul(s, t));
  return ov::value_truediv(q, d);
}

}  // namespace brellan
