// The chemical potential of an ideal Fermi gas: the density equation
// F_1/2(eta) = (sqrt(pi)/2) n lambda^3/2 solved for eta = mu/kT.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "brellan/shared/body_ops.h"
#include "brellan/shared/constants.h"
#include "brellan/statistical/gases.h"

namespace brellan {

namespace {

// The trapezoidal rule of fermi_half_integral: its step h0 / sqrt(max(eta,
// 1)), the tail it leaves out past x^2 = max(eta, 0) + tail, and the share
// of F and of D within which the rule gives them.
struct HalfIntegralRule {
  double h0;
  double tail;
  double F_error;
  double D_error;
};

// On doubles: a step of 0.2 and a tail below e^-46; the rule is within
// 2.3e-14 of F and 3.6e-13 of D at worst, near eta = 1 (the pole of the
// occupation nearest the real axis lies closest to it there, relative to
// the step), far closer elsewhere, by comparison with -Gamma(3/2) Li_s(-e^eta)
// at 40 digits over -60 ... 60.
constexpr HalfIntegralRule kDoublesRule{0.2, 46.0, 3e-14, 5e-13};

// On more bits: the rule's error falls as e^(-6.28/h0) (from the figures
// above), the tail's as e^-tail, so that a step of 6/(0.7 bits + 5) and a
// tail of 0.7 bits + 10 leave each below the run's unit.
HalfIntegralRule rule_of_run() {
  if (!Route::exact()) return kDoublesRule;
  const double bits = static_cast<double>(Route::bits());
  return {6.0 / (0.7 * bits + 5.0), 0.7 * bits + 10.0, Route::unit(), Route::unit()};
}

// F and D by `rule` at eta: nodes x = k h from k = 1, each of weight h; the
// tail past x_max, where the occupation is below e^-tail, is dropped. The
// last node and the branch at each node are choices of the rule, whose
// error with_error adds, not decisions: either way is the rule.
std::array<Term, 2> half_integral_by(const Term& eta, const HalfIntegralRule& rule) {
  Term h = rule.h0 / sqrt(max(eta, 1.0));
  Term x_max = sqrt(max(eta, 0.0) + rule.tail);
  Term S_F = 0.0;
  Term S_D = 0.0;
  Term k = 1;
  while (true) {
    Term x = k * h;
    if (!prefers(x <= x_max)) break;
    x = k * h;
    Term a = x * x - eta;
    // The exponential of a non-positive argument only.
    const bool above = prefers(0 < a);
    Term e = above ? Term(exp(-a)) : Term(exp(a));
    Term f = above ? Term(e / (1 + e)) : Term(1 / (1 + e));
    Term d = e / pow(1 + e, 2);
    S_F = S_F + 2 * x * x * f;
    S_D = S_D + 2 * x * x * d;
    k = k + 1;
  }
  return {with_error(S_F * h, rule.F_error), with_error(S_D * h, rule.D_error)};
}

// The Newton iteration's bracket and its bound on the number of steps.
constexpr double kBracket = 60.0;
constexpr int kNewtonSteps = 200;

// The start of the iteration: the classical limit log(y) below y = 1, else
// the degenerate limit of F_1/2(eta) = (2/3) eta^(3/2); clamped into
// [lo + 1, hi - 1].
Term starting_eta(const Term& y, const Term& lo, const Term& hi) {
  Term eta0 = prefers(y < 1) ? Term(log(y)) : Term(pow(Term(3) * sqrt(Term(PI)) * y / 4, Term(2) / 3));
  return min(max(eta0, lo + 1), hi - 1);
}

// A Newton step from eta, taken as the point it is, towards the root of
// F(eta) = F_target: its bound is that of the residual F - F_target over D
// (the root's own conditioning), and the step's remainder, at most
// |F''/2F'| step^2 with |F''/F'| <= 1 for F_1/2, is added to it.
Term newton_step(const Term& eta, const Term& r, const Term& D) {
  Term step = r / D;
  Term next = eta - step;
  if (!next.ok()) return next;
  const double s = bound::magnitude(step.value());
  const double w = bound::magnitude(next.value());
  return with_error(next, w == 0 ? s * s / 2 : s / w * s / 2);
}

// The root of F_1/2(eta) = F_target by `rule`, from eta to `tolerance`:
// Newton steps kept inside a bracket that each step narrows, a bisection
// where Newton leaves it. The path the iteration takes is no decision of
// the physics: each point it reaches is a point to evaluate at, with no
// error of its own, and the root's bound is that of the last Newton step
// from the point before (made once more where a bisection ended it).
Term root_by(const Term& F_target, Term eta, Term lo, Term hi, const HalfIntegralRule& rule, double tolerance) {
  bool by_newton = false;
  for (int step = 0; step < kNewtonSteps && !Body::halted(); ++step) {
    eta.set_bound(0);
    auto [F, D] = half_integral_by(eta, rule);
    Term r = F - F_target;
    if (prefers(0 < r)) {
      hi = min(hi, eta);
    } else {
      lo = max(lo, eta);
    }
    by_newton = prefers(0 < D);
    Term next = by_newton ? newton_step(eta, r, D) : Term((lo + hi) / 2);
    // A Newton step too small to move eta (the root reached at the run's
    // precision) stays: it is converged, not outside the bracket.
    if (!prefers(lo <= next && next <= hi)) {
      next = (lo + hi) / 2;
      by_newton = false;
    }
    Term converged = abs(next - eta) <= tolerance * max(1.0, abs(next)) ||
                     hi - lo <= tolerance * max(1.0, abs(next));
    eta = next;
    if (prefers(converged)) break;
  }
  if (by_newton || Body::halted()) return eta;
  eta.set_bound(0);
  auto [F, D] = half_integral_by(eta, rule);
  return newton_step(eta, F - F_target, D);
}

// The root of F_1/2(eta) = F_target: on doubles to 1e-15; on more bits
// first to 1e-13 by the doubles' rule, then by the run's own rule from that
// root, so that the fine rule's many nodes are met two or three times only.
Term solve_for_eta(const Term& F_target, const Term& y) {
  Term lo = -Term(kBracket);
  Term hi = kBracket;
  Term eta = root_by(F_target, starting_eta(y, lo, hi), lo, hi, kDoublesRule, Route::exact() ? 1e-13 : 1e-15);
  if (!Route::exact()) return eta;
  // A step below the square root of the unit leaves a remainder below it.
  return root_by(F_target, eta, lo, hi, rule_of_run(), std::sqrt(Route::unit()));
}

constexpr const char* kOutsideRange =
    "mu/kT lies outside -59 ... 59: the gas is either classical (use the Boltzmann limit) or fully degenerate";

// Below this degeneracy n lambda^3/2 (F_1/2(-62) / Gamma(3/2)), mu/kT lies
// below -62, well outside the range, and no iteration is needed to say so.
constexpr double kLeastDegeneracy = 1.1e-27;

// mu_eV, eta, E_F_eV, mu_over_EF and T_over_TF of the gas.
Computed<5> fermi_gas(const Term& n, const Term& T, const Term& m) {
  Term lambda = thermal_wavelength(m, T);
  Term y = n * pow(lambda, 3) / 2;
  Term hbar2 = pow(Term(HBAR), 2);
  Term E_F = hbar2 * thirds_power(Term(3) * pow(Term(PI), 2) * n, 2) / (2 * m);
  refuse_when(Term(K_B) * T < Term(1) / 50 * E_F,
              "T is below 0.02 T_F: the gas is fully degenerate (mu = E_F to within the Sommerfeld correction); "
              "give a higher temperature");
  refuse_when(y < kLeastDegeneracy, kOutsideRange);
  Term eta = solve_for_eta(y * sqrt(Term(PI)) / 2, y);
  refuse_unless(-Term(59.0) < eta && eta < 59.0, kOutsideRange);
  Term mu = eta * K_B * T;
  return {{{"mu_eV", mu / EV},
           {"eta", eta},
           {"E_F_eV", E_F / EV},
           {"mu_over_EF", mu / E_F},
           {"T_over_TF", Term(K_B) * T / E_F}}};
}

}  // namespace

std::array<Term, 2> fermi_half_integral(const Term& eta) {
  Body body;
  return half_integral_by(eta, rule_of_run());
}

ov::PyResult fermi_gas_chemical_potential_body(const Term& n, const Term& T, const Term& m) {
  Body body;
  refuse_when(n <= 0 || T <= 0 || m <= 0, "density, temperature and mass must be positive");
  return outputs(fermi_gas(n, T, m).outputs);
}

}  // namespace brellan
