// The Clebsch-Gordan coefficient by Racah's closed formula, entirely in exact
// rational arithmetic: the coefficient is returned as its sign and its exact
// square, and the callers take the one square root.
#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "brellan/shared/exact.h"
#include "brellan/atomic/angular_momentum.h"
#include "engine/script/arith.h"
#include "engine/script/builtins.h"
#include "engine/script/fraction.h"
#include "engine/script/math.h"
#include "engine/script/worklimit.h"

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

// ---- Racah's formula --------------------------------------------------------------
//
// Every value of Racah's formula is a whole number or a fraction: the
// formula is exact, so the coefficient carries one bound for the whole of
// it (an exact value's), where the notation would reckon the same bound for
// each of its steps. Its sums of the quantum numbers are whole numbers, made
// on machine integers of twice the numbers; each of their additions and
// subtractions is charged the unit of work the runtime's would be on the
// exact numbers. Its factorials, products and quotients are the runtime's
// own operations on the values as they are, from the left; the first error
// ends the formula.

using ov::PyResult;
using ov::Value;

// Twice the six numbers of a coefficient (each an exact multiple of one
// half, far inside 64 bits below the largest j the callers take).
struct Doubled {
  std::int64_t j1, m1, j2, m2, J, M;
};

// Twice an exact multiple of one half, as a machine integer.
ov::PyResultOf<std::int64_t> doubled(const Value& x) {
  OV_TRY(Value n, ov::attr_numerator(x));
  OV_TRY(Value d, ov::attr_denominator(x));
  OV_TRY(const std::int64_t numerator, ov::value_to_i64(n));
  OV_TRY(const std::int64_t denominator, ov::value_to_i64(d));
  return numerator * (2 / denominator);
}

// The whole number `half_of_twice` / 2 that a sum of the numbers makes with
// `steps` additions and subtractions, each charged its unit of work.
PyResult whole_sum(std::int64_t half_of_twice, std::uint64_t steps) {
  if (!ov::charge_work(steps)) return ov::work_limit_error();
  return Value::from_int(half_of_twice / 2);
}

// n! of a whole number n (or n's error).
PyResult factorial_of(const PyResult& n) { return n.ok() ? ov::math_factorial(n.value()) : n; }

// Fraction(n, d).
PyResult ratio(const Value& n, const Value& d) {
  const Value args[2] = {n, d};
  return ov::builtin_fraction(args);
}

// A product formed from the left, each factor computed when the product
// before it stands: the first error ends it.
class LeftProduct {
 public:
  explicit LeftProduct(PyResult first) : r_(std::move(first)) {}
  // The product times factor() (a PyResult).
  template <class Factor>
  LeftProduct& times(Factor factor) {
    if (!r_.ok()) return *this;
    const PyResult f = factor();
    r_ = f.ok() ? ov::value_mul(r_.value(), f.value()) : f;
    return *this;
  }
  PyResult take() { return std::move(r_); }

 private:
  PyResult r_;
};

// The prefactor (2J + 1) (J + j1 - j2)! (J - j1 + j2)! (j1 + j2 - J)! /
// (j1 + j2 + J + 1)! times the six factorials of the projections. 2J + 1
// is whole: its numerator, over its denominator 1.
PyResult racah_prefactor(const Doubled& q) {
  OV_TRY(Value a, whole_sum(2 * (q.J + 1), 2));
  OV_TRY(Value top, LeftProduct(a)
                        .times([&] { return factorial_of(whole_sum(q.J + q.j1 - q.j2, 2)); })
                        .times([&] { return factorial_of(whole_sum(q.J - q.j1 + q.j2, 2)); })
                        .times([&] { return factorial_of(whole_sum(q.j1 + q.j2 - q.J, 2)); })
                        .take());
  OV_TRY(Value bottom, LeftProduct(Value::from_int(1))
                           .times([&] { return factorial_of(whole_sum(q.j1 + q.j2 + q.J + 2, 3)); })
                           .take());
  OV_TRY(Value P, ratio(top, bottom));
  OV_TRY(Value Q, LeftProduct(factorial_of(whole_sum(q.J + q.M, 1)))
                      .times([&] { return factorial_of(whole_sum(q.J - q.M, 1)); })
                      .times([&] { return factorial_of(whole_sum(q.j1 - q.m1, 1)); })
                      .times([&] { return factorial_of(whole_sum(q.j1 + q.m1, 1)); })
                      .times([&] { return factorial_of(whole_sum(q.j2 - q.m2, 1)); })
                      .times([&] { return factorial_of(whole_sum(q.j2 + q.m2, 1)); })
                      .take());
  return ov::value_mul(P, Q);
}

