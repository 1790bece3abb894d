// Radioactive decay from a half-life: the decay law, dating, the named
// radionuclides and a parent with its radioactive daughter.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "brellan/nuclear/procedures.h"

namespace brellan {

namespace {

// Seconds in a Julian year.
constexpr double kJulianYear = 31557600.0;

// ln 2 / T, with ln 2 taken afresh as log of the Int 2 at the run's
// precision: its rounding is carried into e^(-lambda t) as many times over
// as the exponent is large.
Term decay_constant(const Term& T_half) {
  Body body;
  return log(Term(2)) / T_half;
}

// 2^(-t/T): the fraction left after t. However long t, the exponent is
// taken whole: on doubles a fraction below them raises the underflow flag
// and the route runs again on multiprecision numbers, which hold 2^-x down
// to 2^-2^31 (N0 beyond the doubles times it may well be a number again);
// below that it is their zero, and its bound says how far from it.
Term remaining(const Term& t, const Term& T_half) {
  Body body;
  return pow(2.0, -(t / T_half));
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

// Below this |x|, (1 - e^(-x)) / x is its cubic series 1 - x/2 + x^2/6 -
// x^3/24; at x = 0, where the quotient has no value, it is 1 exactly.
// Elsewhere the quotient keeps its digits at any x, e^-x - 1 being taken by
// expm1.
constexpr double kSeriesBelow = 0.00001;

// The series' threshold on a run of `bits` bits: kSeriesBelow, or less where
// the first term it leaves out, x^4/120, would not lie far below the run's
// unit. With k = bits/4 + 3 it is s 2^-k, s = min(kSeriesBelow 2^k, 1),
// and that term, for any x up to twice the threshold (an x the choice takes
// within its bound, unless that bound is far larger than the term), at most
// 16 s^4 2^-4k / 118 of the sum (which is at least 0.99): below 2^-(bits +
// 5). Past the least double the threshold is 0: the series serves x = 0
// alone there, and expm1 every other x.
struct SeriesThreshold {
  double below;
  // The term left out at most, in units of the run's rounding.
  double units;
};
SeriesThreshold series_threshold(std::uint64_t bits) {
  const int k = static_cast<int>(bits / 4) + 3;
  const double s = std::min(kSeriesBelow * std::ldexp(1.0, std::min(k, 17)), 1.0);
  const double below = k > 1074 ? 0.0 : std::ldexp(s, -k);
  return {below, std::ldexp(16 * (s * s) * (s * s) / 118, static_cast<int>(bits) - 4 * k)};
}

// The series' threshold on doubles, made once.
const SeriesThreshold kThresholdOnDoubles = series_threshold(53);

// (1 - e^(-x)) / x without cancellation, for x >= 0 or |x| <= 1: the cubic
// series near 0, else through expm1.
Term one_minus_exp_over(const Term& x) {
  Body body;
  const SeriesThreshold near = Route::bits() == 53 ? kThresholdOnDoubles : series_threshold(Route::bits());
  if (!prefers(abs(x) <= near.below)) return -expm1(-x) / x;
  Term s = 1 - x / 2 + x * x / 6 - pow(x, 3) / 24;
  s.set_bound(s.bound() + near.units);
  return s;
}

// The daughter number N0 lP (e^(-lP t) - e^(-lD t)) / (lD - lP), starting
// from pure parent, and the ratio of the activities A_D / A_P; x = (lD - lP) t
// chooses the forms. Apart (|x| > 1), the difference of the exponentials as
// the larger of them times 1 - e^-|x|: e^(-lP t) (1 - e^-x) for x > 0, and
// e^(-lD t) (e^x - 1) for x < 0, so that neither is formed as a difference
// with the other far below it (or below every range). Near, the two
// exponentials cancel, and N0 lP t e^(-lP t) (1 - e^(-x)) / x and lD t
// (1 - e^(-x)) / x do not: the parent's exponential cancels from the ratio,
// which so stays right after the parent's activity has underflowed to 0. A
// daughter that outlives its parent by enough gives a ratio beyond range,
// which the answer shows as null.
struct Daughter {
  Term N;
  Term activity_ratio;
};

// The ratio lD t / x (1 - e^-x) of a daughter that outlives its parent by
// x < -700, where 1 - e^-x = -e^-x (1 - e^x): as e^L, L = ln(lD t / -x) - x
// + ln(1 - e^x), so that the factor before e^-x, however small, is taken
// into the exponent before it is raised. Past L = 1000, e^L lies far beyond
// the largest double (e^709.8), and so does e^1000: the output shows null
// either way, and nothing else reads it. L stops there, where e^L would
// leave every range (past 2^2^31) and hold no number.
constexpr double kRatioExponentBeyondDoubles = 1000.0;
Term far_outliving_ratio(const Term& lamD, const Term& t, const Term& x) {
  Body body;
  Term L = log(lamD * t / -x) - x + log1p(-exp(x));
  return exp(min(L, kRatioExponentBeyondDoubles));
}

Daughter daughter(const Term& N0, const Term& lamP, const Term& lamD, const Term& x, const Term& t, const Term& eP) {
  if (prefers(1 < abs(x))) {
    Term m = -expm1(-x);  // 1 - e^-x
    if (prefers(0 < x)) return {N0 * lamP * t / x * (eP * m), lamD * t / x * m};
    Term difference = exp(-(lamD * t)) * expm1(x);
    Term ratio = prefers(x < -700) ? far_outliving_ratio(lamD, t, x) : Term(lamD * t / x * m);
    return {N0 * lamP * t / x * difference, ratio};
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
  Term eP = exp(-(lamP * t));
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
