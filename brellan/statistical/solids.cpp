// The heat capacity of solids: one Einstein oscillator, and the Debye model
// with its integral from the multiprecision library's series.
#include "brellan/constants.h"
#include "brellan/statistical/gases.h"
#include "engine/numlib/zetagamma.h"

namespace brellan {

namespace {

// The integral of t^4 e^t/(e^t - 1)^2 from 0 to x.
template <notation::TermLike A>
auto debye_heat_integral(A&& x) {
  return notation::unary<notation::Call<&ov::mpmath_debye_heat_integral>>(std::forward<A>(x));
}

// The Debye integral up to x at 25 digits, as a Float; the working precision
// is back where it was when this returns.
Term debye_integral(const Term& x) {
  PrecisionRegion digits("workdps", 25);
  return to_float(debye_heat_integral(x));
}

// Beyond this x, e^x - 1 leaves the doubles (expm1 overflows past 709.78).
constexpr double kExpm1Bound = 709.0;

// The oscillator's outputs where e^x - 1 is a double.
ov::PyResult einstein_exact(const Term& theta_E, const Term& x) {
  Term m = expm1(x);
  Term n = 1 / m;
  // From x = 300 on, e^x/(e^x - 1)^2 is e^-x in doubles.
  Term C = holds(x < 300) ? Term(x * x * exp(x) / (m * m)) : Term(x * x * exp(-x));
  return outputs({{"n_mean", n},
                  {"U_eV", Term(K_B) * theta_E * (n + 0.5) / EV},
                  {"C_over_k", C},
                  {"C_molar", Term(3) * R_GAS * C},
                  {"S_over_k", x * n - log(-expm1(-x))}});
}

// Beyond kExpm1Bound e^-x is below 1e-307, and the outputs are their
// leading terms to far beyond the digits of a double: n = e^-x,
// C/k = x^2 e^-x and S/k = (x + 1) e^-x, each as one exponential so that no
// factor leaves the normal doubles before the product does. Past x = 4000
// all three are 0.0 in doubles; the cap keeps an infinite x from giving
// inf - inf.
ov::PyResult einstein_asymptotic(const Term& theta_E, const Term& x) {
  Term y = min(x, 4000.0);
  Term n = exp(-y);
  Term C = exp(2 * log(y) - y);
  return outputs({{"n_mean", n},
                  {"U_eV", Term(K_B) * theta_E * (n + 0.5) / EV},
                  {"C_over_k", C},
                  {"C_molar", Term(3) * R_GAS * C},
                  {"S_over_k", exp(log1p(y) - y)}});
}

}  // namespace

ov::PyResult einstein_oscillator_body(Term theta_E, Term T) {
  Body body;
  refuse_when(theta_E <= 0 || T <= 0, "the Einstein temperature and the temperature must be positive");
  Term x = theta_E / T;
  if (holds(x < kExpm1Bound) || Body::halted()) return einstein_exact(theta_E, x);
  return einstein_asymptotic(theta_E, x);
}

ov::PyResult debye_heat_capacity_body(Term T, Term theta_D) {
  Body body;
  refuse_when(T <= 0 || theta_D <= 0, "the temperature and the Debye temperature must be positive");
  Term x = theta_D / T;
  refuse_when(600 < x, "T is below theta_D/600: use the T^3 law (the integral equals 4 pi^4/15 to double precision)");
  Term I = debye_integral(x);
  Term C_over_3R = 3 * pow(T / theta_D, 3) * I;
  return outputs({{"C_molar", Term(3) * R_GAS * C_over_3R}, {"C_over_3R", C_over_3R}, {"debye_integral", I}});
}

}  // namespace brellan
