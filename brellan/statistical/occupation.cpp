// Fermi-Dirac and Bose-Einstein occupations and the two-level system.
#include <cmath>
#include <limits>

#include "brellan/constants.h"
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
  Term x = dE / (Term(K_B) * T);
  Term b = exp(-x);
  Term Z = g0 + g1 * b;
  Term p1 = g1 * b / Z;
  Term p0 = g0 / Z;
  // Once the upper level's population underflows to 0, x^2 p1 and x p1 are
  // 0 too (x may have passed the range of doubles, and 0 times it is not a number).
  const bool empty_upper = holds(p1 == 0);
  return outputs({{"Z", Z},
                  {"p0", p0},
                  {"p1", p1},
                  {"ratio", g1 / g0 * b},
                  {"U_eV", dE * p1 / EV},
                  {"C_over_k", empty_upper ? Term(0.0) : Term(x * x * p0 * p1)},
                  {"S_over_k", empty_upper ? Term(log(Z)) : Term(log(Z) + x * p1)}});
}

}  // namespace brellan
