// The heat capacity of solids: one Einstein oscillator, and the Debye model
// with its integral taken by the multiprecision quadrature.
#include "brellan/constants.h"
#include "brellan/statistical/gases.h"
#include "engine/mp/library.h"

namespace brellan {

namespace {

// float(x).
template <notation::TermLike A>
auto to_float(A&& x) {
  return notation::unary<notation::Call<&ov::builtin_float>>(std::forward<A>(x));
}

// The list [0, min(x, 1), x]: the Debye integral is split at 1 when x
// passes it (else its second interval is empty).
Term split_points(const Term& x) {
  Term m = min(x, 1);
  return notation::apply([&] { return ov::list_from_vec({ov::Value::from_int(0), m.value(), x.value()}); });
}

// The integral of x^4 e^x/(e^x - 1)^2 from 0 to x at 25 digits, as a
// Float; the working precision is back where it was when this returns.
Term debye_integral(const Term& x) {
  PrecisionRegion digits("workdps", 25);
  Term points = split_points(x);
  Term r = notation::apply([&] {
    const ov::Value args[2] = {ov::function_value(&debye_integrand), points.value()};
    return ov::mpmath_call("quad", args);
  });
  return to_float(r);
}

}  // namespace

ov::PyResult einstein_oscillator_body(Term theta_E, Term T) {
  Body body;
  refuse_when(theta_E <= 0 || T <= 0, "the Einstein temperature and the temperature must be positive");
  Term x = theta_E / T;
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

ov::PyResult debye_integrand(std::span<const ov::Value> args) {
  const ov::Value x = args.empty() ? ov::Value::none() : args[0];
  if (ov::value_eq(x, ov::Value::from_int(0))) {
    const ov::Value zero[1] = {ov::Value::from_int(0)};
    return ov::mpmath_call("mpf", zero);
  }
  const ov::Value at[1] = {x};
  OV_TRY(ov::Value p, ov::value_pow(x, ov::Value::from_int(4)));
  OV_TRY(ov::Value e, ov::mpmath_call("exp", at));
  OV_TRY(ov::Value q, ov::value_mul(p, e));
  OV_TRY(ov::Value d, ov::mpmath_call("expm1", at));
  OV_TRY(ov::Value d2, ov::value_pow(d, ov::Value::from_int(2)));
  return ov::value_truediv(q, d2);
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
