// Truncated power series of expressions.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/sym/series.h"
#include "helpers.h"

namespace ov::symtest {
namespace {

using K = FuncKind;
using F = EvalFailure;

// The line of "taylor": x at x0 with slope 1, every other symbol unknown.
struct Line {
  double x0;
  std::optional<ValueSlope> operator()(std::string_view name) const {
    // With slope 1, coefficient i of a result is the i-th derivative at x0 divided by i!. A symbol
    // other than x has no value, which makes the series fail as Undefined.
    if (name == "x") return ValueSlope{x0, 1.0};
    return std::nullopt;
  }
};

// n is the highest order kept, so a successful result has n + 1 coefficients.
SeriesResult at(const Expr& e, double x0, std::uint64_t n) {
  Line line{x0};
  return series_eval(e, line, n);
}

void expect_series(const SeriesResult& r, const std::vector<double>& want, double tol = 1e-15) {
  ASSERT_TRUE(r.ok());
  // The sizes must match before the loop indexes both vectors. A failed ASSERT leaves only this
  // helper, and the calling test goes on with its next case.
  ASSERT_EQ(r.value().size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(r.value()[i], want[i], tol) << "coefficient " << i;
}

void expect_failure(const SeriesResult& r, F f) {
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.failure(), f);
}

TEST(Series, CoefficientsAlongTheLine) {
  const Expr x = sym("x");
  // x is 2 + t on the line, padded with zeros up to order 3. A tolerance of 0 demands exact
  // equality.
  expect_series(at(x, 2, 3), {2, 1, 0, 0}, 0);
  expect_series(at(x, 2, 0), {2}, 0);
  expect_series(at(fn(K::exp, x), 0, 4), {1, 1, 0.5, 1.0 / 6, 1.0 / 24});
  expect_series(at(fn(K::log, x), 1, 3), {0, 1, -0.5, 1.0 / 3});
  // sin, cos and their quotients at 0.
  expect_series(at(fn(K::sin, x), 0, 5), {0, 1, 0, -1.0 / 6, 0, 1.0 / 120});
  expect_series(at(fn(K::cos, x), 0, 4), {1, 0, -0.5, 0, 1.0 / 24});
  expect_series(at(fn(K::tan, x), 0, 5), {0, 1, 0, 1.0 / 3, 0, 2.0 / 15});
  expect_series(at(fn(K::tanh, x), 0, 3), {0, 1, 0, -1.0 / 3});
  expect_series(at(fn(K::cosh, x), 0, 2), {1, 0, 0.5});
  // Inverse functions, through their integrals.
  expect_series(at(fn(K::asin, x), 0, 3), {0, 1, 0, 1.0 / 6});
  expect_series(at(fn(K::acos, x), 0, 3), {std::acos(0.0), -1, 0, -1.0 / 6});
  expect_series(at(fn(K::atan, x), 0, 3), {0, 1, 0, -1.0 / 3});
  // Products, rational and symbolic powers, Abs.
  expect_series(at(prod({n(3), x, x}), 1, 3), {3, 6, 3, 0});
  // sqrt(4 + t) = 2 + t/4 - t**2/64.
  expect_series(at(pw(x, q(1, 2)), 4, 2), {2, 0.25, -1.0 / 64});
  expect_series(at(pw(x, n(-1)), 2, 2), {0.5, -0.25, 0.125});
  expect_series(at(pw(n(2), x), 0, 2), {1, std::log(2.0), std::log(2.0) * std::log(2.0) / 2});
  // At -2 the argument is negative, so Abs(x) is 2 - t.
  expect_series(at(fn(K::Abs, x), -2, 2), {2, -1, 0});
}

TEST(Series, RefusedPoints) {
  const Expr x = sym("x");
  expect_failure(at(fn(K::log, x), 0, 3), F::DivisionByZero);
  expect_failure(at(fn(K::log, x), -1, 3), F::NotReal);
  // sqrt(0) itself exists, but its slope there does not, so the point is refused even though the
  // value is finite.
  expect_failure(at(pw(x, q(1, 2)), 0, 2), F::DivisionByZero);
  expect_failure(at(pw(x, q(1, 2)), -1, 2), F::NotReal);
  expect_failure(at(pw(x, n(-1)), 0, 2), F::DivisionByZero);
  // The slope 1/sqrt(1 - x**2) has no finite value at 1; this is reported as NotReal, unlike the
  // square root at 0.
  expect_failure(at(fn(K::asin, x), 1, 2), F::NotReal);
  // The slope is -1 on the left of 0 and 1 on the right, so there is no single series.
  expect_failure(at(fn(K::Abs, x), 0, 2), F::Undefined);
  expect_failure(at(fn(K::csc, x), 0, 2), F::DivisionByZero);
  expect_failure(at(fn(K::cot, x), 0, 2), F::DivisionByZero);
  expect_failure(at(sum({x, sym("y")}), 1, 2), F::Undefined);
  expect_failure(at(raw_add({x, zoo()}), 1, 2), F::Undefined);
  // The exponent is refused whatever the base; the base is read first.
  expect_failure(at(raw_pow(x, Expr::number(mpq_class("4294967296"))), 1, 1), F::Overflow);
  // At x = 1 the coefficients would be finite, so Overflow is about the size of the exponent,
  // 2**32 in either sign, and not about the result.
  expect_failure(at(raw_pow(x, Expr::number(mpq_class("-4294967296"))), 1, 1), F::Overflow);
  expect_failure(at(raw_pow(sym("y"), Expr::number(mpq_class("4294967296"))), 1, 1), F::Undefined);
}

TEST(Series, IntegerPowersAreRepeatedProducts) {
  // (1 + t)^5 by five products in a row: the binomial coefficients exactly.
  const Expr x = sym("x");
  // All the binomial coefficients are small integers, which doubles hold exactly, so no tolerance
  // is needed.
  expect_series(at(pw(x, n(5)), 1, 5), {1, 5, 10, 10, 5, 1}, 0);
  expect_series(at(pw(x, n(0)), 3, 1), {1, 0}, 0);
}

TEST(Series, OperationsKeepTheOrder) {
  // Coefficients start with the constant term, so this is 2 + t.
  const Series u = {2, 1, 0};
  SeriesResult r = series_recip(u, 2);
  // Each coefficient follows from the one before: 1/2, then -(1 * 0.5)/2 = -0.25, then -(1 *
  // -0.25)/2 = 0.125.
  expect_series(r, {0.5, -0.25, 0.125}, 0);
  expect_failure(series_recip({0, 1}, 1), F::DivisionByZero);
  // The base t has a zero constant term and is refused even for the exponent 2, although t**2 is
  // itself a series.
  expect_failure(series_pow({0, 1}, 1, 2.0), F::DivisionByZero);
  // (1 + t)**2 also has a t**2 term, which is cut off at order 1.
  expect_series(series_mul({1, 1}, {1, 1}, 1), {1, 2}, 0);
  // The last argument becomes the constant term, which integration leaves open; the result here is
  // 7 + t.
  expect_series(series_integral({0, 1, 0}, {1, 0, 0}, 2, 7.0), {7, 1, 0}, 0);
}

}  // namespace
}  // namespace ov::symtest
