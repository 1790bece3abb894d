// Wigner's small-d matrix element
//
//   d^j_{m'm}(b) = sqrt((j+m')! (j-m')! (j+m)! (j-m)!)
//                  * sum_k (-1)^(m'-m+k) cos(b/2)^(2j+m-m'-2k) sin(b/2)^(m'-m+2k)
//                          / ((j+m-k)! k! (m'-m+k)! (j-m'-k)!)
//
// with the quantum numbers as exact halves and the factorials exact. The
// terms of a large j cancel strongly; their bounds say so, and the route
// forms the sum again on more digits. An element of at most 1e-12 is shown
// as 0 only where the rounding of a double beta alone could make it.

#include <cstdint>

#include "brellan/shared/exact.h"
#include "brellan/qubits/gates_ops.h"
#include "brellan/qubits/spin.h"

namespace brellan {

namespace {

using exact::half_whole;
using exact::whole;

const char* const kQuantumNumbers = "need j >= 0, |m|, |m'| <= j with j - m and j - m' whole";
constexpr double kLargestDouble = 1.7976931348623157e308;

// Whether a factorial argument of the pass is negative; all four are tested.
bool any_negative(const Term (&q)[4]) {
  bool negative = false;
  for (const Term& x : q) negative = holds(x < 0) || negative;
  return negative;
}

// The quantum numbers and the half-angle factors of one element.
struct Element {
  const Term &J, &MP, &M, &c, &s;
};

// Wigner's sum with each numerator made by `numerator(sign, e1, e2)` from
// the sign and the exponents of the cosine and the sine, times the square
// root of the four factorials. The factorials are exact whole numbers, each
// taken as a number of the run once.
template <class Numerator>
Term wigner_sum(const Element& e, Numerator numerator) {
  Body body;
  Term total = 0;
  Term mu = int_of(e.MP - e.M);
  const std::int64_t K = machine_int(2 * int_of(e.J) + 2).value_or(0);
  for (std::int64_t i = 0; i < K && !Body::halted(); ++i) {
    Term k = Term(ov::Value::from_int(i));
    const Term q[4] = {int_of(e.J + e.M) - k, k, mu + k, int_of(e.J - e.MP) - k};
    if (any_negative(q)) continue;
    Term sign = pow(-Term(1), mu + k);
    Term e1 = int_of(2 * e.J) + int_of(e.M - e.MP) - 2 * k;
    Term e2 = mu + 2 * k;
    Term term = numerator(sign, e1, e2) /
                mpf(exact::fact(q[0]) * exact::fact(q[1]) * exact::fact(q[2]) * exact::fact(q[3]));
    total = total + term;
  }
  Term F = exact::fact(int_of(e.J + e.MP)) * exact::fact(int_of(e.J - e.MP)) * exact::fact(int_of(e.J + e.M)) *
           exact::fact(int_of(e.J - e.M));
  return result(sqrt(mpf(F)) * total);
}

// d(beta).
Term element(const Element& e) {
  return wigner_sum(e, [&](const Term& sign, const Term& e1, const Term& e2) {
    return Term(sign * pow(e.c, e1) * pow(e.s, e2));
  });
}

// d'(beta): each power c^e1 s^e2 has the slope (e2 c^(e1+1) s^(e2-1) - e1 c^(e1-1) s^(e2+1))/2.
Term slope(const Element& e) {
  return wigner_sum(e, [&](const Term& sign, const Term& e1, const Term& e2) {
    Term rising = holds(e2 == 0) ? Term(0) : Term(e2 * pow(e.c, e1 + 1) * pow(e.s, e2 - 1));
    Term falling = holds(e1 == 0) ? Term(0) : Term(e1 * pow(e.c, e1 - 1) * pow(e.s, e2 + 1));
    return Term(sign * (rising - falling) / 2);
  });
}

// The element, and 0.0 where it is at most 1e-12 and within the rounding of
// a double beta, which moves it by |beta d'(beta)| units of the last place
// (an angle beyond the doubles is no double's rounding).
Term wigner_element(const Term& J, const Term& MP, const Term& M, const Term& beta) {
  Body body;
  Term B = beta / 2;
  Term c = cos(B);
  Term s = sin(B);
  const Element e{J, MP, M, c, s};
  Term d = element(e);
  if (!holds(abs(beta) <= kLargestDouble)) return result(d);
  return result(gates::zero_within_rounding(d, [&] { return Term(beta * slope(e)); }));
}

}  // namespace

ov::PyResult spin_rotation_wigner_d_body(const Term& j, const Term& mp, const Term& m, const Term& beta) {
  Body body;
  Term J = half_whole(j, "j");
  Term M = half_whole(m, "m");
  Term MP = half_whole(mp, "mp");
  refuse_when(J < 0 || J < abs(M) || J < abs(MP) || !whole(J - M) || !whole(J - MP), kQuantumNumbers);
  refuse_when(20 < J, "j must be at most 20");
  Term d = wigner_element(J, MP, M, beta);
  return outputs({{"d", d}, {"probability", d * d}});
}

}  // namespace brellan
