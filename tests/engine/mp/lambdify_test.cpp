// Functions made from expressions and their registry.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/mp/lambdify.h"
#include "engine/mp/mpfloat.h"
#include "tests/engine/mp/helpers.h"
#include "tests/engine/sym/helpers.h"

namespace ov::symtest {
namespace {

using K = FuncKind;
using mptest::AtPrecision;

// A refused expression records a failure but does not end the test: the caller gets a default
// Value and goes on.
Value make(const Expr& e, std::vector<std::string> names) {
  PyResult f = lambdify(e, std::move(names));
  EXPECT_TRUE(f.ok());
  return f.ok() ? *f : Value();
}

PyResult call(const Value& f, std::vector<Value> args) { return call_value(f, args); }

// The Float a call returns (NaN when it fails or returns another kind).
double num(const PyResult& r) {
  // The check is non-fatal, so the function can still return. The NaN it then gives equals
  // nothing, so the caller's EXPECT_EQ fails as well.
  EXPECT_TRUE(r.ok() && r->is_float());
  return r.ok() && r->is_float() ? r->as_float() : NAN;
}

// ASSERT_TRUE returns from this helper alone, so error() is not read on a success and the calling
// test still runs its remaining lines.
template <class T>
void expect_error(const PyResultOf<T>& r, PyErrorKind kind, const std::string& message) {
  ASSERT_TRUE(r.is_err());
  EXPECT_EQ(r.error().kind, kind);
  EXPECT_EQ(r.error().message, message);
}

TEST(Lambdify, RefusesFreeAndUndefinedNames) {
  const Expr x = sym("x"), y = sym("y");
  expect_error(lambdify(sum({x, y}), {"x"}), PyErrorKind::Value, "unexpected variable y");
  // Both names are free here, and the message reports just one of them, x.
  expect_error(lambdify(sum({x, y}), {}), PyErrorKind::Value, "unexpected variable x");
  // With x bound, the refusal comes from the constant inside the sum, when the function is made
  // and not when it is called.
  expect_error(lambdify(raw_add({x, zoo()}), {"x"}), PyErrorKind::Value, "cannot evaluate ComplexInfinity");
  expect_error(lambdify(raw_mul({x, nan()}), {"x"}), PyErrorKind::Value, "cannot evaluate NaN");
  // Names that do not occur are allowed.
  EXPECT_TRUE(lambdify(x, {"x", "unused"}).ok());
}

TEST(Lambdify, CallsInDoublePrecision) {
  AtPrecision p(53);
  const Expr x = sym("x"), y = sym("y");
  Value f = make(prod({x, y}), {"x", "y"});
  // Integer arguments still give a Float at 53 bits.
  PyResult six = call(f, {Value::from_int(2), Value::from_int(3)});
  ASSERT_TRUE(six.ok() && six->is_float());
  EXPECT_EQ(six->as_float(), 6.0);
  // Arguments past the parameters are ignored; a parameter without one has no value.
  EXPECT_EQ(num(call(f, {Value::from_int(2), Value::from_int(3), Value::from_int(4)})), 6.0);
  expect_error(call(f, {Value::from_int(2)}), PyErrorKind::Value, "the expression is not defined there (ValueError)");
  expect_error(call(f, {value_from_str("a"), Value::from_int(3)}), PyErrorKind::Type, "a number is required");

  // A pole with a limit is a value: log at 0 gives minus infinity. The csc below divides by zero
  // and is an error instead.
  EXPECT_EQ(num(call(make(fn(K::log, x), {"x"}), {Value::from_int(0)})), -INFINITY);
  expect_error(call(make(fn(K::csc, x), {"x"}), {Value::from_int(0)}), PyErrorKind::Value,
               "the expression is not defined there (ZeroDivisionError)");
  expect_error(call(make(fn(K::asin, x), {"x"}), {Value::from_int(2)}), PyErrorKind::Value,
               "the expression is not real there");
  // A repeated name binds the first parameter of that name.
  EXPECT_EQ(num(call(make(x, {"x", "x"}), {Value::from_int(4), Value::from_int(5)})), 4.0);
}

TEST(Lambdify, ExtendedPrecisionKeepsTheRationalsOfItsMaking) {
  const Expr third_plus_x = sum({q(1, 3), sym("x")});
  // Declared outside the block so that the function outlives the precision it was made at.
  Value f;
  {
    AtPrecision made(100);
    f = make(third_plus_x, {"x"});
  }
  AtPrecision now(200);
  // Calling at x = 0 leaves just the stored constant, so its rounding can be compared directly.
  PyResult r = call(f, {Value::from_int(0)});
  ASSERT_TRUE(r.ok() && r->is_mpf());
  // 1/3 at 100 bits, not at 200.
  MpFloat third100(100);
  mpfr_set_ui(third100.raw(), 1, MPFR_RNDN);
  mpfr_div_ui(third100.raw(), third100.raw(), 3, MPFR_RNDN);
  // mpfr_cmp compares values and not precisions, so a result held in 200 bits can equal the
  // 100-bit third.
  EXPECT_EQ(mpfr_cmp(r->mpf().raw(), third100.raw()), 0);
  // The rest runs at 200 bits: x + 1/3 at x = 2^-150 keeps the small term.
  MpFloat tiny = MpFloat::from_i64(1, 200);
  mpfr_mul_2si(tiny.raw(), tiny.raw(), -150, MPFR_RNDN);
  PyResult s = call(f, {mpf_value(tiny)});
  ASSERT_TRUE(s.ok() && s->is_mpf());
  EXPECT_GT(mpfr_cmp(s->mpf().raw(), third100.raw()), 0);
  expect_error(call(f, {value_from_str("a")}), PyErrorKind::Type, "a number is required");
  {
    // The precision at the call, not at the making, decides the kind of result: the same f now
    // returns a Float.
    AtPrecision low(53);
    PyResult d = call(f, {Value::from_int(0)});
    ASSERT_TRUE(d.ok() && d->is_float());
    EXPECT_EQ(d->as_float(), 1.0 / 3);
  }
}

TEST(Lambdify, RegistryFindsLiveFunctionsUpToItsBound) {
  const Expr x = sym("x");
  // Neither a plain number nor a callable built without lambdify has an entry.
  EXPECT_FALSE(lookup_function_expr(Value::from_float(1.0)));
  EXPECT_FALSE(lookup_function_expr(function_value([](std::span<const Value>) -> PyResult { return Value(); })));

  std::vector<Value> alive;
  Value first = make(x, {"x"});
  std::optional<ExprAndNames> found = lookup_function_expr(first);
  ASSERT_TRUE(found);
  EXPECT_TRUE(expr_eq(found->expr, x));
  EXPECT_EQ(found->names, std::vector<std::string>{"x"});
  // A copy of the value holds the same callable.
  Value copy = first;
  EXPECT_TRUE(lookup_function_expr(copy));

  // The vector owns each function made below, which keeps the registry entries live while it fills
  // up to the bound.
  alive.push_back(first);
  while (function_expr_count() < kMaxFunctionExprs) alive.push_back(make(x, {"x"}));
  // At the bound lambdify still succeeds and the function still computes 3^2 = 9; what it lacks is
  // an entry to look up.
  Value unregistered = make(pw(x, n(2)), {"x"});
  EXPECT_FALSE(lookup_function_expr(unregistered));
  EXPECT_EQ(num(call(unregistered, {Value::from_int(3)})), 9.0);
  EXPECT_EQ(function_expr_count(), kMaxFunctionExprs);

  // One dies: the next function is registered again.
  alive.erase(alive.begin() + 1);
  Value again = make(pw(x, n(3)), {"x"});
  EXPECT_TRUE(lookup_function_expr(again));
  EXPECT_LE(function_expr_count(), kMaxFunctionExprs);

  // A dead entry never matches a new callable.
  alive.clear();
  // These two also hold the first callable, so it dies only when both are reset after the vector
  // is cleared. The fresh callable may then be placed in memory a dead one used, which a match by
  // address alone would mistake for the old function.
  copy = Value();
  first = Value();
  Value fresh = function_value([](std::span<const Value>) -> PyResult { return Value(); });
  EXPECT_FALSE(lookup_function_expr(fresh));
}

TEST(Lambdify, PointConversionStopsAtTheFirstFailure) {
  std::vector<Value> ok = {Value::from_int(1), Value::from_float(2.5)};
  EXPECT_EQ(*values_to_f64s_next(ok), (std::vector<double>{1.0, 2.5}));
  // The leading 1 converts, but the result is the error alone, with no partial vector.
  std::vector<Value> bad = {Value::from_int(1), value_from_str("a"), Value()};
  expect_error(values_to_f64s_next(bad), PyErrorKind::Type, "a number is required");
}

}  // namespace
}  // namespace ov::symtest
