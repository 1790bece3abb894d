// Two-body decay at rest and the Q value and threshold of a reaction.
#include <array>

#include "brellan/constants.h"
#include "brellan/nuclear/procedures.h"

namespace brellan {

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
  // (M^2 - (m1 + m2)^2)(M^2 - (m1 - m2)^2) in factored form.
  Term p = sqrt(Q * (M_ + m1_ + m2_) * (M_ - m1_ + m2_) * (M_ + m1_ - m2_)) / (2 * M_);
  Term E1 = hypot(p, m1_);
  Term E2 = hypot(p, m2_);
  // K = E - m, written as p^2 / (E + m).
  Term K1 = p * p / (E1 + m1_);
  Term K2 = p * p / (E2 + m2_);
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
  Term K = holds(0 <= Q) ? Term(0.0) : Term(-Q * (S_out + S_in) / (2 * m_X * U_MEV));
  Term endothermic = holds(Q < 0) ? "yes" : "no";
  return outputs({{"Q_MeV", Q}, {"K_threshold_MeV", K}, {"endothermic", endothermic}});
}

}  // namespace brellan
