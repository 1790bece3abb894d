// Invariant mass of two particles and the centre-of-mass energy of a
// fixed-target collision, in natural units (GeV, c = 1).
#include <array>
#include <vector>

#include "brellan/shared/body_ops.h"
#include "brellan/shared/checks.h"
#include "brellan/relativity/procedures.h"
#include "brellan/shared/run_state.h"

namespace brellan {

namespace {

// A vector of three numbers, component by component, each with its bound.
using Vector3 = std::array<Term, 3>;

// The components of a vector: a List or Tuple of three or more items is
// weighed once for all of them; any other value is subscripted as the
// runtime subscripts it.
Vector3 components(const Term& v) {
  if (v.ok() && (v.value().is_list() || v.value().is_tuple()) && v.value().seq_items().size() >= 3) {
    const std::vector<ov::Value>& xs = v.value().seq_items();
    const bound::ItemBounds bounds(v.radius(), v.value());
    return {Term(xs[0], bounds.of(xs[0])), Term(xs[1], bounds.of(xs[1])), Term(xs[2], bounds.of(xs[2]))};
  }
  return {item(v, 0), item(v, 1), item(v, 2)};
}

// The length of a vector, as hypot(hypot(x, y), z): no square leaves the
// doubles, and a component that is zero adds nothing to the bound. It
// charges the three products x * x the stated sum of squares takes (its sum
// charges none).
Term magnitude(const Vector3& v) {
  if (Body::halted() || !charge_operations(3)) return Term::stand_in();
  return hypot(hypot(v[0], v[1]), v[2]);
}

// Refuses particle i (1 or 2) unless 0 < E and E >= |p| (1 - 1e-12).
void check_particle(int i, const Term& E, const Vector3& p) {
  static const char* const kNeeds[] = {"particle 1 needs E >= |p| (a real, non-negative mass)",
                                       "particle 2 needs E >= |p| (a real, non-negative mass)"};
  Term mag = magnitude(p);
  refuse_when(E <= 0 || E < mag * (Term(1) - 1e-12), kNeeds[i - 1]);
}

// M, P, beta_cm and gamma_cm of two particles, after their checks. A pair
// nearly without mass loses E - P to its terms' rounding: the bounds say so,
// and the route forms it again from the inputs on more digits. The total
// momentum is summed component by component, each sum with its own bound.
Computed<4> pair_of(const Term& E1, const Term& v1, const Term& E2, const Term& v2) {
  const Vector3 p1 = components(v1), p2 = components(v2);
  check_particle(1, E1, p1);
  check_particle(2, E2, p2);
  Term E = E1 + E2;
  Term P = magnitude({p1[0] + p2[0], p1[1] + p2[1], p1[2] + p2[2]});
  Term M2 = (E - P) * (E + P);
  refuse_when(M2 <= 0, "the pair has no rest frame (zero invariant mass)");
  // sqrt(M2) is taken once for M and again for gamma_cm.
  return {{{"M", sqrt(M2)}, {"P", P}, {"beta_cm", P / E}, {"gamma_cm", E / sqrt(M2)}}};
}

// sqrt_s, available, beta_cm and gamma_cm of a beam m1, E1 on a target m2.
Computed<4> collision(const Term& m1, const Term& E1, const Term& m2) {
  Term s = m1 * m1 + m2 * m2 + 2 * E1 * m2;
  Term sqrt_s = sqrt(s);
  Term p2 = (E1 - m1) * (E1 + m1);
  Term p = sqrt(p2);
  // E1 + m2 is formed once for beta_cm and again for gamma_cm.
  Computed<4> out{{{"sqrt_s", sqrt_s},
                   {"available", sqrt_s - m1 - m2},
                   {"beta_cm", p / (E1 + m2)},
                   {"gamma_cm", (E1 + m2) / sqrt_s}}};
  // Below a quarter of sqrt_s the available energy is a difference of
  // nearly equal numbers; it equals 2 m2 (E1 - m1) / (sqrt_s + m1 + m2),
  // which is not.
  Term& available = out.outputs[1].value;
  if (choice_double(available) < 0.25 * choice_double(sqrt_s))
    available = 2 * m2 * (E1 - m1) / (sqrt_s + m1 + m2);
  return out;
}

}  // namespace

ov::PyResult invariant_mass_body(const Term& E1, const Term& p1, const Term& E2, const Term& p2) {
  Body body;
  Term v1(read_vector3(p1.value(), literal_str("p1")), p1.bound());
  Term v2(read_vector3(p2.value(), literal_str("p2")), p2.bound());
  return outputs(pair_of(E1, v1, E2, v2).outputs);
}

ov::PyResult fixed_target_cm_energy_body(const Term& m1, const Term& E1, const Term& m2) {
  Body body;
  refuse_when(m1 < 0 || m2 <= 0 || E1 < m1 || E1 <= 0,
              "masses must be non-negative (target positive) and the beam energy at least the beam mass");
  return outputs(collision(m1, E1, m2).outputs);
}

}  // namespace brellan
