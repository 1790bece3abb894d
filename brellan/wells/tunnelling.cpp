// A particle meeting a potential step, a rectangular barrier, and the
// triangular barrier that a field makes at a metal surface (field emission
// in the WKB approximation).
#include <algorithm>
#include <cmath>

#include "brellan/shared/constants.h"
#include "brellan/wells/tunnelling.h"

namespace brellan {

namespace {

// The largest x at which the barrier's factor is taken from its series 1 +-
// x^2/6, whose first term left out, x^4/120, then lies below the run's
// unit: 1e-6 on doubles (where it lies far below), less on more bits; past
// 4300 bits, below the least double, 0 (x = 0 alone).
double series_limit() { return std::min(1e-6, std::ldexp(1.0, -static_cast<int>(Route::bits() / 4))); }

// The barrier's factor sinh(x)/x below the top (q > 0) or sin(x)/x above it.
// Near x = 0, where the quotient has no value, it is the series 1 + q a^2/6
// of either (x^2 = |q| a^2), which needs no decision of the side at E = V0.
Term barrier_factor(const Term& q, const Term& a, const Term& x) {
  if (prefers(x <= series_limit())) {
    Term qa2 = q * a * a;
    return with_error(1 + qa2 / 6, std::pow(bound::magnitude(qa2.value()), 2) / 120);
  }
  return holds(0 < q) ? Term(sinh(x) / x) : Term(sin(x) / x);
}

// u = V0^2 (2 m a^2/hbar^2) s^2/(4E) of the factor s of q and x: V0^2
// sinh^2(kappa a)/(4E(V0 - E)) (sin^2(k a) above the top) with the factor V0
// - E cancelled, so that E = V0 needs no case of its own.
Term ratio(const Term& E, const Term& V0, const Term& a, const Term& m, const Term& q, const Term& x) {
  Term s = barrier_factor(q, a, x);
  return V0 * V0 * (2 * m * a * a / (Term(HBAR) * HBAR)) * s * s / (4 * E);
}

// T, R and kappa_a, with q = 2m(V0 - E)/hbar^2 and x = sqrt(|q|) a (kappa a
// below the top, k a above it). A thick barrier (x > 30 below the top) uses
// T in powers of e^(-2x), which underflows instead of overflowing;
// elsewhere the ratio u. A long phase k a above the top needs the inputs to
// more digits than the doubles hold: its bound says so.
Computed<3> transmitted(const Term& E, const Term& V0, const Term& a, const Term& m) {
  Term q = 2 * m * (V0 - E) / (Term(HBAR) * HBAR);
  Term x = sqrt(abs(q)) * a;
  const bool below_top = holds(0 < q);
  Term kappa_a = below_top ? x : Term(0.0);
  if (below_top && prefers(30 < x)) {
    Term decay = exp(-2 * x);
    Term g = 16 * E * (V0 - E) / (V0 * V0) * decay / pow(1 - decay, 2);
    return {{{"T", g / (1 + g)}, {"R", 1 / (1 + g)}, {"kappa_a", kappa_a}}};
  }
  Term u = ratio(E, V0, a, m, q, x);
  return {{{"T", 1 / (1 + u)}, {"R", u / (1 + u)}, {"kappa_a", kappa_a}}};
}

// R, T and k2_over_k1 above a step of height V0 < E. r = k2/k1, and R =
// ((1 - r)/(1 + r))^2 with 1 - r = (V0/E)/(1 + r), which does not cancel
// when E is far above the step. (V0/E)^2 falls below the normal doubles for a
// step lower than about 1e-154 E.
Computed<3> partly_transmitted(const Term& E, const Term& V0) {
  Term r = sqrt((E - V0) / E);
  Term w = 1 + r;
  return {{{"R", pow(V0 / E / w / w, 2)}, {"T", 4 * r / pow(w, 2)}, {"k2_over_k1", r}}};
}

const char* barrier_regime(const Term& E, const Term& V0) {
  if (holds(E < V0)) return "tunnelling (E < V0)";
  if (holds(E == V0)) return "E = V0";
  return "over the barrier (E > V0)";
}

// The exponent (4/3) sqrt(2 m_e) W^(3/2)/(e hbar F) of exp(-2 integral kappa
// dx) over the barrier W - eFx, T, log10 T and the width: W^(3/2) and e hbar
// F leave the doubles for extreme inputs whose results do not.
Computed<5> emitted(const Term& W, const Term& F) {
  Term exponent = 4 * sqrt(Term(2) * M_ELECTRON) * pow(W, 1.5) / (3 * Term(E_CHARGE) * HBAR * F);
  Term width = W / (Term(E_CHARGE) * F);
  return {{{"exponent", exponent},
           {"T", exp(-exponent)},
           // From the exponent, finite when T underflows.
           {"log10_T", -exponent / log(Term(10))},
           {"width", width},
           {"width_nm", width * 1e9}}};
}

}  // namespace

ov::PyResult step_potential_body(const Term& E, const Term& V0) {
  Body body;
  refuse_unless(0 < E && 0 < V0, "the energy and the step height must be positive");
  if (holds(E <= V0))
    return outputs({{"R", 1.0}, {"T", 0.0}, {"k2_over_k1", 0.0}, {"regime", "total reflection (E <= V0)"}});
  auto [R, T, r] = partly_transmitted(E, V0).outputs;
  return outputs({R, T, r, {"regime", "partial transmission (E > V0)"}});
}

ov::PyResult barrier_transmission_body(const Term& E, const Term& V0, const Term& a, const Term& m) {
  Body body;
  refuse_when(E <= 0 || V0 <= 0 || a <= 0 || m <= 0,
              "the energy, barrier height, width and mass must be positive");
  Computed<3> c = transmitted(E, V0, a, m);
  return outputs({c.outputs[0], c.outputs[1], c.outputs[2], {"regime", barrier_regime(E, V0)}});
}

ov::PyResult wkb_field_emission_body(const Term& W, const Term& F) {
  Body body;
  refuse_when(W <= 0 || F <= 0, "the barrier height (work function) and the field must be positive");
  return outputs(emitted(W, F).outputs);
}

}  // namespace brellan
