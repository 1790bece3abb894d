// The fraction of blackbody emission in a wavelength band, through the tail
// integral of the Planck spectrum and the per-thread Bernoulli numbers.
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "brellan/shared/constants.h"
#include "brellan/shared/rerun.h"
#include "brellan/statistical/radiation.h"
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

// The series of exponential_series in doubles from the step n on, for as
// long as that gives what the script's steps give: x a Float, n a small Int,
// every value on the way finite (so that no step can fail), and room under
// the work limit for all of a step's charges, which it then charges. Each
// value is the script's: an Int meets a Float as its exact double, Int powers
// up to n^4 are exact for n <= 2001, and Float ** 3 is pow(x, 3.0). Once
// e^(-n x) is zero every later term is zero as well, and the steps up to the
// count test only charge. True when the series has stopped; false when the
// script's steps must go on from n and total.
bool quick_series(const Term& x, Term& n, Term& total) {
  if (script_steps_only || Body::halted() || !x.ok() || !x.value().is_float() || !n.ok() ||
      !n.value().is_small_int() || !total.ok() || !total.value().is_float())
    return false;
  const double xf = x.value().as_float();
  const double cube = std::pow(xf, 3.0);
  std::int64_t k = n.value().small_int();
  double sum = total.value().as_float();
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
  total = sum;
  n = static_cast<int>(k);
  return stop;
}

// The sum over n >= 1 of e^(-n x) (x^3/n + 3 x^2/n^2 + 6 x/n^3 + 6/n^4), to
// a relative 1e-18 or 2001 terms. A figure samples this body hundreds of
// times, so the steps are taken in doubles wherever that changes nothing.
Term exponential_series(const Term& x) {
  Term total = 0.0;
  Term n = 1;
  if (quick_series(x, n, total)) return total;
  while (true) {
    Term term = wide_exp(-n * x) * (pow(x, 3) / n + 3 * x * x / pow(n, 2) + 6 * x / pow(n, 3) + 6 / pow(n, 4));
    total = total + term;
    Term stop = term < 1e-18 * total || 2000 < n;
    if (!stop.ok() || holds(stop)) return total;
    n = n + 1;
    if (quick_series(x, n, total)) return total;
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

// The positive nodes of the 16-point Gauss-Legendre rule on [-1, 1] and
// their weights.
constexpr std::array<double, 8> kNodes = {0.09501250983763744, 0.28160355077925891, 0.45801677765722739,
                                          0.61787624440264375, 0.75540440835500303, 0.86563120238783174,
                                          0.94457502307323258, 0.98940093499164993};
constexpr std::array<double, 8> kWeights = {0.1894506104550685,  0.18260341504492359, 0.16915651939500254,
                                            0.14959598881657673, 0.12462897125553387, 0.095158511682492785,
                                            0.062253523938647893, 0.027152459411754095};

// t^3/(e^t - 1), with e^t taken only of -t.
Term planck_spectrum(const Term& t) { return pow(t, 3) * wide_exp(-t) / -wide_expm1(-t); }

// The integral of t^3/(e^t - 1) from a to a + w by the 16-point rule. Used
// only where the band is narrow against the tails (I1 > I2/2): then w is a
// few units at most and the integrand is smooth over it, so the rule is
// exact to far beyond a double.
Term planck_band_integral(const Term& a, const Term& w) {
  Term half = w / 2;
  Term middle = a + half;
  Term sum = 0.0;
  for (std::size_t i = 0; i < kNodes.size(); ++i) {
    Term offset = half * kNodes[i];
    sum = sum + kWeights[i] * (planck_spectrum(middle - offset) + planck_spectrum(middle + offset));
  }
  return half * sum;
}

// The tail integral at x: planck_tail_integral's series up to x = 700 (its
// values there are normal doubles), on a multiprecision x as it is, since
// its double would move the integral by up to x 2^-53 of itself; beyond,
// its first term e^-x (x^3 + 3x^2 + 6x + 6), the others smaller by e^-700
// and more. Past x = 1e6 it is far below every product the outputs form,
// and x stops there.
Term tail_at(const Term& x) {
  if (holds(x <= 700)) return planck_tail_integral(x);
  Term y = min(x, 1e6);
  return wide_exp(-y) * (pow(y, 3) + 3 * y * y + 6 * y + 6);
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
  Term width = holds(I2 < 2 * I1) ? planck_band_integral(x2, x1 * ((lam2 - lam1) / lam2)) : Term(I2 - I1);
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
  Term exponential = 1 <= x;
  if (!exponential.ok()) return as_result(exponential);
  return as_result(holds(exponential) ? exponential_series(x) : bernoulli_series(x));
}

ov::PyResult blackbody_band_fraction_body(Term lam1, Term lam2, Term T) {
  Body body;
  refuse_when(!(0 < lam1 && lam1 < lam2) || T <= 0, "need 0 < lambda1 < lambda2 and T > 0");
  return outputs(computed<band>(lam1, lam2, T).outputs);
}

}  // namespace brellan
