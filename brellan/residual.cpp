#include "brellan/residual.h"

#include <limits>
#include <vector>

#include "engine/script/arith.h"
#include "engine/script/builtins.h"
#include "engine/script/order.h"

namespace brellan {

using ov::PyResult;
using ov::Value;

namespace {

Value infinity() { return Value::from_float(std::numeric_limits<double>::infinity()); }
bool is_seq(const Value& v) { return v.is_list() || v.is_tuple(); }

}  // namespace

ov::PyResult value_residual(const Value& a, const Value& b) {
  if (a.is_str() || b.is_str() || a.is_bool() || b.is_bool())
    return ov::value_eq(a, b) ? Value::from_float(0.0) : infinity();

  if (is_seq(a) || is_seq(b)) {
    if (!(is_seq(a) && is_seq(b))) return infinity();
    OV_TRY(Value la, ov::builtin_len(a));
    OV_TRY(Value lb, ov::builtin_len(b));
    if (!ov::value_eq(la, lb)) return infinity();
    OV_TRY(Value pairs, ov::builtin_zip(a, b));
    std::vector<Value> results;
    for (const Value& pair : pairs.seq_items()) {
      const auto& ab = pair.seq_items();
      OV_TRY(Value r, value_residual(ab[0], ab[1]));
      results.push_back(std::move(r));
    }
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
  if (ov::truth_value(positive)) return ov::value_truediv(d, s);
  return infinity();
}

}  // namespace brellan
