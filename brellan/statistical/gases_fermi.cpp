// The chemical potential of an ideal Fermi gas: the density equation
// F_1/2(eta) = (sqrt(pi)/2) n lambda^3/2 solved for eta = mu/kT.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <optional>

#include "brellan/shared/body_ops.h"
#include "brellan/shared/constants.h"
#include "brellan/statistical/choices.h"
#include "brellan/statistical/gases.h"

namespace brellan {

namespace {

// The trapezoidal rule of fermi_half_integral: its step h0 / sqrt(max(eta,
// 1)) and the tail it leaves out past x^2 = max(eta, 0) + tail.
struct HalfIntegralRule {
  double h0;
  double tail;
};

// On 53 bits: a step of 0.2 and a tail below e^-46, whose error (bounded
// below) is largest near eta = 1, about 6e-13 of F and 1e-11 of D there
// (the pole of the occupation nearest the real axis lies closest to it
// relative to the step), and far smaller elsewhere: about 2e-17 of F at
// eta = -1 and 6e-18 at eta = 3.
constexpr HalfIntegralRule kCoarseRule{0.2, 46.0};

// On more bits: the rule's error falls as e^(-2 pi b / h), b the strip
// below (about pi^2/h0 from eta = 1 on), the tail's as e^-tail, so that a
// step of 6/(0.7 bits + 5) and a tail of 0.7 bits + 10 leave each below the
// run's unit (the bound below says by how much).
HalfIntegralRule rule_of_bits(std::uint64_t bits) {
  if (bits <= 53) return kCoarseRule;
  const double b = static_cast<double>(bits);
  return {6.0 / (0.7 * b + 5.0), 0.7 * b + 10.0};
}

// log2(2^p + 2^q).
double log2_sum(double p, double q) {
  const double top = std::max(p, q);
  if (std::isinf(top)) return top;
  return top + std::log2(1 + std::exp2(-std::fabs(p - q)));
}

// The rule's error, bounded from the nearest pole of the integrand. With x
// = t^2 the integrals are the halves of integrals over the whole line of
// g(x) = 2 x^2 f(x^2 - eta) (f the occupation, or its derivative), which is
// even and analytic in the strip |Im x| < a, a the imaginary part of the
// nearest of its poles x^2 = eta +- i pi; the trapezoidal sum of step h
// over the whole line is within 2 M / (e^(2 pi b / h) - 1) of the integral
// for any b < a, M the integral of |g| along Im x = b (Poisson's summation,
// the contour moved to Im x = +-b), so that the half sum is within
// M / (e^(2 pi b / h) - 1) of the half integral. Along that line, with u =
// x^2 - b^2 - eta and v = 2 b x, |1 + e^(u + iv)|^2 = (1 - e^u)^2 + 4 e^u
// cos^2(v/2); b is taken where 2 b x stays below kTheta pi while u < kSplit,
// and the line falls into three stretches: u <= -c (|1 + e^w| >= 1 - e^-c),
// |u| < c (>= 2 e^(-c/2) cos(kTheta pi / 2)) and u >= c (>= e^u (1 -
// e^-c)), over each of which |g| has an integral in closed form (erfc(t) <=
// e^-t^2 and 1/(t sqrt pi) times it); for D, |f'| = e^u / |1 + e^w|^2.
// kTheta and kSplit are those that bound it best near eta = 1, where it
// matters most (within twice the best of any others over -60 ... 60).
constexpr double kTheta = 0.99;
constexpr double kSplit = 0.125;

// M for F and for D, and z = 2 pi b / h, so that the bound is M e^-z / (1 -
// e^-z).
struct Strip {
  double M_F;
  double M_D;
  double z;
};
Strip strip(double eta, double h) {
  static const double q = -std::expm1(-kSplit), gap = 2 * std::exp(-kSplit / 2) * std::cos(kTheta * PI.value / 2),
                      shrink = std::exp(-kSplit), root_pi = std::sqrt(PI.value);
  const double c = kSplit, s = eta + c;
  const double b2 = (std::sqrt(s * s + kTheta * kTheta * PI.value * PI.value) - s) / 2;
  const double xa = std::sqrt(std::max(0.0, eta + b2 - c)), xb = std::sqrt(std::max(0.0, eta + b2 + c));
  // The integrals of x^2 + b^2 over [0, xa] and [xa, xb], and of (x^2 +
  // b^2) e^(eta + b^2 - x^2) from xb on.
  const double inside = xa * xa * xa / 3 + b2 * xa, edge = (xb * xb * xb - xa * xa * xa) / 3 + b2 * (xb - xa);
  // e^(eta + b^2 - xb^2) is e^-c where xb^2 = eta + b^2 + c.
  const double at_xb = xb > 0 ? shrink : std::exp(eta + b2);
  const double beyond = at_xb * (xb / 2 + (0.5 + b2) * root_pi / 2 * std::min(1.0, xb > 0 ? 1 / (xb * root_pi) : 1.0));
  const double below = xa > 0 ? shrink * (xa * xa + b2) * std::min(xa, 1 / xa) : 0.0;
  return {4 * (inside / q + edge / gap + beyond / q) * (1 + 0x1p-20),
          4 * ((below + beyond) / (q * q) + edge / (gap * gap)) * (1 + 0x1p-20), 2 * PI.value * std::sqrt(b2) / h};
}

// The errors of F and of D by a rule of step h whose last node lies within h
// of x_max: the strip's bound, and the tail left out, which for both lies
// below the integral of 2 x^2 e^(eta - x^2) from x_max - h on, e^(eta - c^2)
// (c + 1/(2c)) with c = x_max - h. Absolute errors, as doubles where every
// number on the way is a normal double (the coarse rule's always are), as
// their log2 where they would not be.
struct RuleError {
  double F;
  double D;
  bool log2 = false;
};
RuleError rule_error(double eta, double h, double x_max) {
  const Strip s = strip(eta, h);
  const double c = x_max - h, tail_exponent = eta - c * c;
  // 1/(1 - e^-z) is 1 within e^-40 past z = 40 (within the slack of M).
  if (s.z <= 700 && tail_exponent >= -700) {
    const double decay = std::exp(-s.z) / (s.z > 40 ? 1.0 : -std::expm1(-s.z));
    const double tail = std::exp(tail_exponent) * (c + 1 / (2 * c));
    return {s.M_F * decay + tail, s.M_D * decay + tail};
  }
  const double decay = s.z * std::numbers::log2e + (s.z > 40 ? 0.0 : std::log2(-std::expm1(-s.z)));
  const double tail = tail_exponent * std::numbers::log2e + std::log2(c + 1 / (2 * c));
  return {log2_sum(std::log2(s.M_F) - decay, tail), log2_sum(std::log2(s.M_D) - decay, tail), true};
}

// v with an absolute error of `error` more (its log2 where `log2`), in units
// of the run's rounding (at least 2^-1000 of one; none past the doubles).
Term with_absolute_error(Term v, double error, bool log2) {
  if (!v.ok()) return v;
  const double m = v.value().is_float() ? std::fabs(v.value().as_float()) : bound::magnitude(v.value());
  const int bits = static_cast<int>(Route::bits());
  double units;
  if (log2) {
    const double e = error - std::log2(m) + bits;
    units = e > 1023 ? bound::kUnknown : std::exp2(std::max(e, -1000.0));
  } else {
    // error / m is a normal double (both are), and so is 2^-1000 of a unit.
    units = std::max(std::ldexp(error / m, bits), 0x1p-1000);
  }
  v.set_bound(v.bound() + units);
  return v;
}

// A number of the run read as a double moved outward by a share of 2^-30
// (past its rounding): `up` away from zero, else towards it.
double widened(const Term& x, bool up) {
  const double d = choice_double(x);
  return d * (up == (d > 0) ? 1 + 0x1p-30 : 1 - 0x1p-30);
}

// F and D at eta by a rule of step h and last node within h of x_max, the
// sums S_F h and S_D h with the rule's error added. Out of line: plain
// arithmetic beside the nodes' steps.
[[gnu::noinline]] std::array<Term, 2> with_rule_error(Term F, Term D, const Term& eta, const Term& h,
                                                        const Term& x_max) {
  // eta within its bound moves the integrals as their bounds say; the
  // rule's error is that at eta itself (at its double: the bound's slack of
  // 2^-20 covers the rounding), with h no smaller and x_max no larger than
  // theirs.
  const RuleError error = rule_error(widened(eta, true), widened(h, true), widened(x_max, false));
  return {with_absolute_error(std::move(F), error.F, error.log2), with_absolute_error(std::move(D), error.D, error.log2)};
}

// F and D by `rule` at eta: nodes x = k h from k = 1, each of weight h; the
// tail past x_max, where the occupation is below e^-tail, is dropped. The
// last node and the branch at each node are choices of the rule, whose
// error (rule_error) is added, not decisions: either way is the rule.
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
  Term F = S_F * h;
  Term D = S_D * h;
  if (Body::halted()) return {Term::stand_in(), Term::stand_in()};
  // A run that keeps no bounds (a replay) needs none of the rule's.
  if (!Route::bounded()) return {std::move(F), std::move(D)};
  return with_rule_error(std::move(F), std::move(D), eta, h, x_max);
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

// Steps of Newton's iteration larger than this share of max(1, |eta|)
// lie far from the root: the next one lies within its square, and the one
// after within the tolerance.
constexpr double kFarStep = 1e-4;

// The root of F_1/2(eta) = F_target by `rule`, from eta to `tolerance`:
// Newton steps kept inside a bracket that each step narrows, a bisection
// where Newton leaves it. The path the iteration takes is no decision of
// the physics: each point it reaches is a point to evaluate at, with no
// error of its own, and the root's bound is that of the last Newton step
// from the point before (made once more where a bisection ended it). The
// steps after a step far from the root only steer the search: they take
// their integrals without bounds (Route::Steering), and a search that ends
// on one of them makes its last step once more with them.
Term root_by(const Term& F_target, Term eta, Term lo, Term hi, const HalfIntegralRule& rule, double tolerance) {
  bool by_newton = false, bounded = false;
  double moved = std::numeric_limits<double>::infinity();
  for (int step = 0; step < kNewtonSteps && !Body::halted(); ++step) {
    eta.set_bound(0);
    bounded = moved < kFarStep * std::max(1.0, std::fabs(choice_double(eta)));
    std::optional<Route::Steering> steering;
    if (!bounded) steering.emplace();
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
    moved = std::fabs(choice_double(next) - choice_double(eta));
    eta = next;
    if (prefers(converged)) break;
  }
  if ((by_newton && bounded) || Body::halted()) return eta;
  eta.set_bound(0);
  auto [F, D] = half_integral_by(eta, rule);
  return newton_step(eta, F - F_target, D);
}

// The root of F_1/2(eta) = F_target by the coarse rule, to 1e-15 where that
// is the run's own rule; on more bits first to 1e-13 by it, then by the
// run's finer rule from that root, so that the fine rule's many nodes are
// met two or three times only.
Term solve_for_eta(const Term& F_target, const Term& y) {
  Term lo = -Term(kBracket);
  Term hi = kBracket;
  const HalfIntegralRule rule = rule_of_bits(Route::bits());
  const bool coarse = rule.h0 == kCoarseRule.h0 && rule.tail == kCoarseRule.tail;
  Term eta = root_by(F_target, starting_eta(y, lo, hi), lo, hi, kCoarseRule, coarse ? 1e-15 : 1e-13);
  if (coarse) return eta;
  // A step below the square root of the unit leaves a remainder below it.
  return root_by(F_target, eta, lo, hi, rule, std::sqrt(Route::unit()));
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
  return half_integral_by(eta, rule_of_bits(Route::bits()));
}

ov::PyResult fermi_gas_chemical_potential_body(const Term& n, const Term& T, const Term& m) {
  Body body;
  refuse_when(n <= 0 || T <= 0 || m <= 0, "density, temperature and mass must be positive");
  return outputs(fermi_gas(n, T, m).outputs);
}

}  // namespace brellan
