// The chemical potential of an ideal Fermi gas: the density equation
// F_1/2(eta) = (sqrt(pi)/2) n lambda^3/2 solved for eta = mu/kT.
#include "brellan/shared/body_ops.h"
#include "brellan/shared/constants.h"
#include "brellan/shared/rerun.h"
#include "brellan/statistical/gases.h"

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

// mu_eV, eta, E_F_eV, mu_over_EF and T_over_TF of the gas. The Newton
// iteration runs on Floats; a degeneracy n lambda^3/2 below them lies far
// below mu/kT = -59.
Computed<5> fermi_gas(const Term& n, const Term& T, const Term& m) {
  Term lambda = thermal_wavelength(m, T);
  Term y = n * pow(lambda, 3) / 2;
  Term hbar2 = pow(Term(HBAR), 2);
  Term E_F = hbar2 * thirds_power(Term(3) * pow(Term(PI), 2) * n, 2) / (2 * m);
  refuse_when(Term(K_B) * T < 0.02 * E_F,
              "T is below 0.02 T_F: the gas is fully degenerate (mu = E_F to within the Sommerfeld correction); "
              "give a higher temperature");
  Term F_target = to_float(y * sqrt(Term(PI)) / 2);
  Term degeneracy = to_float(y);
  refuse_when(degeneracy == 0, kOutsideRange);
  Term eta = solve_for_eta(F_target, degeneracy);
  refuse_unless(-Term(59.0) < eta && eta < 59.0, kOutsideRange);
  Term mu = eta * K_B * T;
  return {{{"mu_eV", mu / EV},
           {"eta", eta},
           {"E_F_eV", E_F / EV},
           {"mu_over_EF", mu / E_F},
           {"T_over_TF", Term(K_B) * T / E_F}}};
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
  return outputs(computed<fermi_gas>(n, T, m).outputs);
}

}  // namespace brellan
