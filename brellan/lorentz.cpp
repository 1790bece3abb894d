/*
 * Checks a speed against c and derives gamma and gamma - 1 from beta.
 */
#include "brellan/lorentz.h"

#include "brellan/constants.h"
#include "brellan/wide_math.h"

namespace brellan {

namespace {

// sqrt((1.0 - beta) * (1.0 + beta)), of a Float or a multiprecision beta.
Term root_term(const Term& beta) { return wide_sqrt((1.0 - beta) * (1.0 + beta)); }

}  // namespace

ov::PyResult require_subluminal(const Term& v) {
  Body body;
  refuse_unless(isfinite(v) && abs(v) < C_LIGHT, "the speed must be smaller than the speed of light (|v| < c)");
  return result(v / C_LIGHT);
}

ov::PyResult gamma_from_beta(const Term& beta) {
  Body body;
  return result(1.0 / root_term(beta));
}

ov::PyResult gamma_minus_one(const Term& beta) {
  Body body;
  Term s = root_term(beta);
  // With s = 1/gamma, 1 - s^2 = beta^2, so this equals 1/s - 1 without its cancellation at small
  // beta: beta = 0.6 gives 0.36 / (0.8 * 1.8) = 0.25.
  return result(beta * beta / (s * (1.0 + s)));
}

}  // namespace brellan
