// The fraction of blackbody emission in a wavelength band, through the tail
// integral of the Planck spectrum and the per-thread Bernoulli numbers.
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "brellan/shared/constants.h"
#include "brellan/statistical/radiation.h"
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

// The tolerance the series runs to: 1e-18 on doubles, the run's unit on
// more bits.
double series_tolerance() { return Route::exact() ? Route::unit() : 1e-18; }

// The series of exponential_series in doubles from the step n on, for as
// long as that gives what the script's steps give: a run on doubles, n a
// small Int, every value on the way finite (so that no step can fail), and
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
  if (script_steps_only || Route::exact() || Body::halted() || !x.ok() || !n.ok() || !total.ok()) return false;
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
// a relative 1e-18 on doubles (the run's unit on more bits) or 2001 terms.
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

// B_k / (k! (k + 3)) for k = 0 ... 60, B_k not zero, at the run's precision
// (the coefficient of x^(k+3) in the Bernoulli series) and its k: the
// Fraction's double on doubles, the Fraction rounded once on more bits.
Term bernoulli_number_of_run(const ov::Value& b) {
  const Term fraction = b;
  return Route::exact() ? Term(mpf(fraction)) : Term(to_float(fraction));
}

// The share of the Bernoulli series that its last term leaves out, for
// 0 <= x < 1: the terms past B_60 fall as (x / 2 pi)^2 each, |B_2j| / (2j)!
// being 2 zeta(2j) / (2 pi)^2j, and the first left out is below
// (x / 2 pi)^62 of the sum (x^3/4 at least).
double bernoulli_cut_off(const Term& x) {
  const double r = bound::magnitude(x.value()) / (2 * PI.value);
  return r < 1 ? std::pow(r, 62) : 1.0;
}

// Whether a term of a Bernoulli series has fallen below the unit of the
// sum, on multiprecision numbers: the terms after it fall by (x / 2 pi)^2
// < 0.026 each, so that they add up to less than a unit of the sum, and the
// series stops. On doubles every term of the table is taken, as always.
bool past_the_unit(const Term& term, const Term& sum) {
  return Route::exact() && prefers(abs(term) < Route::unit() * abs(sum));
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
    Term term = bernoulli_number_of_run(numbers[index]) * pow(x, k + 3) / (factorial(k) * (k + 3));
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
    Term term = bernoulli_number_of_run(numbers[index]) * pow(x1, m) * expm1(m * ln_rho) / (factorial(m - 3) * m);
    s = s - term;
    if (past_the_unit(term, s)) {
      cut_off = 22 * Route::unit();
      break;
    }
  }
  return with_error(s, cut_off);
}

// The positive nodes of the 16-point Gauss-Legendre rule on [-1, 1] and
// their weights.
constexpr std::array<double, 8> kNodes = {0.09501250983763744, 0.28160355077925891, 0.45801677765722739,
                                          0.61787624440264375, 0.75540440835500303, 0.86563120238783174,
                                          0.94457502307323258, 0.98940093499164993};
constexpr std::array<double, 8> kWeights = {0.1894506104550685,  0.18260341504492359, 0.16915651939500254,
                                            0.14959598881657673, 0.12462897125553387, 0.095158511682492785,
                                            0.062253523938647893, 0.027152459411754095};

// t^3/(e^t - 1), with e^t taken only of -t.
Term planck_spectrum(const Term& t) { return pow(t, 3) * exp(-t) / -expm1(-t); }

// The share of the integral within which the 16-point rule gives it: its
// own error is below 4e-25 for widths up to 4 (against a 60-digit
// quadrature from a = 0 to 700), its nodes and weights are doubles within
// half an ulp of theirs.
constexpr double kBandRuleError = 2e-16;

// The integral of t^3/(e^t - 1) from a to a + w by the 16-point rule. Used
// only where the band is narrow against the tails (I1 > I2/2): then w is a
// few units at most and the integrand is smooth over it.
Term planck_band_integral(const Term& a, const Term& w) {
  Term half = w / 2;
  Term middle = a + half;
  Term sum = 0.0;
  for (std::size_t i = 0; i < kNodes.size(); ++i) {
    Term offset = half * kNodes[i];
    sum = sum + kWeights[i] * (planck_spectrum(middle - offset) + planck_spectrum(middle + offset));
  }
  return with_error(half * sum, kBandRuleError);
}

// The tail integral at x: an exponential series from x = 1 on, a Bernoulli
// series below.
Term tail_integral(const Term& x) {
  Term exponential = 1 <= x;
  if (!exponential.ok()) return exponential;
  return prefers(exponential) ? exponential_series(x) : bernoulli_series(x);
}

// The tail integral at x: its series up to x = 700 (its values there are
// normal doubles); beyond, its first term e^-x (x^3 + 3x^2 + 6x + 6), the
// others smaller by e^-700 (1e-304) and more. Past x = 1e6 it is far below
// every product the outputs form, and x stops there.
Term tail_at(const Term& x) {
  if (prefers(x <= 700)) return tail_integral(x);
  Term y = min(x, 1e6);
  return with_error(exp(-y) * (pow(y, 3) + 3 * y * y + 6 * y + 6), 1e-304);
}

// The band's integral between its edges x2 < x1, narrow against the tails.
// On doubles by the 16-point rule; on more bits, whose numbers the rule's
// double nodes would limit, by the Bernoulli series term by term where x1 <
// 1, and as the difference of the tails at the run's precision beyond.
Term narrow_band(const Term& x1, const Term& x2, const Term& lam1, const Term& lam2, const Term& I1,
                 const Term& I2) {
  if (!Route::exact()) return planck_band_integral(x2, x1 * ((lam2 - lam1) / lam2));
  if (prefers(x1 < 1)) return bernoulli_band(x1, -log1p((lam2 - lam1) / lam1));
  return I2 - I1;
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
