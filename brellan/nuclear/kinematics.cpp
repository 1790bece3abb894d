// Two-body decay at rest and the Q value and threshold of a reaction.
#include <array>
#include <cmath>
#include <cstddef>
#include <optional>
#include <span>

#include "brellan/shared/constants.h"
#include "brellan/nuclear/procedures.h"
#include "brellan/shared/rerun.h"

namespace brellan {

namespace {

// The rounding error of the double sum s = a + b.
double lost_in_sum(double a, double b, double s) {
  const double bb = s - a;
  return (a - (s - bb)) + (b - bb);
}

// The sum of `parts` (finite doubles) rounded once, or none where it is not
// finite: the running sum where each of its steps is exact, the common case,
// and the exact sum rounded once otherwise.
std::optional<double> sum_rounded_once(std::span<const double> parts) {
  double s = parts[0];
  bool exact = true;
  for (std::size_t i = 1; i < parts.size(); ++i) {
    const double next = s + parts[i];
    exact = exact && lost_in_sum(s, parts[i], next) == 0.0;
    s = next;
  }
  if (!std::isfinite(s)) return std::nullopt;
  return exact ? s : ov::fsum_doubles(parts);
}

// M - m1 - m2 rounded once, from the masses as given: a unit's factor
// would round each mass by more than a small Q of large masses, and (M - m1)
// - m2 of doubles loses Q where m1 is the small mass. Masses that are not
// finite doubles (the rerun's multiprecision ones included) are subtracted
// as they are.
Term mass_difference(const Term& M, const Term& m1, const Term& m2) {
  if (Body::halted()) return Term::stand_in();
  if (!finite_float(M) || !finite_float(m1) || !finite_float(m2)) return M - m1 - m2;
  const double parts[3] = {M.value().as_float(), -m1.value().as_float(), -m2.value().as_float()};
  const std::optional<double> Q = sum_rounded_once(parts);
  if (!Q) return M - m1 - m2;
  if (!charge_operations(2)) return Term::stand_in();
  return Term(ov::Value::from_float(*Q));
}

// (m_a + m_X) - (m_Y + m_b) rounded once, as mass_difference forms its
// difference: each sum of doubles rounds by more than a small Q of large
// masses.
Term mass_balance(const Term& m_a, const Term& m_X, const Term& m_Y, const Term& m_b) {
  if (Body::halted()) return Term::stand_in();
  if (!finite_float(m_a) || !finite_float(m_X) || !finite_float(m_Y) || !finite_float(m_b))
    return (m_a + m_X) - (m_Y + m_b);
  const double parts[4] = {m_a.value().as_float(), m_X.value().as_float(), -m_Y.value().as_float(),
                           -m_b.value().as_float()};
  const std::optional<double> Q = sum_rounded_once(parts);
  if (!Q) return (m_a + m_X) - (m_Y + m_b);
  if (!charge_operations(3)) return Term::stand_in();
  return Term(ov::Value::from_float(*Q));
}

// Q, p, E1, E2, K1 and K2 of a decay at rest, the masses times f in MeV.
// The common momentum sqrt((M^2 - (m1 + m2)^2)(M^2 - (m1 - m2)^2)) / 2M
// from its factored form, whose two differences M - m1 + m2 and M + m1 - m2
// are Q + 2 m2 and Q + 2 m1, sums that do not cancel; K = E - m written as
// p^2 / (E + m), which does not cancel either.
Computed<6> decay_products(const Term& M, const Term& m1, const Term& m2, const Term& f) {
  Term M_ = M * f;
  Term m1_ = m1 * f;
  Term m2_ = m2 * f;
  refuse_when(m1_ < 0 || m2_ < 0, "the product masses must be non-negative");
  Term Q = mass_difference(M, m1, m2) * f;
  refuse_when(Q <= 0, "the decay is forbidden: the parent is not heavier than the products");
  Term p = wide_sqrt(Q * (M_ + m1_ + m2_) * (Q + 2 * m2_) * (Q + 2 * m1_)) / (2 * M_);
  Term E1 = hypot_of(p, m1_);
  Term E2 = hypot_of(p, m2_);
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
// Whether it is endothermic is read off Q before its rounding: a Q below
// the subnormals rounds to 0 where its threshold need not.
Computed<3> reaction(const Term& m_a, const Term& m_X, const Term& m_Y, const Term& m_b) {
  Term S_in = (m_a + m_X) * U_MEV;
  Term S_out = (m_Y + m_b) * U_MEV;
  Term Q = mass_balance(m_a, m_X, m_Y, m_b) * U_MEV;
  const bool endothermic = holds(Q < 0);
  Term K = endothermic ? Term(-Q * (S_out + S_in) / (2 * m_X * U_MEV)) : Term(0.0);
  return {{{"Q_MeV", Q}, {"K_threshold_MeV", K}, {"endothermic", endothermic ? "yes" : "no"}}};
}

}  // namespace

ov::PyResult two_body_decay_body(Term M, Term m1, Term m2, Term unit) {
  Body body;
  // Masses in atomic mass units become MeV; any other unit leaves them.
  Term f = holds(unit == "u") ? Term(U_MEV) : Term(1.0);
  return outputs(computed<decay_products>(M, m1, m2, f).outputs);
}

ov::PyResult nuclear_reaction_threshold_body(Term m_a, Term m_X, Term m_Y, Term m_b) {
  Body body;
  const std::array<ov::Value, 4> masses{m_a.value(), m_X.value(), m_Y.value(), m_b.value()};
  Term lightest = ov::builtin_min_max(masses, false);
  refuse_when(lightest < 0 || m_X <= 0, "masses must be non-negative and the target mass positive");
  return outputs(computed<reaction>(m_a, m_X, m_Y, m_b).outputs);
}

}  // namespace brellan
