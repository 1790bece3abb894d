// Radioactive decay from a half-life: the decay law, dating, the named
// radionuclides and a parent with its radioactive daughter.
#include <initializer_list>
#include <limits>

#include "brellan/shared/body_ops.h"
#include "brellan/nuclear/procedures.h"

namespace brellan {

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

// lam 2^(-t/T), by its base-2 logarithm where the fraction left is below
// the normal range.
Term activity_per_atom(const Term& lam, const Term& t, const Term& T_half) {
  Body body;
  Term frac = remaining(t, T_half);
  if (normal_float(frac)) return lam * frac;
  return pow(2.0, log2(lam) - t / T_half);
}

}  // namespace

ov::PyResult radioactive_decay_law_body(Term T_half, Term N0, Term t) {
  Body body;
  refuse_when(T_half <= 0 || N0 <= 0 || t < 0,
              "the half-life and N0 must be positive and the time non-negative");
  Term lam = decay_constant(T_half);
  Term frac = remaining(t, T_half);
  Term N = N0 * frac;
  Term A = lam * N0 * frac;
  // lam N0 beyond range while the fraction left is small (or 0): the number left first.
  if (!holds(isfinite(A))) A = lam * (N0 * frac);
  // A fraction below the normal range has lost digits, or all of them: the
  // number and the activity left are formed by their base-2 logarithms.
  if (!normal_float(frac)) {
    N = pow(2.0, log2(N0) - t / T_half);
    A = pow(2.0, log2(lam) + log2(N0) - t / T_half);
  }
  return outputs({{"N", N},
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
  // t = -T log2(f), with -log2(f) as 0 - log2(f) so that f = 1 gives 0.0,
  // not -0.0. log2 keeps its digits for f near 1: nothing cancels.
  Term t_raw = T_half * (0 - log2(fraction));
  return outputs({{"t", t_raw},
                  {"half_lives", t_raw / T_half},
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
                  {"specific_activity_per_atom", activity_per_atom(lam, t, hl)}});
}

namespace {

// (1 - e^(-x)) / x without cancellation, for x >= 0 or |x| <= 1: a cubic
// series near 0, else through expm1.
Term one_minus_exp_over(const Term& x) {
  Body body;
  if (holds(abs(x) < 0.00001)) return 1 - x / 2 + x * x / 6 - pow(x, 3) / 24;
  return -expm1(-x) / x;
}

// log(N0 lP t e^(-l t) (1 - e^(-|x|)) / |x|), the logarithm of the daughter
// number with l the smaller decay constant and x = (lD - lP) t, t > 0: every
// term stays in range however small or large the number itself is.
Term log_daughter_number(const Term& N0, const Term& lamP, const Term& lamD, const Term& t) {
  Body body;
  Term x = (lamD - lamP) * t;
  Term lmin_t = holds(0 < x) ? Term(lamP * t) : Term(lamD * t);
  return log(N0) + log(lamP) + log(t) - lmin_t + log(one_minus_exp_over(abs(x)));
}

// The daughter number and whether it kept its digits: every step of it, and
// its larger exponential, stayed in the normal range.
struct Daughter {
  Term number;
  bool in_range;
};

bool all_normal(std::initializer_list<const Term*> steps) {
  for (const Term* step : steps)
    if (!normal_float(*step)) return false;
  return true;
}

// The daughter number N0 lP (e^(-lP t) - e^(-lD t)) / (lD - lP), starting
// from pure parent; x = (lD - lP) t chooses the form. A parent so short-lived
// that N0 lP passes the range of doubles takes lP with its partner first.
Daughter daughter_number(const Term& N0, const Term& lamP, const Term& lamD, const Term& t) {
  Body body;
  Term x = (lamD - lamP) * t;
  if (holds(1 < abs(x))) {
    Term eP = exp(-lamP * t);
    Term eD = exp(-lamD * t);
    Term N0_lamP = N0 * lamP;
    Term share = N0_lamP / (lamD - lamP);
    Term ND = share * (eP - eD);
    if (finite_float(ND))
      return {ND, (normal_float(eP) || normal_float(eD)) && all_normal({&N0_lamP, &share, &ND})};
    Term ratio = lamP / (lamD - lamP);
    share = N0 * ratio;
    ND = share * (eP - eD);
    return {ND, (normal_float(eP) || normal_float(eD)) && all_normal({&ratio, &share, &ND})};
  }
  Term S = one_minus_exp_over(x);
  Term eP = exp(-lamP * t);
  Term N0_lamP = N0 * lamP;
  Term rate = N0_lamP * t;
  Term decayed = rate * eP;
  Term ND = decayed * S;
  if (finite_float(ND)) return {ND, all_normal({&eP, &N0_lamP, &rate, &decayed, &ND})};
  Term lamP_t = lamP * t;
  rate = N0 * lamP_t;
  decayed = rate * eP;
  ND = decayed * S;
  return {ND, all_normal({&eP, &lamP_t, &rate, &decayed, &ND})};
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
  Term eP = exp(-lamP * t);
  Term NP = N0 * eP;
  Term AP = lamP * NP;
  Daughter daughter = daughter_number(N0, lamP, lamD, t);
  Term ND = daughter.number;
  Term AD = lamD * ND;
  // After t = 0 every number out of the normal range, and every activity,
  // is formed by its logarithm: a huge decay constant times a tiny number
  // can make an ordinary activity.
  if (!holds(t == 0)) {
    if (!normal_float(eP) || !normal_float(NP) || !normal_float(AP)) {
      Term log_NP = log(N0) - lamP * t;
      if (!normal_float(eP)) NP = exp(log_NP);
      AP = exp(log(lamP) + log_NP);
    }
    if (!daughter.in_range || !normal_float(AD)) {
      Term log_ND = log_daughter_number(N0, lamP, lamD, t);
      if (!daughter.in_range) ND = exp(log_ND);
      AD = exp(log(lamD) + log_ND);
    }
  }
  return outputs({{"N_parent", NP},
                  {"N_daughter", ND},
                  {"A_parent", AP},
                  {"A_daughter", AD},
                  {"activity_ratio", activity_ratio(lamP, lamD, t)}});
}

}  // namespace brellan
