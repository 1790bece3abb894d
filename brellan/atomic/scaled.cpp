#include "brellan/atomic/scaled.h"

#include <cmath>
#include <optional>

#include <mpfr.h>

#include "engine/mp/mpfloat.h"
#include "engine/mp/numbers.h"

namespace brellan {

namespace {

// A factor's mantissa in [1/2, 1) into m and its exponent into e.
bool take_factor(const Term& x, double& m, long& e, bool divide) {
  ov::PyResultOf<double> d = ov::value_to_f64(x.value());
  if (!d.ok()) {
    Body::fail(d.error());
    return false;
  }
  int k = 0;
  const double f = std::frexp(d.value(), &k);
  m = divide ? m / f : m * f;
  e += divide ? -k : k;
  return true;
}

}  // namespace

Term scaled_quotient(std::initializer_list<Term> up, std::initializer_list<Term> down) {
  if (Body::halted()) return Term::stand_in();
  for (const Term& x : up)
    if (!x.ok()) return x;
  for (const Term& x : down)
    if (!x.ok()) return x;
  if (!charge_operations(up.size() + down.size() - 1)) return Term::stand_in();
  double m = 1.0;
  long e = 0;
  for (const Term& x : up)
    if (!take_factor(x, m, e, false)) return Term::stand_in();
  for (const Term& x : down)
    if (!take_factor(x, m, e, true)) return Term::stand_in();
  // m is a product and quotient of a few mantissas in [1/2, 1): far inside
  // the doubles; e is clamped well beyond either end of them.
  if (e > 4000) e = 4000;
  if (e < -4000) e = -4000;
  return Term(ov::Value::from_float(std::ldexp(m, static_cast<int>(e))));
}

Term exact_root(const Term& square) {
  if (Body::halted()) return Term::stand_in();
  if (!square.ok()) return square;
  std::optional<ov::MpFloat> q = ov::value_to_mpf(square.value());
  if (!q || q->is_negative()) {
    Body::fail(ov::err_value("math domain error"));
    return Term::stand_in();
  }
  ov::MpFloat root(64);
  mpfr_sqrt(root.raw(), q->raw(), MPFR_RNDN);
  return Term(ov::Value::from_float(ov::mpf_to_f64(root)));
}

}  // namespace brellan
