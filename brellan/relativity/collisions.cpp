// Invariant mass of two particles and the centre-of-mass energy of a
// fixed-target collision, in natural units (GeV, c = 1).
#include <string>
#include <vector>

#include "brellan/checks.h"
#include "brellan/relativity/common.h"
#include "brellan/relativity/procedures.h"
#include "engine/script/arith.h"
#include "engine/script/builtins.h"
#include "engine/script/math.h"
#include "engine/script/order.h"

namespace brellan {

using namespace rel;
using ov::PyResult;
using ov::Value;

namespace {

// sqrt(sum([x * x for x in v])) of a List of numbers.
PyResult magnitude(const Value& v) {
  std::vector<Value> squares;
  squares.reserve(v.list_items().size());
  for (const Value& x : v.list_items()) {
    OV_TRY(Value sq, ov::value_mul(x, x));
    squares.push_back(std::move(sq));
  }
  OV_TRY(Value total, ov::builtin_sum(ov::list_from_vec(std::move(squares))));
  return ov::math_call("sqrt", total);
}

// Refuses particle i unless 0 < E and magnitude * (1 - 1e-12) <= E.
PyResult check_particle(int i, const Value& E, const Value& p) {
  OV_TRY(Value mag, magnitude(p));
  OV_TRY(Value bad, ov::value_le(E, I(0)));
  if (!ov::truth_value(bad)) {
    OV_TRY(Value factor, ov::value_sub(I(1), F(1e-12)));
    OV_TRY(Value limit, ov::value_mul(mag, factor));
    OV_TRY(bad, ov::value_lt(E, limit));
  }
  if (ov::truth_value(bad))
    return ov::err_value("particle " + std::to_string(i) + " needs E >= |p| (a real, non-negative mass)");
  return Value::none();
}

}  // namespace

ov::PyResult invariant_mass_body(Value E1, Value p1, Value E2, Value p2) {
  OV_TRY(Value v1, read_vector3(p1, ov::value_from_str("p1")));
  OV_TRY(Value v2, read_vector3(p2, ov::value_from_str("p2")));
  BRELLAN_CHECK(check_particle(1, E1, v1));
  BRELLAN_CHECK(check_particle(2, E2, v2));
  OV_TRY(Value E, ov::value_add(E1, E2));
  OV_TRY(Value pairs, ov::builtin_zip(v1, v2));
  std::vector<Value> total;
  total.reserve(3);
  for (const Value& pair : pairs.seq_items()) {
    OV_TRY(Value s, ov::value_add(pair.seq_items()[0], pair.seq_items()[1]));
    total.push_back(std::move(s));
  }
  OV_TRY(Value Pmag, magnitude(ov::list_from_vec(std::move(total))));
  OV_TRY(Value minus, ov::value_sub(E, Pmag));
  OV_TRY(Value plus, ov::value_add(E, Pmag));
  OV_TRY(Value M2, ov::value_mul(minus, plus));
  OV_TRY(Value none_left, ov::value_le(M2, I(0)));
  if (ov::truth_value(none_left)) return ov::err_value("the pair has no rest frame (zero invariant mass)");
  OV_TRY(Value M, ov::math_call("sqrt", M2));
  OV_TRY(Value beta, ov::value_truediv(Pmag, E));
  OV_TRY(Value M_again, ov::math_call("sqrt", M2));
  OV_TRY(Value gamma, ov::value_truediv(E, M_again));
  return outputs({{"M", M}, {"P", Pmag}, {"beta_cm", beta}, {"gamma_cm", gamma}});
}

ov::PyResult fixed_target_cm_energy_body(Value m1, Value E1, Value m2) {
  OV_TRY(Value bad, ov::value_lt(m1, I(0)));
  if (!ov::truth_value(bad)) {
    OV_TRY(bad, ov::value_le(m2, I(0)));
  }
  if (!ov::truth_value(bad)) {
    OV_TRY(bad, ov::value_lt(E1, m1));
  }
  if (!ov::truth_value(bad)) {
    OV_TRY(bad, ov::value_le(E1, I(0)));
  }
  if (ov::truth_value(bad))
    return ov::err_value("masses must be non-negative (target positive) and the beam energy at least the beam mass");
  OV_TRY(Value m1sq, ov::value_mul(m1, m1));
  OV_TRY(Value m2sq, ov::value_mul(m2, m2));
  OV_TRY(Value masses, ov::value_add(m1sq, m2sq));
  OV_TRY(Value twoE, ov::value_mul(I(2), E1));
  OV_TRY(Value cross, ov::value_mul(twoE, m2));
  OV_TRY(Value s, ov::value_add(masses, cross));
  OV_TRY(Value sqrt_s, ov::math_call("sqrt", s));
  OV_TRY(Value em, ov::value_sub(E1, m1));
  OV_TRY(Value ep, ov::value_add(E1, m1));
  OV_TRY(Value pp, ov::value_mul(em, ep));
  OV_TRY(Value p, ov::math_call("sqrt", pp));
  OV_TRY(Value a1, ov::value_sub(sqrt_s, m1));
  OV_TRY(Value available, ov::value_sub(a1, m2));
  OV_TRY(Value Em2, ov::value_add(E1, m2));
  OV_TRY(Value beta, ov::value_truediv(p, Em2));
  OV_TRY(Value Em2b, ov::value_add(E1, m2));
  OV_TRY(Value gamma, ov::value_truediv(Em2b, sqrt_s));
  return outputs({{"sqrt_s", sqrt_s}, {"available", available}, {"beta_cm", beta}, {"gamma_cm", gamma}});
}

}  // namespace brellan
