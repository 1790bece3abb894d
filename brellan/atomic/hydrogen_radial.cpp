// Radial probabilities and expectation values of hydrogen-like bound states.
//
// With rho = 2 Z r / (n a0) the radial density r^2 R_nl^2 dr is a constant
// times rho^(2l+2) e^-rho L(rho)^2 drho, L the associated Laguerre polynomial
// of degree n - l - 1 and order 2l + 1. Term m of L^2 (the coefficient of
// rho^m) adds its coefficient times gamma(2l + 3 + m, X) to the integral up to
// X = 2 Z R / (n a0), and its coefficient times (2l + 2 + m)! to the integral
// over all radii; the normalisation cancels in the ratio. The terms alternate
// and exceed their sum by many orders of magnitude for many nodes, so the
// sums are formed at 40 significant digits.
#include "brellan/atomic/hydrogen.h"

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include <gmpxx.h>

#include "brellan/checks.h"
#include "brellan/constants.h"
#include "engine/mp/library.h"
#include "engine/mp/mpfloat.h"
#include "engine/mp/zetagamma.h"
#include "engine/script/builtins.h"
#include "engine/script/fraction.h"

namespace brellan {

namespace {

using ov::Value;

ov::PyResult to_mpf(const Value& x) { return ov::mpmath_call("mpf", std::span(&x, 1)); }
ov::PyResult mp_factorial(const Value& x) { return ov::mpmath_call("factorial", std::span(&x, 1)); }
// The lower incomplete gamma function: the integral of t^(a-1) e^-t from 0 to x.
ov::PyResult lower_gamma(const Value& a, const Value& x) {
  const Value args[3] = {a, Value::from_int(0), x};
  return ov::mpmath_call("gammainc", args);
}
ov::PyResult fraction_of(const Value& p, const Value& q) {
  const Value args[2] = {p, q};
  return ov::builtin_fraction(args);
}
ov::PyResult fraction_zero() {
  const Value args[1] = {Value::from_int(0)};
  return ov::builtin_fraction(args);
}
ov::PyResult to_float(const Value& x) { return ov::builtin_float(x); }
ov::PyResult add_in_place(const Value& a, const Value& b) { return ov::value_iadd(a, b); }

// mpf(x) at the working precision.
template <notation::TermLike A>
auto mpf(A&& x) {
  return notation::unary<notation::Call<&to_mpf>>(std::forward<A>(x));
}
// Fraction(p, q), exact and reduced.
template <class A, class B>
  requires notation::Pair<A, B>
auto fraction(A&& p, B&& q) {
  return notation::binary<notation::Call<&fraction_of>>(std::forward<A>(p), std::forward<B>(q));
}
// a += b.
template <class A, class B>
  requires notation::Pair<A, B>
auto plus_in_place(A&& a, B&& b) {
  return notation::binary<notation::Call<&add_in_place>>(std::forward<A>(a), std::forward<B>(b));
}
template <notation::TermLike A>
auto numerator(A&& x) {
  return notation::unary<notation::Call<&ov::attr_numerator>>(std::forward<A>(x));
}
template <notation::TermLike A>
auto denominator(A&& x) {
  return notation::unary<notation::Call<&ov::attr_denominator>>(std::forward<A>(x));
}
// gammainc(a, 0, x) at the working precision.
template <class A, class B>
  requires notation::Pair<A, B>
auto gammainc(A&& a, B&& x) {
  return notation::binary<notation::Call<&lower_gamma>>(std::forward<A>(a), std::forward<B>(x));
}
// x! at the working precision.
template <notation::TermLike A>
auto mp_fact(A&& x) {
  return notation::unary<notation::Call<&mp_factorial>>(std::forward<A>(x));
}
// float(x): an Mpf as the nearest double.
template <notation::TermLike A>
auto as_float(A&& x) {
  return notation::unary<notation::Call<&to_float>>(std::forward<A>(x));
}

Term int_term(std::int64_t i) { return Term(Value::from_int(i)); }

// list[index] = v.
void store(const Term& list, const Term& index, const Term& v) {
  if (Body::halted()) return;
  if (std::optional<ov::PyError> e = ov::value_setitem(list.value(), index.value(), v.value())) Body::fail(*e);
}

// The items of a List the body made.
const std::vector<Value>& items(const Term& list) { return list.value().list_items(); }

// The a_k of laguerre_coefficients for count = nr + 1 of them, straight on
// whole numbers, when n and l are whole numbers small enough that no step of
// the script's formula could refuse its numbers; each k counts as the
// formula's three operations (n + l, nr - k and the product). False
// (nothing done) otherwise.
bool laguerre_exactly(const Term& n, const Term& l, std::int64_t count, std::vector<Value>& a) {
  if (!n.value().is_small_int() || !l.value().is_small_int()) return false;
  const std::int64_t top = n.value().small_int() + l.value().small_int();
  if (top < 0 || top > 1000 || count < 1 || count > top + 1) return false;
  for (std::int64_t k = 0; k < count; ++k) {
    if (!charge_operations(3)) return true;
    mpz_class binomial, factorial_k;
    mpz_bin_uiui(binomial.get_mpz_t(), static_cast<unsigned long>(top), static_cast<unsigned long>(count - 1 - k));
    if (k % 2) binomial = -binomial;
    mpz_fac_ui(factorial_k.get_mpz_t(), static_cast<unsigned long>(k));
    a.push_back(ov::fraction_value(mpq_class(std::move(binomial), std::move(factorial_k))));
  }
  return true;
}

// a_k = (-1)^k C(n + l, nr - k) / k! for k = 0 ... nr: the coefficients of
// the Laguerre polynomial in ascending powers, exact.
Term laguerre_coefficients(const Term& n, const Term& l, const Term& nr) {
  Body body;
  if (Body::halted()) return Term::stand_in();
  Term stop = nr + 1;
  if (Body::halted()) return Term::stand_in();
  ov::PyResultOf<std::int64_t> count = ov::value_to_i64(stop.value());
  if (!count.ok()) return Term(ov::PyResult(count.error()));
  std::vector<Value> a;
  if (!laguerre_exactly(n, l, count.value(), a)) {
    for (std::int64_t i = 0; i < count.value() && !Body::halted(); ++i) {
      Term k = int_term(i);
      Term a_k = fraction(pow(-Term(1), k) * comb(n + l, nr - k), factorial(k));
      if (a_k.ok()) a.push_back(a_k.value());
    }
  }
  return result(Term(ov::list_from_vec(std::move(a))));
}

// Whether the exact products and sums of the squared coefficients stay far
// below the runtime's integer bound, so that no step of the script's sum
// could have refused them: every numerator and denominator of a together
// spans fewer bits than a quarter of the bound.
bool small_enough(const std::vector<Value>& as) {
  std::size_t bits = 0;
  for (const Value& v : as) {
    if (!v.is_fraction()) return false;
    const mpq_class& q = v.as_fraction();
    bits += mpz_sizeinbase(q.get_num_mpz_t(), 2) + mpz_sizeinbase(q.get_den_mpz_t(), 2);
  }
  return bits < ov::kMaxIntBits / 4;
}

// c_m = sum of a_i a_j over i + j = m, exact: the a_k over their common
// denominator D as whole numbers A_k, c_m = (sum of A_i A_j) / D^2 reduced.
// The same rationals the script's sum of fractions reaches, without a
// reduction per step.
std::vector<Value> squared_exactly(const std::vector<Value>& as) {
  mpz_class common = 1;
  for (const Value& v : as) mpz_lcm(common.get_mpz_t(), common.get_mpz_t(), v.as_fraction().get_den_mpz_t());
  std::vector<mpz_class> whole(as.size());
  for (std::size_t k = 0; k < as.size(); ++k) {
    const mpq_class& q = as[k].as_fraction();
    mpz_divexact(whole[k].get_mpz_t(), common.get_mpz_t(), q.get_den_mpz_t());
    whole[k] *= q.get_num();
  }
  std::vector<mpz_class> sums(as.empty() ? 0 : 2 * as.size() - 1);
  for (std::size_t i = 0; i < as.size(); ++i)
    for (std::size_t j = 0; j < as.size(); ++j)
      mpz_addmul(sums[i + j].get_mpz_t(), whole[i].get_mpz_t(), whole[j].get_mpz_t());
  const mpz_class square = common * common;
  std::vector<Value> c;
  c.reserve(sums.size());
  for (mpz_class& sum : sums) c.push_back(ov::fraction_value(mpq_class(std::move(sum), square)));
  return c;
}

// The same sums into c by the script's own operations, one pair at a time.
Term squared_by_script(const std::vector<Value>& as, const Term& c) {
  for (std::size_t i = 0; i < as.size() && !Body::halted(); ++i) {
    for (std::size_t j = 0; j < as.size() && !Body::halted(); ++j) {
      const Term at = int_term(static_cast<std::int64_t>(i + j));
      const Term before = items(c)[i + j], a_i = as[i], a_j = as[j];
      Term sum = plus_in_place(before, a_i * a_j);
      store(c, at, sum);
    }
  }
  return result(c);
}

// c_m = sum of a_i a_j over i + j = m, for m = 0 ... 2 nr: the coefficients
// of L^2, exact. Each product and each sum of the pairs counts as the
// script's operation it stands for.
Term squared_coefficients(const Term& a, const Term& nr) {
  Body body;
  if (Body::halted()) return Term::stand_in();
  Term zero = notation::apply([] { return fraction_zero(); });
  Term c = Term(ov::list_from_vec({zero.value()})) * (2 * nr + 1);
  if (Body::halted()) return Term::stand_in();
  const std::vector<Value>& as = items(a);
  if (!small_enough(as) || items(c).size() + 1 != 2 * as.size()) return squared_by_script(as, c);
  if (!charge_operations(2 * as.size() * as.size())) return result(Term::stand_in());
  return result(Term(ov::list_from_vec(squared_exactly(as))));
}

struct Probabilities {
  Term inside;
  Term outside;
};

// The running sums of inside_and_outside on multiprecision numbers, without
// a script value per step: each step rounds as the script's step does and
// is charged as the operations it stands for. Serves an Int l, an Mpf X and
// Fraction coefficients above 53 bits; false (nothing done) otherwise.
bool sums_directly(const Term& l, const Term& X, const Term& c, Term& inner, Term& total) {
  const std::uint64_t p = ov::get_precision();
  if (Body::halted() || p <= 53 || !l.value().is_small_int() || !X.value().is_mpf() || !inner.value().is_mpf() ||
      !total.value().is_mpf())
    return false;
  const std::int64_t l_int = l.value().small_int();
  if (l_int < 0 || l_int > (std::int64_t(1) << 40)) return false;
  for (const Value& c_m : items(c))
    if (!c_m.is_fraction()) return false;
  const ov::MpFloat zero = ov::mpf_from_integer(std::int64_t{0}, p);
  ov::MpFloat in = inner.value().mpf(), all = total.value().mpf();
  const std::vector<Value>& cs = items(c);
  for (std::size_t i = 0; i < cs.size(); ++i) {
    const mpq_class& c_m = cs[i].as_fraction();
    if (sgn(c_m) == 0) continue;
    // s = 2 l + 2 + m, c = mpf(numerator) / denominator, s + 1, c * gammainc,
    // +=, c * s!, +=.
    if (!charge_operations(9)) return true;
    const std::int64_t s = 2 * l_int + 2 + static_cast<std::int64_t>(i);
    const ov::MpFloat num = ov::mpf_round(ov::mpf_from_integer(c_m.get_num_mpz_t(), p), p);
    const ov::MpFloat cm = ov::mpf_arith(ov::MpArith::div, num, ov::mpf_from_integer(c_m.get_den_mpz_t(), p), p);
    ov::PyResultOf<ov::MpFloat> g = ov::gammainc_mp(ov::mpf_from_integer(s + 1, p), zero, X.value().mpf(), p);
    if (!g.ok()) {
      Body::fail(g.error());
      return true;
    }
    in = ov::mpf_arith(ov::MpArith::add, in, ov::mpf_arith(ov::MpArith::mul, cm, g.value(), p), p);
    ov::PyResult fact = ov::mpmath_factorial(Value::from_int(s));
    if (!fact.ok()) {
      Body::fail(fact.error());
      return true;
    }
    all = ov::mpf_arith(ov::MpArith::add, all, ov::mpf_arith(ov::MpArith::mul, cm, fact.value().mpf(), p), p);
  }
  inner = Term(ov::mpf_value(std::move(in)));
  total = Term(ov::mpf_value(std::move(all)));
  return true;
}

// P and 1 - P at 40 digits, as Mpf values; the working precision is raised
// for this step only.
Probabilities inside_and_outside(const Term& n, const Term& l, const Term& Z, const Term& R, const Term& c) {
  Body body;
  PrecisionRegion region("workdps", 40);
  Term X = mpf(Term(2)) * Z * mpf(R) / (n * mpf(Term(A0)));
  Term inner = mpf(Term(0));
  Term total = mpf(Term(0));
  if (!sums_directly(l, X, c, inner, total)) {
    const std::size_t terms = Body::halted() ? 0 : items(c).size();
    for (std::size_t i = 0; i < terms && !Body::halted(); ++i) {
      Term c_m = items(c)[i];
      if (holds(c_m == 0)) continue;
      Term s = 2 * l + 2 + int_term(static_cast<std::int64_t>(i));
      Term cm = mpf(numerator(c_m)) / denominator(c_m);
      inner = plus_in_place(inner, cm * gammainc(s + 1, X));
      total = plus_in_place(total, cm * mp_fact(s));
    }
  }
  Term P = inner / total;
  Term Q = 1 - P;
  return {P, Q};
}

}  // namespace

ov::PyResult require_orbital_number(const Term& n, const Term& l, const Term& Z) {
  Body body;
  Term n_ok = require_positive_whole(n.value(), "n");
  Term Z_ok = require_positive_whole(Z.value(), "Z");
  refuse_unless(0 <= l && l < n, "the orbital quantum number must satisfy 0 <= l <= n - 1");
  return result(Term(Value::none()));
}

ov::PyResult hydrogen_radial_probability_body(Term n, Term l, Term Z, Term R) {
  Body body;
  Term valid = require_orbital_number(n, l, Z);
  refuse_when(R <= 0, "the radius must be positive");
  Term nr = n - l - 1;
  Term a = laguerre_coefficients(n, l, nr);
  Term c = squared_coefficients(a, nr);
  auto [P, Q] = inside_and_outside(n, l, Z, R, c);
  // Converted after the working precision is restored.
  return outputs({{"P_inside", as_float(P)}, {"P_outside", as_float(Q)}, {"R_a0", R / A0}});
}

ov::PyResult hydrogen_radial_expectations_body(Term n, Term l, Term Z) {
  Body body;
  Term valid = require_orbital_number(n, l, Z);
  // Whole numbers up to the one true division each.
  Term r = (3 * n * n - l * (l + 1)) / (2 * Z);
  Term r2 = n * n * (5 * n * n + 1 - 3 * l * (l + 1)) / (2 * Z * Z);
  Term inv = Z / (n * n);
  return outputs({{"r_mean_a0", r},
                  {"r2_mean_a0sq", r2},
                  {"inv_r_mean_per_a0", inv},
                  {"r_mean", r * A0},
                  {"dr_a0", sqrt(r2 - r * r)}});
}

}  // namespace brellan