// The six factorial arguments of the term k of the sum are k, a1 - k,
// a2 - k, a3 - k, a4 + k and a5 + k; these are the a's: j1 + j2 - J,
// j1 - m1, j2 + m2, J - j2 + m1 and J - j1 - m2, whose eight additions and
// subtractions are charged.
struct RacahArgs {
  std::int64_t a1, a2, a3, a4, a5;
};

ov::PyResultOf<RacahArgs> racah_args(const Doubled& q) {
  if (!ov::charge_work(8)) return ov::work_limit_error();
  return RacahArgs{(q.j1 + q.j2 - q.J) / 2, (q.j1 - q.m1) / 2, (q.j2 + q.m2) / 2, (q.J - q.j2 + q.m1) / 2,
                   (q.J - q.j1 - q.m2) / 2};
}

Value integer(std::int64_t n) { return Value::from_int(n); }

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
PyResult racah_sum(const Doubled& q) {
  OV_TRY(const RacahArgs a, racah_args(q));
  const std::int64_t k0 = std::max<std::int64_t>({0, -a.a4, -a.a5});
  const std::int64_t k1 = std::min({a.a1, a.a2, a.a3});
  if (k1 < k0) {
    const Value zero[1] = {integer(0)};
    return ov::builtin_fraction(zero);
  }
  const Value n1 = integer(a.a2 + a.a4), n2 = integer(a.a3 + a.a5);
  OV_TRY(Value B, LeftProduct(ov::math_comb(integer(a.a1), integer(k0)))
                      .times([&] { return ov::math_comb(n1, integer(a.a2 - k0)); })
                      .times([&] { return ov::math_comb(n2, integer(a.a3 - k0)); })
                      .take());
  OV_TRY(Value T, k0 % 2 == 0 ? PyResult(B) : ov::unary_minus(B));
  for (std::int64_t k = k0; k < k1; ++k) {
    const Value p = integer((a.a1 - k) * (a.a2 - k) * (a.a3 - k));
    const Value d = integer((k + 1) * (a.a4 + k + 1) * (a.a5 + k + 1));
    OV_TRY(Value Bp, ov::value_mul(B, p));
    OV_TRY(Value quotient, ratio(Bp, d));
    OV_TRY(B, ov::builtin_int(quotient));
    OV_TRY(T, (k + 1) % 2 == 0 ? ov::value_add(T, B) : ov::value_sub(T, B));
  }
  OV_TRY(Value W, LeftProduct(ov::math_factorial(integer(a.a1)))
                      .times([&] { return ov::math_factorial(n1); })
                      .times([&] { return ov::math_factorial(n2); })
                      .take());
  return ratio(T, W);
}

// Twice the six numbers, each an exact multiple of one half.
ov::PyResultOf<Doubled> doubled_numbers(const std::array<const Term*, 6>& numbers) {
  std::int64_t twice[6];
  for (std::size_t i = 0; i < 6; ++i) {
    OV_TRY(twice[i], doubled(numbers[i]->value()));
  }
  return Doubled{twice[0], twice[1], twice[2], twice[3], twice[4], twice[5]};
}

// An exact formula of the numbers as a step of the running body: its
// value, exact; nothing runs once the body has failed, and the formula's
// error is the body's.
Term exact_step(const std::optional<Doubled>& numbers, PyResult (*formula)(const Doubled&)) {
  if (!numbers || Body::halted()) return Term::stand_in();
  return Term(formula(*numbers), 0.0);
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
  const std::optional<Doubled> numbers = plain_step([&] { return doubled_numbers({&j1, &m1, &j2, &m2, &J, &M}); });
  Term P = exact_step(numbers, racah_prefactor);
  Term S = exact_step(numbers, racah_sum);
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
