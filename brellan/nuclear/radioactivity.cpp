// Radioactive decay from a half-life: the decay law, dating, the named
// radionuclides and a parent with its radioactive daughter.
#include "brellan/nuclear/procedures.h"

namespace brellan {

namespace {

// Seconds in a Julian year.
constexpr double kJulianYear = 31557600.0;

// The largest exponent of a decay the multiprecision numbers take: e^-1e9 is
// 2^-1.4e9, within their range (2^-2^31) and below every product the
// outputs form of it. On doubles an exponent past 745 underflows, and the
// route runs the body again on multiprecision numbers.
constexpr double kExponentCap = 1e9;

// x, or on multiprecision numbers at most kExponentCap.
Term capped(const Term& x) { return Route::exact() ? Term(min(x, kExponentCap)) : x; }

// ln 2 / T, with ln 2 taken afresh as log of the Int 2 at the run's
// precision: its rounding is carried into e^(-lambda t) as many times over
// as the exponent is large.
Term decay_constant(const Term& T_half) {
  Body body;
  return log(Term(2)) / T_half;
}

// 2^(-t/T): the fraction left after t.
Term remaining(const Term& t, const Term& T_half) {
  Body body;
  return pow(2.0, -capped(t / T_half));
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
  Term t = T_half * (0 - log2(fraction));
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

ov::PyResult radioactive_decay_law_body(const Term& T_half, const Term& N0, const Term& t) {
  Body body;
  refuse_when(T_half <= 0 || N0 <= 0 || t < 0,
              "the half-life and N0 must be positive and the time non-negative");
  return outputs(decay_law(T_half, N0, t).outputs);
}

ov::PyResult radioactive_dating_age_body(const Term& fraction, const Term& T_half) {
  Body body;
  refuse_when(T_half <= 0 || !(0 < fraction && fraction <= 1),
              "the remaining fraction must lie in (0, 1] and the half-life must be positive");
  return outputs(age(fraction, T_half).outputs);
}

ov::PyResult nuclide_decay_body(const Term& nuclide, const Term& t) {
  Body body;
  refuse_when(t < 0, "the elapsed time must be non-negative");
  Term hl = tabled_half_life(nuclide);
  return outputs(named_decay(hl, t).outputs);
}

namespace {

// Below this |x| on doubles, (1 - e^(-x)) / x is its cubic series, whose
// cut-off x^4/120 lies below 1e-22 of it. On more bits the series serves
// x = 0 alone (where the quotient has no value): the quotient keeps its
// digits at any other x, e^-x - 1 being taken by expm1.
constexpr double kSeriesBelow = 0.00001;
constexpr double kSeriesCutOff = 1e-22;

// (1 - e^(-x)) / x without cancellation, for x >= 0 or |x| <= 1: a cubic
// series near 0, else through expm1.
Term one_minus_exp_over(const Term& x) {
  Body body;
  const bool series = Route::exact() ? prefers(x == 0) : prefers(abs(x) < kSeriesBelow);
  if (series)
    return with_error(1 - x / 2 + x * x / 6 - pow(x, 3) / 24, kSeriesCutOff);
  return -expm1(-x) / x;
}

// The daughter number N0 lP (e^(-lP t) - e^(-lD t)) / (lD - lP), starting
// from pure parent, and the ratio of the activities A_D / A_P; x = (lD - lP) t
// chooses the forms. Apart (|x| > 1), the direct ones; near, the two
// exponentials cancel, and N0 lP t e^(-lP t) (1 - e^(-x)) / x and lD t
// (1 - e^(-x)) / x do not: the parent's exponential cancels from the ratio,
// which so stays right after the parent's activity has underflowed to 0. A
// daughter that outlives its parent by enough gives a ratio beyond range,
// which the answer shows as null.
struct Daughter {
  Term N;
  Term activity_ratio;
};
Daughter daughter(const Term& N0, const Term& lamP, const Term& lamD, const Term& x, const Term& t, const Term& eP) {
  if (prefers(1 < abs(x))) {
    Term eD = exp(-capped(lamD * t));
    return {N0 * lamP * t / x * (eP - eD), lamD * t / x * -expm1(capped(-x))};
  }
  Term S = one_minus_exp_over(x);
  return {N0 * lamP * t * eP * S, lamD * t * S};
}

// The numbers and activities of a parent and its daughter after t, and the
// ratio of the activities. x = (lD - lP) t is ln 2 (T_P - T_D) (t/T_P) / T_D:
// the half-lives' difference from the numbers given (0 for equal ones),
// where the constants' difference would carry both roundings of ln 2 / T as
// many times over as the constants are close, and their size, which lies
// far beyond the doubles for half-lives far below them. ln 2 is taken once,
// at the run's precision.
Computed<5> chain(const Term& T_half_P, const Term& T_half_D, const Term& N0, const Term& t) {
  Term ln2 = log(Term(2));
  Term lamP = ln2 / T_half_P;
  Term lamD = ln2 / T_half_D;
  Term x = ln2 * (T_half_P - T_half_D) * (t / T_half_P) / T_half_D;
  Term eP = exp(-capped(lamP * t));
  Term NP = N0 * eP;
  auto [ND, ratio] = daughter(N0, lamP, lamD, x, t, eP);
  return {{{"N_parent", NP},
           {"N_daughter", ND},
           {"A_parent", lamP * NP},
           {"A_daughter", lamD * ND},
           {"activity_ratio", ratio}}};
}

}  // namespace

ov::PyResult decay_chain_parent_daughter_body(const Term& T_half_P, const Term& T_half_D, const Term& N0, const Term& t) {
  Body body;
  refuse_when(T_half_P <= 0 || T_half_D <= 0 || N0 <= 0 || t < 0,
              "half-lives and N0 must be positive and the time non-negative");
  return outputs(chain(T_half_P, T_half_D, N0, t).outputs);
}

}  // namespace brellan
