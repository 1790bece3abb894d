// The Poisson probability. A few counts about a moderate mean take the
// product mu^n e^-mu / n! itself; the others Loader's saddle-point form,
//
//   P = exp(-stirlerr(n) - bd0(n, mu)) / sqrt(2 pi n),
//
// with stirlerr(n) = log n! - log(sqrt(2 pi n) (n/e)^n), the error of
// Stirling's formula, and bd0(x, m) = x log(x/m) + m - x, the deviance of x
// from the mean m. The logarithm n log mu - mu - log n! subtracts terms the
// size of n from one another and keeps their rounding, up to n units of the
// probability's last place near its peak; stirlerr and bd0 are small there
// and formed without that cancellation, so the exponent keeps its digits.
// The product has no such cancellation: each of its factors is rounded a
// few times, and mu^n carries n times the error of mu.
#include "brellan/atomic/poisson.h"

#include <cmath>
#include <cstdint>
#include <optional>

namespace brellan {

namespace {

// stirlerr(n) for n = 1 ... 15: the doubles nearest the values of log n! at
// 50 digits.
constexpr double kStirlingErrors[15] = {
    0.08106146679532726,  0.0413406959554093,    0.02767792568499834,  0.020790672103765093, 0.016644691189821193,
    0.013876128823070748, 0.01189670994589177,   0.010411265261972096, 0.009255462182712733, 0.00833056343336287,
    0.007573675487951841, 0.00694284010720953,   0.006408994188004207, 0.0059513701127588475, 0.005554733551962801};

// Stirling's series stirlerr(n) = 1/12n - 1/360n^3 + 1/1260n^5 - 1/1680n^7
// + 1/1188n^9 - 691/360360n^11 + ..., its terms alternating and falling
// from n = 16 on, so that the first term left out bounds the error: its
// coefficients as fractions.
constexpr int kSeriesNumerators[6] = {1, 1, 1, 1, 1, 691};
constexpr int kSeriesDenominators[6] = {12, 360, 1260, 1680, 1188, 360360};

// The coefficient k of the series, a number of the run rounded once.
Term coefficient(int k) { return Term(kSeriesNumerators[k]) / kSeriesDenominators[k]; }

// The fewest terms, two to five, after which the first term left out of the
// series, c_t / n^(2t+1), lies below the run's unit (absolutely: stirlerr
// is an exponent); none where five do not reach it, or n < 16.
std::optional<int> series_terms(std::int64_t n, std::uint64_t bits) {
  if (n < 16) return std::nullopt;
  const double log2_n = std::log2(static_cast<double>(n));
  for (int t = 2; t <= 5; ++t) {
    const double c = static_cast<double>(kSeriesNumerators[t]) / kSeriesDenominators[t];
    if (std::log2(c) - (2 * t + 1) * log2_n <= -static_cast<double>(bits)) return t;
  }
  return std::nullopt;
}

// stirlerr(n) by `terms` terms of the series, with the error of its cut:
// the first term left out, against the sum (at least 0.99 times the first
// term 1/12n).
Term stirling_series(const Term& x, std::int64_t n, int terms) {
  Body body;
  Term xx = x * x;
  Term s = coefficient(terms - 1);
  for (int k = terms - 2; k >= 0; --k) s = coefficient(k) - s / xx;
  s = s / x;
  const double c = static_cast<double>(kSeriesNumerators[terms]) / kSeriesDenominators[terms];
  return with_error(s, 12.2 * c / std::pow(static_cast<double>(n), 2 * terms));
}

// stirlerr(n) from log n! at the run's precision: the bounds carry the
// cancellation of its terms, and the route gives it the bits it needs.
Term stirling_error_exactly(const Term& x) {
  Body body;
  return lgamma(x + 1) - (x + 0.5) * log(x) + x - log(2 * Term(PI)) / 2;
}

// stirlerr(n) for a count n read as x: the table, on a run whose unit its
// doubles hold (53 bits); the series, where a few of its terms reach the
// run's unit; from log n! otherwise.
Term stirling_error(const Term& x, std::int64_t n) {
  const std::uint64_t bits = Route::bits();
  if (n <= 15 && bits <= 53) return Term(ov::Value::from_float(kStirlingErrors[n - 1]), 1.0);
  if (const std::optional<int> terms = series_terms(n, bits)) return stirling_series(x, n, *terms);
  return stirling_error_exactly(x);
}

// bd0(x, mu) near the mean, with d = x - mu and |v| = |d / (x + mu)| below
// 0.1: x log(x/mu) = 2x atanh(v), so bd0 = d v + 2x (v^3/3 + v^5/5 + ...),
// each term a hundredth of the one before at most, summed until a term falls
// below 2^-bits of the sum, bits the run's precision; the terms left out are
// then at most 1.02 times the last one, 1.02 units of the run's rounding.
Term deviance_near(const Term& x, const Term& d, const Term& s) {
  Body body;
  Term v = d / s;
  Term vv = v * v;
  Term sum = d * v;
  Term power = 2 * x * v;
  Term tolerance = pow(Term(2), -static_cast<int>(Route::bits()));
  for (int k = 3; !Body::halted(); k += 2) {
    power = power * vv;
    Term t = power / k;
    if (prefers(abs(t) <= tolerance * abs(sum))) break;
    sum = sum + t;
  }
  sum.set_bound(sum.bound() + 1.02);
  return sum;
}

// bd0(x, mu) = x log(x/mu) + (mu - x); near the mean the series above,
// since the two terms cancel there.
Term deviance(const Term& x, const Term& mu) {
  Body body;
  Term d = x - mu;
  Term s = x + mu;
  if (prefers(abs(d) < 0.1 * s)) return deviance_near(x, d, s);
  return x * log(x / mu) + (mu - x);
}

// The product's range: n up to 20, whose n! a machine integer holds, and
// mu up to 700, where mu^n is at most 1e57 and e^-mu a normal double. Where
// the probability is a normal double, so are mu^n and mu^n / n!, which are
// no smaller than it for mu below 1; where it is not, no form keeps it.
constexpr std::int64_t kMostCountsForProduct = 20;
constexpr double kLargestMeanForProduct = 700;

// mu^k for a whole k >= 1 by repeated squaring: a few products, cheaper
// than the library's pow for the few counts the product form takes, each
// rounded once, the bounds adding up to about k units.
Term whole_power(const Term& mu, std::int64_t k) {
  Body body;
  Term square = mu;
  Term power = (k & 1) ? mu : Term(1.0);
  for (k >>= 1; k != 0; k >>= 1) {
    square = square * square;
    if (k & 1) power = power * square;
  }
  return power;
}

}  // namespace

Term poisson_probability(const Term& mu, const Term& n, const Term& e_mu) {
  Body body;
  std::optional<std::int64_t> count = machine_int(n);
  if (!count) return Term::stand_in();
  if (*count == 0) return e_mu;
  if (*count <= kMostCountsForProduct && prefers(mu <= kLargestMeanForProduct))
    return whole_power(mu, *count) / factorial(n) * e_mu;
  // n as a number of the run: a count beyond 2^53 rounds once.
  Term x = n * 1.0;
  Term stirling = stirling_error(x, *count);
  Term bd0 = deviance(x, mu);
  return exp(-(stirling + bd0)) / sqrt(2 * Term(PI) * x);
}

}  // namespace brellan
