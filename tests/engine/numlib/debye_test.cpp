// The Debye heat-capacity integral at the working precision against
// mpmath's quadrature at 60 digits (x the double as written), on both sides of x = 2 where the
// Bernoulli series gives way to the exponential tail, and at its ends.
#include <gtest/gtest.h>

#include <limits>

#include "engine/mp/mpfloat.h"
#include "engine/numlib/zetagamma.h"
#include "engine/script/value.h"

namespace ov {
namespace {

// |got / want - 1| <= 2^-(prec - 3).
void expect_integral_close(double x, const char* want_text, std::uint64_t prec) {
  const MpFloat got = debye_heat_integral(MpFloat::from_double(x, 64), prec);
  EXPECT_EQ(got.prec(), prec);
  const MpFloat want = mpf_from_decimal(want_text, prec + 64);
  MpFloat diff(prec + 64);
  mpfr_div(diff.raw(), got.raw(), want.raw(), MPFR_RNDN);
  mpfr_sub_ui(diff.raw(), diff.raw(), 1, MPFR_RNDN);
  mpfr_abs(diff.raw(), diff.raw(), MPFR_RNDN);
  EXPECT_LE(mpfr_cmp_ui_2exp(diff.raw(), 1, 3 - static_cast<long>(prec)), 0)
      << x << " at " << prec << " bits: off by " << mpfr_get_d(diff.raw(), MPFR_RNDN);
}

TEST(DebyeHeatIntegral, MatchesTheReferenceOnBothSidesOfTheSwitch) {
  const struct {
    double x;
    const char* value;
  } rows[] = {
      {1e-6, "3.333333333333166214147784931519364859332e-19"},
      {0.5, "0.04115044800415572776734527"},
      {1.9999999, "2.20108781280868622878672305962134698383"},
      {2.0, "2.201088102433340836316909"},
      {2.0000001, "2.201088392058014696943620169827286618713"},
      {3.5, "8.299167192489211630234689"},
      {10.0, "25.27366767703044173345712"},
      {40.0, "25.9757576090552674820189"},
      {600.0, "25.97575760906731659638409"},
  };
  for (const auto& r : rows) {
    expect_integral_close(r.x, r.value, 86);
    expect_integral_close(r.x, r.value, 64);
  }
}

TEST(DebyeHeatIntegral, EndsAndValues) {
  EXPECT_TRUE(debye_heat_integral(MpFloat::from_double(0.0, 64), 86).is_zero());
  EXPECT_TRUE(debye_heat_integral(MpFloat(64), 86).is_nan());
  const double limit = 25.975757609067316;  // 4 pi^4/15
  EXPECT_EQ(mpf_to_f64(debye_heat_integral(MpFloat::from_double(std::numeric_limits<double>::infinity(), 64), 86)),
            limit);
  // Odd: the integrand is even.
  EXPECT_EQ(mpf_to_f64(debye_heat_integral(MpFloat::from_double(-3.5, 64), 86)), -8.2991671924892116);
  // As a value: a Float at 53 bits, an Mpf above; a Str is no number.
  PyResult f = mpmath_debye_heat_integral(Value::from_float(3.5));
  ASSERT_TRUE(f.ok());
  EXPECT_TRUE(f.value().is_float());
  EXPECT_EQ(f.value().as_float(), 8.2991671924892116);
  PrecisionScope restore;
  set_precision(86);
  PyResult m = mpmath_debye_heat_integral(Value::from_int(2));
  ASSERT_TRUE(m.ok());
  EXPECT_TRUE(m.value().is_mpf());
  EXPECT_FALSE(mpmath_debye_heat_integral(value_from_str("x")).ok());
}

// 3 D(x)/x^3 against the same references, and at both ends: 1 at 0 and
// for an x whose cube lies below the multiprecision numbers' range, where
// the integral itself is their 0 (its series' sum then has no exponent to
// stop it by, and the ratio's is read instead); even in x; 0 at infinity.
TEST(DebyeHeatRatio, IsThreeTimesTheIntegralOverTheCube) {
  const struct {
    double x;
    const char* ratio;  // 3 D(x) / x^3 of the references above
  } rows[] = {
      {0.5, "0.98761075209973746642"},
      {2.0, "0.82540803841250281362"},
      {3.5, "0.58069974524705853972"},
      {10.0, "0.0758210030310913252"},
  };
  for (const auto& r : rows) {
    const MpFloat got = debye_heat_ratio(MpFloat::from_double(r.x, 64), 64);
    EXPECT_NEAR(mpf_to_f64(got), mpf_to_f64(mpf_from_decimal(r.ratio, 64)), 1e-16) << r.x;
  }
  EXPECT_EQ(mpf_to_f64(debye_heat_ratio(MpFloat::from_double(0.0, 64), 86)), 1.0);
  EXPECT_EQ(mpf_to_f64(debye_heat_ratio(MpFloat::from_double(-3.5, 64), 86)), 0.5806997452470586);
  EXPECT_TRUE(debye_heat_ratio(MpFloat::from_double(std::numeric_limits<double>::infinity(), 64), 86).is_zero());
  // Far past x = 1e6 the integral is its limit, where its tail's x^3 e^-x
  // would leave every range, and the ratio below the range is 0.
  const MpFloat huge = mpf_from_decimal("1e300000000", 64);
  EXPECT_EQ(mpf_to_f64(debye_heat_integral(huge, 86)), 25.975757609067316);
  EXPECT_TRUE(debye_heat_ratio(huge, 86).is_zero());
  for (const char* tiny : {"1e-300000000", "3.4e-308000000", "1e-646000000"}) {
    const MpFloat x = mpf_from_decimal(tiny, 64);
    EXPECT_TRUE(debye_heat_integral(x, 128).is_zero()) << tiny;
    EXPECT_EQ(mpfr_cmp_ui(debye_heat_ratio(x, 128).raw(), 1), 0) << tiny;
  }
  PyResult f = mpmath_debye_heat_ratio(Value::from_float(3.5));
  ASSERT_TRUE(f.ok());
  EXPECT_TRUE(f.value().is_float());
  EXPECT_FALSE(mpmath_debye_heat_ratio(value_from_str("x")).ok());
}

}  // namespace
}  // namespace ov
