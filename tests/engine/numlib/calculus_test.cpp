// "diff" and "taylor" through mpmath_call.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/mp/lambdify.h"
#include "engine/mp/mpfloat.h"
#include "engine/numlib/library.h"
#include "engine/script/arith.h"
#include "tests/engine/numlib/library_calls.h"
#include "tests/engine/sym/helpers.h"

namespace ov {
namespace {

using namespace numlibtest;
using symtest::fn;
using symtest::n;
using symtest::prod;
using symtest::pw;
using symtest::sym;

// Checks numeric differentiation and Taylor expansion, called by name through call, for two kinds
// of function. One kind is made by lambdify from an expression and supports higher and mixed
// orders; the other is a bare callable that can only be sampled, so it gets at most a first
// derivative by differences. The working precision is shared state: Prec sets it for a scope, and
// with a point given as an Mpf the result must come back as an Mpf. Error cases pin the kind and
// the exact text, and some also check that precision and call counts are left as they were.
void expect_mpf_int(const PyResult& r, long v) {
  ASSERT_TRUE(r.ok());
  ASSERT_TRUE(r->is_mpf());
  EXPECT_EQ(mpfr_cmp_si(r->mpf().raw(), v), 0);
}

// A failed lambdify is recorded here and an empty Value returned, so the calling test goes on to
// its own checks instead of reading a missing result.
Value lambda(const Expr& e, std::vector<std::string> names) {
  PyResult f = lambdify(e, std::move(names));
  EXPECT_TRUE(f.ok());
  return f.ok() ? *f : Value();
}

// g(x) = x * x by the runtime's operator, counting its calls.
struct Square {
  int calls = 0;
  // The callable holds a pointer to this object, so the Square must outlive every Value made from
  // it.
  Value fn() {
    return function_value([this](std::span<const Value> args) -> PyResult {
      ++calls;
      return value_mul(args[0], args[0]);
    });
  }
};

TEST(MpDiff, ExpressionBackedFunctions) {
  const Expr x = sym("x"), y = sym("y");
  Value cube = lambda(pw(x, n(3)), {"x"});
  EXPECT_EQ(as_f(call("diff", {cube, I(1)})), 3.0);
  // The third argument is the order: the second derivative of x^3 is 6x, which is 12 at 2.
  EXPECT_EQ(as_f(call("diff", {cube, I(2), I(2)})), 12.0);
  Value xy = lambda(prod({x, y}), {"x", "y"});
  EXPECT_EQ(as_f(call("diff", {xy, L({I(1), I(2)}), L({I(1), I(1)})})), 1.0);
  // Orders of 0 in both variables differentiate nothing and give the value itself, 1 * 2.
  EXPECT_EQ(as_f(call("diff", {xy, L({I(1), I(2)}), L({I(0), I(0)})})), 2.0);
  expect_error(call("diff", {xy, L({I(1), I(2)}), L({I(1)})}), PyErrorKind::Type,
               "diff(): the orders do not match the point");
  // An order of 1e30 fits no 64-bit integer, so it must meet the limit before any conversion to
  // one.
  expect_error(call("diff", {cube, I(1), F(1e30)}), PyErrorKind::Unsupported, "mpmath.diff of an order above 10000");
  // The limit on mixed derivatives applies to the sum of the orders, here 4 + 3 = 7.
  expect_error(call("diff", {xy, L({I(1), I(2)}), L({I(4), I(3)})}), PyErrorKind::Unsupported,
               "mpmath.diff of a mixed derivative of order above 6");

  Prec p(100);
  PyResult one = call("mpf", {I(1)});
  ASSERT_TRUE(one.ok());
  expect_mpf_int(call("diff", {cube, *one}), 3);
  expect_mpf_int(call("diff", {xy, L({*one, I(2)}), L({I(1), I(1)})}), 1);
  expect_error(call("diff", {cube, I(1), F(1e30)}), PyErrorKind::Unsupported, "mpmath.diff of an order above 10000");
}

TEST(MpDiff, PlainCallables) {
  Square sq;
  Value g = sq.fn();
  expect_error(call("diff", {g}), PyErrorKind::Type, "diff() needs a point");
  expect_error(call("diff", {g, I(1), I(2)}), PyErrorKind::Unsupported,
               "mpmath.diff of higher order of a function with no expression");
  expect_error(call("diff", {g, L({I(1), I(2)})}), PyErrorKind::Unsupported,
               "mpmath.diff of higher order of a function with no expression");
  EXPECT_EQ(as_f(call("diff", {g, I(3), I(0)})), 9.0);
  // A fourth argument is ignored.
  EXPECT_NEAR(as_f(call("diff", {g, I(1), I(1), I(99)})), 2.0, 1e-10);
  EXPECT_NEAR(as_f(call("diff", {g, F(1.5)})), 3.0, 1e-10);
  // A function of two parameters at one coordinate is a plain callable.
  Value xy = lambda(prod({sym("x"), sym("y")}), {"x", "y"});
  expect_error(call("diff", {xy, I(1)}), PyErrorKind::Value, "the expression is not defined there (ValueError)");
}

TEST(MpDiff, CentralDifferenceAtDoubledPrecision) {
  Square sq;
  Value g = sq.fn();
  {
    Prec p(100);
    PyResult one = call("mpf", {I(1)});
    ASSERT_TRUE(one.ok());
    // For x^2 the h^2 terms cancel: ((1+h)^2 - (1-h)^2) / 2h = 4h / 2h, so the answer is exactly 2
    // and can be compared without a tolerance.
    expect_mpf_int(call("diff", {g, *one}), 2);
    EXPECT_EQ(get_precision(), 100u);
    PyResult r = call("diff", {g, L({*one})});
    expect_mpf_int(r, 2);
    EXPECT_EQ(r->mpf().prec() >= 100, true);
  }
  {
    Prec p(1100);  // the step 2^-1110 is 0 in double precision
    expect_error(call("diff", {g, I(1)}), PyErrorKind::ZeroDivision);
    // The precision must be put back on the error path as well.
    EXPECT_EQ(get_precision(), 1100u);
  }
  {
    Prec p(500000);
    const int before = sq.calls;
    expect_error(call("diff", {g, I(1)}), PyErrorKind::Unsupported, "mpmath precision above 1000000 bits");
    // The limit is tested before the function is sampled, so the count may not move.
    EXPECT_EQ(sq.calls, before);
    EXPECT_EQ(get_precision(), 500000u);
  }
}

TEST(MpTaylor, CoefficientsOfExpressionBackedFunctions) {
  const Expr x = sym("x");
  Value ex = lambda(fn(FuncKind::exp, x), {"x"});
  PyResult r = call("taylor", {ex, I(0), I(4)});
  ASSERT_TRUE(r.ok() && r->is_list());
  // The coefficients of e^x at 0 are 1/k!, and order 4 gives five of them, k = 0 to 4.
  const std::vector<double> want = {1, 1, 0.5, 1.0 / 6, 1.0 / 24};
  ASSERT_EQ(r->list_items().size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(as_f(r->list_items()[i]), want[i], 1e-16);

  expect_error(call("taylor", {ex}), PyErrorKind::Type, "taylor() needs a point");
  expect_error(call("taylor", {ex, I(0)}), PyErrorKind::Type, "taylor() needs an order");
  // Unlike diff, taylor refuses a surplus argument, with the same text as for a missing order.
  expect_error(call("taylor", {ex, I(0), I(3), I(4)}), PyErrorKind::Type, "taylor() needs an order");
  Square sq;
  expect_error(call("taylor", {sq.fn(), I(0), I(2)}), PyErrorKind::Unsupported,
               "mpmath.taylor of a function with no expression");
  Value xy = lambda(prod({x, sym("y")}), {"x", "y"});
  expect_error(call("taylor", {xy, I(0), I(2)}), PyErrorKind::Unsupported, "mpmath.taylor of several variables");
  expect_error(call("taylor", {ex, I(0), I(10001)}), PyErrorKind::Unsupported,
               "mpmath.taylor of an order above 10000");
  Value lg = lambda(fn(FuncKind::log, x), {"x"});
  // The two bad points of log fail differently: 0 is a division by zero, while -1 would need a
  // complex value.
  expect_error(call("taylor", {lg, I(0), I(2)}), PyErrorKind::ZeroDivision);
  expect_error(call("taylor", {lg, I(-1), I(2)}), PyErrorKind::Value, "the expression is not real there");
}

}  // namespace
}  // namespace ov
