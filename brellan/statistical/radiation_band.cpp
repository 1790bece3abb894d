// The fraction of blackbody emission in a wavelength band, through the tail
// integral of the Planck spectrum and the per-thread Bernoulli numbers.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "brellan/shared/constants.h"
#include "brellan/statistical/radiation.h"
#include "brellan/statistical/shares.h"
#include "engine/mp/numbers.h"
#include "engine/script/fraction.h"
#include "engine/script/methods.h"
#include "engine/script/worklimit.h"

namespace brellan {

namespace {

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

// Charges of one step of the series below: 12 for the term, one to add it,
// two for the relative test and, when the loop goes on, one for the count
// test and one to step n.
constexpr std::uint64_t kTermCharges = 12;
constexpr std::uint64_t kLongestStep = kTermCharges + 5;
constexpr std::int64_t kLastTerm = 2001;

// set_tail_series_in_script's switch.
thread_local bool script_steps_only = false;

// Whether the work limit leaves room for this many further charges.
bool room_for(std::uint64_t charges) {
  return ov::WORK_COUNT <= ov::WORK_LIMIT && ov::WORK_LIMIT - ov::WORK_COUNT >= charges;
}

// The charges of the steps from n to the last term when every one of them
// adds zero and the relative test never stops the series.
std::uint64_t zero_steps_charges(std::int64_t n) {
  return static_cast<std::uint64_t>(kLastTerm - n) * kLongestStep + kLongestStep - 1;
}

// The relative error of the exponential series cut where a term falls below
// `tolerance` of the sum: the terms left fall at least as e^-x, x >= 1, so
// that they add up to less than 1/(1 - e^-1) = 1.59 such terms.
double series_cut_off(double tolerance) { return 1.6 * tolerance; }

// The tolerance the series run to: 1e-18 of the sum on 53 bits, as far below
// the unit on more bits (2^-947 of it from 1000 bits on, where its cut-off
// lies above their unit).
double series_tolerance() {
  const std::uint64_t bits = Route::bits();
  return bits == 53 ? 1e-18 : std::ldexp(1e-18, 53 - static_cast<int>(std::min<std::uint64_t>(bits, 1000)));
}

// The series of exponential_series in doubles from the step n on, for as
// long as that gives what the script's steps give: steps the notation takes
// on doubles (a run on more bits widens every one of them), n a small Int, every value on the way finite (so that no step can fail), and
// room under the work limit for all of a step's charges, which it then
// charges. Each value is the script's: an Int meets a Float as its exact
// double, Int powers up to n^4 are exact for n <= 2001, and Float ** 3 is
// pow(x, 3.0). Once e^(-n x) is zero every later term is zero as well, and
// the steps up to the count test only charge. The sum's bound is what the
// notation's rules give each term (e^(-n x) carries n x times x's error),
// weighed by the terms, and a unit of each partial sum for its rounding.
// True when the series has stopped; false when the script's steps must go
// on from n and total.
bool quick_series(const Term& x, Term& n, Term& total) {
  if (script_steps_only || !notation::stepping_on_doubles() || !x.ok() || !n.ok() || !total.ok()) return false;
  const ov::PyResultOf<double> x_double = ov::value_to_f64(x.value());
  const ov::PyResultOf<std::int64_t> n_int = ov::value_to_i64(n.value());
  const ov::PyResultOf<double> total_double = ov::value_to_f64(total.value());
  if (!x_double.ok() || !n_int.ok() || !total_double.ok()) return false;
  const double xf = x_double.value();
  const double ex = x.bound();
  const double cube = std::pow(xf, 3.0);
  std::int64_t k = n_int.value();
  double sum = total_double.value();
  // The sum's absolute error, in units of 2^-53.
  double error = total.bound() * sum;
  bool stop = false;
  while (std::isfinite(cube) && k >= 1 && k <= kLastTerm && room_for(kLongestStep)) {
    const double n1 = static_cast<double>(k), n2 = static_cast<double>(k * k);
    const double n3 = static_cast<double>(k * k * k), n4 = static_cast<double>(k * k * k * k);
    const double decay = std::exp(-n1 * xf);
    const double bracket = cube / n1 + 3.0 * xf * xf / n2 + 6.0 * xf / n3 + 6.0 / n4;
    const double term = decay * bracket;
    const double next = sum + term;
    const double bound = 1e-18 * next;
    if (!std::isfinite(-n1 * xf) || !std::isfinite(bracket) || !std::isfinite(next) || !std::isfinite(bound)) break;
    const bool small = term < bound;
    stop = small || kLastTerm - 1 < k;
    charge_operations(kTermCharges + 3 + (small ? 0 : 1) + (stop ? 0 : 1));
    const double decay_error = (ex + 1) * n1 * xf * (1 + 0x1p-29) + 4;
    error += term * (decay_error + 3 * ex + 7) + next;
    sum = next;
    if (stop) break;
    ++k;
    if (decay == 0.0 && room_for(zero_steps_charges(k))) {
      charge_operations(zero_steps_charges(k));
      k = kLastTerm;
      stop = true;
      break;
    }
  }
  total = Term(ov::Value::from_float(sum), sum == 0 ? error : error / sum);
  n = static_cast<int>(k);
  return stop;
}

// The sum over n >= 1 of e^(-n x) (x^3/n + 3 x^2/n^2 + 6 x/n^3 + 6/n^4), to
// the series' tolerance (series_tolerance) or 2001 terms.
// A figure samples this body hundreds of times, so the steps are taken in
// doubles wherever that changes nothing.
Term exponential_series(const Term& x) {
  const double tolerance = series_tolerance();
  Term total = 0.0;
  Term n = 1;
  if (quick_series(x, n, total)) return with_error(total, series_cut_off(tolerance));
  while (true) {
    Term term = exp(-n * x) * (pow(x, 3) / n + 3 * x * x / pow(n, 2) + 6 * x / pow(n, 3) + 6 / pow(n, 4));
    total = total + term;
    Term stop = term < tolerance * total || 2000 < n;
    if (!stop.ok() || prefers(stop)) return with_error(total, series_cut_off(tolerance));
    n = n + 1;
    if (quick_series(x, n, total)) return with_error(total, series_cut_off(tolerance));
  }
}

// The doubles of the table's numbers, made once on each thread from the
// Fractions (the List is the thread's for its life).
const std::vector<double>& bernoulli_doubles(const std::vector<ov::Value>& numbers) {
  thread_local std::vector<double> doubles;
  if (doubles.size() != numbers.size()) {
    doubles.clear();
    for (const ov::Value& b : numbers) {
      const ov::PyResultOf<double> d = ov::value_to_f64(b);
      doubles.push_back(d.ok() ? d.value() : 0.0);
    }
  }
  return doubles;
}

// B_k, a Fraction of the table at `index`, rounded once to a number of the
// run: on 53 bits its double (within a unit of its rounding), which the
// thread keeps; on more, the Fraction at their precision.
Term bernoulli_number_of_run(const std::vector<ov::Value>& numbers, std::size_t index) {
  if (Route::bits() == 53) return Term(ov::Value::from_float(bernoulli_doubles(numbers)[index]), 1.0);
  return mpf(Term(numbers[index]));
}

// The share of the Bernoulli series that its last term leaves out, for
// 0 <= x < 1: the terms past B_60 fall as (x / 2 pi)^2 each, |B_2j| / (2j)!
// being 2 zeta(2j) / (2 pi)^2j, and the first left out is below
// (x / 2 pi)^62 of the sum (x^3/4 at least).
double bernoulli_cut_off(const Term& x) {
  const double r = bound::magnitude(x.value()) / (2 * PI.value);
  return r < 1 ? std::pow(r, 62) : 1.0;
}

// Whether a term of a Bernoulli series (x < 1) has fallen below the unit of
// the sum: the terms after it fall by (x / 2 pi)^2 < 0.026 each (B_2's by
// 2x/15 of B_1's), so that they add up to less than a unit of the sum, and
// the series stops.
bool past_the_unit(const Term& term, const Term& sum) {
  return prefers(abs(term) < Route::unit() * abs(sum));
}

// pi^4/15 minus the sum over k of B_k x^(k+3) / (k! (k + 3)), every non-zero
// B_k of the table taken (on multiprecision numbers, up to the run's unit).
Term bernoulli_series(const Term& x) {
  Term table = BERNOULLI_NUMBERS();
  if (!table.ok()) return table;
  Term s = 0.0;
  const std::vector<ov::Value>& numbers = table.value().list_items();
  double cut_off = bernoulli_cut_off(x);
  for (std::size_t index = 0; index < numbers.size(); ++index) {
    if (!ov::truth_value(numbers[index])) continue;
    const Term k = static_cast<int>(index);
    Term term = bernoulli_number_of_run(numbers, index) * pow(x, k + 3) / (factorial(k) * (k + 3));
    s = s + term;
    if (past_the_unit(term, s)) {
      cut_off = Route::unit();
      break;
    }
  }
  return Term(PI4_OVER_15) - with_error(s, cut_off);
}

// The integral of t^3/(e^t - 1) from 0 to x1 less that from 0 to x2 =
// rho x1, 0 < rho < 1, x1 < 1, by the Bernoulli series term by term: x1^m -
// x2^m as -x1^m expm1(m ln rho), which cancels nothing however close rho is
// to 1, ln rho given as ln_rho.
Term bernoulli_band(const Term& x1, const Term& ln_rho) {
  Term table = BERNOULLI_NUMBERS();
  if (!table.ok()) return table;
  Term s = 0.0;
  const std::vector<ov::Value>& numbers = table.value().list_items();
  // 1 - rho^m is at most m/3 times 1 - rho^3, m up to 65.
  double cut_off = 22 * bernoulli_cut_off(x1);
  for (std::size_t index = 0; index < numbers.size(); ++index) {
    if (!ov::truth_value(numbers[index])) continue;
    const Term m = static_cast<int>(index) + 3;
    Term term = bernoulli_number_of_run(numbers, index) * pow(x1, m) * expm1(m * ln_rho) / (factorial(m - 3) * m);
    s = s - term;
    if (past_the_unit(term, s)) {
      cut_off = 22 * Route::unit();
      break;
    }
  }
  return with_error(s, cut_off);
}

// The tail integral at x: an exponential series from x = 1 on, a Bernoulli
// series below.
Term tail_integral(const Term& x) {
  Term exponential = 1 <= x;
  if (!exponential.ok()) return exponential;
  return prefers(exponential) ? exponential_series(x) : bernoulli_series(x);
}

// e^-x (x^3 + 3x^2 + 6x + 6).
Term first_tail_term(const Term& x) { return exp(-x) * (pow(x, 3) + 3 * x * x + 6 * x + 6); }

// The largest x whose first tail term the multiprecision numbers hold:
// e^-1.4e9 is 2^-2.02e9, within their range (2^-2^31), so that a product
// with x^3 beyond the doubles is a number.
constexpr double kHeldExponent = 1.4e9;

// The tail integral at x: its series up to x = 700 (its values there are
// normal doubles); beyond, its first term, the others smaller by e^-700
// (1e-304) and more. On doubles it underflows past 745, and the route runs
// again on multiprecision numbers. Past kHeldExponent, where it would leave
// their range too, the tail lies between 0 and the tail there, and is taken
// as half of that within all of itself: a bound that holds however large x
// is, which a difference or a product with a number beyond the doubles
// weighs as it is.
Term tail_at(const Term& x) {
  if (prefers(x <= 700)) return tail_integral(x);
  if (prefers(x <= kHeldExponent)) return within_share(first_tail_term(x), 1e-304);
  return with_error(first_tail_term(Term(kHeldExponent)) / 2, 1 + 1e-300);
}

// The bracket of a term of the band's exponential series below, e^(n d)
// P(a) - P(b) with a = n x2, b = n x1 = a + n d and P(t) = t^3 + 3t^2 + 6t
// + 6, formed as expm1(n d) P(a) - n d Q(a, b), Q(a, b) = (P(b) - P(a)) /
// (b - a) = a^2 + ab + b^2 + 3(a + b) + 6: however narrow the band, it keeps
// a^3 / P(a) of its terms' size (1/35 at a = 1/2).
Term band_bracket(const Term& a, const Term& b, const Term& nd) {
  Body body;
  Term P = ((a + 3) * a + 6) * a + 6;
  Term Q = a * a + a * b + b * b + 3 * (a + b) + 6;
  return expm1(nd) * P - nd * Q;
}

// The integral of t^3/(e^t - 1) from x2 to x1 = x2 + d by the exponential
// series term by term: its n-th term is the integral of t^3 e^(-n t) over
// the band, e^(-n x1) (e^(n d) P(n x2) - P(n x1)) / n^4. Each term is at
// most e^-x2 times the one before, so that the terms after the last one
// taken add up to at most 1/expm1(x2) times it: for x2 at least 0.49 (the
// choice below takes it from 1/2 on, within x2's bound), the tolerance of
// the sum times 1/expm1(0.49); where 2001 terms did not reach it, the whole
// sum (no bound).
Term exponential_band(const Term& x1, const Term& x2, const Term& d) {
  const double tolerance = series_tolerance();
  Term total = 0.0;
  Term n = 1;
  while (true) {
    Term term = exp(-(n * x1)) * band_bracket(n * x2, n * x1, n * d) / pow(n, 4);
    total = total + term;
    Term small = term < tolerance * total;
    if (!small.ok() || prefers(small)) break;
    if (!prefers(n <= 2000)) return with_error(total, 1.0);
    n = n + 1;
  }
  return with_error(total, tolerance / std::expm1(0.49) * (1 + 0x1p-20));
}

// The same past x1 = 700, where e^-x1 may lie below the doubles and the
// bracket not: its first term as one exponential, the others smaller by
// e^-x2 (e^-699 at least for a band this narrow, d below 1) and more.
Term deep_band(const Term& x1, const Term& x2, const Term& d) {
  Body body;
  return within_share(exp(log(band_bracket(x2, x1, d)) - x1), 1e-300);
}

// The band's integral between its edges x2 < x1, narrow against the tails
// (I1 > I2/2), whose difference would lose their common digits. The same
// on every run: by the Bernoulli series term by term where x1 < 1; from
// x2 = 1/2 on, where the exponential series converges at least as fast as
// e^(-n/2), by that series term by term, past x1 = 700 its first term; in
// between, x2 < 1/2 <= 1 <= x1, the band holds the integral from 1/2 to 1
// (0.19) at least, and the difference of the tails (6.3 at most) loses no
// more than five bits. Past kHeldExponent the tail at x1 stands within all
// of itself (tail_at), and so does their difference.
Term narrow_band(const Term& x1, const Term& x2, const Term& lam1, const Term& lam2, const Term& I1,
                 const Term& I2) {
  if (prefers(x1 < 1)) return bernoulli_band(x1, -log1p((lam2 - lam1) / lam1));
  if (prefers(kHeldExponent < x1) || !prefers(0.5 <= x2)) return I2 - I1;
  Term d = x1 * ((lam2 - lam1) / lam2);
  return prefers(700 < x1) ? deep_band(x1, x2, d) : exponential_band(x1, x2, d);
}

// F_band, F_below_lam1, F_below_lam2 and M_band of the band from lam1 to
// lam2 at T.
Computed<4> band(const Term& lam1, const Term& lam2, const Term& T) {
  Term x1 = Term(H_PLANCK) * C_LIGHT / (lam1 * K_B * T);
  Term x2 = Term(H_PLANCK) * C_LIGHT / (lam2 * K_B * T);
  Term I1 = tail_at(x1);
  Term I2 = tail_at(x2);
  // The difference of the tails loses at most a bit while I1 <= I2/2; a
  // narrower band is integrated between its edges instead.
  Term width = prefers(I2 < 2 * I1) ? narrow_band(x1, x2, lam1, lam2, I1, I2) : Term(I2 - I1);
  Term F_band = width / PI4_OVER_15;
  return {{{"F_band", F_band},
           {"F_below_lam1", I1 / PI4_OVER_15},
           {"F_below_lam2", I2 / PI4_OVER_15},
           {"M_band", F_band * SIGMA_SB * pow(T, 4)}}};
}

}  // namespace

ov::PyResult BERNOULLI_NUMBERS() {
  static thread_local std::optional<ov::PyResult> outcome;
  if (!outcome) {
    Body body;
    outcome = as_result(build_bernoulli());
  }
  return *outcome;
}

void set_tail_series_in_script(bool on) { script_steps_only = on; }

ov::PyResult planck_tail_integral(Term x) {
  Body body;
  return as_result(tail_integral(x));
}

ov::PyResult blackbody_band_fraction_body(const Term& lam1, const Term& lam2, const Term& T) {
  Body body;
  refuse_when(!(0 < lam1 && lam1 < lam2) || T <= 0, "need 0 < lambda1 < lambda2 and T > 0");
  return outputs(band(lam1, lam2, T).outputs);
}

}  // namespace brellan
