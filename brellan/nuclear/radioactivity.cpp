// Radioactive decay from a half-life: the decay law, dating, the named
// radionuclides and a parent with its radioactive daughter.
#include <limits>

#include "brellan/nuclear/common.h"
#include "brellan/nuclear/procedures.h"

namespace brellan {

using namespace nuclear;

namespace {

// Seconds in a Julian year.
constexpr double kJulianYear = 31557600.0;

// ln 2 / T, with ln 2 taken afresh as log of the Int 2.
Term decay_constant(const Term& T_half) {
  Body body;
  Term two = 2;
  return log(two) / T_half;
}

// 2^(-t/T): the fraction left after t.
Term remaining(const Term& t, const Term& T_half) {
  Body body;
  return pow(2.0, -t / T_half);
}

}  // namespace

ov::PyResult radioactive_decay_law_body(Term T_half, Term N0, Term t) {
  Body body;
  refuse_when(T_half <= 0 || N0 <= 0 || t < 0,
              "the half-life and N0 must be positive and the time non-negative");
  Term lam = decay_constant(T_half);
  Term frac = remaining(t, T_half);
  Term A = lam * N0 * frac;
  // lam N0 beyond range while the fraction left is small (or 0): the number left first.
  if (!holds(isfinite(A))) A = lam * (N0 * frac);
  return outputs({{"N", N0 * frac},
                  {"fraction", frac},
                  {"decay_constant", lam},
                  {"mean_life", 1 / lam},
                  {"A0", lam * N0},
                  {"A", A},
                  {"half_lives", t / T_half}});
}

ov::PyResult radioactive_dating_age_body(Term fraction, Term T_half) {
  Body body;
  refuse_when(T_half <= 0 || !(0 < fraction && fraction <= 1),
              "the remaining fraction must lie in (0, 1] and the half-life must be positive");
  // t = -T log2(f); -0.0 for f = 1, cleaned up below.
  Term t_raw = -T_half * log2(fraction);
  return outputs({{"t", chop(t_raw, T_half)},
                  {"half_lives", chop(t_raw / T_half, 1.0)},
                  {"decay_constant", decay_constant(T_half)}});
}

ov::PyResult nuclide_decay_body(Term nuclide, Term t) {
  Body body;
  refuse_when(t < 0, "the elapsed time must be non-negative");
  Term hl = item(read(&nuclide_table), nuclide);
  Term lam = decay_constant(hl);
  Term fraction = remaining(t, hl);
  return outputs({{"fraction", fraction},
                  {"half_life", hl},
                  {"half_life_years", hl / kJulianYear},
                  {"decay_constant", lam},
                  {"mean_life", 1 / lam},
                  {"specific_activity_per_atom", lam * remaining(t, hl)}});
}

namespace {

// (1 - e^(-x)) / x without cancellation, for |x| <= 1: a cubic series near
// 0, else through expm1.
Term one_minus_exp_over(const Term& x) {
  Body body;
  if (holds(abs(x) < 0.00001)) return 1 - x / 2 + x * x / 6 - pow(x, 3) / 24;
  return -expm1(-x) / x;
}

// The daughter number N0 lP (e^(-lP t) - e^(-lD t)) / (lD - lP), starting
// from pure parent; x = (lD - lP) t chooses the form. A parent so short-lived
// that N0 lP passes the range of doubles takes lP with its partner first.
Term daughter_number(const Term& N0, const Term& lamP, const Term& lamD, const Term& t) {
  Body body;
  Term x = (lamD - lamP) * t;
  if (holds(1 < abs(x))) {
    Term ND = N0 * lamP / (lamD - lamP) * (exp(-lamP * t) - exp(-lamD * t));
    if (finite_float(ND)) return ND;
    return N0 * (lamP / (lamD - lamP)) * (exp(-lamP * t) - exp(-lamD * t));
  }
  Term S = one_minus_exp_over(x);
  Term ND = N0 * lamP * t * exp(-lamP * t) * S;
  if (finite_float(ND)) return ND;
  return N0 * (lamP * t) * exp(-lamP * t) * S;
}

// A_D / A_P = lD t (1 - e^(-x)) / x with x = (lD - lP) t: the parent's
// exponential cancels, so the ratio stays right after the parent's activity
// has underflowed to 0. A daughter that outlives its parent by enough gives a
// ratio beyond range: infinite, which the answer shows as null.
Term activity_ratio(const Term& lamP, const Term& lamD, const Term& t) {
  Body body;
  Term x = (lamD - lamP) * t;
  if (holds(abs(x) <= 1)) return lamD * t * one_minus_exp_over(x);
  if (holds(-700 < x)) return lamD / (lamD - lamP) * -expm1(-x);
  // Here e^(-x) - 1 is e^(-x) to double precision: lD/(lP - lD) e^(-x), by its logarithm.
  Term log_ratio = log(lamD / (lamP - lamD)) - x;
  if (holds(log_ratio < 709.78)) return exp(log_ratio);
  return Term(std::numeric_limits<double>::infinity());
}

}  // namespace

ov::PyResult decay_chain_parent_daughter_body(Term T_half_P, Term T_half_D, Term N0, Term t) {
  Body body;
  refuse_when(T_half_P <= 0 || T_half_D <= 0 || N0 <= 0 || t < 0,
              "half-lives and N0 must be positive and the time non-negative");
  Term lamP = decay_constant(T_half_P);
  Term lamD = decay_constant(T_half_D);
  Term NP = N0 * exp(-lamP * t);
  Term ND = daughter_number(N0, lamP, lamD, t);
  Term AP = lamP * NP;
  Term AD = lamD * ND;
  Term A_scale = lamP * N0 + lamD * N0;
  // A scale beyond range would clear any daughter activity: it is kept as computed.
  Term A_daughter = finite_float(A_scale) ? Term(chop(AD, A_scale)) : AD;
  return outputs({{"N_parent", NP},
                  {"N_daughter", chop(ND, N0)},
                  {"A_parent", AP},
                  {"A_daughter", A_daughter},
                  {"activity_ratio", chop(activity_ratio(lamP, lamD, t), 1.0)}});
}

}  // namespace brellan
