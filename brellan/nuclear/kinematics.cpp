// Two-body decay at rest and the Q value and threshold of a reaction.
#include <array>

#include "brellan/shared/constants.h"
#include "brellan/nuclear/procedures.h"

namespace brellan {

namespace {

// The common momentum sqrt((M^2 - (m1 + m2)^2)(M^2 - (m1 - m2)^2)) / 2M from
// its factored form. Where the product of the four factors leaves the normal
// range, each factor is taken relative to M first (each lies in (0, 2]).
Term decay_momentum(const Term& M, const Term& m1, const Term& m2, const Term& Q) {
  Body body;
  Term product = Q * (M + m1 + m2) * (M - m1 + m2) * (M + m1 - m2);
  if (normal_float(product)) return sqrt(product) / (2 * M);
  Term scaled = Q / M * ((M + m1 + m2) / M) * ((M - m1 + m2) / M) * ((M + m1 - m2) / M);
  return M / 2 * sqrt(scaled);
}

// K = E - m, written as p^2 / (E + m); as p (p / (E + m)) where p^2 leaves
// the normal range (p / (E + m) lies in [0, 1]).
Term kinetic_from_momentum(const Term& p, const Term& E, const Term& m) {
  Body body;
  Term p2 = p * p;
  if (normal_float(p2)) return p2 / (E + m);
  return p * (p / (E + m));
}

// -Q (S_out + S_in) / (2 m_X c^2) for Q < 0. Where -Q (S_out + S_in) leaves
// the normal range, the sum is divided first, or else -Q is: the sum over
// 2 m_X c^2 is at least 1/2, so one of the three orders stays in range
// whenever the threshold itself does.
Term threshold_energy(const Term& Q, const Term& S_sum, const Term& m_X) {
  Body body;
  Term top = -Q * S_sum;
  if (normal_float(top)) return top / (2 * m_X * U_MEV);
  Term K = -Q * (S_sum / (2 * m_X * U_MEV));
  if (normal_float(K)) return K;
  return -Q / (2 * m_X * U_MEV) * S_sum;
}

}  // namespace

ov::PyResult two_body_decay_body(Term M, Term m1, Term m2, Term unit) {
  Body body;
  // Masses in atomic mass units become MeV; any other unit leaves them.
  Term f = holds(unit == "u") ? Term(U_MEV) : Term(1.0);
  Term M_ = M * f;
  Term m1_ = m1 * f;
  Term m2_ = m2 * f;
  refuse_when(m1_ < 0 || m2_ < 0, "the product masses must be non-negative");
  Term Q = M_ - m1_ - m2_;
  refuse_when(Q <= 0, "the decay is forbidden: the parent is not heavier than the products");
  Term p = decay_momentum(M_, m1_, m2_, Q);
  Term E1 = hypot(p, m1_);
  Term E2 = hypot(p, m2_);
  Term K1 = kinetic_from_momentum(p, E1, m1_);
  Term K2 = kinetic_from_momentum(p, E2, m2_);
  return outputs({{"Q_MeV", Q}, {"p_MeV", p}, {"E1_MeV", E1}, {"E2_MeV", E2}, {"K1_MeV", K1}, {"K2_MeV", K2}});
}

ov::PyResult nuclear_reaction_threshold_body(Term m_a, Term m_X, Term m_Y, Term m_b) {
  Body body;
  const std::array<ov::Value, 4> masses{m_a.value(), m_X.value(), m_Y.value(), m_b.value()};
  Term lightest = ov::builtin_min_max(masses, false);
  refuse_when(lightest < 0 || m_X <= 0, "masses must be non-negative and the target mass positive");
  // Rest energies (MeV) of the reactants and of the products.
  Term S_in = (m_a + m_X) * U_MEV;
  Term S_out = (m_Y + m_b) * U_MEV;
  Term Q = ((m_a + m_X) - (m_Y + m_b)) * U_MEV;
  // ((S_out)^2 - (S_in)^2) / (2 m_X c^2): the centre-of-mass energy just
  // reaches the products' rest energy.
  Term K = holds(0 <= Q) ? Term(0.0) : threshold_energy(Q, S_out + S_in, m_X);
  Term endothermic = holds(Q < 0) ? "yes" : "no";
  return outputs({{"Q_MeV", Q}, {"K_threshold_MeV", K}, {"endothermic", endothermic}});
}

}  // namespace brellan
