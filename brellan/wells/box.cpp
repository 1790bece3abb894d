// The particle in a one-dimensional box with infinitely high walls: levels,
// transitions, the probability of an interval and the spreads.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "brellan/shared/checks.h"
#include "brellan/shared/constants.h"
#include "brellan/wells/box_oscillator.h"

namespace brellan {

namespace {

// The terms of a - sin(a)'s series taken below a = 1 on doubles: the first
// left out is below 1e-19 of the sum there.
constexpr int kSeriesTerms = 9;

// log2 of the first term of the series left out after `terms`, against the
// sum: at most 6 a^(2 terms)/(2 terms + 3)! for a below 1.
double omitted_log2(int terms, double log2_a) {
  return std::log2(6.0) + 2 * terms * log2_a - std::lgamma(2.0 * terms + 4) * std::numbers::log2e;
}

// The terms the run takes: kSeriesTerms, or as many as leave out less than
// a unit of its bits at a = 1.
int series_terms() {
  int terms = kSeriesTerms;
  while (omitted_log2(terms, 0) >= -static_cast<double>(Route::bits())) ++terms;
  return terms;
}

// a - sin(a) for a > 0 without cancellation: below a = 1 the series a^3/3! -
// a^5/5! + ..., nested as a^3/6 (1 - a^2/(4*5) (1 - a^2/(6*7) (...))) so that
// each step divides by a whole number, with the error of the terms it leaves
// out; from 1 on a - sin(a) itself, which loses at most a bit or two there.
Term a_minus_sin(const Term& a) {
  if (!prefers(a < 1)) return a - sin(a);
  const int terms = series_terms();
  Term a2 = a * a;
  Term t = 1;
  for (int j = terms - 1; j >= 1; --j) t = 1 - a2 * t / ((2 * j + 2) * (2 * j + 3));
  const double log2_a = std::log2(bound::magnitude(a.value()));
  return with_error(a2 * a * t / 6, std::exp2(omitted_log2(terms, std::min(log2_a, 0.0))));
}

// q - k up to its sign, with q = n (x1 + x2)/(2L) and k a whole number near
// it: the middle of the interval lies |q - k| L/n from the node k L/n of
// level n, and sin^2(n pi (x1 + x2)/(2L)) is sin^2(pi (q - k)) for every
// whole k, whose argument is never far from 0 with the nearest. Near the
// first wall (k = 0) q is the offset itself; near the far one (k = n) it is
// formed from the distances L - x to that wall, which cancel nothing (L - x
// is exact for x >= L/2, and above L/2 below it); between them q - k
// cancels as q's digits run out, and its bound says so.
Term offset_from_nearest_node(const Term& n, const Term& L, const Term& x1, const Term& x2) {
  Term two_L = 2 * L;
  Term q = n * (x1 + x2) / two_L;
  if (prefers(q < 0.5)) return q;
  if (prefers(n - 0.5 <= q)) return n * ((L - x1) + (L - x2)) / two_L;
  // Any whole k serves: it is exact, whichever the bounds of q allow.
  Term k = floor(q + 0.5);
  k.set_bound(0);
  return q - k;
}

// E, E_eV, E1_eV, p and the de Broglie wavelength of level n. (n pi hbar/L)^2
// leaves the doubles for a box narrower than about 1e-188 m, and 2L for one
// wider than 9e307 m.
Computed<5> level(const Term& m, const Term& L, const Term& n) {
  Term E = pow(n * PI * HBAR / L, 2) / (2 * m);
  // The ground state from its own formula, not E / n^2.
  Term E1 = pow(Term(PI) * HBAR / L, 2) / (2 * m);
  return {{{"E", E}, {"E_eV", E / EV}, {"E1_eV", E1 / EV}, {"p", n * PI * HBAR / L}, {"wavelength", 2 * L / n}}};
}

// The photon of a drop whose levels differ by `levels` = n_u^2 - n_l^2.
Computed<4> photon(const Term& m, const Term& L, const Term& levels) {
  Term dE = levels * pow(Term(PI) * HBAR / L, 2) / (2 * m);
  Term lam = Term(H_PLANCK) * C_LIGHT / dE;
  return {{{"E_photon_eV", dE / EV}, {"lam", lam}, {"lambda_nm", lam * 1e9}, {"f", dE / H_PLANCK}}};
}

// P and classical. With a = u - v and b = u + v (u, v = n pi x2/L, n pi
// x1/L), the integral (x2 - x1)/L - (sin 2u - sin 2v)/(2 n pi) is
// ((a - sin a) + 2 sin^2(b/2) sin a) / (n pi), which subtracts no two nearly
// equal numbers; sin(b/2) is taken of b/2 less the nearest multiple of pi,
// which keeps its digits where it is small, at the walls and the nodes.
// n (x1 + x2) and 2L pass the largest double for a box wider than about
// 1e303 m, and a^2 leaves it below for an interval far narrower than the box.
Computed<2> interval(const Term& n, const Term& L, const Term& x1, const Term& x2) {
  Term a = n * PI * (x2 - x1) / L;
  Term d = a_minus_sin(a);
  Term s = sin(PI * offset_from_nearest_node(n, L, x1, x2));
  return {{{"P", (d + 2 * pow(s, 2) * sin(a)) / (n * PI)}, {"classical", (x2 - x1) / L}}};
}

// x_mean, dx, dx_over_L, dp and product_over_hbar of level n: L^2 leaves the
// doubles for a width below about 1e-154 m or above 1e154 m.
Computed<5> spreads(const Term& n, const Term& L) {
  Term mean_x2 = L * L * (Term(1) / 3 - 1 / (2 * pow(n * PI, 2)));
  Term dx = sqrt(mean_x2 - L * L / 4);
  Term dp = n * PI * HBAR / L;
  return {{{"x_mean", L / 2}, {"dx", dx}, {"dx_over_L", dx / L}, {"dp", dp}, {"product_over_hbar", dx * dp / HBAR}}};
}

}  // namespace

ov::PyResult infinite_well_levels_body(const Term& m, const Term& L, const Term& n) {
  Body body;
  refuse_when(m <= 0 || L <= 0, "the mass and the width must be positive");
  require_whole(n, "n");
  return outputs(level(m, L, n).outputs);
}

ov::PyResult infinite_well_transition_body(const Term& m, const Term& L, const Term& n_upper, const Term& n_lower) {
  Body body;
  refuse_when(m <= 0 || L <= 0, "the mass and the width must be positive");
  require_whole(n_lower, "n_lower");
  refuse_when(n_upper <= n_lower, "the upper level must lie above the lower level");
  // n_u^2 - n_l^2 as an exact product, never a difference of squares.
  Term levels = (n_upper - n_lower) * (n_upper + n_lower);
  return outputs(photon(m, L, levels).outputs);
}

ov::PyResult infinite_well_probability_body(const Term& n, const Term& L, const Term& x1, const Term& x2) {
  Body body;
  require_whole(n, "n");
  refuse_when(L <= 0 || !(0 <= x1 && x1 < x2 && x2 <= L), "need 0 <= x1 < x2 <= L");
  return outputs(interval(n, L, x1, x2).outputs);
}

ov::PyResult infinite_well_uncertainty_body(const Term& n, const Term& L) {
  Body body;
  require_whole(n, "n");
  refuse_when(L <= 0, "the width must be positive");
  return outputs(spreads(n, L).outputs);
}

}  // namespace brellan
