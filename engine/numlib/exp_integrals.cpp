// The Debye heat-capacity integral and the exponential integral E1, both
// declared in zetagamma.h.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "engine/mp/kernels.h"
#include "engine/mp/mpfloat.h"
#include "engine/numlib/zetagamma.h"

namespace ov {

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

}  // namespace

// ---- Debye heat-capacity integral -----------------------------------------------------

namespace {

// 2 zeta(2k) / (2 pi)^(2k) = |B_2k| / (2k)! for k = 1, 2, ... at w bits,
// kept per thread for the last width asked: the series below x = 2 takes at
// most a few dozen of them.
const std::vector<MpFloat>& bernoulli_ratios(std::size_t count, std::uint64_t w) {
  thread_local std::vector<MpFloat> ratios;
  thread_local std::uint64_t width = 0;
  // Ratios rounded for another width are of no use here, so a change of w empties the list; at the
  // same width a longer request appends from the first k still lacking. The returned reference
  // holds until the next call on this thread, which may clear or reallocate the vector.
  if (width != w) {
    ratios.clear();
    width = w;
  }
  if (ratios.size() >= count) return ratios;
  // The 2k-th power magnifies the relative error of pi about 2k times; the 32 extra bits absorb
  // that before r is rounded to w.
  MpFloat two_pi = mp_const_pi(w + 32);
  mpfr_mul_2ui(two_pi.raw(), two_pi.raw(), 1, MPFR_RNDN);
  MpFloat power(w + 32), zeta(w + 32);
  for (std::size_t k = ratios.size() + 1; k <= count; ++k) {
    mpfr_pow_ui(power.raw(), two_pi.raw(), 2 * k, MPFR_RNDN);
    mpfr_zeta_ui(zeta.raw(), 2 * k, MPFR_RNDN);
    MpFloat r(w);
    mpfr_div(r.raw(), zeta.raw(), power.raw(), MPFR_RNDN);
    // For k = 1 this is 2 (pi^2/6) / (4 pi^2) = 1/12, which is |B_2| / 2! with B_2 = 1/6.
    mpfr_mul_2ui(r.raw(), r.raw(), 1, MPFR_RNDN);
    ratios.push_back(std::move(r));
  }
  return ratios;
}

// 1 + 3 sum_k (-1)^k (2k - 1) |B_2k|/(2k)! x^(2k)/(2k + 3), 0 <= x <= 2:
// 3 D(x)/x^3, the terms falling by (x / 2 pi)^2 at least. The sum lies
// between 0.82 and 1, so that its exponent, which stops the series, is
// that of a number; a square that underflowed (x below 2^-2^30) leaves it 1.
MpFloat debye_ratio_series(const MpFloat& x, std::uint64_t w) {
  MpFloat sum(w), x2(w), power(w), term(w);
  mpfr_set_ui(sum.raw(), 1, MPFR_RNDN);
  mpfr_sqr(x2.raw(), x.raw(), MPFR_RNDN);
  mpfr_set_ui(power.raw(), 3, MPFR_RNDN);  // 3 x^(2k) from k = 0
  // With w = 96 the loop ends at the first term below 2^-101, too small to change a sum near 1 at
  // that width.
  const long stop = -static_cast<long>(w) - 4;
  std::size_t wanted = 16;
  for (std::size_t k = 1; k < 10000; ++k) {
    if (k > wanted) wanted *= 2;
    // The cache is asked for 16, 32, 64 and so on. The reference is fetched anew in each pass
    // since growth can move the elements; entry k - 1 belongs to k.
    const MpFloat& ratio = bernoulli_ratios(wanted, w)[k - 1];
    mpfr_mul(power.raw(), power.raw(), x2.raw(), MPFR_RNDN);
    mpfr_mul(term.raw(), power.raw(), ratio.raw(), MPFR_RNDN);
    mpfr_mul_ui(term.raw(), term.raw(), 2 * k - 1, MPFR_RNDN);
    mpfr_div_ui(term.raw(), term.raw(), 2 * k + 3, MPFR_RNDN);
    // For k = 1 the term is -3 x^2 (1/12) (1/5) = -x^2/20, so at x = 1 the sum goes from 1 to
    // 0.95.
    if (k % 2) mpfr_neg(term.raw(), term.raw(), MPFR_RNDN);
    mpfr_add(sum.raw(), sum.raw(), term.raw(), MPFR_RNDN);
    // The zero test comes first because MPFR gives a zero no exponent.
    if (mpfr_zero_p(term.raw()) || mpfr_get_exp(term.raw()) < stop) break;
  }
  return sum;
}

// x^3/3 times the ratio above, 0 < x <= 2: the integral itself, 0 where x^3
// lies below the multiprecision numbers' range.
MpFloat debye_series(const MpFloat& x, std::uint64_t w) {
  // Taking the ratio first keeps small results accurate: near 0 the integral is about x^3/3, which
  // the form in debye_tail would reach only by subtracting nearly equal numbers.
  MpFloat r = debye_ratio_series(x, w);
  MpFloat cube(w);
  mpfr_pow_ui(cube.raw(), x.raw(), 3, MPFR_RNDN);
  mpfr_mul(r.raw(), r.raw(), cube.raw(), MPFR_RNDN);
  mpfr_div_ui(r.raw(), r.raw(), 3, MPFR_RNDN);
  return r;
}

// 4 pi^4/15 - x^4/(e^x - 1) - 4 sum_n e^-nx (x^3/n + 3x^2/n^2 + 6x/n^3 +
// 6/n^4), x > 2: the n-th term falls as e^-nx.
MpFloat debye_tail(const MpFloat& x, std::uint64_t w) {
  MpFloat q(w), qn(w), x2(w), x3(w), poly(w), t(w), tail(w), r(w);
  mpfr_neg(q.raw(), x.raw(), MPFR_RNDN);
  mpfr_exp(q.raw(), q.raw(), MPFR_RNDN);
  mpfr_sqr(x2.raw(), x.raw(), MPFR_RNDN);
  mpfr_mul(x3.raw(), x2.raw(), x.raw(), MPFR_RNDN);
  mpfr_set_zero(tail.raw(), 1);
  mpfr_set_ui(qn.raw(), 1, MPFR_RNDN);
  const long stop = 5 - static_cast<long>(w) - 4;  // the result exceeds 2
  for (unsigned long n = 1; n < 100000; ++n) {
    mpfr_mul(qn.raw(), qn.raw(), q.raw(), MPFR_RNDN);
    // ((x^3 n + 3 x^2) n + 6 x) n + 6, over n^4
    mpfr_mul_ui(poly.raw(), x3.raw(), n, MPFR_RNDN);
    mpfr_mul_ui(t.raw(), x2.raw(), 3, MPFR_RNDN);
    mpfr_add(poly.raw(), poly.raw(), t.raw(), MPFR_RNDN);
    mpfr_mul_ui(poly.raw(), poly.raw(), n, MPFR_RNDN);
    mpfr_mul_ui(t.raw(), x.raw(), 6, MPFR_RNDN);
    mpfr_add(poly.raw(), poly.raw(), t.raw(), MPFR_RNDN);
    mpfr_mul_ui(poly.raw(), poly.raw(), n, MPFR_RNDN);
    mpfr_add_ui(poly.raw(), poly.raw(), 6, MPFR_RNDN);
    // Four divisions instead of one by n^4, which for n near the loop's bound is about 10^20 and
    // does not fit in 64 bits.
    for (int i = 0; i < 4; ++i) mpfr_div_ui(poly.raw(), poly.raw(), n, MPFR_RNDN);
    mpfr_mul(t.raw(), poly.raw(), qn.raw(), MPFR_RNDN);
    mpfr_add(tail.raw(), tail.raw(), t.raw(), MPFR_RNDN);
    // The sum is still to be multiplied by 4, hence the two further bits: with w = 96 the last
    // term is below 2^-98, and below 2^-96 once multiplied.
    if (mpfr_zero_p(t.raw()) || mpfr_get_exp(t.raw()) < stop - 2) break;
  }
  mpfr_mul_2ui(tail.raw(), tail.raw(), 2, MPFR_RNDN);
  // x^4 / (e^x - 1) = x^4 q / (1 - q), q = e^-x
  mpfr_sqr(t.raw(), x2.raw(), MPFR_RNDN);
  mpfr_mul(t.raw(), t.raw(), q.raw(), MPFR_RNDN);
  mpfr_ui_sub(r.raw(), 1, q.raw(), MPFR_RNDN);
  mpfr_div(t.raw(), t.raw(), r.raw(), MPFR_RNDN);
  mpfr_add(tail.raw(), tail.raw(), t.raw(), MPFR_RNDN);
  // 4 pi^4 / 15
  MpFloat pi = mp_const_pi(w);
  mpfr_pow_ui(r.raw(), pi.raw(), 4, MPFR_RNDN);
  mpfr_mul_ui(r.raw(), r.raw(), 4, MPFR_RNDN);
  mpfr_div_ui(r.raw(), r.raw(), 15, MPFR_RNDN);
  // r is the limit of the integral at infinity, about 25.98, and tail is the part of it beyond x.
  mpfr_sub(r.raw(), r.raw(), tail.raw(), MPFR_RNDN);
  return r;
}

}  // namespace

