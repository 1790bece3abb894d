/*
 * Rounds the numbers of a result to twelve significant digits, from the outputs inward.
 * tidy_outputs rebuilds the pairs and hands each value to tidy_value, which recurses through
 * sequences and complex parts down to single numbers. An error at any depth is returned in place
 * of a partial result.
 */
#include "brellan/shared/tidy.h"

#include "brellan/shared/shown.h"

#include <cmath>
#include <utility>
#include <vector>

#include "engine/base/num.h"
#include "engine/script/arith.h"
#include "engine/script/builtins.h"
#include "engine/script/format.h"
#include "engine/script/math.h"
#include "engine/script/methods.h"
#include "engine/script/worklimit.h"

namespace brellan {

using ov::PyResult;
using ov::Value;

namespace {

ov::PyResult tidy_float(const Value& v) {
  double x = v.as_float();
  // Fails only where the work charge passes the limit; zeros, infinities and NaN return before
  // that charge.
  if (!tidy_double(x)) [[unlikely]]
    return ov::work_limit_error();
  return Value::from_float(x);
}

// The pairs of a dict with each value tidied, in the dict's order.
ov::PyResult tidy_dict(const Value& d) {
  std::vector<ov::DictPair> pairs;
  pairs.reserve(d.dict_items().size());
  for (const auto& [k, v] : d.dict_items()) {
    OV_TRY(Value t, tidy_value(v));
    pairs.emplace_back(k, std::move(t));
  }
  return ov::dict_from_pairs(std::move(pairs));
}

}  // namespace

ov::PyResult tidy_value(const Value& v) {
  if (v.is_float()) return tidy_float(v);
  // A multiprecision number rounded to its twelve digits once, from all its
  // bits.
  if (v.is_mpf()) return tidy_float(Value::from_float(shown_double(v.mpf())));
  // Truth values must leave here, ahead of the comparison with 0 and the numeric formatting below.
  if (v.is_bool() || v.is_str()) return v;
  if (v.is_list() || v.is_tuple()) {
    std::vector<Value> out = ov::item_buffers::take(v.seq_items().size());
    for (const Value& item : v.seq_items()) {
      OV_TRY(Value t, tidy_value(item));
      out.push_back(std::move(t));
    }
    return ov::list_from_vec(std::move(out));
  }
  if (v.is_complex()) {
    // Each part takes the Float path by itself, so a NaN part stays NaN beside a rounded one.
    OV_TRY(Value re, tidy_value(Value::from_float(v.complex_re())));
    OV_TRY(Value im, tidy_value(Value::from_float(v.complex_im())));
    // Both parts are Floats here: the complex of two reals.
    OV_TRY(double r, ov::value_to_f64(re));
    OV_TRY(double i, ov::value_to_f64(im));
    return Value::from_complex(r, i);
  }
  const bool zero = ov::value_eq(v, Value::from_int(0));
  if (!zero) {
    OV_TRY(Value finite, ov::math_fn(ov::MathFn::Isfinite, v));
    if (ov::truth_value(finite)) {
      // Rounded through decimal text: the Int 1234567890123456 becomes "1.23456789012e+15" and is
      // read back as the Float 1234567890120000.0.
      OV_TRY(Value text, ov::format_value(v, ".12g"));
      OV_TRY(Value x, ov::builtin_float(text));
      return ov::value_add(x, Value::from_float(0.0));
    }
  }
  if (zero) return Value::from_float(0.0);
  return v;
}

ov::PyResult tidy_outputs(Value d) {
  if (d.is_dict()) return tidy_dict(d);
  OV_TRY(Value items, ov::method_call(d, "items", {}));
  OV_TRY(std::vector<Value> list, ov::value_iter(items));
  std::vector<ov::DictPair> pairs;
  pairs.reserve(list.size());
  for (Value& item : list) {
    OV_TRY(std::vector<Value> kv, ov::value_iter(item));
    // An item must unpack into exactly a key and a value; only the value is tidied.
    if (kv.size() != 2) return ov::err_value("unpack");
    OV_TRY(Value t, tidy_value(kv[1]));
    pairs.emplace_back(std::move(kv[0]), std::move(t));
  }
  return ov::dict_from_pairs(std::move(pairs));
}

}  // namespace brellan
