// The probability of finding a harmonic oscillator beyond its classical
// turning points, in closed form: the squared Hermite polynomial integrated
// term by term with the lower incomplete gamma function, in 50 digits.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <vector>

#include "brellan/wells/box_oscillator.h"
#include "engine/mp/library.h"
#include "engine/script/precision.h"

namespace brellan {

namespace {

// A function of the multiprecision library, mpmath.<name>(args...).
Term mpmath(std::string_view name, std::initializer_list<Term> args) {
  return notation::apply([&] {
    std::vector<ov::Value> values;
    values.reserve(args.size());
    for (const Term& a : args) values.push_back(a.value());
    return ov::mpmath_call(name, values);
  });
}

Term mpf(const Term& x) { return mpmath("mpf", {x}); }

// float(x), the nearest double.
Term to_float(const Term& x) {
  return notation::apply([&] { return ov::builtin_float(x.value()); });
}

// n as the bound of an integer range.
std::optional<std::int64_t> range_bound(const Term& n) {
  if (Body::halted()) return std::nullopt;
  ov::PyResultOf<std::int64_t> bound = ov::value_to_i64(n.value());
  if (!bound.ok()) {
    Body::fail(bound.error());
    return std::nullopt;
  }
  return bound.value();
}

// The integer coefficients of H_n in ascending powers of xi, from H_0 = 1 and
// H_1 = 2 xi by H_(k+1) = 2 xi H_k - 2k H_(k-1).
std::vector<Term> hermite_coefficients(const Term& n) {
  std::vector<Term> before{Term(1)};
  std::vector<Term> current{Term(0), Term(2)};
  const std::optional<std::int64_t> last = range_bound(n);
  if (!last) return {};
  for (std::int64_t k = 1; k < *last && !Body::halted(); ++k) {
    std::vector<Term> next(static_cast<std::size_t>(k) + 2, Term(0));
    for (std::size_t i = 0; i < current.size(); ++i) next[i + 1] = next[i + 1] + 2 * current[i];
    for (std::size_t i = 0; i < before.size(); ++i)
      next[i] = next[i] - 2 * Term(static_cast<int>(k)) * before[i];
    before = std::move(current);
    current = std::move(next);
  }
  return *last == 0 ? before : current;
}

// The integer coefficients of h(xi)^2.
std::vector<Term> squared(const std::vector<Term>& h) {
  if (h.empty()) return {};
  std::vector<Term> square(2 * h.size() - 1, Term(0));
  for (std::size_t i = 0; i < h.size(); ++i)
    for (std::size_t j = 0; j < h.size(); ++j) square[i + j] = square[i + j] + h[i] * h[j];
  return square;
}

// The integral of (sum c_k xi^k) e^(-xi^2) over |xi| < sqrt(X): the even
// powers only, each c_k gamma((k + 1)/2, X) with t = xi^2.
Term symmetric_integral(const std::vector<Term>& square, const Term& X) {
  Term total = mpf(0);
  for (std::size_t k = 0; k < square.size(); k += 2) {
    if (!holds(square[k])) continue;
    Term s = mpf(Term(static_cast<int>(k)) + 1) / 2;
    Term g = mpmath("gammainc", {s, 0, X});
    total = total + square[k] * g;
  }
  return total;
}

// sqrt(pi) 2^n n!, the norm of H_n under the weight e^(-xi^2).
Term hermite_norm(const Term& n) {
  Term root_pi = mpmath("sqrt", {ov::mp_pi()});
  Term power = pow(mpf(2), n);
  Term product = root_pi * power;
  return product * mpmath("factorial", {n});
}

}  // namespace

ov::PyResult harmonic_oscillator_forbidden_probability_body(Term n) {
  Body body;
  refuse_when(n < 0 || 60 < n, "n must be a whole number from 0 to 60");
  const std::vector<Term> square = squared(hermite_coefficients(n));
  // The terms cancel to about 1e-26 of the largest at n = 60: 50 digits keep
  // the 12 shown.
  std::optional<PrecisionRegion> digits50;
  digits50.emplace("workdps", 50);
  // The turning points are at xi^2 = 2n + 1.
  Term X = mpf(2 * n + 1);
  Term integral = symmetric_integral(square, X);
  Term P = integral / hermite_norm(n);
  Term Q = 1 - P;
  digits50.reset();
  return outputs({{"P_forbidden", to_float(Q)}, {"P_allowed", to_float(P)}, {"xi_turning", sqrt(2 * n + 1)}});
}

}  // namespace brellan
