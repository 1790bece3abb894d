// Fermi-Dirac and Bose-Einstein occupations and the two-level system.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

#include "brellan/shared/constants.h"
#include "brellan/statistical/choices.h"
#include "brellan/statistical/radiation.h"
#include "brellan/statistical/shares.h"

namespace brellan {

namespace {

// The reduced energy (E - mu)/(k T).
Term reduced_energy(const Term& E, const Term& mu, const Term& T) { return (E - mu) / (Term(K_B) * T); }

// Beyond this x, e^-x rounds to 0.0 (it lies below half the smallest
// subnormal, 2^-1075 = e^-745.13): the occupations take 0.0 for it without
// an exponential that would underflow on doubles (and send the run on to
// more bits for a number no output shows).
constexpr double kExponentialZeroBeyond = 746.0;
// The least x whose e^-x is below 2^-1076: 1076 ln 2 = 745.83, rounded up.
constexpr double kBelowTheSubnormals = 745.84;

// The bound of 0.0 standing for e^-x, x beyond kExponentialZeroBeyond: 2^-1076
// absolutely, in units of the run's rounding, where every x within x's bound
// lies past kBelowTheSubnormals and the run's bits keep that unit a double;
// none otherwise (the exponential itself is taken then).
std::optional<double> zero_bound(const Term& x) {
  const std::uint64_t bits = Route::bits();
  const double least = bound::magnitude(x.value()) * (1 - bound::relative(x.bound()));
  if (!(least > kBelowTheSubnormals) || bits > 2000) return std::nullopt;
  return std::ldexp(1.0, static_cast<int>(bits) - 1076);
}

// e^-x for x >= 0, as a value it stands for within `share` of itself.
Term exp_of_minus(const Term& x, double share = 0) {
  if (prefers(kExponentialZeroBeyond < x))
    if (const std::optional<double> e = zero_bound(x)) return Term(ov::Value::from_float(0.0), *e);
  return within_share(exp(-x), share);
}

// f, one_minus_f and x of a Fermi-Dirac occupation: the exponential of -|x|
// only, and neither probability as 1 minus the other, so that nothing
// overflows or cancels. e^-|x| falls below the normal doubles from |x| = 708
// on, and a product k T below them for T under 1.6e-285 K.
Computed<3> fermi_dirac(const Term& E, const Term& mu, const Term& T) {
  Term x = reduced_energy(E, mu, T);
  const bool above = prefers(0 < x);
  Term e = above ? exp_of_minus(x) : exp_of_minus(-x);
  Term f = above ? Term(e / (1 + e)) : Term(1 / (1 + e));
  Term empty = above ? Term(1 / (1 + e)) : Term(e / (1 + e));
  return {{{"f", f}, {"one_minus_f", empty}, {"x", x}}};
}

// n, x and classical_limit of a Bose-Einstein occupation, x > 0. expm1
// keeps small x exact; past x = 700, 1/(e^x - 1) = e^-x / (1 - e^-x) is
// e^-x within e^-700 (1e-304) of itself.
Computed<3> bose_einstein(const Term& E, const Term& mu, const Term& T) {
  Term x = reduced_energy(E, mu, T);
  Term n = prefers(700 < x) ? exp_of_minus(x, 1e-304) : Term(1 / expm1(x));
  return {{{"n", n}, {"x", x}, {"classical_limit", exp_of_minus(x)}}};
}

// ln Z. While g1 b is below a thousandth of g0, the rounded sum Z has lost
// digits of it, and ln Z is ln g0 + ln(1 + g1 b/g0).
Term log_partition(const Term& Z, const Term& b, const Term& g0, const Term& g1) {
  return prefers(Z < 1.001 * g0) ? Term(log(g0) + log1p(g1 * b / g0)) : Term(log(Z));
}

// A product of e^-x with factors that may lie beyond the doubles (dE, x,
// g1), for x past 700: one exponential of its logarithm, so that e^-x,
// which leaves every range before them (past x = 1.5e9), never meets them
// as a zero.
Term times_e_minus(const Term& factors, const Term& x) { return exp(log(factors) - x); }

// Z, p0, p1, the ratio, U_eV, C_over_k and S_over_k of two levels dE apart
// at T, x = dE/kT. However large x, e^-x is taken whole: dE, x and g1 may
// lie far beyond the doubles, and a product of one of them with it far
// above its own size. On doubles e^-x underflows past x = 745 and the
// route runs again on multiprecision numbers; past 700 the products with
// it are each one exponential (either form is the same number).
Computed<7> two_levels(const Term& dE, const Term& T, const Term& g0, const Term& g1) {
  Term x = dE / (Term(K_B) * T);
  Term b = exp(-x);
  Term Z = g0 + g1 * b;
  Term p1 = g1 * b / Z;
  Term p0 = g0 / Z;
  Term ratio = g1 / g0 * b;
  if (choice_double(x) <= 700)
    return {{{"Z", Z},
             {"p0", p0},
             {"p1", p1},
             {"ratio", ratio},
             {"U_eV", dE * p1 / EV},
             {"C_over_k", x * x * p0 * p1},
             {"S_over_k", log_partition(Z, b, g0, g1) + x * p1}}};
  return {{{"Z", Z},
           {"p0", p0},
           {"p1", p1},
           {"ratio", ratio},
           {"U_eV", times_e_minus(dE * g1 / (Z * EV), x)},
           {"C_over_k", times_e_minus(x * x * p0 * g1 / Z, x)},
           {"S_over_k", log_partition(Z, b, g0, g1) + times_e_minus(x * g1 / Z, x)}}};
}

}  // namespace

ov::PyResult fermi_dirac_occupation_body(const Term& E, const Term& mu, const Term& T) {
  Body body;
  refuse_when(T <= 0, "the temperature must be positive");
  return outputs(fermi_dirac(E, mu, T).outputs);
}

ov::PyResult bose_einstein_occupation_body(const Term& E, const Term& mu, const Term& T) {
  Body body;
  refuse_when(T <= 0, "the temperature must be positive");
  refuse_unless(mu < E, "a Bose-Einstein occupation needs E > mu");
  return outputs(bose_einstein(E, mu, T).outputs);
}

ov::PyResult two_level_thermodynamics_body(const Term& dE, const Term& T, const Term& g0, const Term& g1) {
  Body body;
  refuse_when(dE <= 0 || T <= 0 || g0 < 1 || g1 < 1,
              "the gap and temperature must be positive and the degeneracies at least 1");
  return outputs(two_levels(dE, T, g0, g1).outputs);
}

}  // namespace brellan