MpFloat debye_heat_integral(const MpFloat& x, std::uint64_t prec) {
  mp_thread_init();
  prec = std::max<std::uint64_t>(prec, 64);
  MpFloat out(prec);
  if (x.is_nan()) return out;
  if (x.is_zero()) {
    mpfr_set_zero(out.raw(), 1);
    return out;
  }
  const std::uint64_t w = prec + 32;
  MpFloat ax(std::max<std::uint64_t>(x.prec(), 64));
  mpfr_abs(ax.raw(), x.raw(), MPFR_RNDN);
  MpFloat r(w);
  if (ax.is_inf() || mpfr_cmp_ui(ax.raw(), 1000000) > 0) {
    // e^-1e6 is far below any width: the limit (and x^3 e^-x, which the
    // series would form past it, would leave every range).
    r = debye_tail(MpFloat::from_double(1e6, 64), w);
  } else if (mpfr_cmp_ui(ax.raw(), 2) <= 0) {
    r = debye_series(ax, w);
  } else {
    r = debye_tail(ax, w);
  }
  mpfr_set(out.raw(), r.raw(), MPFR_RNDN);
  // The integrand is even, so the integral is odd and the sign of x can be put back at the end.
  if (x.is_negative()) mpfr_neg(out.raw(), out.raw(), MPFR_RNDN);
  return out;
}

