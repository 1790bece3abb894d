// The heat capacity of solids: one Einstein oscillator, and the Debye model
// with its integral from the multiprecision library's series.
#include <cmath>

#include "brellan/shared/constants.h"
#include "brellan/statistical/gases.h"
#include "brellan/statistical/wide.h"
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

// Below this x, e^-x is a normal double (it leaves them at 708.4).
constexpr double kNormalExpBound = 708.0;

// S/k = x n - ln(1 - e^-x): ln(-expm1(-x)) up to x = 1, log1p(-e^-x) beyond,
// where 1 - e^-x rounds to 1 from x = 37 on.
Term einstein_entropy(const Term& x, const Term& n) {
  Term xn = x * n;
  const bool small = x.ok() && (x.value().is_mpf() ? holds(x <= 1) : double_of(x) <= 1);
  return xn - (small ? Term(wide_log(-wide_expm1(-x))) : Term(log1p(-exp(-x))));
}

// The oscillator's outputs where e^-x is a normal double: x a Float or, in a
// Wide region, a multiprecision value (x below the normal doubles).
ov::PyResult einstein_exact(const Term& theta_E, const Term& x) {
  Term m = wide_expm1(x);
  Term n = 1 / m;
  // From x = 300 on, e^x/(e^x - 1)^2 is e^-x in doubles.
  Term C = holds(x < 300) ? Term(x * x * wide_exp(x) / (m * m)) : Term(x * x * wide_exp(-x));
  return outputs({{"n_mean", as_float(n)},
                  {"U_eV", as_float(Term(K_B) * theta_E * (n + 0.5) / EV)},
                  {"C_over_k", as_float(C)},
                  {"C_molar", as_float(Term(3) * R_GAS * C)},
                  {"S_over_k", as_float(einstein_entropy(x, n))}});
}

// From kNormalExpBound on, e^-x is below 1e-307, and the outputs are their
// leading terms to far beyond the digits of a double: n = e^-x,
// C/k = x^2 e^-x and S/k = (x + 1) e^-x, from multiprecision values in a
// Wide region. Past x = 4000 all three are 0.0 in doubles, and x stops
// there.
ov::PyResult einstein_asymptotic(const Term& theta_E, const Term& x) {
  Term y = min(x, 4000.0);
  Term n = wide_exp(-y);
  Term C = wide_exp(2 * wide_log(y) - y);
  return outputs({{"n_mean", to_float(n)},
                  {"U_eV", to_float(Term(K_B) * theta_E * (n + 0.5) / EV)},
                  {"C_over_k", to_float(C)},
                  {"C_molar", to_float(Term(3) * R_GAS * C)},
                  {"S_over_k", to_float(wide_exp(wide_log1p(y) - y))}});
}

// The Debye outputs where theta_D/T or (T/theta_D)^3 leave the normal
// doubles: the integral and its ratio from a multiprecision x at 25 digits.
ov::PyResult debye_wide(const Term& T, const Term& theta_D) {
  PrecisionRegion digits("workdps", 25);
  Term I = debye_heat_integral(mpf(theta_D) / T);
  Term C_over_3R = 3 * pow(mpf(T) / theta_D, 3) * I;
  return outputs({{"C_molar", to_float(Term(3) * R_GAS * C_over_3R)},
                  {"C_over_3R", to_float(C_over_3R)},
                  {"debye_integral", to_float(I)}});
}

}  // namespace

ov::PyResult einstein_oscillator_body(Term theta_E, Term T) {
  Body body;
  refuse_when(theta_E <= 0 || T <= 0, "the Einstein temperature and the temperature must be positive");
  Term x = theta_E / T;
  const double ratio = double_of(x);
  if ((all_normal({K_B.value * double_of(theta_E), ratio, ratio * ratio}) && ratio < kNormalExpBound) ||
      Body::halted())
    return einstein_exact(theta_E, x);
  // Past kNormalExpBound, and where k theta_E, x or x^2 are below the normal
  // doubles (n = 1/x then beyond them, the others ordinary numbers): from
  // multiprecision values.
  Wide wide;
  Term X = mpf(theta_E) / T;
  return holds(X < kNormalExpBound) ? einstein_exact(mpf(theta_E), X) : einstein_asymptotic(mpf(theta_E), X);
}

ov::PyResult debye_heat_capacity_body(Term T, Term theta_D) {
  Body body;
  refuse_when(T <= 0 || theta_D <= 0, "the temperature and the Debye temperature must be positive");
  Term x = theta_D / T;
  refuse_when(600 < x, "T is below theta_D/600: use the T^3 law (the integral equals 4 pi^4/15 to double precision)");
  const double ratio = double_of(T) / double_of(theta_D);
  if (!all_normal({double_of(x), ratio, std::pow(ratio, 3)}) && !Body::halted()) return debye_wide(T, theta_D);
  Term I = debye_integral(x);
  Term C_over_3R = 3 * pow(T / theta_D, 3) * I;
  return outputs({{"C_molar", Term(3) * R_GAS * C_over_3R}, {"C_over_3R", C_over_3R}, {"debye_integral", I}});
}

}  // namespace brellan
