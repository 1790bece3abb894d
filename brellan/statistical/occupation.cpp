// Fermi-Dirac and Bose-Einstein occupations and the two-level system.
#include <cmath>
#include <limits>

#include "brellan/shared/constants.h"
#include "brellan/statistical/radiation.h"
#include "brellan/statistical/wide.h"

namespace brellan {

namespace {

// The reduced energy E/(k T). Below the normal doubles k T loses its digits
// (or is 0), and E/k is divided by T instead.
Term reduced_energy(const Term& E, const Term& T) {
  if (std::isnormal(K_B.value * double_of(T)) || Body::halted()) return E / (Term(K_B) * T);
  return E / K_B / T;
}

// Whether b = e^-x, the upper population and its energy dE p1 are normal
// doubles (checks of plain code).
bool two_level_in_doubles(double b, double g0, double g1, double dE) {
  const double p1 = g1 * b / (g0 + g1 * b);
  return all_normal({b, p1, dE * p1});
}

// Past this x, e^-x is below 1e-868: times any degeneracy, gap or power of
// x the outputs form it is far below the doubles, while log1p of it stays
// within the multiprecision library's reach.
constexpr double kTwoLevelCap = 2000.0;

// ln Z. While g1 b is below a thousandth of g0 (and always with a
// multiprecision b), the rounded sum Z has lost digits of it, and ln Z is
// ln g0 + ln(1 + g1 b/g0).
Term log_partition(const Term& Z, const Term& b, const Term& g0, const Term& g1) {
  const bool near_g0 = b.ok() && (b.value().is_mpf() || double_of(Z) < 1.001 * double_of(g0));
  return near_g0 ? Term(wide_log(g0) + wide_log1p(g1 * b / g0)) : Term(log(Z));
}

// The two levels from x and b = e^-x: Floats, or in a Wide region a
// multiprecision b.
ov::PyResult two_level_at(const Term& x, const Term& b, const Term& dE, const Term& g0, const Term& g1) {
  Term Z = g0 + g1 * b;
  Term p1 = g1 * b / Z;
  Term p0 = g0 / Z;
  return outputs({{"Z", as_float(Z)},
                  {"p0", as_float(p0)},
                  {"p1", as_float(p1)},
                  {"ratio", as_float(g1 / g0 * b)},
                  {"U_eV", as_float(dE * p1 / EV)},
                  {"C_over_k", as_float(x * x * p0 * p1)},
                  {"S_over_k", as_float(log_partition(Z, b, g0, g1) + x * p1)}});
}

}  // namespace

ov::PyResult fermi_dirac_occupation_body(Term E, Term mu, Term T) {
  Body body;
  refuse_when(T <= 0, "the temperature must be positive");
  Term x = reduced_energy(E - mu, T);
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
  Term x = reduced_energy(E - mu, T);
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
  Term x = reduced_energy(dE, T);
  Term b = exp(-x);
  if (two_level_in_doubles(double_of(b), double_of(g0), double_of(g1), double_of(dE)) || Body::halted())
    return two_level_at(x, b, dE, g0, g1);
  // e^-x, the upper population or its energy below the normal doubles: from
  // multiprecision values, x capped where every output but Z, p0 and S has
  // long been 0.
  Wide wide;
  Term y = min(x, kTwoLevelCap);
  return two_level_at(y, wide_exp(-mpf(y)), dE, g0, g1);
}

}  // namespace brellan
