// Lorentz factor, time dilation, length contraction; rest energy, energy and
// momentum.
#include "brellan/constants.h"
#include "brellan/relativity/common.h"
#include "brellan/relativity/lorentz.h"
#include "brellan/relativity/procedures.h"
#include "engine/script/arith.h"
#include "engine/script/math.h"
#include "engine/script/order.h"

namespace brellan {

using namespace rel;
using ov::PyResult;
using ov::Value;

namespace {

constexpr const char* kSpeedMagnitude = "give the speed as a magnitude (v >= 0)";
constexpr const char* kMassPositive = "the mass must be positive";

// A Value error when v < 0.
PyResult refuse_negative(const Value& x, const char* message) {
  OV_TRY(Value neg, ov::value_lt(x, I(0)));
  if (ov::truth_value(neg)) return ov::err_value(message);
  return Value::none();
}

// A Value error when x <= 0.
PyResult refuse_not_positive(const Value& x, const char* message) {
  OV_TRY(Value bad, ov::value_le(x, I(0)));
  if (ov::truth_value(bad)) return ov::err_value(message);
  return Value::none();
}

// (m * c) * c, c fetched at each use.
PyResult rest_energy_of(const Value& m) {
  OV_TRY(Value c1, C_LIGHT());
  OV_TRY(Value mc, ov::value_mul(m, c1));
  OV_TRY(Value c2, C_LIGHT());
  return ov::value_mul(mc, c2);
}

// x / MEV.
PyResult in_mev(const Value& x) {
  OV_TRY(Value mev, MEV());
  return ov::value_truediv(x, mev);
}

}  // namespace

ov::PyResult lorentz_factor_body(Value v) {
  BRELLAN_CHECK(refuse_negative(v, kSpeedMagnitude));
  OV_TRY(Value beta, require_subluminal(v));
  OV_TRY(Value gamma, gamma_from_beta(beta));
  OV_TRY(Value g1, gamma_minus_one(beta));
  return outputs({{"gamma", gamma}, {"beta", beta}, {"gamma_minus_1", g1}});
}

ov::PyResult time_dilation_body(Value t0, Value v) {
  BRELLAN_CHECK(refuse_not_positive(t0, "the proper time must be positive"));
  BRELLAN_CHECK(refuse_negative(v, kSpeedMagnitude));
  OV_TRY(Value beta, require_subluminal(v));
  OV_TRY(Value gamma, gamma_from_beta(beta));
  OV_TRY(Value t, ov::value_mul(gamma, t0));
  OV_TRY(Value g1, gamma_minus_one(beta));
  OV_TRY(Value difference, ov::value_mul(g1, t0));
  return outputs({{"t", t}, {"gamma", gamma}, {"difference", difference}});
}

ov::PyResult length_contraction_body(Value L0, Value v) {
  BRELLAN_CHECK(refuse_not_positive(L0, "the proper length must be positive"));
  BRELLAN_CHECK(refuse_negative(v, kSpeedMagnitude));
  OV_TRY(Value beta, require_subluminal(v));
  OV_TRY(Value a, ov::value_sub(I(1), beta));
  OV_TRY(Value b, ov::value_add(I(1), beta));
  OV_TRY(Value p, ov::value_mul(a, b));
  OV_TRY(Value s, ov::math_call("sqrt", p));
  OV_TRY(Value L, ov::value_mul(L0, s));
  OV_TRY(Value gamma, ov::value_truediv(I(1), s));
  OV_TRY(Value g1, gamma_minus_one(beta));
  OV_TRY(Value Lg1, ov::value_mul(L0, g1));
  OV_TRY(Value shortening, ov::value_mul(Lg1, s));
  return outputs({{"L", L}, {"gamma", gamma}, {"shortening", shortening}});
}

ov::PyResult rest_energy_body(Value m) {
  OV_TRY(Value ok, ov::value_lt(I(0), m));
  if (ov::truth_value(ok)) {
    OV_TRY(ok, ov::math_call("isfinite", m));
  }
  if (!ov::truth_value(ok)) return ov::err_value(kMassPositive);
  OV_TRY(Value E, rest_energy_of(m));
  OV_TRY(Value E_MeV, in_mev(E));
  OV_TRY(Value E_kWh, ov::value_truediv(E, F(3600000.0)));
  return outputs({{"E", E}, {"E_MeV", E_MeV}, {"E_kWh", E_kWh}});
}

ov::PyResult relativistic_momentum_energy_body(Value m, Value v) {
  BRELLAN_CHECK(refuse_not_positive(m, kMassPositive));
  BRELLAN_CHECK(refuse_negative(v, kSpeedMagnitude));
  OV_TRY(Value beta, require_subluminal(v));
  OV_TRY(Value gamma, gamma_from_beta(beta));
  OV_TRY(Value E0, rest_energy_of(m));
  OV_TRY(Value gm, ov::value_mul(gamma, m));
  OV_TRY(Value p, ov::value_mul(gm, v));
  OV_TRY(Value E, ov::value_mul(gamma, E0));
  OV_TRY(Value g1, gamma_minus_one(beta));
  OV_TRY(Value K, ov::value_mul(g1, E0));
  OV_TRY(Value gE0, ov::value_mul(gamma, E0));
  OV_TRY(Value E_MeV, in_mev(gE0));
  OV_TRY(Value g1b, gamma_minus_one(beta));
  OV_TRY(Value kE0, ov::value_mul(g1b, E0));
  OV_TRY(Value K_MeV, in_mev(kE0));
  OV_TRY(Value gm2, ov::value_mul(gamma, m));
  OV_TRY(Value gmv, ov::value_mul(gm2, v));
  OV_TRY(Value c, C_LIGHT());
  OV_TRY(Value pc, ov::value_mul(gmv, c));
  OV_TRY(Value pc_MeV, in_mev(pc));
  return outputs({{"p", p},
                  {"E", E},
                  {"K", K},
                  {"E0", E0},
                  {"gamma", gamma},
                  {"E_MeV", E_MeV},
                  {"K_MeV", K_MeV},
                  {"pc_MeV", pc_MeV}});
}

ov::PyResult relativistic_energy_from_momentum_body(Value m, Value p) {
  BRELLAN_CHECK(refuse_not_positive(m, kMassPositive));
  BRELLAN_CHECK(refuse_negative(p, "give the momentum as a magnitude (p >= 0)"));
  OV_TRY(Value mc2, rest_energy_of(m));
  OV_TRY(Value c1, C_LIGHT());
  OV_TRY(Value pc, ov::value_mul(p, c1));
  OV_TRY(Value E, ov::math_hypot(pc, mc2));
  OV_TRY(Value pc2, ov::value_mul(pc, pc));
  OV_TRY(Value Emc2, ov::value_add(E, mc2));
  OV_TRY(Value K, ov::value_truediv(pc2, Emc2));
  OV_TRY(Value r, ov::value_truediv(pc, E));
  OV_TRY(Value c2, C_LIGHT());
  OV_TRY(Value v, ov::value_mul(r, c2));
  OV_TRY(Value beta, ov::value_truediv(pc, E));
  OV_TRY(Value gamma, ov::value_truediv(E, mc2));
  OV_TRY(Value E_MeV, in_mev(E));
  OV_TRY(Value K_MeV, in_mev(K));
  return outputs(
      {{"E", E}, {"K", K}, {"v", v}, {"beta", beta}, {"gamma", gamma}, {"E_MeV", E_MeV}, {"K_MeV", K_MeV}});
}

ov::PyResult relativistic_speed_from_kinetic_energy_body(Value m, Value K) {
  OV_TRY(Value bad, ov::value_le(m, I(0)));
  if (!ov::truth_value(bad)) {
    OV_TRY(bad, ov::value_lt(K, I(0)));
  }
  if (ov::truth_value(bad)) return ov::err_value("the mass must be positive and the kinetic energy non-negative");
  OV_TRY(Value mc2, rest_energy_of(m));
  OV_TRY(Value ratio, ov::value_truediv(K, mc2));
  OV_TRY(Value gamma, ov::value_add(I(1), ratio));
  OV_TRY(Value twice, ov::value_mul(I(2), mc2));
  OV_TRY(Value sum, ov::value_add(K, twice));
  OV_TRY(Value prod, ov::value_mul(K, sum));
  OV_TRY(Value pc, ov::math_call("sqrt", prod));
  OV_TRY(Value total, ov::value_add(K, mc2));
  OV_TRY(Value beta, ov::value_truediv(pc, total));
  OV_TRY(Value c1, C_LIGHT());
  OV_TRY(Value v, ov::value_mul(beta, c1));
  OV_TRY(Value c2, C_LIGHT());
  OV_TRY(Value p, ov::value_truediv(pc, c2));
  OV_TRY(Value pc_MeV, in_mev(pc));
  return outputs({{"v", v}, {"beta", beta}, {"gamma", gamma}, {"p", p}, {"pc_MeV", pc_MeV}});
}

}  // namespace brellan
