/*
 * Refuses speeds not below c and forms the Lorentz factors from beta, both resting on
 * inverse_gamma, whose factored root keeps its digits near beta = 1.
 */
#include "brellan/shared/lorentz.h"

#include "brellan/shared/constants.h"

namespace brellan {

Term inverse_gamma(const Term& beta) { return sqrt((1.0 - beta) * (1.0 + beta)); }

void require_subluminal(const Term& v) {
  Body body;
  refuse_unless(isfinite(v) && abs(v) < C_LIGHT, "the speed must be smaller than the speed of light (|v| < c)");
}

Term beta_of(const Term& v) { return v / C_LIGHT; }

Term gamma_from_beta(const Term& beta) {
  Body body;
  return result(1.0 / inverse_gamma(beta));
}

Term gamma_minus_one(const Term& beta) {
  Body body;
  Term s = inverse_gamma(beta);
  // For beta = 0.6, s = 0.8 and 0.36 / (0.8 * 1.8) = 0.25, matching gamma = 1.25.
  return result(beta * beta / (s * (1.0 + s)));
}

}  // namespace brellan
