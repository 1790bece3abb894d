// The Clebsch-Gordan coefficient by Racah's closed formula, entirely in exact
// rational arithmetic: the coefficient is returned as its sign and its exact
// square, and the callers take the one square root.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string>

#include "brellan/shared/exact.h"
#include "brellan/atomic/angular_momentum.h"

namespace brellan {

using namespace exact;

namespace {

// "need j1 >= 0, |m1| <= j1 and j1 - m1 a whole number" for the label "1".
std::string range_message(const std::string& l) {
  return "need j" + l + " >= 0, |m" + l + "| <= j" + l + " and j" + l + " - m" + l + " a whole number";
}

// Refuses a pair unless j >= 0, |m| <= j and j - m is whole, tested in this
// order.
void require_pair(const Term& j, const Term& m, const char* label) {
  refuse_when(j < 0 || j < abs(m) || !whole(j - m), range_message(label));
}

// "{name} must be at most {largest}" unless j <= largest.
void require_at_most(const Term& j, int largest, const char* name) {
  char digits[16];
  const auto end = std::to_chars(digits, digits + sizeof digits, largest).ptr;
  refuse_when(largest < j, std::string(name) + " must be at most " + std::string(digits, end));
}

// The Tuple (a, b).
Term tuple_of(const Term& a, const Term& b) {
  if (Body::halted()) return Term::stand_in();
  return Term(ov::tuple_from_vec({a.value(), b.value()}));
}

// The prefactor (2J + 1) (J + j1 - j2)! (J - j1 + j2)! (j1 + j2 - J)! /
// (j1 + j2 + J + 1)! times the six factorials of the projections.
Term racah_prefactor(const Term& j1, const Term& m1, const Term& j2, const Term& m2, const Term& J,
                     const Term& M) {
  Body body;
  Term two_J_plus_1 = 2 * J + 1;
  Term a = numerator(two_J_plus_1);
  Term b = denominator(two_J_plus_1);
  Term P = fraction(a * fact(J + j1 - j2) * fact(J - j1 + j2) * fact(j1 + j2 - J), b * fact(j1 + j2 + J + 1));
  Term Q = fact(J + M) * fact(J - M) * fact(j1 - m1) * fact(j1 + m1) * fact(j2 - m2) * fact(j2 + m2);
  return P * Q;
}

// The six factorial arguments of the term k of the sum are k, a1 - k,
// a2 - k, a3 - k, a4 + k and a5 + k; these are the a's.
struct RacahArgs {
  std::int64_t a1, a2, a3, a4, a5;
};

RacahArgs racah_args(const Term& j1, const Term& m1, const Term& j2, const Term& m2, const Term& J) {
  Body body;
  // In braces, so from the left; 0 where the body has failed.
  return {machine_int(int_of(j1 + j2 - J)).value_or(0), machine_int(int_of(j1 - m1)).value_or(0),
          machine_int(int_of(j2 + m2)).value_or(0), machine_int(int_of(J - j2 + m1)).value_or(0),
          machine_int(int_of(J - j1 - m2)).value_or(0)};
}

// The whole number n as an Int.
Term int_term(std::int64_t n) { return ov::Value::from_int(n); }

// The sum over k of (-1)^k / D_k, D_k = k! (a1 - k)! (a2 - k)! (a3 - k)!
// (a4 + k)! (a5 + k)!, over the k whose six arguments are all >= 0:
// k0 = max(0, -a4, -a5) ... k1 = min(a1, a2, a3). With
// W = a1! (a2 + a4)! (a3 + a5)!, each B_k = W / D_k is the whole number
// C(a1, k) C(a2 + a4, a2 - k) C(a3 + a5, a3 - k), and B_k+1 is B_k times
// p_k / q_k, p_k = (a1 - k)(a2 - k)(a3 - k) and
// q_k = (k + 1)(a4 + k + 1)(a5 + k + 1), an exact division. The sum is then
// the whole sum of the (-1)^k B_k over W: each step costs a product and a
// quotient of a whole number by a small one, where each term afresh would
// cost six large factorials. Below the largest j the callers take, p_k and
// q_k are far inside 64 bits.
Term racah_sum(const Term& j1, const Term& m1, const Term& j2, const Term& m2, const Term& J) {
  Body body;
  const RacahArgs a = racah_args(j1, m1, j2, m2, J);
  const std::int64_t k0 = std::max<std::int64_t>({0, -a.a4, -a.a5});
  const std::int64_t k1 = std::min({a.a1, a.a2, a.a3});
  if (Body::halted() || k1 < k0) return fraction(Term(0));
  const Term n1 = int_term(a.a2 + a.a4);
  const Term n2 = int_term(a.a3 + a.a5);
  Term B = comb(int_term(a.a1), int_term(k0)) * comb(n1, int_term(a.a2 - k0)) * comb(n2, int_term(a.a3 - k0));
  Term T = k0 % 2 == 0 ? B : Term(-B);
  for (std::int64_t k = k0; k < k1 && !Body::halted(); ++k) {
    const Term p = int_term((a.a1 - k) * (a.a2 - k) * (a.a3 - k));
    const Term q = int_term((k + 1) * (a.a4 + k + 1) * (a.a5 + k + 1));
    B = int_of(fraction(B * p, q));
    T = (k + 1) % 2 == 0 ? Term(T + B) : Term(T - B);
  }
  Term W = fact(int_term(a.a1)) * fact(n1) * fact(n2);
  return fraction(T, W);
}

}  // namespace

Term coupling_coefficient(const Term& j1_in, const Term& m1_in, const Term& j2_in, const Term& m2_in,
                          const Term& J_in, const Term& M_in, int largest_j) {
  Body body;
  Term j1 = half_whole(j1_in, "j1");
  Term m1 = half_whole(m1_in, "m1");
  Term j2 = half_whole(j2_in, "j2");
  Term m2 = half_whole(m2_in, "m2");
  Term J = half_whole(J_in, "J");
  Term M = half_whole(M_in, "M");
  require_pair(j1, m1, "1");
  require_pair(j2, m2, "2");
  require_pair(J, M, "");
  // The selection rules: a vanishing coefficient is the exact zero.
  if (holds(!(m1 + m2 == M) || J < abs(j1 - j2) || j1 + j2 < J || !whole(j1 + j2 - J)))
    return tuple_of(1, fraction(Term(0)));
  // The cost, and the length of the exact square, grow with j1 and j2.
  require_at_most(j1, largest_j, "j1");
  require_at_most(j2, largest_j, "j2");
  Term P = racah_prefactor(j1, m1, j2, m2, J, M);
  Term S = racah_sum(j1, m1, j2, m2, J);
  Term sign = holds(0 <= S) ? 1 : -1;
  Term square = (P * S) * S;
  return tuple_of(sign, square);
}

ov::PyResult angular_momentum_coupling(const Term& j1, const Term& m1, const Term& j2, const Term& m2,
                                       const Term& J, const Term& M, int largest_j) {
  Body body;
  return as_result(coupling_coefficient(j1, m1, j2, m2, J, M, largest_j));
}

}  // namespace brellan
