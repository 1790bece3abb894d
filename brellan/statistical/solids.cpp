// The heat capacity of solids: one Einstein oscillator, and the Debye model
// with its integral from the multiprecision library's series.
#include "brellan/shared/constants.h"
#include "brellan/shared/rerun.h"
#include "brellan/statistical/gases.h"
#include "engine/numlib/zetagamma.h"

namespace brellan {

namespace {

// The digits the Debye integral is summed to: its series cancels a few
// digits on the way, which 25 leave a double's 17 clear of.
constexpr int kDebyeDigits = 25;

// The integral of t^4 e^t/(e^t - 1)^2 from 0 to x.
template <notation::TermLike A>
auto debye_heat_integral(A&& x) {
  return notation::unary<notation::Call<&ov::mpmath_debye_heat_integral>>(std::forward<A>(x));
}

// The Debye integral up to x at kDebyeDigits digits, as a Float of a Float x
// and as a multiprecision value of a multiprecision x; the working precision
// is back where it was when this returns.
Term debye_integral(const Term& x) {
  PrecisionRegion digits("workdps", kDebyeDigits);
  Term I = debye_heat_integral(x);
  return is_wide(x) ? I : Term(to_float(I));
}

// From this x on, e^-x is below 1e-307, and the oscillator's outputs are
// their leading terms to far beyond the digits of a double: n = e^-x,
// C/k = x^2 e^-x and S/k = (x + 1) e^-x.
constexpr double kLeadingTermsFrom = 708.0;
// Past this x those three are 0.0 in doubles, and x stops there.
constexpr double kLeadingTermsCap = 4000.0;

// S/k = x n - ln(1 - e^-x): ln(-expm1(-x)) up to x = 1, log1p(-e^-x) beyond,
// where 1 - e^-x rounds to 1 from x = 37 on.
Term einstein_entropy(const Term& x, const Term& n) {
  Term xn = x * n;
  return xn - (holds(x <= 1) ? Term(wide_log(-wide_expm1(-x))) : Term(wide_log1p(-wide_exp(-x))));
}

// n_mean, U_eV, C_over_k, C_molar and S_over_k of an oscillator of Einstein
// temperature theta_E from its n, C/k and S/k.
Computed<5> oscillator_outputs(const Term& theta_E, const Term& n, const Term& C, const Term& S) {
  return {{{"n_mean", n},
           {"U_eV", Term(K_B) * theta_E * (n + 0.5) / EV},
           {"C_over_k", C},
           {"C_molar", Term(3) * R_GAS * C},
           {"S_over_k", S}}};
}

// The oscillator at x = theta_E/T.
Computed<5> oscillator_exact(const Term& theta_E, const Term& x) {
  Term m = wide_expm1(x);
  Term n = 1 / m;
  // From x = 300 on, e^x/(e^x - 1)^2 is e^-x in doubles.
  Term C = holds(x < 300) ? Term(x * x * wide_exp(x) / (m * m)) : Term(x * x * wide_exp(-x));
  return oscillator_outputs(theta_E, n, C, einstein_entropy(x, n));
}

// The same from their leading terms, from kLeadingTermsFrom on.
Computed<5> oscillator_leading(const Term& theta_E, const Term& x) {
  Term y = min(x, kLeadingTermsCap);
  Term n = wide_exp(-y);
  Term C = wide_exp(2 * wide_log(y) - y);
  return oscillator_outputs(theta_E, n, C, wide_exp(wide_log1p(y) - y));
}

// The oscillator at T: its exact formulas below kLeadingTermsFrom, their
// leading terms from there on.
Computed<5> oscillator(const Term& theta_E, const Term& T) {
  Term x = theta_E / T;
  return holds(x < kLeadingTermsFrom) ? oscillator_exact(theta_E, x) : oscillator_leading(theta_E, x);
}

// C_molar, C_over_3R and the Debye integral at T.
Computed<3> debye(const Term& T, const Term& theta_D) {
  Term I = debye_integral(theta_D / T);
  Term C_over_3R = 3 * pow(T / theta_D, 3) * I;
  return {{{"C_molar", Term(3) * R_GAS * C_over_3R}, {"C_over_3R", C_over_3R}, {"debye_integral", I}}};
}

}  // namespace

ov::PyResult einstein_oscillator_body(Term theta_E, Term T) {
  Body body;
  refuse_when(theta_E <= 0 || T <= 0, "the Einstein temperature and the temperature must be positive");
  return outputs(computed<oscillator>(theta_E, T).outputs);
}

ov::PyResult debye_heat_capacity_body(Term T, Term theta_D) {
  Body body;
  refuse_when(T <= 0 || theta_D <= 0, "the temperature and the Debye temperature must be positive");
  // theta_D/T as its numbers give it: a quotient of exactly 600 is answered
  // (the integral has long reached its limit there).
  refuse_when(600 < theta_D / T,
              "T is below theta_D/600: use the T^3 law (the integral equals 4 pi^4/15 to double precision)");
  return outputs(computed<debye>(T, theta_D).outputs);
}

}  // namespace brellan