MpFloat debye_heat_ratio(const MpFloat& x, std::uint64_t prec) {
  mp_thread_init();
  prec = std::max<std::uint64_t>(prec, 64);
  MpFloat out(prec);
  if (x.is_nan()) return out;
  const std::uint64_t w = prec + 32;
  MpFloat ax(std::max<std::uint64_t>(x.prec(), 64));
  mpfr_abs(ax.raw(), x.raw(), MPFR_RNDN);
  // Zero belongs to this branch: the series gives exactly 1 there, where the quotient below would
  // be 0/0. The ratio is even, so no sign is restored.
  if (mpfr_cmp_ui(ax.raw(), 2) <= 0) {
    const MpFloat r = debye_ratio_series(ax, w);
    mpfr_set(out.raw(), r.raw(), MPFR_RNDN);
    return out;
  }
  // 3 D(x) / x^3: 0 at infinity, and where x^3 lies beyond the range.
  MpFloat r = debye_heat_integral(ax, w), cube(w);
  mpfr_pow_ui(cube.raw(), ax.raw(), 3, MPFR_RNDN);
  mpfr_mul_ui(r.raw(), r.raw(), 3, MPFR_RNDN);
  mpfr_div(out.raw(), r.raw(), cube.raw(), MPFR_RNDN);
  return out;
}

PyResult mpmath_debye_heat_integral(const Value& v) {
  std::optional<MpFloat> x = value_to_mpf(v);
  if (!x) return err_type("debye of a non-number");
  return mpf_to_value(debye_heat_integral(*x, get_precision()));
}

PyResult mpmath_debye_heat_ratio(const Value& v) {
  std::optional<MpFloat> x = value_to_mpf(v);
  if (!x) return err_type("debye of a non-number");
  return mpf_to_value(debye_heat_ratio(*x, get_precision()));
}

// ---- Exponential integral -------------------------------------------------------------

