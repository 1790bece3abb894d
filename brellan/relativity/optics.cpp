// Velocity addition, Doppler shift, aberration; the spacetime interval.
#include "brellan/constants.h"
#include "brellan/relativity/common.h"
#include "brellan/relativity/lorentz.h"
#include "brellan/relativity/procedures.h"
#include "engine/script/arith.h"
#include "engine/script/builtins.h"
#include "engine/script/math.h"
#include "engine/script/order.h"

namespace brellan {

using namespace rel;
using ov::PyResult;
using ov::Value;

ov::PyResult relativistic_velocity_addition_body(Value u_prime, Value v) {
  OV_TRY(Value ok, ov::math_call("isfinite", u_prime));
  if (ov::truth_value(ok)) {
    OV_TRY(Value a, ov::builtin_abs(u_prime));
    OV_TRY(Value c, C_LIGHT());
    OV_TRY(ok, ov::value_le(a, c));
  }
  if (!ov::truth_value(ok)) return ov::err_value("the object's speed in the moving frame cannot exceed c");
  BRELLAN_CHECK(require_subluminal(v));
  OV_TRY(Value num, ov::value_add(u_prime, v));
  OV_TRY(Value prod, ov::value_mul(u_prime, v));
  OV_TRY(Value ca, C_LIGHT());
  OV_TRY(Value cb, C_LIGHT());
  OV_TRY(Value c2, ov::value_mul(ca, cb));
  OV_TRY(Value q, ov::value_truediv(prod, c2));
  OV_TRY(Value den, ov::value_add(I(1), q));
  OV_TRY(Value u, ov::value_truediv(num, den));
  OV_TRY(Value c, C_LIGHT());
  OV_TRY(Value beta, ov::value_truediv(u, c));
  return outputs({{"u", u}, {"beta", beta}});
}

ov::PyResult relativistic_doppler_body(Value f, Value v, Value motion) {
  OV_TRY(Value bad_f, ov::value_le(f, I(0)));
  if (ov::truth_value(bad_f)) return ov::err_value("the source frequency must be positive");
  OV_TRY(Value bad_v, ov::value_lt(v, I(0)));
  if (ov::truth_value(bad_v))
    return ov::err_value("give the speed as a magnitude and the direction as approaching or receding");
  OV_TRY(Value beta, require_subluminal(v));
  Value ratio;
  OV_TRY(Value plus, ov::value_add(I(1), beta));
  OV_TRY(Value minus, ov::value_sub(I(1), beta));
  if (ov::value_eq(motion, ov::value_from_str("approaching"))) {
    OV_TRY(Value q, ov::value_truediv(plus, minus));
    OV_TRY(ratio, ov::math_call("sqrt", q));
  } else {
    OV_TRY(Value q, ov::value_truediv(minus, plus));
    OV_TRY(ratio, ov::math_call("sqrt", q));
  }
  OV_TRY(Value f_obs, ov::value_mul(f, ratio));
  OV_TRY(Value inv, ov::value_truediv(I(1), ratio));
  OV_TRY(Value z, ov::value_sub(inv, I(1)));
  return outputs({{"f_obs", f_obs}, {"ratio", ratio}, {"z", z}});
}

ov::PyResult relativistic_aberration_body(Value theta, Value v) {
  OV_TRY(Value ok, ov::value_le(I(0), theta));
  if (ov::truth_value(ok)) {
    OV_TRY(ok, ov::value_le(theta, F(3.141592653589793)));
  }
  if (!ov::truth_value(ok)) return ov::err_value("the angle must lie between 0 and 180 degrees");
  OV_TRY(Value beta, require_subluminal(v));
  OV_TRY(Value ct, ov::math_call("cos", theta));
  OV_TRY(Value st, ov::math_call("sin", theta));
  OV_TRY(Value g, gamma_from_beta(beta));
  OV_TRY(Value d, ov::value_sub(ct, beta));
  OV_TRY(Value kx, ov::value_mul(g, d));
  const Value ky = st;
  OV_TRY(Value bc, ov::value_mul(beta, ct));
  OV_TRY(Value one_minus, ov::value_sub(I(1), bc));
  OV_TRY(Value e, ov::value_mul(g, one_minus));
  OV_TRY(Value theta_prime, ov::math_atan2(ky, kx));
  OV_TRY(Value deg, ov::math_call("degrees", theta_prime));
  return outputs({{"theta_prime", theta_prime}, {"theta_prime_deg", deg}, {"doppler_factor", e}});
}

ov::PyResult spacetime_interval_body(Value dt, Value dx) {
  OV_TRY(Value finite, ov::math_call("isfinite", dt));
  if (ov::truth_value(finite)) {
    OV_TRY(finite, ov::math_call("isfinite", dx));
  }
  bool bad = !ov::truth_value(finite);
  if (!bad) bad = ov::value_eq(dt, I(0)) && ov::value_eq(dx, I(0));
  if (bad) return ov::err_value("the two events must be distinct");

  OV_TRY(Value c, C_LIGHT());
  OV_TRY(Value adt, ov::builtin_abs(dt));
  OV_TRY(Value a, ov::value_mul(c, adt));
  OV_TRY(Value b, ov::builtin_abs(dx));
  OV_TRY(Value diff, ov::value_sub(a, b));
  OV_TRY(Value sum, ov::value_add(a, b));
  OV_TRY(Value s2, ov::value_mul(diff, sum));

  OV_TRY(Value diff2, ov::value_sub(a, b));
  OV_TRY(Value gap, ov::builtin_abs(diff2));
  OV_TRY(Value sum2, ov::value_add(a, b));
  OV_TRY(Value bound, ov::value_mul(F(1e-12), sum2));
  OV_TRY(Value light, ov::value_le(gap, bound));
  if (ov::truth_value(light))
    return outputs({{"s2", F(0.0)}, {"nature", ov::value_from_str("lightlike")}, {"tau", F(0.0)},
                    {"proper_length", F(0.0)}});
  OV_TRY(Value timelike, ov::value_lt(I(0), s2));
  if (ov::truth_value(timelike)) {
    OV_TRY(Value root, ov::math_call("sqrt", s2));
    OV_TRY(Value c2, C_LIGHT());
    OV_TRY(Value tau, ov::value_truediv(root, c2));
    return outputs({{"s2", s2}, {"nature", ov::value_from_str("timelike")}, {"tau", tau},
                    {"proper_length", F(0.0)}});
  }
  OV_TRY(Value neg, ov::unary_minus(s2));
  OV_TRY(Value L, ov::math_call("sqrt", neg));
  return outputs({{"s2", s2}, {"nature", ov::value_from_str("spacelike")}, {"tau", F(0.0)}, {"proper_length", L}});
}

}  // namespace brellan
