// Two-body decay at rest and the Q value and threshold of a reaction.
#include "brellan/shared/constants.h"
#include "brellan/nuclear/procedures.h"

namespace brellan {

namespace {

// Q, p, E1, E2, K1 and K2 of a decay at rest, the masses times f in MeV.
// M - m1 - m2 is summed once from the masses as given: a unit's factor
// would round each mass by more than a small Q of large masses, and (M - m1)
// - m2 loses Q where m1 is the small mass. The common momentum
// sqrt((M^2 - (m1 + m2)^2)(M^2 - (m1 - m2)^2)) / 2M from its factored form,
// whose two differences M - m1 + m2 and M + m1 - m2 are Q + 2 m2 and Q + 2 m1,
// sums that do not cancel; K = E - m written as p^2 / (E + m), which does
// not cancel either.
Computed<6> decay_products(const Term& M, const Term& m1, const Term& m2, const Term& f) {
  Term M_ = M * f;
  Term m1_ = m1 * f;
  Term m2_ = m2 * f;
  refuse_when(m1_ < 0 || m2_ < 0, "the product masses must be non-negative");
  Term Q = exact_sum({M, -m1, -m2}) * f;
  refuse_when(Q <= 0, "the decay is forbidden: the parent is not heavier than the products");
  Term p = sqrt(Q * (M_ + m1_ + m2_) * (Q + 2 * m2_) * (Q + 2 * m1_)) / (2 * M_);
  Term E1 = hypot(p, m1_);
  Term E2 = hypot(p, m2_);
  return {{{"Q_MeV", Q},
           {"p_MeV", p},
           {"E1_MeV", E1},
           {"E2_MeV", E2},
           {"K1_MeV", p * p / (E1 + m1_)},
           {"K2_MeV", p * p / (E2 + m2_)}}};
}

// Q and the threshold of a reaction a + X -> Y + b (masses in u), in MeV:
// the centre-of-mass energy just reaches the products' rest energy,
// ((S_out)^2 - (S_in)^2) / (2 m_X c^2) = -Q (S_out + S_in) / (2 m_X c^2).
// (m_a + m_X) - (m_Y + m_b) is summed once, as a decay's Q is: each sum
// rounds by more than a small Q of large masses. Whether the reaction is
// endothermic is read off Q before its unit's factor: a Q below the
// subnormals rounds to 0 where its threshold need not.
Computed<3> reaction(const Term& m_a, const Term& m_X, const Term& m_Y, const Term& m_b) {
  Term S_in = (m_a + m_X) * U_MEV;
  Term S_out = (m_Y + m_b) * U_MEV;
  Term Q = exact_sum({m_a, m_X, -m_Y, -m_b}) * U_MEV;
  const bool endothermic = holds(Q < 0);
  Term K = endothermic ? Term(-Q * (S_out + S_in) / (2 * m_X * U_MEV)) : Term(0.0);
  return {{{"Q_MeV", Q}, {"K_threshold_MeV", K}, {"endothermic", endothermic ? "yes" : "no"}}};
}

}  // namespace

ov::PyResult two_body_decay_body(const Term& M, const Term& m1, const Term& m2, const Term& unit) {
  Body body;
  // Masses in atomic mass units become MeV; any other unit leaves them.
  Term f = holds(unit == "u") ? Term(U_MEV) : Term(1.0);
  return outputs(decay_products(M, m1, m2, f).outputs);
}

ov::PyResult nuclear_reaction_threshold_body(const Term& m_a, const Term& m_X, const Term& m_Y, const Term& m_b) {
  Body body;
  Term lightest = min(min(m_a, m_X), min(m_Y, m_b));
  refuse_when(lightest < 0 || m_X <= 0, "masses must be non-negative and the target mass positive");
  return outputs(reaction(m_a, m_X, m_Y, m_b).outputs);
}

}  // namespace brellan