PyResult mpmath_e1(const Value& v) {
  const std::uint64_t p = get_precision();
  std::optional<MpFloat> xo = value_to_mpf(v);
  if (!xo) return err_type("e1 of a non-number");
  const MpFloat& x = *xo;
  if (x.is_nan()) return mpf_to_value(MpFloat(64));
  // Tested before the sign, so that a negative zero also gives positive infinity; negative
  // infinity, in turn, meets the sign test first and is refused.
  if (x.is_zero()) return mpf_to_value(MpFloat::from_double(kInf, 64));
  if (x.is_negative()) return err_unsupported("mpmath.e1 of a negative argument (complex)");
  if (x.is_inf()) return mpf_to_value(MpFloat::from_double(0.0, 64));
  // Checked after the special values, which are therefore answered at any precision.
  if (p > 300) return err_unsupported("mpmath.e1 above 300 bits");
  const std::uint64_t q = std::max<std::uint64_t>(p, 64);
  const double d = mpf_to_f64(x);
  MpFloat result(q);
  if (d < 20.0) {
    // The terms grow to about e^x while E1 shrinks like e^-x, so the sum cancels about 2x / ln 2 =
    // 2.9 x bits; three bits per unit of x make up for it. For q = 64 and x = 10, w is 64 + 30 +
    // 64 = 158.
    const std::uint64_t w = q + static_cast<std::uint64_t>(std::floor(3.0 * d)) + 64;
    MpFloat gamma = mpf_from_decimal(
        "0.5772156649015328606065120900824024310421593359399235988057672348848677267776646709369470632917467495",
        w);
    MpFloat term = MpFloat::from_i64(1, w), sum(w), u(w), negx(w);
    mpfr_set_zero(sum.raw(), 1);
    mpfr_neg(negx.raw(), x.raw(), MPFR_RNDN);
    const double scale = std::ldexp(1.0, -static_cast<int>(w) - 4);
    bool done = false;
    for (unsigned long k = 1; k <= 100000; ++k) {
      mpfr_mul(term.raw(), term.raw(), negx.raw(), MPFR_RNDN);
      mpfr_div_ui(term.raw(), term.raw(), k, MPFR_RNDN);
      // term is (-x)^k / k! and carries over to the next pass; u, with the further division by k,
      // is what the sum takes.
      mpfr_div_ui(u.raw(), term.raw(), k, MPFR_RNDN);
      mpfr_add(sum.raw(), sum.raw(), u.raw(), MPFR_RNDN);
      // Successive terms change by a factor of about x / k and grow until k passes x, so smallness
      // is not tested before that.
      if (static_cast<double>(k) > d) {
        if (u.is_zero() || std::fabs(mpf_to_f64(u)) <= std::fabs(mpf_to_f64(sum)) * scale) {
          done = true;
          break;
        }
      }
    }
    if (!done) return err_unsupported("mpmath.e1 series did not converge");
    MpFloat lnx(w), e(w);
    mpfr_log(lnx.raw(), x.raw(), MPFR_RNDN);
    // E1(x) = -gamma - ln x - sum. At x = 1 the sum is about -0.7966, which gives -0.5772 - 0 +
    // 0.7966 = 0.2194.
    mpfr_neg(e.raw(), gamma.raw(), MPFR_RNDN);
    mpfr_sub(e.raw(), e.raw(), lnx.raw(), MPFR_RNDN);
    mpfr_sub(e.raw(), e.raw(), sum.raw(), MPFR_RNDN);
    mpfr_set(result.raw(), e.raw(), MPFR_RNDN);
  } else {
    const std::uint64_t u = q + 32;
    MpFloat b(u), c(u), dd(u), h(u), a(u), del(u), t(u);
    mpfr_add_ui(b.raw(), x.raw(), 1, MPFR_RNDN);
    // Lentz's method for 1/(x+1 - 1/(x+3 - 4/(x+5 - ...))), which e^-x turns into E1. In exact
    // terms c starts infinite; with 10^300 the first a / c vanishes in the rounding of b.
    mpfr_set_ui(c.raw(), 10, MPFR_RNDN);
    mpfr_pow_ui(c.raw(), c.raw(), 300, MPFR_RNDN);
    mpfr_ui_div(dd.raw(), 1, b.raw(), MPFR_RNDN);
    mpfr_set(h.raw(), dd.raw(), MPFR_RNDN);
    const double limit = std::ldexp(1.0, -static_cast<int>(q) - 32);
    bool done = false;
    for (unsigned long j = 1; j <= 99999; ++j) {
      mpfr_set_ui(a.raw(), j, MPFR_RNDN);
      mpfr_mul_ui(a.raw(), a.raw(), j, MPFR_RNDN);
      mpfr_neg(a.raw(), a.raw(), MPFR_RNDN);
      mpfr_add_ui(b.raw(), b.raw(), 2, MPFR_RNDN);
      mpfr_mul(t.raw(), a.raw(), dd.raw(), MPFR_RNDN);
      mpfr_add(t.raw(), t.raw(), b.raw(), MPFR_RNDN);
      // The denominator stays positive: it starts at x + 1, and if the previous one is at least x
      // + j, then b - j^2 / (x + j), with b = x + 1 + 2j, is at least x + 1 + j.
      mpfr_ui_div(dd.raw(), 1, t.raw(), MPFR_RNDN);
      mpfr_div(t.raw(), a.raw(), c.raw(), MPFR_RNDN);
      mpfr_add(c.raw(), b.raw(), t.raw(), MPFR_RNDN);
      mpfr_mul(del.raw(), c.raw(), dd.raw(), MPFR_RNDN);
      mpfr_mul(h.raw(), h.raw(), del.raw(), MPFR_RNDN);
      mpfr_sub_ui(t.raw(), del.raw(), 1, MPFR_RNDN);
      // del is the factor between successive convergents, so its distance from 1 is the relative
      // change of h.
      if (std::fabs(mpf_to_f64(t)) < limit) {
        done = true;
        break;
      }
    }
    if (!done) return err_unsupported("mpmath.e1 continued fraction did not converge");
    MpFloat negx(u);
    mpfr_neg(negx.raw(), x.raw(), MPFR_RNDN);
    MpFloat ex = mp_exp(negx, u);
    MpFloat e(u);
    mpfr_mul(e.raw(), ex.raw(), h.raw(), MPFR_RNDN);
    mpfr_set(result.raw(), e.raw(), MPFR_RNDN);
  }
  return mpf_to_value(std::move(result));
}

}  // namespace ov
