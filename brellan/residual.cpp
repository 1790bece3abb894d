/*
 * Measures how far two script values differ, relative to the larger magnitude. Two finite Floats
 * take a short path on plain doubles; texts and truth values are compared for equality; sequences
 * recurse item by item and keep the worst result; everything else is compared as complex numbers
 * through the runtime's operations. The short path must charge the same work in the same order as
 * the general one, so that a work limit strikes at the same step.
 */
#include "brellan/residual.h"

#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/script/arith.h"
#include "engine/script/builtins.h"
#include "engine/script/math.h"
#include "engine/script/order.h"
#include "engine/script/worklimit.h"

namespace brellan {

using ov::PyResult;
using ov::Value;

namespace {

Value infinity() { return Value::from_float(std::numeric_limits<double>::infinity()); }
bool is_seq(const Value& v) { return v.is_list() || v.is_tuple(); }

// abs() of the complex number m + 0j for finite m >= 0 or m = inf, as the
// runtime computes it (an overflow is its error).
ov::PyResultOf<double> complex_abs_of_real(double m) {
  const std::array<double, 2> parts{m, 0.0};
  const double r = ov::vector_norm(parts, m, false);
  // An infinite norm of a finite m means overflow, so the runtime's own abs is called to give its
  // error; an infinite m passes through as infinity.
  if (std::isinf(r) && std::isfinite(m)) {
    OV_TRY(Value e, ov::builtin_abs(Value::from_complex(m, 0.0)));
    return e.as_float();
  }
  return r;
}

// Two finite floats: the general path below, step by step on doubles, with the
// same work charges in the same order.
PyResult float_residual(double x, double y) {
  if (!ov::charge_work()) return ov::work_limit_error();  // the subtraction
  // The difference itself can overflow: 1e308 and -1e308 give infinity here, and the quotient is
  // then infinite rather than an error.
  const double diff = std::fabs(x - y);
  if (diff == 0.0) return Value::from_float(0.0);  // abs(0j) is 0.0
  OV_TRY(double d, complex_abs_of_real(diff));
  if (d == 0.0) return Value::from_float(0.0);
  OV_TRY(double ma, complex_abs_of_real(std::fabs(x)));
  OV_TRY(double mb, complex_abs_of_real(std::fabs(y)));
  if (!ov::charge_work()) return ov::work_limit_error();  // max(|a|, |b|)
  const double s = ma < mb ? mb : ma;
  if (!ov::charge_work()) return ov::work_limit_error();  // 0 < s
  if (!(0.0 < s)) return infinity();
  if (!ov::charge_work()) return ov::work_limit_error();  // the division
  // For 3.0 and 4.0, d is 1.0 and s is 4.0, which gives 0.25.
  return Value::from_float(d / s);
}

}  // namespace

ov::PyResult value_residual(const Value& a, const Value& b) {
  if (a.is_float() && b.is_float() && std::isfinite(a.as_float()) && std::isfinite(b.as_float()))
    return float_residual(a.as_float(), b.as_float());
  if (a.is_str() || b.is_str() || a.is_bool() || b.is_bool())
    return ov::value_eq(a, b) ? Value::from_float(0.0) : infinity();

  if (is_seq(a) || is_seq(b)) {
    if (!(is_seq(a) && is_seq(b))) return infinity();
    OV_TRY(Value la, ov::builtin_len(a));
    OV_TRY(Value lb, ov::builtin_len(b));
    // Lengths are compared before pairing, since zip stops at the shorter sequence and would leave
    // the extra items unseen.
    if (!ov::value_eq(la, lb)) return infinity();
    OV_TRY(Value pairs, ov::builtin_zip(a, b));
    std::vector<Value> results;
    for (const Value& pair : pairs.seq_items()) {
      const auto& ab = pair.seq_items();
      OV_TRY(Value r, value_residual(ab[0], ab[1]));
      results.push_back(std::move(r));
    }
    // Two empty sequences agree; there is no item to take a maximum of.
    if (results.empty()) return Value::from_float(0.0);
    if (results.size() == 1) return results[0];
    return ov::builtin_min_max(results, true);
  }

  auto ca = ov::value_to_complex(a);
  if (!ca) return infinity();
  auto cb = ov::value_to_complex(b);
  if (!cb) return infinity();
  const Value za = Value::from_complex(ca->real(), ca->imag());
  const Value zb = Value::from_complex(cb->real(), cb->imag());
  OV_TRY(Value diff, ov::value_sub(za, zb));
  OV_TRY(Value d, ov::builtin_abs(diff));
  if (ov::value_eq(d, Value::from_int(0))) return Value::from_float(0.0);
  OV_TRY(Value ma, ov::builtin_abs(za));
  OV_TRY(Value mb, ov::builtin_abs(zb));
  const Value both[2] = {ma, mb};
  OV_TRY(Value s, ov::builtin_min_max(both, true));
  OV_TRY(Value positive, ov::value_lt(Value::from_int(0), s));
  // When both values are NaN, s is NaN and 0 < s is false, so the result is infinity. Infinity
  // against itself has a NaN difference over an infinite s, so the result is NaN.
  if (ov::truth_value(positive)) return ov::value_truediv(d, s);
  return infinity();
}

bool agrees_with_itself(const Value& v) {
  if (v.is_str() || v.is_bool() || v.is_int()) return true;
  if (v.is_float()) return !std::isnan(v.as_float());
  if (v.is_complex()) return !std::isnan(v.complex_re()) && !std::isnan(v.complex_im());
  if (!is_seq(v)) return false;
  // One disagreeing item at any depth settles the answer, and an empty sequence agrees.
  for (const Value& item : v.seq_items())
    if (!agrees_with_itself(item)) return false;
  return true;
}

}  // namespace brellan
