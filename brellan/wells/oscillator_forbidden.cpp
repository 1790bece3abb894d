// The probability of finding a harmonic oscillator beyond its classical
// turning points, in closed form: the squared Hermite polynomial integrated
// term by term with the lower incomplete gamma function, on as many bits as
// the terms cancel beyond the run's own.
#include <mpfr.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include <gmpxx.h>

#include "brellan/wells/box_oscillator.h"
#include "engine/mp/mpfloat.h"
#include "engine/numlib/zetagamma.h"

namespace brellan {

namespace {

// The bits the integral is formed with beyond the run's: its terms cancel to
// about 2^-87 of the largest at n = 60, and the rest keeps the run's digits
// (on doubles, 169 bits: fifty digits).
constexpr std::uint64_t kCancellingBits = 116;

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

// The probabilities inside and outside the turning points, at `bits` bits,
// and a bound of their error relative to each, in units of the run's
// rounding (2^kCancellingBits of those bits).
struct Shares {
  ov::MpFloat inside;
  ov::MpFloat outside;
  double inside_error = 0;
  double outside_error = 0;
};

// The integral of (sum c_k xi^k) e^(-xi^2) over |xi| < sqrt(X), X = 2n + 1:
// the even powers only, each c_k gamma((k + 1)/2, X) with t = xi^2, the
// orders 1/2, 3/2, ... from one evaluation of the incomplete gamma function,
// each correct to `bits` bits; and the sum of the terms' magnitudes, which
// bounds its rounding. Each nonzero term counts as its four operations (k +
// 1, mpf(k + 1) / 2, the product and the sum).
struct Integral {
  ov::MpFloat sum;
  ov::MpFloat magnitudes;
  std::size_t terms = 0;
};
std::optional<Integral> symmetric_integral(const std::vector<mpz_class>& square, std::int64_t n, std::uint64_t bits) {
  const auto nonzero = static_cast<std::uint64_t>(
      std::count_if(square.begin(), square.end(), [](const mpz_class& c) { return sgn(c) != 0; }));
  if (Body::halted() || !charge_operations(4 * nonzero)) return std::nullopt;
  const ov::MpFloat X = ov::MpFloat::from_i64(2 * n + 1, bits);
  const std::optional<std::vector<ov::MpFloat>> g = plain_step(
      [&] { return ov::lower_gamma_orders(ov::MpFloat::from_double(0.5, bits), (square.size() + 1) / 2, X, bits); });
  if (!g) return std::nullopt;
  Integral out{ov::MpFloat::from_i64(0, bits), ov::MpFloat::from_i64(0, 64), nonzero};
  ov::MpFloat term(bits);
  for (std::size_t k = 0; k < square.size(); k += 2) {
    if (sgn(square[k]) == 0) continue;
    mpfr_mul_z(term.raw(), (*g)[k / 2].raw(), square[k].get_mpz_t(), MPFR_RNDN);
    mpfr_add(out.sum.raw(), out.sum.raw(), term.raw(), MPFR_RNDN);
    mpfr_abs(term.raw(), term.raw(), MPFR_RNDN);
    mpfr_add(out.magnitudes.raw(), out.magnitudes.raw(), term.raw(), MPFR_RNDU);
  }
  return out;
}

// sqrt(pi) 2^n n!, the norm of H_n under the weight e^(-xi^2), within five
// roundings of `bits` bits.
ov::MpFloat hermite_norm(std::int64_t n, std::uint64_t bits) {
  ov::MpFloat norm = ov::mp_const_pi(bits);
  mpfr_sqrt(norm.raw(), norm.raw(), MPFR_RNDN);
  mpz_class factorial;
  mpz_fac_ui(factorial.get_mpz_t(), static_cast<unsigned long>(n));
  mpfr_mul_z(norm.raw(), norm.raw(), factorial.get_mpz_t(), MPFR_RNDN);
  mpfr_mul_2ui(norm.raw(), norm.raw(), static_cast<unsigned long>(n), MPFR_RNDN);
  return norm;
}

// What the norm and the shares count as: sqrt(pi), 2^n, n! and their two
// products, the quotient and the complement.
constexpr std::uint64_t kShareCharges = 7;

// The shares of level n, on the run's bits and as many more as the terms
// cancel. Each term is within two roundings (its incomplete gamma value and
// the product) and each addition adds one, all against the largest the sum
// reaches, at most the sum of the magnitudes; the norm adds five and the
// quotient one.
std::optional<Shares> shares(const Term& n, const std::vector<mpz_class>& square) {
  const std::optional<std::int64_t> level = machine_int(n);
  if (!level || square.empty()) return std::nullopt;
  const std::uint64_t bits = Route::bits() + kCancellingBits;
  const std::optional<Integral> integral = symmetric_integral(square, *level, bits);
  if (!integral || !charge_operations(kShareCharges)) return std::nullopt;
  Shares out{ov::MpFloat(bits), ov::MpFloat(bits)};
  mpfr_div(out.inside.raw(), integral->sum.raw(), hermite_norm(*level, bits).raw(), MPFR_RNDN);
  mpfr_ui_sub(out.outside.raw(), 1, out.inside.raw(), MPFR_RNDN);
  // A unit of the integral's bits, in units of the run's rounding.
  constexpr double unit = 0x1p-116;
  static_assert(kCancellingBits == 116);
  const double spread =
      mpfr_get_d(integral->magnitudes.raw(), MPFR_RNDU) / std::fabs(mpfr_get_d(integral->sum.raw(), MPFR_RNDN));
  out.inside_error = (spread * static_cast<double>(integral->terms + 2) + 6) * unit;
  const double P = mpfr_get_d(out.inside.raw(), MPFR_RNDN), Q = mpfr_get_d(out.outside.raw(), MPFR_RNDN);
  out.outside_error = out.inside_error * P / Q + unit;
  return out;
}

// A share as a value of the run: the number formed on more bits, with its
// error in units of the run's rounding.
Term share(const ov::MpFloat& x, double error) { return Term(ov::mpf_value(x), error); }

}  // namespace

ov::PyResult harmonic_oscillator_forbidden_probability_body(const Term& n) {
  Body body;
  refuse_when(n < 0 || 60 < n, "n must be a whole number from 0 to 60");
  const std::optional<Shares> p = shares(n, squared(hermite_coefficients(n)));
  if (!p) return outputs({});  // the body has failed: its error
  // The turning points are at xi^2 = 2n + 1.
  return outputs({{"P_forbidden", share(p->outside, p->outside_error)},
                  {"P_allowed", share(p->inside, p->inside_error)},
                  {"xi_turning", sqrt(2 * n + 1)}});
}

}  // namespace brellan
