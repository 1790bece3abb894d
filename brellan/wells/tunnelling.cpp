// A particle meeting a potential step, a rectangular barrier, and the
// triangular barrier that a field makes at a metal surface (field emission
// in the WKB approximation).
#include "brellan/constants.h"
#include "brellan/wells/tunnelling.h"

namespace brellan {

namespace {

// The barrier's factor sinh(x)/x below the top (q > 0) or sin(x)/x above it,
// by its series 1 +- x^2/6 when x is below 1e-6.
Term barrier_factor(const Term& q, const Term& x) {
  if (holds(x < 1e-6)) return holds(0 < q) ? Term(1 + x * x / 6) : Term(1 + -x * x / 6);
  return holds(0 < q) ? Term(sinh(x) / x) : Term(sin(x) / x);
}

const char* barrier_regime(const Term& E, const Term& V0) {
  if (holds(E < V0)) return "tunnelling (E < V0)";
  if (holds(E == V0)) return "E = V0";
  return "over the barrier (E > V0)";
}

}  // namespace

ov::PyResult step_potential_body(Term E, Term V0) {
  Body body;
  refuse_unless(0 < E && 0 < V0, "the energy and the step height must be positive");
  if (holds(E <= V0))
    return outputs({{"R", 1.0}, {"T", 0.0}, {"k2_over_k1", 0.0}, {"regime", "total reflection (E <= V0)"}});
  // r = k2/k1. R = ((1 - r)/(1 + r))^2 with 1 - r = (V0/E)/(1 + r), which
  // does not cancel when E is far above the step.
  Term r = sqrt((E - V0) / E);
  return outputs({{"R", pow(V0 / E, 2) / pow(1 + r, 4)},
                  {"T", 4 * r / pow(1 + r, 2)},
                  {"k2_over_k1", r},
                  {"regime", "partial transmission (E > V0)"}});
}

// With q = 2m(V0 - E)/hbar^2 and x = sqrt(|q|) a (kappa a below the top, k a
// above it). A thick barrier (x > 30 below the top) uses T in powers of
// e^(-2x), which underflows instead of overflowing; elsewhere the factor
// V0 - E of the textbook formula is cancelled, so that E = V0 needs no case.
ov::PyResult barrier_transmission_body(Term E, Term V0, Term a, Term m) {
  Body body;
  refuse_when(E <= 0 || V0 <= 0 || a <= 0 || m <= 0,
              "the energy, barrier height, width and mass must be positive");
  Term q = 2 * m * (V0 - E) / (Term(HBAR) * HBAR);
  Term x = sqrt(abs(q)) * a;
  Term T = 0.0;
  Term R = 0.0;
  if (holds(0 < q && 30 < x)) {
    Term g = 16 * E * (V0 - E) / (V0 * V0) * exp(-2 * x) / pow(1 - exp(-2 * x), 2);
    T = g / (1 + g);
    R = 1 / (1 + g);
  } else {
    Term s = barrier_factor(q, x);
    Term u = V0 * V0 * (2 * m * a * a / (Term(HBAR) * HBAR)) * s * s / (4 * E);
    T = 1 / (1 + u);
    R = u / (1 + u);
  }
  const char* regime = barrier_regime(E, V0);
  Term kappa_a = holds(0 < q) ? x : Term(0.0);
  return outputs({{"T", T}, {"R", R}, {"kappa_a", kappa_a}, {"regime", regime}});
}

// The exponent (4/3) sqrt(2 m_e) W^(3/2)/(e hbar F) of exp(-2 integral kappa
// dx) over the barrier W - eFx.
ov::PyResult wkb_field_emission_body(Term W, Term F) {
  Body body;
  refuse_when(W <= 0 || F <= 0, "the barrier height (work function) and the field must be positive");
  Term exponent = 4 * sqrt(Term(2) * M_ELECTRON) * pow(W, 1.5) / (Term(3) * E_CHARGE * HBAR * F);
  return outputs({{"exponent", exponent},
                  {"T", exp(-exponent)},
                  // From the exponent, finite when T underflows.
                  {"log10_T", -exponent / log(Term(10))},
                  {"width", W / (E_CHARGE * F)},
                  {"width_nm", W / (E_CHARGE * F) * 1e9}});
}

}  // namespace brellan
