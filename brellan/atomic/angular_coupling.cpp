// The Clebsch-Gordan coefficient by Racah's closed formula, entirely in exact
// rational arithmetic: the coefficient is returned as its sign and its exact
// square, and the callers take the one square root.
#include <cstdint>
#include <string>

#include "brellan/atomic/angular_exact.h"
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

// The Tuple (a, b).
Term tuple_of(const Term& a, const Term& b) {
  if (Body::halted()) return Term::stand_in();
  return Term(ov::tuple_from_vec({a.value(), b.value()}));
}

// An Int as a 64-bit count; an error is the body's.
std::int64_t count_of(const Term& n) {
  if (Body::halted()) return 0;
  ov::PyResultOf<std::int64_t> r = ov::value_to_i64(n.value());
  if (r.ok()) return r.value();
  Body::fail(r.error());
  return 0;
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

// S + (-1)^k / D_k for the term k of the sum, or S itself when one of the six
// factorial arguments is negative.
Term add_racah_term(const Term& S, std::int64_t k_int, const Term& j1, const Term& m1, const Term& j2,
                    const Term& m2, const Term& J) {
  Body body;
  const Term k = ov::Value::from_int(k_int);
  const Term a0 = k;
  const Term a1 = j1 + j2 - J - k;
  const Term a2 = j1 - m1 - k;
  const Term a3 = j2 + m2 - k;
  const Term a4 = J - j2 + m1 + k;
  const Term a5 = J - j1 - m2 + k;
  if (holds(a0 < 0 || a1 < 0 || a2 < 0 || a3 < 0 || a4 < 0 || a5 < 0)) return S;
  Term D = 1 * fact(a0) * fact(a1) * fact(a2) * fact(a3) * fact(a4) * fact(a5);
  return add_to(S, fraction(pow(-1, k), D));
}

// The sum over k = 0 ... j1 + j2 - J of (-1)^k / D_k.
Term racah_sum(const Term& j1, const Term& m1, const Term& j2, const Term& m2, const Term& J) {
  Body body;
  Term S = fraction(Term(0));
  Term n = int_of(j1 + j2 - J) + 1;
  const std::int64_t stop = count_of(n);
  for (std::int64_t k = 0; k < stop && !Body::halted(); ++k) S = add_racah_term(S, k, j1, m1, j2, m2, J);
  return S;
}

}  // namespace

ov::PyResult whole_factorial(const ov::Value& x) {
  if (Body::halted()) return Body::first_error();
  OV_TRY(ov::Value n, ov::builtin_int(x));
  return ov::math_factorial(n);
}

ov::PyResult angular_momentum_coupling(const Term& j1_in, const Term& m1_in, const Term& j2_in,
                                       const Term& m2_in, const Term& J_in, const Term& M_in) {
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
    return result(tuple_of(1, fraction(Term(0))));
  Term P = racah_prefactor(j1, m1, j2, m2, J, M);
  Term S = racah_sum(j1, m1, j2, m2, J);
  Term sign = holds(0 <= S) ? 1 : -1;
  Term square = (P * S) * S;
  return result(tuple_of(sign, square));
}

}  // namespace brellan
