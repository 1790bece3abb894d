// The Poisson probability in Loader's saddle-point form,
//
//   P = exp(-stirlerr(n) - bd0(n, mu)) / sqrt(2 pi n),
//
// with stirlerr(n) = log n! - log(sqrt(2 pi n) (n/e)^n), the error of
// Stirling's formula, and bd0(x, m) = x log(x/m) + m - x, the deviance of x
// from the mean m. The logarithm n log mu - mu - log n! subtracts terms the
// size of n from one another and keeps their rounding, up to n units of
// 2^-53 of the probability near its peak; stirlerr and bd0 are small there
// and formed without that cancellation, so the exponent is right to its last
// place. mu enters as alpha^2 exactly: the double square and its rounding
// error. Where bd0 itself is large or cancels (far in a tail, a tiny or huge
// mean) its rounding could reach the digits shown, and it is formed at
// kWideBits instead.
#include "brellan/atomic/poisson.h"

#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>
#include <string>

#include <mpfr.h>

#include "engine/mp/kernels.h"
#include "engine/mp/mpfloat.h"

namespace brellan {

namespace {

using ov::MpFloat;

// stirlerr(n) for n = 1 ... 15, from log n! at 50 digits.
constexpr double kStirlingErrors[15] = {
    0.08106146679532726,  0.0413406959554093,    0.02767792568499834,  0.020790672103765093, 0.016644691189821193,
    0.013876128823070748, 0.01189670994589177,   0.010411265261972096, 0.009255462182712733, 0.00833056343336287,
    0.007573675487951841, 0.00694284010720953,   0.006408994188004207, 0.0059513701127588475, 0.005554733551962801};

// Stirling's series stirlerr(n) = 1/12n - 1/360n^3 + 1/1260n^5 - 1/1680n^7
// + 1/1188n^9 - ..., cut where the next term is at most about 2^-53: after
// five terms from n = 16 on, four from 36, three from 81, two from 501.
constexpr double kS0 = 1.0 / 12, kS1 = 1.0 / 360, kS2 = 1.0 / 1260, kS3 = 1.0 / 1680, kS4 = 1.0 / 1188;

double stirling_error(std::int64_t n) {
  if (n <= 15) return kStirlingErrors[n - 1];
  const double x = static_cast<double>(n);
  const double xx = x * x;
  if (n > 500) return (kS0 - kS1 / xx) / x;
  if (n > 80) return (kS0 - (kS1 - kS2 / xx) / xx) / x;
  if (n > 35) return (kS0 - (kS1 - (kS2 - kS3 / xx) / xx) / xx) / x;
  return (kS0 - (kS1 - (kS2 - (kS3 - kS4 / xx) / xx) / xx) / xx) / x;
}

// The doubles' path takes counts a double holds exactly and amplitudes whose
// square and its rounding error are normal doubles; it keeps P where the
// rounding of bd0 stays within kDoubleBound units of 2^-53 (P then within
// about ten units of its last place).
constexpr double kExactCounts = 9007199254740992.0;  // 2^53
constexpr double kLeastAmplitude = 0x1p-450;
constexpr double kLargestAmplitude = 0x1p450;
constexpr double kDoubleBound = 16.0;
// Beyond: the bits of the exponent's steps, far below a double's for every
// mean and count whose probability is not below the doubles (their terms stay
// below 2^40).
constexpr std::uint64_t kWideBits = 128;
// Either path counts as the nine operations of the logarithm it replaces.
constexpr std::uint64_t kCountedSteps = 9;

// alpha^2 exactly, as its double and the rounding error of that double.
struct Mean {
  double hi, lo;
};

// bd0 and a bound on its rounding error in units of 2^-53.
struct Deviance {
  double value, bound;
};

// Near the mean, with d = x - mu and |v| = |d / (x + mu)| below 0.1:
// x log(x/mu) = 2x atanh(v), so bd0 = d v + 2x (v^3/3 + v^5/5 + ...), each
// term a hundredth of the one before, and those after d v take away at most
// a fifteenth of it. x - mu.hi is exact (the two lie within a factor of two).
Deviance deviance_near(double x, double d, double s) {
  const double v = d / s;
  const double vv = v * v;
  double sum = d * v;
  double power = 2 * x * v;
  for (int k = 3; k < 64; k += 2) {
    power *= vv;
    const double next = sum + power / k;
    if (next == sum) break;
    sum = next;
  }
  return {sum, 5 * sum};
}

Deviance deviance(double x, const Mean& mu) {
  const double d = (x - mu.hi) - mu.lo;
  const double s = x + mu.hi;
  if (std::fabs(d) < 0.1 * s) return deviance_near(x, d, s);
  // log(x/mu) with the rounding of mu.hi put back. The bound adds the
  // roundings of x/mu (x units), of the logarithm and the product (3 |t|),
  // of mu - x (2 |u|) and of the sum, which cancels tenfold at most here.
  const double lr = std::log(x / mu.hi) - mu.lo / mu.hi;
  const double t = x * lr;
  const double u = (mu.hi - x) + mu.lo;
  const double value = t + u;
  return {value, x + 3 * std::fabs(t) + 2 * std::fabs(u) + std::fabs(value)};
}

// P in doubles, or none where the doubles' path would not keep it.
std::optional<double> in_doubles(double alpha, std::int64_t n) {
  const double a = std::fabs(alpha);
  if (n < 1 || static_cast<double>(n) > kExactCounts || !(kLeastAmplitude <= a && a <= kLargestAmplitude)) return {};
  const double hi = a * a;
  const Mean mu{hi, std::fma(a, a, -hi)};
  const double x = static_cast<double>(n);
  const Deviance b = deviance(x, mu);
  if (!(b.bound <= kDoubleBound)) return {};
  return std::exp(-(stirling_error(n) + b.value)) / std::sqrt(2 * std::numbers::pi * x);
}

// bd0(x, mu) at kWideBits.
MpFloat wide_deviance(const MpFloat& x, const MpFloat& mu) {
  MpFloat t(kWideBits), d(kWideBits);
  mpfr_div(t.raw(), x.raw(), mu.raw(), MPFR_RNDN);
  mpfr_log(t.raw(), t.raw(), MPFR_RNDN);
  mpfr_mul(t.raw(), t.raw(), x.raw(), MPFR_RNDN);
  mpfr_sub(d.raw(), mu.raw(), x.raw(), MPFR_RNDN);
  mpfr_add(d.raw(), d.raw(), t.raw(), MPFR_RNDN);
  return d;
}

// P at kWideBits, rounded once to its double: e^-mu for n = 0.
ov::PyResultOf<double> in_wide_numbers(const ov::Value& alpha, std::int64_t n) {
  std::optional<MpFloat> a = ov::value_to_mpf(alpha);
  if (!a) return ov::err_type(std::string("must be real number, not ") + ov::value_type_name(alpha));
  MpFloat mu(kWideBits);
  mpfr_sqr(mu.raw(), a->raw(), MPFR_RNDN);
  if (n == 0) {
    mpfr_neg(mu.raw(), mu.raw(), MPFR_RNDN);
    return mpfr_get_d(ov::mp_exp(mu, kWideBits).raw(), MPFR_RNDN);
  }
  const MpFloat x = MpFloat::from_i64(n, kWideBits);
  MpFloat e = wide_deviance(x, mu);
  mpfr_add_d(e.raw(), e.raw(), stirling_error(n), MPFR_RNDN);
  mpfr_neg(e.raw(), e.raw(), MPFR_RNDN);
  MpFloat P = ov::mp_exp(e, kWideBits);
  MpFloat root = ov::mp_const_pi(kWideBits);
  mpfr_mul(root.raw(), root.raw(), x.raw(), MPFR_RNDN);
  mpfr_mul_2ui(root.raw(), root.raw(), 1, MPFR_RNDN);
  mpfr_sqrt(root.raw(), root.raw(), MPFR_RNDN);
  mpfr_div(P.raw(), P.raw(), root.raw(), MPFR_RNDN);
  // Rounded once, to the subnormal grid as well: mpf_to_f64 rounds to 53
  // bits first.
  return mpfr_get_d(P.raw(), MPFR_RNDN);
}

ov::PyResultOf<double> probability(const ov::Value& alpha, const ov::Value& n) {
  OV_TRY(const std::int64_t count, ov::value_to_i64(n));
  if (count < 0) return 0.0;
  if (alpha.is_float()) {
    if (std::optional<double> P = in_doubles(alpha.as_float(), count)) return *P;
  }
  return in_wide_numbers(alpha, count);
}

}  // namespace

Term poisson_probability(const Term& alpha, const Term& n) {
  if (Body::halted() || !charge_operations(kCountedSteps)) return Term::stand_in();
  std::optional<double> P = plain_step([&] { return probability(alpha.value(), n.value()); });
  if (!P) return Term::stand_in();
  return Term(ov::Value::from_float(*P));
}

Term zero_photon_probability(const Term& alpha, const Term& mu) {
  if (Body::halted()) return Term::stand_in();
  if (!alpha.value().is_float() || !mu.value().is_float()) return exp(-mu);
  const double a = alpha.value().as_float(), hi = mu.value().as_float();
  const double e = std::exp(-hi);
  // Nothing to put back where e^-hi is 0 or hi is exact (or not finite).
  const double lo = std::isfinite(hi) ? std::fma(a, a, -hi) : 0.0;
  return Term(ov::Value::from_float(e == 0.0 || lo == 0.0 ? e : e - e * lo));
}

}  // namespace brellan
