// Invariant mass of two particles and the centre-of-mass energy of a
// fixed-target collision, in natural units (GeV, c = 1).
#include "brellan/checks.h"
#include "brellan/relativity/procedures.h"

namespace brellan {

namespace {

// sqrt(sum([x * x for x in v])) of a List of numbers.
Term magnitude(const Term& v) {
  return sqrt(sum(list_of(v, [](const Term& x) -> Term { return x * x; })));
}

// Refuses particle i (1 or 2) unless 0 < E and E >= |p| (1 - 1e-12).
void check_particle(int i, const Term& E, const Term& p) {
  static const char* const kNeeds[] = {"particle 1 needs E >= |p| (a real, non-negative mass)",
                                       "particle 2 needs E >= |p| (a real, non-negative mass)"};
  Term mag = magnitude(p);
  refuse_when(E <= 0 || E < mag * (Term(1) - 1e-12), kNeeds[i - 1]);
}

}  // namespace

ov::PyResult invariant_mass_body(Term E1, Term p1, Term E2, Term p2) {
  Body body;
  Term v1 = read_vector3(p1.value(), literal_str("p1"));
  Term v2 = read_vector3(p2.value(), literal_str("p2"));
  check_particle(1, E1, v1);
  check_particle(2, E2, v2);
  Term E = E1 + E2;
  Term P = magnitude(pairwise(v1, v2, [](const Term& a, const Term& b) -> Term { return a + b; }));
  Term M2 = (E - P) * (E + P);
  refuse_when(M2 <= 0, "the pair has no rest frame (zero invariant mass)");
  // sqrt(M2) is taken once for M and again for gamma_cm.
  return outputs({{"M", sqrt(M2)}, {"P", P}, {"beta_cm", P / E}, {"gamma_cm", E / sqrt(M2)}});
}

ov::PyResult fixed_target_cm_energy_body(Term m1, Term E1, Term m2) {
  Body body;
  refuse_when(m1 < 0 || m2 <= 0 || E1 < m1 || E1 <= 0,
              "masses must be non-negative (target positive) and the beam energy at least the beam mass");
  Term s = m1 * m1 + m2 * m2 + 2 * E1 * m2;
  Term sqrt_s = sqrt(s);
  Term p = sqrt((E1 - m1) * (E1 + m1));
  // E1 + m2 is formed once for beta_cm and again for gamma_cm.
  return outputs({{"sqrt_s", sqrt_s},
                  {"available", sqrt_s - m1 - m2},
                  {"beta_cm", p / (E1 + m2)},
                  {"gamma_cm", (E1 + m2) / sqrt_s}});
}

}  // namespace brellan
