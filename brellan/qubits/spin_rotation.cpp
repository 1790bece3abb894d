// Wigner's small-d matrix element
//
//   d^j_{m'm}(b) = sqrt((j+m')! (j-m')! (j+m)! (j-m)!)
//                  * sum_k (-1)^(m'-m+k) cos(b/2)^(2j+m-m'-2k) sin(b/2)^(m'-m+2k)
//                          / ((j+m-k)! k! (m'-m+k)! (j-m'-k)!)
//
// with the quantum numbers as exact halves, the factorials exact, and the
// cosine, sine, powers and sum at 40 digits. The sum then leaves no
// rounding of its own that could reach a double; what it cannot know is
// the rounding of beta itself (180 degrees is not a double), so an element
// of at most 1e-12 is shown as 0 only where that rounding alone could make
// it. An angle typed beyond the doubles has no such rounding; it is halved
// with every bit it is held with, and the cosine and sine reduce it as it is.

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

#include "brellan/shared/exact.h"
#include "brellan/shared/rerun.h"
#include "brellan/qubits/gates_ops.h"
#include "brellan/qubits/mp_functions.h"
#include "brellan/qubits/phase.h"
#include "brellan/qubits/spin.h"

namespace brellan {

namespace {

using ov::Value;
using exact::add_to;
using exact::half_whole;
using exact::whole;

// The digits of the cosine, sine, powers and sum: the sum's own rounding
// stays far below a double's.
constexpr int kWignerDigits = 40;
// The same as bits (the precision "workdps" 40 sets).
constexpr long kWignerBits = 136;

const char* const kQuantumNumbers = "need j >= 0, |m|, |m'| <= j with j - m and j - m' whole";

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
// the sign and the exponents of the cosine and the sine, added to a
// 40-digit zero and multiplied by the square root of the four factorials.
template <class Numerator>
Term wigner_sum(const Element& e, Numerator numerator) {
  Body body;
  Term total = mpf(Term(0));
  Term mu = int_of(e.MP - e.M);
  const std::int64_t K = machine_int(2 * int_of(e.J) + 2).value_or(0);
  for (std::int64_t i = 0; i < K && !Body::halted(); ++i) {
    Term k = Term(Value::from_int(i));
    const Term q[4] = {int_of(e.J + e.M) - k, k, mu + k, int_of(e.J - e.MP) - k};
    if (any_negative(q)) continue;
    Term sign = pow(-Term(1), mu + k);
    Term e1 = int_of(2 * e.J) + int_of(e.M - e.MP) - 2 * k;
    Term e2 = mu + 2 * k;
    Term term = numerator(sign, e1, e2) /
                (exact::fact(q[0]) * exact::fact(q[1]) * exact::fact(q[2]) * exact::fact(q[3]));
    total = add_to(total, term);
  }
  Term F = exact::fact(int_of(e.J + e.MP)) * exact::fact(int_of(e.J - e.MP)) * exact::fact(int_of(e.J + e.M)) *
           exact::fact(int_of(e.J - e.M));
  return result(mpfn::of<&mpfn::sqrt>(F) * total);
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

// beta/2 exactly: at no fewer bits than beta is held with (an angle typed
// beyond the doubles has more than 40 digits before its point). The
// working precision is back at its value on entry once this returns.
Term half_angle(const Term& beta) {
  Body body;
  PrecisionRegion bits("workprec", phases::workprec(std::max(kWignerBits, phases::held_bits(beta))));
  return result(mpf(beta) / 2);
}

// Whether beta lies within the doubles, where its own rounding can make a
// small element (one typed beyond them is exact as typed).
bool rounded_angle(const Term& beta) {
  return !is_wide(beta) || holds(abs(beta) <= std::numeric_limits<double>::max());
}

// The element as a double, and 0.0 where it is at most 1e-12 and within the
// rounding of beta, which moves it by |beta d'(beta)| units of the last place.
// The working precision is 40 digits inside and back at its value on entry
// once this returns, on every way out.
Term wigner_element(const Term& J, const Term& MP, const Term& M, const Term& beta) {
  Body body;
  PrecisionRegion digits("workdps", kWignerDigits);
  Term B = half_angle(beta);
  Term c = mpfn::of<&mpfn::cos>(B);
  Term s = mpfn::of<&mpfn::sin>(B);
  const Element e{J, MP, M, c, s};
  Term d = rerun::narrowed(element(e));
  if (!holds(abs(d) <= 1e-12) || !rounded_angle(beta)) return result(d);
  Term reach = beta * to_float(slope(e));
  return result(gates::within_rounding(d, reach) ? Term(0.0) : d);
}

}  // namespace

ov::PyResult spin_rotation_wigner_d_body(Term j, Term mp, Term m, Term beta) {
  Body body;
  Term J = half_whole(j, "j");
  Term M = half_whole(m, "m");
  Term MP = half_whole(mp, "mp");
  refuse_when(J < 0 || J < abs(M) || J < abs(MP) || !whole(J - M) || !whole(J - MP), kQuantumNumbers);
  refuse_when(20 < J, "j must be at most 20");
  phases::refuse_too_large(beta);
  Term d = wigner_element(J, MP, M, beta);
  return outputs({{"d", d}, {"probability", d * d}});
}

}  // namespace brellan
