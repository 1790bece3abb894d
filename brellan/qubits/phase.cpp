#include "brellan/qubits/phase.h"

#include <mpfr.h>

#include <cmath>
#include <optional>

#include "brellan/shared/bound.h"
#include "brellan/shared/route.h"
#include "engine/mp/mpfloat.h"

namespace brellan::phases {

namespace {

// Whether x's error, on multiprecision numbers, may reach a radian (or x is
// no finite number): its bound of e units of 2^-bits of |x| < 2^above is
// then at least 2^(above - bits) e.
bool spans_a_radian(const Term& x) {
  if (!Route::exact() || !x.ok()) return false;
  const std::optional<ov::MpFloat> m = ov::value_to_mpf(x.value());
  if (!m || !mpfr_number_p(m->raw())) return true;
  if (mpfr_zero_p(m->raw()) || x.bound() == 0) return false;
  if (!std::isfinite(x.bound())) return true;
  const long above = mpfr_get_exp(m->raw());
  return above + std::ilogb(x.bound()) + 1 >= static_cast<long>(Route::bits());
}

// A number no digit of which stands, where a sine or cosine would be.
Term unknown() { return Term(ov::Value::from_float(0.5), bound::kUnknown); }

}  // namespace

Term sin(const Term& x) {
  if (spans_a_radian(x)) [[unlikely]]
    return Body::halted() ? Term::stand_in() : unknown();
  return brellan::sin(x);
}

Term cos(const Term& x) {
  if (spans_a_radian(x)) [[unlikely]]
    return Body::halted() ? Term::stand_in() : unknown();
  return brellan::cos(x);
}

}  // namespace brellan::phases
