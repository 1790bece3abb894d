// The fraction of blackbody emission in a wavelength band, through the tail
// integral of the Planck spectrum and the per-thread Bernoulli numbers.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "brellan/constants.h"
#include "brellan/statistical/radiation.h"
#include "engine/script/fraction.h"
#include "engine/script/methods.h"

namespace brellan {

namespace {

// float(b) of an exact fraction.
template <notation::TermLike A>
auto to_float(A&& b) {
  return notation::unary<notation::Call<&ov::builtin_float>>(std::forward<A>(b));
}

// Fraction(n) of an Int.
Term fraction_of(int n) {
  const ov::Value arg[1] = {ov::Value::from_int(n)};
  return ov::builtin_fraction(arg);
}

// B_m = -(sum of C(m + 1, i) B_i for i < m) / (m + 1), from B_0 = 1.
Term build_bernoulli() {
  Term B = ov::list_from_vec({fraction_of(1).value()});
  Term stop = Term(60) + 1;
  if (!stop.ok()) return stop;
  for (std::int64_t m = 1; m < stop.value().as_int() && !Body::halted(); ++m) {
    const Term M = static_cast<int>(m);
    std::vector<ov::Value> products;
    for (std::int64_t i = 0; i < m && !Body::halted(); ++i) {
      Term product = comb(M + 1, static_cast<int>(i)) * Term(B.value().list_items()[i]);
      if (product.ok()) products.push_back(product.value());
    }
    Term s = sum(Term(ov::list_from_vec(std::move(products))));
    Term next = -s / (M + 1);
    if (next.ok()) static_cast<void>(Term(ov::method_call(B.value(), "append", {next.value()})));
  }
  return result(B);
}

// The sum over n >= 1 of e^(-n x) (x^3/n + 3 x^2/n^2 + 6 x/n^3 + 6/n^4), to
// a relative 1e-18 or 2001 terms.
Term exponential_series(const Term& x) {
  Term total = 0.0;
  Term n = 1;
  while (true) {
    Term term = exp(-n * x) * (pow(x, 3) / n + 3 * x * x / pow(n, 2) + 6 * x / pow(n, 3) + 6 / pow(n, 4));
    total = total + term;
    Term stop = term < 1e-18 * total || 2000 < n;
    if (!stop.ok() || holds(stop)) return total;
    n = n + 1;
  }
}

// pi^4/15 minus the sum over k of B_k x^(k+3) / (k! (k + 3)), every non-zero
// B_k of the table taken.
Term bernoulli_series(const Term& x) {
  Term table = BERNOULLI_NUMBERS();
  if (!table.ok()) return table;
  Term s = 0.0;
  const std::vector<ov::Value>& numbers = table.value().list_items();
  for (std::size_t index = 0; index < numbers.size(); ++index) {
    const Term b = numbers[index];
    if (!ov::truth_value(b.value())) continue;
    const Term k = static_cast<int>(index);
    s = s + to_float(b) * pow(x, k + 3) / (factorial(k) * (k + 3));
  }
  return Term(PI4_OVER_15) - s;
}

}  // namespace

ov::PyResult BERNOULLI_NUMBERS() {
  static thread_local std::optional<ov::PyResult> outcome;
  if (!outcome) {
    Body body;
    outcome = result(build_bernoulli());
  }
  return *outcome;
}

ov::PyResult planck_tail_integral(Term x) {
  Body body;
  Term exponential = 1 <= x;
  if (!exponential.ok()) return result(exponential);
  return result(holds(exponential) ? exponential_series(x) : bernoulli_series(x));
}

ov::PyResult blackbody_band_fraction_body(Term lam1, Term lam2, Term T) {
  Body body;
  refuse_when(!(0 < lam1 && lam1 < lam2) || T <= 0, "need 0 < lambda1 < lambda2 and T > 0");
  Term x1 = Term(H_PLANCK) * C_LIGHT / (lam1 * K_B * T);
  Term x2 = Term(H_PLANCK) * C_LIGHT / (lam2 * K_B * T);
  Term I1 = planck_tail_integral(x1);
  Term I2 = planck_tail_integral(x2);
  Term F_band = (I2 - I1) / PI4_OVER_15;
  return outputs({{"F_band", F_band},
                  {"F_below_lam1", I1 / PI4_OVER_15},
                  {"F_below_lam2", I2 / PI4_OVER_15},
                  {"M_band", F_band * SIGMA_SB * pow(T, 4)}});
}

}  // namespace brellan
