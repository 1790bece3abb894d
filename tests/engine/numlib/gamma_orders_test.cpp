// The incomplete gamma functions over consecutive orders by recurrence,
// against one evaluation per order at 64 bits more: whole and half-whole
// orders, x below, among and above the orders, one order and many, and the
// ends the recurrences leave to the evaluation per order.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/mp/mpfloat.h"
#include "engine/numlib/zetagamma.h"

namespace ov {
namespace {

MpFloat number(double x, std::uint64_t prec) { return MpFloat::from_double(x, prec); }

// |got - want| <= 2^(2 - prec) |want|: correct to within four units of the
// last place.
void expect_close(const MpFloat& got, const MpFloat& want, std::uint64_t prec, const char* what, std::size_t k) {
  if (want.is_zero()) {
    EXPECT_TRUE(got.is_zero()) << what << " " << k;
    return;
  }
  MpFloat diff(prec + 64);
  mpfr_sub(diff.raw(), got.raw(), want.raw(), MPFR_RNDN);
  mpfr_div(diff.raw(), diff.raw(), want.raw(), MPFR_RNDN);
  mpfr_abs(diff.raw(), diff.raw(), MPFR_RNDN);
  EXPECT_LE(mpfr_cmp_ui_2exp(diff.raw(), 1, 2 - static_cast<long>(prec)), 0)
      << what << " order " << k << " off by " << mpfr_get_d(diff.raw(), MPFR_RNDN);
}

TEST(GammaOrders, AgreeWithOneEvaluationPerOrder) {
  const struct {
    double a;
    std::size_t count;
    double x;
    std::uint64_t prec;
  } cases[] = {
      {3, 61, 2.0, 200},  {3, 61, 45.0, 200},   {3, 61, 300.0, 200}, {3, 61, 1e-30, 200}, {1, 1, 2.0, 136},
      {7, 1, 40.0, 136},  {0.5, 61, 121.0, 169}, {0.5, 31, 61.0, 169}, {0.5, 2, 3.0, 169},  {2.5, 20, 0.01, 100},
      {61, 5, 60.0, 200}, {3, 40, 1e4, 120},
  };
  const MpFloat zero = number(0.0, 64), infinity = number(std::numeric_limits<double>::infinity(), 64);
  for (const auto& c : cases) {
    const MpFloat a = number(c.a, c.prec), x = number(c.x, c.prec);
    PyResultOf<GammaOrders> both = gamma_orders(a, c.count, x, c.prec);
    PyResultOf<std::vector<MpFloat>> lower = lower_gamma_orders(a, c.count, x, c.prec);
    PyResultOf<std::vector<MpFloat>> upper = upper_gamma_orders(a, c.count, x, c.prec);
    ASSERT_TRUE(both.ok() && lower.ok() && upper.ok());
    ASSERT_EQ(both.value().lower.size(), c.count);
    ASSERT_EQ(upper.value().size(), c.count);
    for (std::size_t k = 0; k < c.count; ++k) {
      MpFloat b(c.prec + 64);
      mpfr_add_ui(b.raw(), a.raw(), static_cast<unsigned long>(k), MPFR_RNDN);
      const MpFloat want_lower = gammainc_mp(b, zero, x, c.prec + 64).value();
      const MpFloat want_upper = gammainc_mp(b, x, infinity, c.prec + 64).value();
      expect_close(lower.value()[k], want_lower, c.prec, "lower", k);
      expect_close(upper.value()[k], want_upper, c.prec, "upper", k);
      expect_close(both.value().lower[k], want_lower, c.prec, "both, lower", k);
      expect_close(both.value().upper[k], want_upper, c.prec, "both, upper", k);
      EXPECT_EQ(lower.value()[k].prec(), c.prec);
    }
  }
}

// Far out the upper integrals are tiny beside the whole Gamma(b): they come
// from the continued fraction and the upward recurrence, never as a
// difference. mpmath.gammainc(b, 300) at 50 digits for b = 3 and 23.
TEST(GammaOrders, TinyUpperIntegralsKeepTheirDigits) {
  const std::uint64_t prec = 136;
  PyResultOf<std::vector<MpFloat>> upper = upper_gamma_orders(number(3, prec), 21, number(300, prec), prec);
  ASSERT_TRUE(upper.ok());
  // e^-300 (300^2 + 2 300 + 2), and the order 23.
  EXPECT_NEAR(mpf_to_f64(upper.value()[0]) / 4.6643723655097327260e-126, 1.0, 1e-15);
  EXPECT_NEAR(mpf_to_f64(upper.value()[20]) / 1.7429174942715016582e-76, 1.0, 1e-15);
}

// x far beyond the orders, where the continued fraction's steps change
// nothing but still round one unit away from 1: it stops at once, and the
// lower integrals are the whole Gamma(b).
TEST(GammaOrders, FarBeyondTheOrdersTheContinuedFractionStops) {
  const std::uint64_t prec = 200;
  const MpFloat x = mpf_from_decimal("1e300", prec);
  PyResultOf<GammaOrders> g = gamma_orders(number(3, prec), 5, x, prec);
  ASSERT_TRUE(g.ok());
  EXPECT_EQ(mpf_to_f64(g.value().lower[0]), 2.0);
  EXPECT_EQ(mpf_to_f64(g.value().lower[4]), 720.0);  // Gamma(7)
  EXPECT_TRUE(g.value().upper[4].is_zero());
  PyResultOf<MpFloat> one = gammainc_mp(number(3, prec), number(0.0, prec), x, prec);
  ASSERT_TRUE(one.ok());
  EXPECT_EQ(mpf_to_f64(one.value()), 2.0);
}

TEST(GammaOrders, EndsAndErrors) {
  const std::uint64_t prec = 100;
  const MpFloat a = number(1.5, prec);
  // x = 0: nothing below, the whole Gamma above; x = infinity the other way.
  PyResultOf<GammaOrders> at_zero = gamma_orders(a, 3, number(0.0, prec), prec);
  ASSERT_TRUE(at_zero.ok());
  EXPECT_TRUE(at_zero.value().lower[2].is_zero());
  EXPECT_NEAR(mpf_to_f64(at_zero.value().upper[1]), 1.3293403881791370, 1e-15);  // Gamma(5/2) = 3 sqrt(pi)/4
  PyResultOf<GammaOrders> at_infinity = gamma_orders(a, 3, number(std::numeric_limits<double>::infinity(), prec), prec);
  ASSERT_TRUE(at_infinity.ok());
  EXPECT_TRUE(at_infinity.value().upper[0].is_zero());
  EXPECT_NEAR(mpf_to_f64(at_infinity.value().lower[0]), 0.88622692545275801, 1e-15);  // Gamma(3/2)
  PyResultOf<GammaOrders> at_nan = gamma_orders(a, 2, MpFloat(prec), prec);
  ASSERT_TRUE(at_nan.ok());
  EXPECT_TRUE(at_nan.value().lower[1].is_nan() && at_nan.value().upper[0].is_nan());
  EXPECT_TRUE(gamma_orders(a, 0, number(1.0, prec), prec).value().lower.empty());
  EXPECT_EQ(lower_gamma_orders(number(0.0, prec), 3, number(1.0, prec), prec).error(),
            err_unsupported("mpmath.gammainc of an order <= 0"));
  EXPECT_FALSE(gamma_orders(number(-1.0, prec), 1, number(1.0, prec), prec).ok());
}

}  // namespace
}  // namespace ov
