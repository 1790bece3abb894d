// The probability of finding a harmonic oscillator beyond its classical
// turning points, in closed form: the squared Hermite polynomial integrated
// term by term with the lower incomplete gamma function, in 50 digits.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <vector>

#include <gmpxx.h>

#include "brellan/wells/box_oscillator.h"
#include "engine/numlib/library.h"
#include "engine/mp/mpfloat.h"
#include "engine/numlib/zetagamma.h"
#include "engine/script/precision.h"

namespace brellan {

namespace {

// The terms of the integral cancel to about 1e-26 of the largest at n = 60:
// 50 digits keep the 12 shown.
constexpr int kHermiteDigits = 50;

// A function of the multiprecision library, mpmath.<name>(args...).
Term mpmath(std::string_view name, std::initializer_list<Term> args) {
  return notation::apply([&] {
    std::vector<ov::Value> values;
    values.reserve(args.size());
    for (const Term& a : args) values.push_back(a.value());
    return ov::mpmath_call(name, values);
  });
}

// The integer coefficients of H_n in ascending powers of xi, from H_0 = 1 and
// H_1 = 2 xi by H_(k+1) = 2 xi H_k - 2k H_(k-1), on whole numbers of any
// size. Step k counts as the script's operations it stands for: a product
// and a sum for each of the k + 1 coefficients of 2 xi H_k, and 2k, its
// product and a difference for each of the k coefficients of H_(k-1).
std::vector<mpz_class> hermite_coefficients(const Term& n) {
  const std::optional<std::int64_t> last = machine_int(n);
  if (!last) return {};
  std::vector<mpz_class> before{1};
  std::vector<mpz_class> current{0, 2};
  for (std::int64_t k = 1; k < *last; ++k) {
    const auto terms = static_cast<std::uint64_t>(k);
    if (!charge_operations(2 * (terms + 1) + 3 * terms)) return {};
    std::vector<mpz_class> next(current.size() + 1);
    for (std::size_t i = 0; i < current.size(); ++i)
      mpz_addmul_ui(next[i + 1].get_mpz_t(), current[i].get_mpz_t(), 2);
    for (std::size_t i = 0; i < before.size(); ++i)
      mpz_submul_ui(next[i].get_mpz_t(), before[i].get_mpz_t(), 2 * terms);
    before = std::move(current);
    current = std::move(next);
  }
  return *last == 0 ? before : current;
}

// The integer coefficients of h(xi)^2; a product and a sum count for each
// pair of coefficients.
std::vector<mpz_class> squared(const std::vector<mpz_class>& h) {
  if (h.empty() || Body::halted()) return {};
  if (!charge_operations(2 * h.size() * h.size())) return {};
  std::vector<mpz_class> square(2 * h.size() - 1);
  for (std::size_t i = 0; i < h.size(); ++i)
    for (std::size_t j = 0; j < h.size(); ++j)
      mpz_addmul(square[i + j].get_mpz_t(), h[i].get_mpz_t(), h[j].get_mpz_t());
  return square;
}

// The integral of (sum c_k xi^k) e^(-xi^2) over |xi| < sqrt(X): the even
// powers only, each c_k gamma((k + 1)/2, X) with t = xi^2, the orders 1/2,
// 3/2, ... from one evaluation of the incomplete gamma function. Each
// nonzero term counts as its four operations (k + 1, mpf(k + 1) / 2, the
// product and the sum); products and sums round to the working precision.
Term symmetric_integral(const std::vector<mpz_class>& square, const Term& X) {
  const auto nonzero = static_cast<std::uint64_t>(
      std::count_if(square.begin(), square.end(), [](const mpz_class& c) { return sgn(c) != 0; }));
  if (Body::halted() || !charge_operations(4 * nonzero)) return Term::stand_in();
  const std::uint64_t p = ov::get_precision();
  const std::optional<ov::MpFloat> x = ov::value_to_mpf(X.value());
  if (!x) return Term(ov::PyResult(ov::err_type("gammainc of a non-number")));
  ov::PyResultOf<std::vector<ov::MpFloat>> g =
      ov::lower_gamma_orders(ov::MpFloat::from_double(0.5, p), (square.size() + 1) / 2, *x, p);
  if (!g.ok()) return Term(ov::PyResult(g.error()));
  ov::MpFloat sum = ov::mpf_from_integer(std::int64_t{0}, p);
  for (std::size_t k = 0; k < square.size(); k += 2) {
    if (sgn(square[k]) == 0) continue;
    const ov::MpFloat term = ov::mpf_arith(ov::MpArith::mul, ov::mpf_from_integer(square[k].get_mpz_t(), p),
                                           g.value()[k / 2], p);
    sum = ov::mpf_arith(ov::MpArith::add, sum, term, p);
  }
  return Term(ov::mpf_value(std::move(sum)));
}

// sqrt(pi) 2^n n!, the norm of H_n under the weight e^(-xi^2).
Term hermite_norm(const Term& n) {
  Term root_pi = mpmath("sqrt", {ov::mp_pi()});
  Term power = pow(mpf(Term(2)), n);
  Term product = root_pi * power;
  return product * mpmath("factorial", {n});
}

}  // namespace

ov::PyResult harmonic_oscillator_forbidden_probability_body(Term n) {
  Body body;
  refuse_when(n < 0 || 60 < n, "n must be a whole number from 0 to 60");
  const std::vector<mpz_class> square = squared(hermite_coefficients(n));
  std::optional<PrecisionRegion> digits;
  digits.emplace("workdps", kHermiteDigits);
  // The turning points are at xi^2 = 2n + 1.
  Term X = mpf(2 * n + 1);
  Term integral = symmetric_integral(square, X);
  Term P = integral / hermite_norm(n);
  Term Q = 1 - P;
  digits.reset();
  return outputs({{"P_forbidden", to_float(Q)}, {"P_allowed", to_float(P)}, {"xi_turning", sqrt(2 * n + 1)}});
}

}  // namespace brellan
