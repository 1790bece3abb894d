// Wigner's small-d matrix element
//
//   d^j_{m'm}(b) = sqrt((j+m')! (j-m')! (j+m)! (j-m)!)
//                  * sum_k (-1)^(m'-m+k) cos(b/2)^(2j+m-m'-2k) sin(b/2)^(m'-m+2k)
//                          / ((j+m-k)! k! (m'-m+k)! (j-m'-k)!)
//
// with the quantum numbers as exact halves, the cosine, sine, powers and sum
// at 40 digits and the factorials as doubles.
#include <cstdint>
#include <span>
#include <utility>

#include "brellan/exact.h"
#include "brellan/qubits/gates_ops.h"
#include "brellan/qubits/spin.h"
#include "engine/numlib/library.h"
#include "engine/script/math.h"

namespace brellan {

namespace {

using ov::Value;
using exact::add_to;
using exact::half_whole;
using exact::whole;

const char* const kQuantumNumbers = "need j >= 0, |m|, |m'| <= j with j - m and j - m' whole";

ov::PyResult mp_function(std::string_view name, const Value& x) { return ov::mpmath_call(name, std::span(&x, 1)); }
ov::PyResult mp_cos(const Value& x) { return mp_function("cos", x); }
ov::PyResult mp_sin(const Value& x) { return mp_function("sin", x); }
ov::PyResult mp_sqrt(const Value& x) { return mp_function("sqrt", x); }

template <notation::TermLike A>
auto mp_cos_of(A&& x) {
  return notation::unary<notation::Call<&mp_cos>>(std::forward<A>(x));
}
template <notation::TermLike A>
auto mp_sin_of(A&& x) {
  return notation::unary<notation::Call<&mp_sin>>(std::forward<A>(x));
}
template <notation::TermLike A>
auto mp_sqrt_of(A&& x) {
  return notation::unary<notation::Call<&mp_sqrt>>(std::forward<A>(x));
}
// n! as the double Gamma(n + 1), whatever the working precision.
ov::F64Result gamma_of_next(double n) { return ov::gamma_f64(n + 1.0); }
template <notation::TermLike A>
auto f(A&& n) {
  return on_double<&gamma_of_next>(std::forward<A>(n));
}

// Whether a factorial argument of the pass is negative; all four are tested.
bool any_negative(const Term (&q)[4]) {
  bool negative = false;
  for (const Term& x : q) negative = holds(x < 0) || negative;
  return negative;
}

// The terms of Wigner's sum, added to a 40-digit zero.
Term wigner_sum(const Term& J, const Term& MP, const Term& M, const Term& c, const Term& s) {
  Body body;
  Term total = mpf(Term(0));
  Term mu = int_of(MP - M);
  const std::int64_t K = machine_int(2 * int_of(J) + 2).value_or(0);
  for (std::int64_t i = 0; i < K && !Body::halted(); ++i) {
    Term k = Term(Value::from_int(i));
    const Term q[4] = {int_of(J + M) - k, k, mu + k, int_of(J - MP) - k};
    if (any_negative(q)) continue;
    Term sign = pow(-Term(1), mu + k);
    Term e1 = int_of(2 * J) + int_of(M - MP) - 2 * k;
    Term e2 = mu + 2 * k;
    Term numerator = sign * pow(c, e1) * pow(s, e2);
    Term denominator = f(q[0]) * f(q[1]) * f(q[2]) * f(q[3]);
    total = add_to(total, numerator / denominator);
  }
  return result(total);
}

// The element as a double. The working precision is 40 digits inside and
// back at its value on entry once this returns, on every way out.
Term wigner_element(const Term& J, const Term& MP, const Term& M, const Term& beta) {
  Body body;
  PrecisionRegion digits("workdps", 40);
  Term B = mpf(beta);
  Term c = mp_cos_of(B / 2);
  Term s = mp_sin_of(B / 2);
  Term F = f(int_of(J + MP)) * f(int_of(J - MP)) * f(int_of(J + M)) * f(int_of(J - M));
  Term pref = mp_sqrt_of(F);
  Term total = wigner_sum(J, MP, M, c, s);
  return result(to_float(pref * total));
}

}  // namespace

ov::PyResult spin_rotation_wigner_d_body(Term j, Term mp, Term m, Term beta) {
  Body body;
  Term J = half_whole(j, "j");
  Term M = half_whole(m, "m");
  Term MP = half_whole(mp, "mp");
  refuse_when(J < 0 || J < abs(M) || J < abs(MP) || !whole(J - M) || !whole(J - MP), kQuantumNumbers);
  refuse_when(20 < J, "j must be at most 20");
  Term d = gates::chop(wigner_element(J, MP, M, beta));
  return outputs({{"d", d}, {"probability", d * d}});
}

}  // namespace brellan
