// Fermi-Dirac and Bose-Einstein occupations and the two-level system.
#include <limits>

#include "brellan/shared/constants.h"
#include "brellan/shared/rerun.h"
#include "brellan/statistical/radiation.h"

namespace brellan {

namespace {

// The reduced energy (E - mu)/(k T).
Term reduced_energy(const Term& E, const Term& mu, const Term& T) { return (E - mu) / (Term(K_B) * T); }

// Past this x, e^-x is below 1e-868: times any degeneracy, gap or power of
// x the outputs form it is far below the doubles. x stops there, the double
// it becomes giving e^-x = 0.0, so that the multiprecision library never
// meets a larger x.
constexpr double kTwoLevelCap = 2000.0;

// ln Z. While g1 b is below a thousandth of g0, the rounded sum Z has lost
// digits of it, and ln Z is ln g0 + ln(1 + g1 b/g0).
Term log_partition(const Term& Z, const Term& b, const Term& g0, const Term& g1) {
  return holds(Z < 1.001 * g0) ? Term(wide_log(g0) + wide_log1p(g1 * b / g0)) : Term(wide_log(Z));
}

// Z, p0, p1, the ratio, U_eV, C_over_k and S_over_k of two levels dE apart
// at T, x = dE/kT capped where every output but Z, p0 and S has long been 0.
Computed<7> two_levels(const Term& dE, const Term& T, const Term& g0, const Term& g1) {
  Term x = min(dE / (Term(K_B) * T), kTwoLevelCap);
  Term b = wide_exp(-x);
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

ov::PyResult fermi_dirac_occupation_body(Term E, Term mu, Term T) {
  Body body;
  refuse_when(T <= 0, "the temperature must be positive");
  Term x = computed<reduced_energy>(E, mu, T);
  // The exponential of -|x| only, and neither probability as 1 minus the
  // other: no overflow, no cancellation.
  const bool above = holds(0 < x);
  Term e = above ? Term(exp(-x)) : Term(exp(x));
  Term f = above ? Term(e / (1 + e)) : Term(1 / (1 + e));
  Term empty = above ? Term(1 / (1 + e)) : Term(e / (1 + e));
  return outputs({{"f", f}, {"one_minus_f", empty}, {"x", x}});
}

ov::PyResult bose_einstein_occupation_body(Term E, Term mu, Term T) {
  Body body;
  refuse_when(T <= 0, "the temperature must be positive");
  Term x = computed<reduced_energy>(E, mu, T);
  refuse_unless(mu < E, "a Bose-Einstein occupation needs E > mu");
  // expm1 keeps small x exact; from x = 700 on, e^-x is the same double. An
  // x below the doubles leaves 1/x beyond them.
  Term n = holds(x == 0)     ? Term(std::numeric_limits<double>::infinity())
           : holds(x < 700) ? Term(1 / expm1(x))
                             : Term(exp(-x));
  return outputs({{"n", n}, {"x", x}, {"classical_limit", exp(-x)}});
}

ov::PyResult two_level_thermodynamics_body(Term dE, Term T, Term g0, Term g1) {
  Body body;
  refuse_when(dE <= 0 || T <= 0 || g0 < 1 || g1 < 1,
              "the gap and temperature must be positive and the degeneracies at least 1");
  return outputs(computed<two_levels>(dE, T, g0, g1).outputs);
}

}  // namespace brellan
