// A particle meeting a potential step, a rectangular barrier, and the
// triangular barrier that a field makes at a metal surface (field emission
// in the WKB approximation).
#include <limits>
#include <optional>
#include <utility>

#include "brellan/shared/constants.h"
#include "brellan/shared/rerun.h"
#include "brellan/wells/barrier_phase.h"
#include "brellan/wells/tunnelling.h"

namespace brellan {

namespace {

// The barrier's factor sinh(x)/x below the top (q > 0) or sin(x)/x above it,
// by its series 1 +- x^2/6 when x is below 1e-6.
Term barrier_factor(const Term& q, const Term& x) {
  if (holds(x < 1e-6)) return holds(0 < q) ? Term(1 + x * x / 6) : Term(1 + -x * x / 6);
  return holds(0 < q) ? Term(sinh(x) / x) : Term(wide_sin(x) / x);
}

// On multiprecision numbers, a phase above the top is formed from the exact
// inputs as a long one is from this on: hbar's double would move it by more
// than the inputs as given do (sin(k a) near a resonance).
constexpr double kWidePhase = 1.0;

// u = V0^2 sin^2(k a)/(4E(E - V0)) of a long barrier (or of a phase of a
// radian or more on multiprecision numbers), the phase from the exact
// inputs.
Term exact_phase_ratio(const Term& E, const Term& V0, const Term& a, const Term& m) {
  const double sine_squared = exact_phase_sine_squared(E, V0, a, m);
  return V0 * V0 * sine_squared / (4 * E * (E - V0));
}

// u = V0^2 (2 m a^2/hbar^2) s^2/(4E) of the factor s of q and x.
Term short_ratio(const Term& E, const Term& V0, const Term& a, const Term& m, const Term& q, const Term& x) {
  Term s = barrier_factor(q, x);
  return V0 * V0 * (2 * m * a * a / (Term(HBAR) * HBAR)) * s * s / (4 * E);
}

// T, R and kappa_a, with q = 2m(V0 - E)/hbar^2 and x = sqrt(|q|) a (kappa a
// below the top, k a above it). A thick barrier (x > 30 below the top) uses
// T in powers of e^(-2x), which underflows instead of overflowing; elsewhere
// the factor V0 - E of the textbook formula is cancelled, so that E = V0
// needs no case. V0^2, m a^2 and hbar^2 leave the doubles for extreme inputs
// whose T and R do not.
Computed<3> transmitted(const Term& E, const Term& V0, const Term& a, const Term& m) {
  Term q = 2 * m * (V0 - E) / (Term(HBAR) * HBAR);
  Term x = wide_sqrt(abs(q)) * a;
  Term kappa_a = holds(0 < q) ? x : Term(0.0);
  if (holds(0 < q && 30 < x)) {
    Term decay = wide_exp(-2 * x);
    Term g = 16 * E * (V0 - E) / (V0 * V0) * decay / pow(1 - decay, 2);
    return {{{"T", g / (1 + g)}, {"R", 1 / (1 + g)}, {"kappa_a", kappa_a}}};
  }
  const bool exact_phase = holds(q < 0) && (holds(kLongPhase < x) || (is_wide(x) && holds(kWidePhase <= x)));
  Term u = exact_phase ? exact_phase_ratio(E, V0, a, m) : short_ratio(E, V0, a, m, q, x);
  return {{{"T", 1 / (1 + u)}, {"R", u / (1 + u)}, {"kappa_a", kappa_a}}};
}

// R, T and k2_over_k1 above a step of height V0 < E. r = k2/k1, and R =
// ((1 - r)/(1 + r))^2 with 1 - r = (V0/E)/(1 + r), which does not cancel
// when E is far above the step. (V0/E)^2 falls below the normal doubles for a
// step lower than about 1e-154 E.
Computed<3> partly_transmitted(const Term& E, const Term& V0) {
  Term r = wide_sqrt((E - V0) / E);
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
           {"T", wide_exp(-exponent)},
           // From the exponent, finite when T underflows.
           {"log10_T", -exponent / log(Term(10))},
           {"width", width},
           {"width_nm", width * 1e9}}};
}

}  // namespace

ov::PyResult step_potential_body(Term E, Term V0) {
  Body body;
  refuse_unless(0 < E && 0 < V0, "the energy and the step height must be positive");
  if (holds(E <= V0))
    return outputs({{"R", 1.0}, {"T", 0.0}, {"k2_over_k1", 0.0}, {"regime", "total reflection (E <= V0)"}});
  auto [R, T, r] = computed<partly_transmitted>(E, V0).outputs;
  return outputs({R, T, r, {"regime", "partial transmission (E > V0)"}});
}

ov::PyResult barrier_transmission_body(Term E, Term V0, Term a, Term m) {
  Body body;
  refuse_when(E <= 0 || V0 <= 0 || a <= 0 || m <= 0,
              "the energy, barrier height, width and mass must be positive");
  Computed<3> c = computed<transmitted>(E, V0, a, m);
  return outputs({c.outputs[0], c.outputs[1], c.outputs[2], {"regime", barrier_regime(E, V0)}});
}

ov::PyResult wkb_field_emission_body(Term W, Term F) {
  Body body;
  refuse_when(W <= 0 || F <= 0, "the barrier height (work function) and the field must be positive");
  return outputs(computed<emitted>(W, F).outputs);
}

}  // namespace brellan
