// Fermi-Dirac and Bose-Einstein occupations and the two-level system.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "brellan/shared/constants.h"
#include "brellan/statistical/radiation.h"

namespace brellan {

namespace {

// The reduced energy (E - mu)/(k T).
Term reduced_energy(const Term& E, const Term& mu, const Term& T) { return (E - mu) / (Term(K_B) * T); }

// Beyond this x, e^-x rounds to 0.0 (it lies below half the smallest
// subnormal, 2^-1075 = e^-745.13): the occupations take 0.0 for it without
// an exponential that would underflow, or that the multiprecision library
// would take of a huge x.
constexpr double kExponentialZeroBeyond = 746.0;

// The 0.0 that stands for e^-x past it: within e^-746 < 2^-1076 of it, in
// units of the run's rounding (bound.h: a zero's bound is absolute).
Term zero_below_subnormals() {
  const int bits = static_cast<int>(std::min<std::uint64_t>(Route::bits(), 1022));
  return Term(ov::Value::from_float(0.0), std::ldexp(1.0, bits - 1076));
}

// e^-x for x >= 0, as a value it stands for within `share` of itself.
Term exp_of_minus(const Term& x, double share = 0) {
  if (prefers(kExponentialZeroBeyond < x)) return zero_below_subnormals();
  return with_error(exp(-x), share);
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

// Past this x, e^-x is below 1e-868: times any degeneracy, gap or power of
// x the outputs form it is far below the doubles. x stops there, the double
// it becomes giving e^-x = 0.0, so that the multiprecision library never
// meets a larger x.
constexpr double kTwoLevelCap = 2000.0;

// ln Z. While g1 b is below a thousandth of g0, the rounded sum Z has lost
// digits of it, and ln Z is ln g0 + ln(1 + g1 b/g0).
Term log_partition(const Term& Z, const Term& b, const Term& g0, const Term& g1) {
  return prefers(Z < 1.001 * g0) ? Term(log(g0) + log1p(g1 * b / g0)) : Term(log(Z));
}

// Z, p0, p1, the ratio, U_eV, C_over_k and S_over_k of two levels dE apart
// at T, x = dE/kT capped where every output but Z, p0 and S has long been 0.
Computed<7> two_levels(const Term& dE, const Term& T, const Term& g0, const Term& g1) {
  Term x = min(dE / (Term(K_B) * T), kTwoLevelCap);
  Term b = exp(-x);
  Term Z = g0 + g1 * b;
  Term p1 = g1 * b / Z;
  Term p0 = g0 / Z;
  return {{{"Z", Z},
           {"p0", p0},
           {"p1", p1},
           {"ratio", g1 / g0 * b},
           {"U_eV", dE * p1 / EV},
           {"C_over_k", x * x * p0 * p1},
           {"S_over_k", log_partition(Z, b, g0, g1) + x * p1}}};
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
