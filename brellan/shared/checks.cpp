#include "brellan/shared/checks.h"

#include "brellan/shared/body.h"
#include "brellan/shared/body_ops.h"
#include "brellan/shared/exact.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/mp/mpfloat.h"
#include "engine/script/arith.h"
#include "engine/script/builtins.h"
#include "engine/script/format.h"
#include "engine/script/fraction.h"
#include "engine/script/math.h"
#include "engine/script/order.h"
#include "engine/script/worklimit.h"

namespace brellan {

using ov::PyResult;
using ov::Value;

namespace {

// The refusal "{name}{text}", the name as format(name, "").
PyResult refuse(const Value& name, const char* text) {
  OV_TRY(Value s, ov::format_value(name, ""));
  return ov::err_value(ov::value_str(s) + text);
}

}  // namespace

ov::PyResult require_positive_whole(const Value& n, const Value& name) {
  if (Body::halted()) return Body::first_error();
  OV_TRY(Value below, ov::value_lt(n, Value::from_int(1)));
  if (ov::truth_value(below)) return refuse(name, " must be a positive whole number");
  return Value::none();
}

ov::PyResult require_positive_whole(const Value& n, const char* name) {
  if (Body::halted()) return Body::first_error();
  bool below;
  if (n.is_int()) {  // n < 1 as the runtime compares two Ints, charge included
    if (!ov::charge_work()) return ov::work_limit_error();
    below = n.as_int() < 1;
  } else {
    OV_TRY(Value lt, ov::value_lt(n, Value::from_int(1)));
    below = ov::truth_value(lt);
  }
  if (below) return ov::err_value(std::string(name) + " must be a positive whole number");
  return Value::none();
}

void require_whole(const Term& n, const char* name) {
  if (!n.ok()) return;  // the body has failed already
  Term check = require_positive_whole(n.value(), name);
}

namespace {

// The size past which a whole number stands for every larger one: no check
// of a quantum number reaches it.
constexpr mpfr_exp_t kLargestWholeBits = mpfr_exp_t{1} << 20;

// 2x as an exact whole number of a multiprecision x whose double may be
// infinite or zero ("1e400"), one of kLargestWholeBits bits where it is
// larger; none where 2x is not whole.
std::optional<Value> doubled_whole(const Value& x) {
  ov::MpFloat t(x.mpf().prec() + 1);
  mpfr_mul_2ui(t.raw(), x.mpf().raw(), 1, MPFR_RNDN);
  if (!mpfr_integer_p(t.raw())) return std::nullopt;
  if (mpfr_get_exp(t.raw()) > kLargestWholeBits)
    mpfr_set_si_2exp(t.raw(), mpfr_sgn(t.raw()), kLargestWholeBits, MPFR_RNDN);
  mpz_class z;
  mpfr_get_z(z.get_mpz_t(), t.raw(), MPFR_RNDN);
  return ov::bigint_to_value(std::move(z));
}

}  // namespace

ov::PyResult require_half_integer(const Value& x, const Value& name) {
  if (Body::halted()) return Body::first_error();
  // A multiprecision number is a whole or half-whole one as it is.
  if (x.is_mpf()) {
    if (std::optional<Value> twice = doubled_whole(x)) {
      const Value args[2] = {*twice, Value::from_int(2)};
      return ov::builtin_fraction(args);
    }
  }
  // A double of 2^52 or more is whole, and 2 x may pass the largest double.
  if (x.is_float() && std::isfinite(x.as_float()) && std::fabs(x.as_float()) >= 0x1p52) {
    OV_TRY(Value whole, ov::builtin_int(x));
    const Value args[2] = {whole, Value::from_int(1)};
    return ov::builtin_fraction(args);
  }
  OV_TRY(Value t, ov::value_mul(Value::from_int(2), x));
  OV_TRY(Value finite, ov::math_fn(ov::MathFn::Isfinite, t));
  bool bad = !ov::truth_value(finite);
  if (!bad) {
    OV_TRY(Value r, ov::builtin_round(t));
    OV_TRY(Value diff, ov::value_sub(t, r));
    OV_TRY(Value dist, ov::builtin_abs(diff));
    OV_TRY(Value far, ov::value_lt(Value::from_float(1e-9), dist));
    bad = ov::truth_value(far);
  }
  if (bad) return refuse(name, " must be a whole or half-whole number");
  OV_TRY(Value r, ov::builtin_round(t));
  OV_TRY(Value whole, ov::builtin_int(r));
  const Value args[2] = {whole, Value::from_int(2)};
  return ov::builtin_fraction(args);
}

ov::PyResult read_vector3(const Value& v, const Value& name) {
  if (Body::halted()) return Body::first_error();
  if (v.is_list()) {
    // len(v) == 3 read off the List; a Float item is float() of itself.
    const std::vector<Value>& items = v.list_items();
    if (items.size() != 3) return refuse(name, " needs three components");
    std::vector<Value> out = ov::item_buffers::take(3);
    for (const Value& item : items) {
      // A multiprecision component is a number as it is.
      if (item.is_float() || item.is_mpf()) {
        out.push_back(item);
        continue;
      }
      OV_TRY(Value f, ov::builtin_float(item));
      out.push_back(std::move(f));
    }
    return ov::list_from_vec(std::move(out));
  }
  OV_TRY(Value n, ov::builtin_len(v));
  if (!ov::value_eq(n, Value::from_int(3))) return refuse(name, " needs three components");
  OV_TRY(std::vector<Value> items, ov::value_iter(v));
  std::vector<Value> out = ov::item_buffers::take(3);
  for (const Value& item : items) {
    OV_TRY(Value f, ov::builtin_float(item));
    out.push_back(std::move(f));
  }
  return ov::list_from_vec(std::move(out));
}

ov::PyResult chop_small(const Value& x, const Value& scale) {
  if (Body::halted()) return Body::first_error();
  if (x.is_float() && scale.is_float()) {
    // abs(x), 1e-12 * scale and the comparison as the runtime does them on
    // two Floats, each charge in its place.
    const double a = std::fabs(x.as_float());
    if (!ov::charge_work()) return ov::work_limit_error();
    const double t = 1e-12 * scale.as_float();
    if (!ov::charge_work()) return ov::work_limit_error();
    if (a <= t) return Value::from_float(0.0);
    return x;
  }
  OV_TRY(Value a, ov::builtin_abs(x));
  OV_TRY(Value t, ov::value_mul(Value::from_float(1e-12), scale));
  OV_TRY(Value small, ov::value_le(a, t));
  if (ov::truth_value(small)) return Value::from_float(0.0);
  return x;
}

bound::Radius notation::chop_bound(bound::Operand x, bound::Operand scale, const Value& r) {
  if (x.e.zero() && scale.e.zero()) return {};
  // |x| against 1e-12 scale: the product rounds once more.
  const ov::PyResult a = ov::builtin_abs(x.v);
  const ov::PyResult t = ov::value_mul(Value::from_float(1e-12), scale.v);
  if (!a.ok() || !t.ok()) return bound::kUnknown;
  // The threshold is the runtime's product of two doubles, whatever its
  // rounding: the chop compares with that double on every run.
  const bound::Radius threshold_bound = scale.e.zero() ? bound::Radius() : scale.e + 2.0;
  if (!bound::separated({a.value(), x.e}, {t.value(), threshold_bound})) return bound::kUnknown;
  // A zero result is the chop's (the threshold is not negative, so a zero x
  // is chopped too): it is exact. A kept x keeps its bound.
  return r.is_float() && r.as_float() == 0.0 ? bound::Radius() : x.e;
}

void exact::half_whole_doubt(const Term& x) {
  // 2x against its nearest whole number, at the check's tolerance of 1e-9.
  const double v = bound::magnitude(x.value());
  const double off = std::fabs(2 * v - std::nearbyint(2 * v));
  const double reach = 2 * bound::relative(bound::absolute_error({x.value(), x.radius()}));
  if (!x.radius().finite() || std::fabs(off - 1e-9) <= reach) Route::doubt();
}

}  // namespace brellan
