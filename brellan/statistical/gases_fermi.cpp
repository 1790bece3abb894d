// The chemical potential of an ideal Fermi gas: the density equation
// F_1/2(eta) = (sqrt(pi)/2) n lambda^3/2 solved for eta = mu/kT.
#include <cmath>

#include "brellan/shared/body_ops.h"
#include "brellan/shared/constants.h"
#include "brellan/statistical/gases.h"
#include "brellan/statistical/wide.h"

namespace brellan {

namespace {

// The Newton iteration's bracket and its bound on the number of steps.
constexpr double kBracket = 60.0;
constexpr int kNewtonSteps = 200;

// The start of the iteration: the classical limit log(y) below y = 1, else
// the degenerate limit of F_1/2(eta) = (2/3) eta^(3/2); clamped into
// [lo + 1, hi - 1].
Term starting_eta(const Term& y, const Term& lo, const Term& hi) {
  Term eta0 = holds(y < 1) ? Term(log(y)) : Term(pow(Term(3) * sqrt(Term(PI)) * y / 4, Term(2) / 3));
  return min(max(eta0, lo + 1), hi - 1);
}

// The root of F_1/2(eta) = F_target: Newton steps kept inside a bracket
// that each step narrows, a bisection where Newton leaves it. After the
// last step without convergence the last candidate stands.
Term solve_for_eta(const Term& F_target, const Term& y) {
  Term lo = -Term(kBracket);
  Term hi = kBracket;
  Term eta = starting_eta(y, lo, hi);
  for (int step = 0; step < kNewtonSteps && !Body::halted(); ++step) {
    auto [F, D] = unpack<2>(fermi_half_integral(eta));
    Term r = F - F_target;
    if (holds(0 < r)) {
      hi = min(hi, eta);
    } else {
      lo = max(lo, eta);
    }
    Term next = holds(0 < D) ? Term(eta - r / D) : Term((lo + hi) / 2);
    if (!holds(lo < next && next < hi)) next = (lo + hi) / 2;
    Term converged = abs(next - eta) <= 1e-15 * max(1.0, abs(next)) || hi - lo <= 1e-15 * max(1.0, abs(next));
    eta = next;
    if (holds(converged)) break;
  }
  return eta;
}

constexpr const char* kOutsideRange =
    "mu/kT lies outside -59 ... 59: the gas is either classical (use the Boltzmann limit) or fully degenerate";

// Whether the thermal wavelength, its cube, n lambda^3, k T, 3 pi^2 n and
// E_F are normal doubles at every step (checks of plain code).
bool fermi_gas_in_doubles(double n, double T, double m) {
  if (!thermal_product_normal(m, T)) return false;
  const double lambda3 = std::pow(H_PLANCK.value / std::sqrt(2 * PI.value * m * K_B.value * T), 3);
  const double E_F = HBAR.value * HBAR.value * std::pow(fermi_sphere_factor(n), 2.0 / 3) / (2 * m);
  return all_normal({lambda3, n * lambda3, K_B.value * T, fermi_sphere_factor(n), E_F});
}

// The gas at T and m: Floats or, in a Wide region, multiprecision values,
// with which k T, E_F and mu keep their digits below the normal doubles.
// The Newton iteration runs on Floats; a degeneracy n lambda^3/2 below them
// lies far below mu/kT = -59.
ov::PyResult fermi_gas_at(const Term& n, const Term& T, const Term& m) {
  Term lambda = thermal_wavelength(m, T);
  Term y = n * pow(lambda, 3) / 2;
  Term E_F = pow(Term(HBAR), 2) * pow(Term(3) * pow(Term(PI), 2) * n, Term(2) / 3) / (2 * m);
  refuse_when(Term(K_B) * T < 0.02 * E_F,
              "T is below 0.02 T_F: the gas is fully degenerate (mu = E_F to within the Sommerfeld correction); "
              "give a higher temperature");
  Term F_target = as_float(y * sqrt(Term(PI)) / 2);
  Term degeneracy = as_float(y);
  refuse_when(degeneracy == 0, kOutsideRange);
  Term eta = solve_for_eta(F_target, degeneracy);
  refuse_unless(-Term(59.0) < eta && eta < 59.0, kOutsideRange);
  Term mu = eta * K_B * T;
  return outputs({{"mu_eV", as_float(mu / EV)},
                  {"eta", eta},
                  {"E_F_eV", as_float(E_F / EV)},
                  {"mu_over_EF", as_float(mu / E_F)},
                  {"T_over_TF", as_float(Term(K_B) * T / E_F)}});
}

}  // namespace

ov::PyResult fermi_half_integral(Term eta) {
  Body body;
  Term h = 0.2 / sqrt(max(eta, 1.0));
  Term x_max = sqrt(max(eta, 0.0) + 46.0);
  Term S_F = 0.0;
  Term S_D = 0.0;
  Term k = 1;
  // Nodes x = k h from k = 1, each of weight h; the tail past x_max, where
  // the occupation is below e^-46, is dropped.
  while (true) {
    Term x = k * h;
    if (!holds(x <= x_max)) break;
    x = k * h;
    Term a = x * x - eta;
    // The exponential of a non-positive argument only.
    const bool above = holds(0 < a);
    Term e = above ? Term(exp(-a)) : Term(exp(a));
    Term f = above ? Term(e / (1 + e)) : Term(1 / (1 + e));
    Term d = e / pow(1 + e, 2);
    S_F = S_F + 2 * x * x * f;
    S_D = S_D + 2 * x * x * d;
    k = k + 1;
  }
  Term F = S_F * h;
  Term D = S_D * h;
  if (Body::halted()) return Body::first_error();
  return ov::tuple_from_vec({F.value(), D.value()});
}

ov::PyResult fermi_gas_chemical_potential_body(Term n, Term T, Term m) {
  Body body;
  refuse_when(n <= 0 || T <= 0 || m <= 0, "density, temperature and mass must be positive");
  if (fermi_gas_in_doubles(double_of(n), double_of(T), double_of(m)) || Body::halted()) return fermi_gas_at(n, T, m);
  Wide wide;
  return fermi_gas_at(n, mpf(T), mpf(m));
}

}  // namespace brellan
