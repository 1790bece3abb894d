// The heat capacity of solids: one Einstein oscillator, and the Debye model
// with its integral from the multiprecision library's series.
#include "brellan/shared/constants.h"
#include "brellan/statistical/gases.h"
#include "brellan/statistical/shares.h"
#include "engine/numlib/zetagamma.h"

namespace brellan {

namespace notation {
// The ratio R(x) = 3 D(x)/x^3 of the library's Debye integral D, at the
// run's precision (computed at 64 bits and more, then rounded: within two
// units of it). R falls from 1 no faster than x^-3: x R'/R = x D'/D - 3,
// and with D'(t) = t^2 g(t), g(t) = t^2 e^t/(e^t - 1)^2 falling, D(x) is at
// least g(x) x^3/3 = x D'(x)/3, so that 0 <= x D'/D <= 3. x's share of
// error moves R by at most three times that share.
template <>
struct Rule<Call<&ov::mpmath_debye_heat_ratio>> {
  static bool widens(const ov::Value&) { return false; }
  static bool widens(const ov::Value&, const ov::Value&) { return false; }
  static double of(bound::Arg x, const ov::Value& r) {
    const double own = 2 * bound::rounding(r);
    if (x.e == 0) return own;
    return x.e * Route::unit() < 0x1p-20 ? 3 * x.e * (1 + 0x1p-18) + own : bound::kUnknown;
  }
};
}  // namespace notation

namespace {

// 3 D(x)/x^3 of the integral D of t^4 e^t/(e^t - 1)^2 from 0 to x.
template <notation::TermLike A>
auto debye_ratio(A&& x) {
  return notation::unary<notation::Call<&ov::mpmath_debye_heat_ratio>>(std::forward<A>(x));
}

// From this x on, e^-x is below 1e-307, and the oscillator's outputs are
// their leading terms to far beyond the digits of a double: n = e^-x,
// C/k = x^2 e^-x and S/k = (x + 1) e^-x, each within e^-x (3.3e-308) of
// itself. On doubles they underflow, and the route runs again on
// multiprecision numbers, which hold them whole down to 2^-2^31 (below
// that, their zero with the bound of it).
constexpr double kLeadingTermsFrom = 708.0;
constexpr double kLeadingTermsShare = 4e-308;

// S/k = x n - ln(1 - e^-x): ln(-expm1(-x)) up to x = 1, log1p(-e^-x) beyond,
// where 1 - e^-x rounds to 1 from x = 37 on.
Term einstein_entropy(const Term& x, const Term& n) {
  Term xn = x * n;
  return xn - (prefers(x <= 1) ? Term(log(-expm1(-x))) : Term(log1p(-exp(-x))));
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

// The oscillator at x = theta_E/T. From x = 300 on, e^x/(e^x - 1)^2 =
// e^-x/(1 - e^-x)^2 is e^-x within 2 e^-300 (1.1e-130) of itself.
Computed<5> oscillator_exact(const Term& theta_E, const Term& x) {
  Term m = expm1(x);
  Term n = 1 / m;
  Term C = prefers(x < 300) ? Term(x * x * exp(x) / (m * m)) : with_error(x * x * exp(-x), 1.1e-130);
  return oscillator_outputs(theta_E, n, C, einstein_entropy(x, n));
}

// The same from their leading terms, from kLeadingTermsFrom on.
Computed<5> oscillator_leading(const Term& theta_E, const Term& x) {
  Term n = within_share(exp(-x), kLeadingTermsShare);
  Term C = within_share(exp(2 * log(x) - x), 2 * kLeadingTermsShare);
  Term S = within_share(exp(log1p(x) - x), kLeadingTermsShare);
  return oscillator_outputs(theta_E, n, C, S);
}

// The oscillator at T: its exact formulas below kLeadingTermsFrom, their
// leading terms from there on.
Computed<5> oscillator(const Term& theta_E, const Term& T) {
  Term x = theta_E / T;
  return prefers(x < kLeadingTermsFrom) ? oscillator_exact(theta_E, x) : oscillator_leading(theta_E, x);
}

// C_molar, C_over_3R and the Debye integral at T. C/3R = 3 (T/theta_D)^3
// D(theta_D/T) is the ratio R(x) = 3 D(x)/x^3 of x = theta_D/T itself, and
// D its x^3 R/3: far above theta_D, where x^3 leaves every range, C is 3R
// still (and D tiny).
Computed<3> debye(const Term& T, const Term& theta_D) {
  Term x = theta_D / T;
  Term C_over_3R = debye_ratio(x);
  Term I = C_over_3R * pow(x, 3) / 3;
  return {{{"C_molar", Term(3) * R_GAS * C_over_3R}, {"C_over_3R", C_over_3R}, {"debye_integral", I}}};
}

}  // namespace

ov::PyResult einstein_oscillator_body(const Term& theta_E, const Term& T) {
  Body body;
  refuse_when(theta_E <= 0 || T <= 0, "the Einstein temperature and the temperature must be positive");
  return outputs(oscillator(theta_E, T).outputs);
}

ov::PyResult debye_heat_capacity_body(const Term& T, const Term& theta_D) {
  Body body;
  refuse_when(T <= 0 || theta_D <= 0, "the temperature and the Debye temperature must be positive");
  // A quotient of exactly 600 is answered (the integral has long reached
  // its limit there).
  refuse_when(600 < theta_D / T,
              "T is below theta_D/600: use the T^3 law (the integral equals 4 pi^4/15 to double precision)");
  return outputs(debye(T, theta_D).outputs);
}

}  // namespace brellan
