// Derivatives at a point.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/sym/derivative.h"
#include "helpers.h"

namespace ov::symtest {
namespace {

using K = FuncKind;
using Orders = std::vector<std::uint64_t>;

// Positions tie the three lists together: entry i of the names, the point and the orders all
// belong to the same variable.
const std::vector<std::string> kXY = {"x", "y"};

// Returns the result undecided, so value tests can dereference it and refusal tests can inspect
// its error.
PyResultOf<double> d(const Expr& e, std::vector<double> point, Orders orders,
                     const std::vector<std::string>& names = kXY) {
  return diff_at_point(e, names, point, orders);
}

// The message is always compared, so leaving it out demands an empty one. The assertion on
// is_err() returns from this helper before error() is read on a value; the calling test still goes
// on.
template <class T>
void expect_error(const PyResultOf<T>& r, PyErrorKind kind, const std::string& message = "") {
  ASSERT_TRUE(r.is_err());
  EXPECT_EQ(r.error().kind, kind);
  EXPECT_EQ(r.error().message, message);
}

TEST(DiffAtPoint, ValuesAndPartialDerivatives) {
  const Expr x = sym("x"), y = sym("y");
  const Expr x2y = prod({pw(x, n(2)), y});
  EXPECT_DOUBLE_EQ(*d(x2y, {1, 2}, {0, 0}), 2.0);
  // Two derivatives in x leave 2y, which is 4 at y = 2.
  EXPECT_DOUBLE_EQ(*d(x2y, {1, 2}, {2, 0}), 4.0);
  EXPECT_DOUBLE_EQ(*d(x2y, {1, 2}, {0, 1}), 1.0);
  EXPECT_NEAR(*d(x2y, {1, 2}, {1, 1}), 2.0, 1e-12);
  EXPECT_NEAR(*d(x2y, {1, 2}, {2, 1}), 2.0, 1e-12);
  // exp(x*y): d^3/dx^2 dy = (2y + x*y^2) exp(x*y), 2 at (0, 1).
  EXPECT_NEAR(*d(fn(K::exp, prod({x, y})), {0, 1}, {2, 1}), 2.0, 1e-10);
  // sin(x)*cos(y) in three names, mixed of order 6 (the largest fitted).
  const std::vector<std::string> xyz = {"x", "y", "z"};
  const Expr s = prod({fn(K::sin, x), fn(K::cos, y), sym("z")});
  // The third derivative of sin is -cos and that of cos is sin, and z = 1 leaves the product
  // unchanged.
  EXPECT_NEAR(*d(s, {0.3, 0.2, 1}, {3, 3, 0}, xyz), -std::cos(0.3) * std::sin(0.2), 1e-6);
  EXPECT_NEAR(*d(s, {0.3, 0.2, 1}, {1, 0, 1}, xyz), std::cos(0.3) * std::cos(0.2), 1e-12);
  // One variable of high order from one series.
  EXPECT_NEAR(*d(fn(K::exp, x), {0}, {20}, {"x"}), 1.0, 1e-12);
}

TEST(DiffAtPoint, RefusedPointsAndOrders) {
  const Expr x = sym("x"), y = sym("y");
  const std::vector<std::string> only_x = {"x"};
  // The value comes from a series of order 0, refused where the series is.
  expect_error(d(pw(x, q(1, 2)), {0}, {0}, only_x), PyErrorKind::ZeroDivision);
  expect_error(d(fn(K::log, x), {0}, {0}, only_x), PyErrorKind::ZeroDivision);
  // Order 0 asks only for the value, yet Abs at 0 is refused although Abs(0) itself is 0.
  expect_error(d(fn(K::Abs, x), {0}, {0}, only_x), PyErrorKind::Value,
               "the expression is not defined there (ValueError)");
  // y is in the expression but not among the names, so it has no value at the point.
  expect_error(d(sum({x, y}), {1}, {1}, only_x), PyErrorKind::Value,
               "the expression is not defined there (ValueError)");
  expect_error(d(fn(K::log, x), {-1}, {1}, only_x), PyErrorKind::Value, "the expression is not real there");
  // The limit applies to the sum of the orders: 4 + 3 = 7 is refused, though neither order alone
  // exceeds 6.
  expect_error(d(prod({x, y}), {1, 2}, {4, 3}), PyErrorKind::Unsupported,
               "mpmath.diff of a mixed derivative of order above 6");
  expect_error(d(x, {1}, {10001}, only_x), PyErrorKind::Unsupported, "mpmath.diff of an order above 10000");
}

// The first argument is the number of parts and the second their total; tuples come in
// lexicographic order, zeros allowed. Six parts summing to 6 give C(11, 5) = 462.
TEST(DiffAtPoint, Compositions) {
  using C = std::vector<std::vector<std::uint64_t>>;
  EXPECT_EQ(compositions(2, 2), (C{{0, 2}, {1, 1}, {2, 0}}));
  EXPECT_EQ(compositions(3, 1), (C{{0, 0, 1}, {0, 1, 0}, {1, 0, 0}}));
  EXPECT_EQ(compositions(1, 4), (C{{4}}));
  EXPECT_EQ(compositions(6, 6).size(), 462u);
}

TEST(DiffRidders, ExtrapolatesCentralDifferences) {
  PyResultOf<double> r = diff_ridders([](double x) -> PyResultOf<double> { return std::sin(x); }, 0.0);
  ASSERT_TRUE(r.ok());
  EXPECT_NEAR(*r, 1.0, 1e-10);
  std::vector<double> calls;
  auto record = [&calls](double x) -> PyResultOf<double> {
    calls.push_back(x);
    return x * x;
  };
  // For x*x a central difference is already exact in theory: (1100^2 - 900^2) / 200 = 2000. The
  // recorded calls therefore check the sampling: the first step is a tenth of x, and the number of
  // evaluations stays bounded.
  EXPECT_NEAR(*diff_ridders(record, 1000.0), 2000.0, 1e-6);
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls[0], 1100.0);  // x + h first, h = 100
  EXPECT_EQ(calls[1], 900.0);
  EXPECT_LE(calls.size(), 24u);
  // An error from the sampled function must come back with its kind and message unchanged, not
  // turned into a numeric result.
  auto fail = [](double) -> PyResultOf<double> { return err_type("object is not callable"); };
  expect_error(diff_ridders(fail, 1.0), PyErrorKind::Type, "object is not callable");
}

}  // namespace
}  // namespace ov::symtest
