#include "engine/script/order.h"

#include <cmath>
#include <utility>
#include <vector>

#include "engine/script/arith.h"
#include "engine/script/worklimit.h"

namespace ov {

namespace {

bool is_exact_int(const Value& v) { return v.is_small_int() || v.is_bigint(); }

// Bool, Int, BigInt, Float or Mpf.
bool is_number(const Value& v) { return is_exact_int(v) || v.is_float() || v.is_mpf(); }

// Both through value_to_f64 (a, then b); NaN compares false.
template <class Op>
PyResult double_compare(const Value& a, const Value& b, Op op) {
  OV_TRY(double x, value_to_f64(a));
  OV_TRY(double y, value_to_f64(b));
  return Value::from_bool(op(x, y));
}

}  // namespace

bool set_is_subset(const Value& s, const Value& t) {
  const std::vector<Value>& xs = s.set_items();
  const std::vector<Value>& ys = t.set_items();
  for (const Value& x : xs) {
    bool found = false;
    for (const Value& y : ys)
      if (value_eq(x, y)) {
        found = true;
        break;
      }
    if (!found) return false;
  }
  return true;
}

namespace {

[[gnu::cold, gnu::noinline]] PyResult work_limit_result() { return work_limit_error(); }

// Two plain numbers (Int or Float, in any pairing) as doubles. Two Ints are
// compared exactly before this is asked.
bool plain_doubles(const Value& a, const Value& b, double& x, double& y) {
  return plain_double(a, x) && plain_double(b, y);
}

// The rules of < for the pairs its fast path leaves; the unit is charged.
[[gnu::noinline]] PyResult lt_general(const Value& a, const Value& b) {
  if (a.is_set() || b.is_set()) {
    if (!(a.is_set() && b.is_set())) return unsupported_operand("<");
    return Value::from_bool(set_is_subset(a, b) && !set_is_subset(b, a));
  }
  if (a.is_mpf() || b.is_mpf()) return Value::from_bool(mpf_compare(a, b) == Cmp::Less);
  if (a.is_bigint() || b.is_bigint() || (a.is_small_int() && b.is_small_int())) {
    OV_TRY(Cmp c, value_order(a, b));
    return Value::from_bool(c == Cmp::Less);
  }
  if ((a.is_small_int() || a.is_float()) && (b.is_small_int() || b.is_float()))
    return double_compare(a, b, [](double x, double y) { return x < y; });
  OV_TRY(Cmp c, value_order(a, b));
  return Value::from_bool(c == Cmp::Less);
}

// The rules of <= for the pairs its fast path leaves; the unit is charged.
[[gnu::noinline]] PyResult le_general(const Value& a, const Value& b) {
  if (a.is_set() || b.is_set()) {
    if (!(a.is_set() && b.is_set())) return unsupported_operand("<=");
    return Value::from_bool(set_is_subset(a, b));
  }
  if (is_number(a) && is_number(b)) {
    bool exact = a.is_bigint() || b.is_bigint() || (a.is_small_int() && is_exact_int(b)) ||
                 (b.is_small_int() && is_exact_int(a));
    if (!exact) return double_compare(a, b, [](double x, double y) { return x <= y; });
  }
  OV_TRY(Cmp c, value_order(a, b));
  return Value::from_bool(c != Cmp::Greater);
}

}  // namespace

// Both operators take two Ints exactly and any other pair of Ints and Floats
// as doubles, as their general rules do.
PyResult value_lt(const Value& a, const Value& b) {
  if (!charge_work()) [[unlikely]]
    return work_limit_result();
  if (a.is_int() && b.is_int()) return Value::from_bool(a.as_int() < b.as_int());
  if (double x, y; plain_doubles(a, b, x, y)) return Value::from_bool(x < y);
  return lt_general(a, b);
}

PyResult value_le(const Value& a, const Value& b) {
  if (!charge_work()) [[unlikely]]
    return work_limit_result();
  if (a.is_int() && b.is_int()) return Value::from_bool(a.as_int() <= b.as_int());
  if (double x, y; plain_doubles(a, b, x, y)) return Value::from_bool(x <= y);
  return le_general(a, b);
}

bool value_is(const Value& a, const Value& b) {
  if (a.kind() != b.kind()) return false;
  switch (a.kind()) {
    case ValueKind::None:
      return true;
    case ValueKind::Bool:
      return a.as_bool() == b.as_bool();
    case ValueKind::Int:
      return a.as_int() == b.as_int() && a.as_int() >= -5 && a.as_int() <= 256;
    case ValueKind::Str:
    case ValueKind::List:
    case ValueKind::Tuple:
    case ValueKind::Dict:
    case ValueKind::Set:
      return a.same_payload(b);
    default:
      return false;
  }
}

PyResult builtin_min_max(std::span<const Value> args, bool want_max) {
  std::vector<Value> items;
  std::span<const Value> candidates = args;
  if (args.size() == 1) {
    OV_TRY(items, value_iter(args[0]));
    candidates = items;
  }
  if (candidates.empty()) return err_value("min() arg is an empty sequence");
  std::size_t best = 0;
  for (std::size_t i = 1; i < candidates.size(); ++i) {
    PyResult r = want_max ? value_lt(candidates[best], candidates[i]) : value_lt(candidates[i], candidates[best]);
    if (!r.ok()) return std::move(r).error();
    if (r->as_bool()) best = i;
  }
  return candidates[best];
}

}  // namespace ov
