/*
 * Helpers behind running one formula on doubles and then again on multiprecision numbers: a
 * finiteness test gates the second run, widening converts its inputs, and narrowing rounds its
 * outputs back to doubles.
 */
#include "brellan/relativity/wide.h"

#include <cmath>

namespace brellan {

namespace {

bool finite_number(const ov::Value& x) { return x.is_float() && std::isfinite(x.as_float()); }

}  // namespace

Term hypot_of(const Term& a, const Term& b) {
  if (is_wide(a) || is_wide(b)) return wide_sqrt(a * a + b * b);
  return hypot(a, b);
}

namespace wide {

bool extreme_items(const Term& x) {
  if (!x.ok() || !x.value().is_list()) return false;
  double largest = 0.0;
  for (const ov::Value& item : x.value().list_items()) {
    const double a = item.is_float() ? std::fabs(item.as_float()) : 0.0;
    if (a > largest) largest = a;  // NaN is passed over
  }
  return extreme_magnitude(largest);
}

bool finite(const Term& x) {
  if (!x.ok()) return false;
  if (!x.value().is_list()) return finite_number(x.value());
  for (const ov::Value& item : x.value().list_items())
    if (!finite_number(item)) return false;
  return true;
}

Term widened(const Term& x) {
  if (x.ok() && x.value().is_list()) return list_of(x, [](const Term& item) -> Term { return mpf(item); });
  return mpf(x);
}

Term narrowed(const Term& x) {
  if (is_wide(x)) return to_float(x);
  return x;
}

}  // namespace wide

}  // namespace brellan
