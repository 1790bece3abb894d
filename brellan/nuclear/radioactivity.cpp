// Radioactive decay from a half-life: the decay law, dating, the named
// radionuclides and a parent with its radioactive daughter.
#include "brellan/shared/body_ops.h"
#include "brellan/nuclear/procedures.h"
#include "brellan/shared/rerun.h"

namespace brellan {

namespace {

// Seconds in a Julian year.
constexpr double kJulianYear = 31557600.0;

// ln 2 / T, with ln 2 taken afresh as log of the Int 2: math's double for a
// Float T, and at the working precision for a multiprecision one (the
// rerun's), where the double's rounding would show, carried into e^(-lambda t)
// as many times over as the exponent is large.
Term decay_constant(const Term& T_half) {
  Body body;
  Term two = 2;
  if (is_wide(T_half)) [[unlikely]]
    return wide_log(mpf(two)) / T_half;
  return log(two) / T_half;
}

// 2^(-t/T): the fraction left after t.
Term remaining(const Term& t, const Term& T_half) {
  Body body;
  return pow(2.0, -t / T_half);
}

// N, fraction, decay_constant, mean_life, A0, A and half_lives of N0 atoms
// of half-life T after t.
Computed<7> decay_law(const Term& T_half, const Term& N0, const Term& t) {
  Term lam = decay_constant(T_half);
  Term frac = remaining(t, T_half);
  return {{{"N", N0 * frac},
           {"fraction", frac},
           {"decay_constant", lam},
           {"mean_life", 1 / lam},
           {"A0", lam * N0},
           {"A", lam * N0 * frac},
           {"half_lives", t / T_half}}};
}

// -T log2(f), with -log2(f) as 0 - log2(f) so that f = 1 gives 0.0, not
// -0.0. log2 keeps its digits for f near 1: nothing cancels.
Computed<3> age(const Term& fraction, const Term& T_half) {
  Term t = T_half * (0 - wide_log2(fraction));
  return {{{"t", t}, {"half_lives", t / T_half}, {"decay_constant", decay_constant(T_half)}}};
}

// The outputs of a named radionuclide of half-life T after t.
Computed<6> named_decay(const Term& T_half, const Term& t) {
  Term lam = decay_constant(T_half);
  Term fraction = remaining(t, T_half);
  return {{{"fraction", fraction},
           {"half_life", T_half},
           {"half_life_years", T_half / kJulianYear},
           {"decay_constant", lam},
           {"mean_life", 1 / lam},
           {"specific_activity_per_atom", lam * fraction}}};
}

}  // namespace

ov::PyResult radioactive_decay_law_body(Term T_half, Term N0, Term t) {
  Body body;
  refuse_when(T_half <= 0 || N0 <= 0 || t < 0,
              "the half-life and N0 must be positive and the time non-negative");
  return outputs(computed<decay_law>(T_half, N0, t).outputs);
}

ov::PyResult radioactive_dating_age_body(Term fraction, Term T_half) {
  Body body;
  refuse_when(T_half <= 0 || !(0 < fraction && fraction <= 1),
              "the remaining fraction must lie in (0, 1] and the half-life must be positive");
  return outputs(computed<age>(fraction, T_half).outputs);
}

ov::PyResult nuclide_decay_body(Term nuclide, Term t) {
  Body body;
  refuse_when(t < 0, "the elapsed time must be non-negative");
  Term hl = item(read(&nuclide_table), nuclide);
  return outputs(computed<named_decay>(hl, t).outputs);
}

namespace {

// (1 - e^(-x)) / x without cancellation, for x >= 0 or |x| <= 1: a cubic
// series near 0, else through expm1.
Term one_minus_exp_over(const Term& x) {
  Body body;
  if (holds(abs(x) < 0.00001)) return 1 - x / 2 + x * x / 6 - pow(x, 3) / 24;
  return -wide_expm1(-x) / x;
}

// The daughter number N0 lP (e^(-lP t) - e^(-lD t)) / (lD - lP), starting
// from pure parent; x = (lD - lP) t chooses the form: the two exponentials
// cancel where |x| is small, and N0 lP t e^(-lP t) (1 - e^(-x)) / x does not.
Term daughter_number(const Term& N0, const Term& lamP, const Term& lamD, const Term& t) {
  Body body;
  Term x = (lamD - lamP) * t;
  Term eP = wide_exp(-lamP * t);
  if (holds(1 < abs(x))) {
    Term eD = wide_exp(-lamD * t);
    return N0 * lamP / (lamD - lamP) * (eP - eD);
  }
  Term S = one_minus_exp_over(x);
  return N0 * lamP * t * eP * S;
}

// A_D / A_P = lD t (1 - e^(-x)) / x with x = (lD - lP) t: the parent's
// exponential cancels, so the ratio stays right after the parent's activity
// has underflowed to 0. A daughter that outlives its parent by enough gives a
// ratio beyond range: infinite, which the answer shows as null.
Term activity_ratio(const Term& lamP, const Term& lamD, const Term& t) {
  Body body;
  Term x = (lamD - lamP) * t;
  if (holds(1 < abs(x))) return lamD / (lamD - lamP) * -wide_expm1(-x);
  Term S = one_minus_exp_over(x);
  return lamD * t * S;
}

// The numbers and activities of a parent and its daughter after t, and the
// ratio of the activities.
Computed<5> chain(const Term& T_half_P, const Term& T_half_D, const Term& N0, const Term& t) {
  Term lamP = decay_constant(T_half_P);
  Term lamD = decay_constant(T_half_D);
  Term NP = N0 * wide_exp(-lamP * t);
  Term ND = daughter_number(N0, lamP, lamD, t);
  return {{{"N_parent", NP},
           {"N_daughter", ND},
           {"A_parent", lamP * NP},
           {"A_daughter", lamD * ND},
           {"activity_ratio", activity_ratio(lamP, lamD, t)}}};
}

}  // namespace

ov::PyResult decay_chain_parent_daughter_body(Term T_half_P, Term T_half_D, Term N0, Term t) {
  Body body;
  refuse_when(T_half_P <= 0 || T_half_D <= 0 || N0 <= 0 || t < 0,
              "half-lives and N0 must be positive and the time non-negative");
  return outputs(computed<chain>(T_half_P, T_half_D, N0, t).outputs);
}

}  // namespace brellan
