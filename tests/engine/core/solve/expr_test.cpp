#include "engine/core/formula.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/estimate.h"

namespace ov {
namespace {

// EXPECT is used here and in the next two helpers because ASSERT cannot leave a function that
// returns a value.
Json parse(std::string_view text) {
  auto p = parse_json(text);
  EXPECT_TRUE(p.ok()) << text;
  return p.ok() ? *p.value : Json();
}

ExprNode node(std::string_view text) {
  auto n = read_expression_node(parse(text));
  EXPECT_TRUE(n.ok()) << text << ": " << (n.ok() ? "" : n.error());
  return n.ok() ? std::move(n).value() : ExprNode::num(0);
}

Cplx eval(std::string_view text, const Bindings& b = {}) {
  auto v = eval_complex(node(text), b);
  EXPECT_TRUE(v.ok()) << text;
  // NaN equals nothing, so after a failed evaluation the caller's comparison fails as well.
  return v.ok() ? *v : Cplx{NAN, NAN};
}

TEST(ExprRead, Errors) {
  // Messages depend on which check comes first: a function without "a" is not recognised as a
  // function at all, 1e999 is refused because it overflows a double, and a function name that is
  // not a string leaves the name in the message empty.
  const std::pair<const char*, const char*> cases[] = {
      {"3", "an expression node must be an object"},
      {R"({"n":"3"})", "bad number"},
      {R"({"n":1e999})", "bad number"},
      {R"({"k":"tau"})", "unknown constant tau"},
      {R"({"k":3})", "unknown expression node"},
      {R"({"c":5})", "bad complex"},
      {R"({"s":1})", "bad symbol"},
      {R"({"+":{}})", "bad list"},
      {R"({"^":[{"n":1}]})", "bad power"},
      {R"({"f":"sqrt","a":[{"n":1}]})", "unsupported function sqrt"},
      {R"({"f":3,"a":[{"n":1}]})", "unsupported function "},
      {R"({"f":"sin"})", "unknown expression node"},
      {R"({"f":"LambertW","a":[]})", "bad LambertW arguments"},
      {R"({"f":"LambertW","a":[{"n":1},{"n":-1},{"n":0}]})", "bad LambertW arguments"},
      {R"({"f":"LambertW","a":[{"n":1},{"s":"x"}]})", "bad LambertW branch"},
      {R"({"f":"LambertW","a":[{"n":1},{"n":-0.5}]})", "unsupported LambertW branch -0.5"},
      {R"({"f":"LambertW","a":[{"n":1},{"n":2}]})", "unsupported LambertW branch 2"},
      // Malformed shapes the format rules out: reader errors, never a read past the end.
      {R"({"q":[1]})", "a ratio needs two elements"},
      {R"({"q":[]})", "a ratio needs two elements"},
      {R"({"c":[1]})", "a complex constant needs two elements"},
      {R"({"f":"sin","a":[]})", "function sin needs an argument"},
      // The first error in a depth-first, left-to-right read.
      {R"({"*":[{"n":1},{"k":"tau"},{"s":2}]})", "unknown constant tau"},
  };
  for (auto [text, msg] : cases) {
    auto n = read_expression_node(parse(text));
    ASSERT_FALSE(n.ok()) << text;
    EXPECT_EQ(n.error(), msg) << text;
  }
}

TEST(ExprRead, Shapes) {
  // An element that is not a number falls back to 0 as numerator and to 1 as denominator, so this
  // is 3/1 and the next one 0/4.
  auto q = node(R"({"q":[3,"x"]})");
  EXPECT_EQ(q.kind, ExprNode::Kind::Ratio);
  EXPECT_EQ(q.a, 3);
  EXPECT_EQ(q.b, 1);
  auto q2 = node(R"({"q":["x",4]})");
  EXPECT_EQ(q2.a, 0);
  EXPECT_EQ(q2.b, 4);
  // Of three power nodes the last two count.
  EXPECT_EQ(eval(R"({"^":[{"n":7},{"n":2},{"n":3}]})").re, 8);
  // A non-string "k" is skipped and the search goes on.
  EXPECT_EQ(eval(R"({"k":1,"n":4})").re, 4);
  EXPECT_EQ(eval(R"({"k":"pi"})").re, 3.141592653589793);
  auto w = node(R"({"f":"LambertW","a":[{"s":"x"},{"n":-1}]})");
  EXPECT_EQ(w.func, NodeFunc::LambertWm1);
  EXPECT_EQ(w.children.size(), 2u);  // the branch element is read as an argument too
  EXPECT_EQ(node(R"({"f":"LambertW","a":[{"n":1},{"n":0}]})").func, NodeFunc::LambertW0);
}

TEST(ExprEval, Arithmetic) {
  // Cube roots: the principal complex root for a negative base, cbrt otherwise.
  Cplx neg = eval(R"({"^":[{"n":-8},{"q":[1,3]}]})");
  // The principal cube root of -8 is 1 + i√3, not the real root -2. The comparison allows a few
  // units in the last place, while the positive base below has to give exactly 2.
  EXPECT_DOUBLE_EQ(neg.re, 1.0000000000000002);
  EXPECT_DOUBLE_EQ(neg.im, 1.7320508075688772);
  Cplx pos = eval(R"({"^":[{"n":8},{"q":[1,3]}]})");
  EXPECT_EQ(pos.re, 2);
  EXPECT_EQ(pos.im, 0);
  EXPECT_EQ(eval(R"({"^":[{"n":8},{"q":[-1,3]}]})").re, 0.5);
  // log(2^3) without forming 8; log((-2)^3) through the complex functions.
  EXPECT_EQ(eval(R"({"f":"log","a":[{"^":[{"n":2},{"n":3}]}]})").re, 3 * std::log(2.0));
  Cplx lneg = eval(R"({"f":"log","a":[{"^":[{"n":-2},{"n":3}]}]})");
  EXPECT_DOUBLE_EQ(lneg.re, std::log(8.0));
  // log(-8) is ln 8 plus or minus iπ; only the size of the imaginary part is checked, as its sign
  // hangs on which side of the cut the computed power falls.
  EXPECT_DOUBLE_EQ(std::fabs(lneg.im), 3.141592653589793);
  // An infinite real factor keeps the product real.
  Cplx inf = eval(R"({"*":[{"n":2},{"s":"x"},{"n":3}]})", {{"x", INFINITY}});
  // Full complex multiplication would form infinity times the zero imaginary part, which is NaN.
  EXPECT_EQ(inf.re, INFINITY);
  EXPECT_EQ(inf.im, 0);
  EXPECT_EQ(eval(R"({"+":[]})").re, 0);
  EXPECT_EQ(eval(R"({"*":[]})").re, 1);
  EXPECT_EQ(eval(R"({"f":"Abs","a":[{"c":[3,4]}]})").re, 5);
  EXPECT_DOUBLE_EQ(eval(R"({"f":"tan","a":[{"n":0.5}]})").re, std::tan(0.5));
  Cplx as = eval(R"({"f":"asin","a":[{"n":2}]})");
  EXPECT_DOUBLE_EQ(as.re, 1.5707963267948966);
  // The size of the imaginary part is acosh(2) = ln(2 + √3), about 1.317; its sign is left open.
  EXPECT_NEAR(std::fabs(as.im), 1.3169578969248166, 1e-15);
}

TEST(ExprEval, Errors) {
  // A zero factor does not end a product early: y is still looked up and its absence reported. The
  // real W starts at -1/e, about -0.368, so -1 lies outside it.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"*":[{"n":0},{"s":"y"}]})", "no value for y"},
      {R"({"f":"atan","a":[{"c":[1,1]}]})", "complex atan"},
      {R"({"f":"LambertW","a":[{"c":[1,1]}]})", "LambertW of a complex number"},
      {R"({"f":"LambertW","a":[{"n":-1}]})", "LambertW below -1/e has no real value"},
  };
  for (auto [text, msg] : cases) {
    auto n = node(text);
    auto v = eval_complex(n, {});
    ASSERT_FALSE(v.ok()) << text;
    EXPECT_EQ(v.error(), msg) << text;
    // The evaluator with bounds has to fail on the same nodes with the same words.
    auto a = eval_with_error(n, {});
    ASSERT_FALSE(a.ok()) << text;
    EXPECT_EQ(a.error(), msg) << text;
  }
}

TEST(ExprEval, ErrorBounds) {
  // A negative power of a base whose bound reaches its magnitude.
  Bindings b{{"x", 0.0}};
  auto a = eval_with_error(node(R"({"^":[{"s":"x"},{"n":-1}]})"), b);
  ASSERT_TRUE(a.ok());
  EXPECT_EQ(a->err, INFINITY);
  auto s = eval_with_error(node(R"({"+":[{"n":1},{"n":2}]})"), {});
  ASSERT_TRUE(s.ok());
  EXPECT_EQ(s->re, 3);
  // The bound is 6 times 2^-52, about 1.33e-15, for the sum 3. The empty product below has value 1
  // and a bound of one 2^-52.
  EXPECT_DOUBLE_EQ(s->err, 3 * 2.220446049250313e-16 + 3 * 2.220446049250313e-16);
  auto m = eval_with_error(node(R"({"*":[]})"), {});
  EXPECT_EQ(m->err, 2.220446049250313e-16);
}

TEST(LambertW, Branches) {
  // W(x) solves w·e^w = x, and the second argument picks the lower branch. Both branches meet at
  // -1/e, where w is exactly -1.
  EXPECT_EQ(*lambert_w(-1 / 2.718281828459045, false), -1);
  // Doubles near 0.567 are about 1.1e-16 apart, so this tolerance admits only the very same
  // double.
  EXPECT_NEAR(*lambert_w(1, false), 0.5671432904097838, 1e-16);
  EXPECT_NEAR(*lambert_w(-0.1, true), -3.577152063957297, 4e-15);
  EXPECT_NEAR(*lambert_w(10, false), 1.7455280027406994, 1e-15);
  EXPECT_NEAR(*lambert_w(-0.3, false), -0.4894022271802149, 1e-15);
  EXPECT_EQ(*lambert_w(0, false), 0);
  EXPECT_EQ(*lambert_w(INFINITY, false), INFINITY);
  EXPECT_EQ(lambert_w(0.5, true).error(), "the lower branch of LambertW is real only for -1/e <= x < 0");
  EXPECT_EQ(lambert_w(-1, false).error(), "LambertW below -1/e has no real value");
  EXPECT_EQ(lambert_w(NAN, false).error(), "LambertW of NaN");
}

TEST(Estimates, Magnitudes) {
  // The product 1e400 overflows a double, but the logarithms add up to 200 + 200. Likewise
  // exp(1000) is 1000 / ln 10, about 434.294.
  EXPECT_EQ(*estimate_log10(node(R"({"*":[{"n":1e200},{"n":1e200}]})"), {}), 400);
  EXPECT_NEAR(*estimate_log10(node(R"({"f":"exp","a":[{"n":1000}]})"), {}), 434.294, 1e-3);
  EXPECT_EQ(*estimate_log10(node(R"({"+":[{"*":[{"n":1e300},{"n":1e300}]},{"n":1}]})"), {}), 600);
  // With 1e600 + 1 one term dominates and gives 600; two terms of equal size leave none to go by,
  // so there is no estimate.
  EXPECT_FALSE(estimate_log10(node(R"({"+":[{"*":[{"n":1e300},{"n":1e300}]},{"*":[{"n":1e300},{"n":1e300}]}]})"), {}));
  EXPECT_FALSE(log10_magnitude(node(R"({"n":0})"), {}));
  // A literal 0 has no logarithm, yet it counts as significant, unlike the zeros left by
  // cancellation below.
  EXPECT_TRUE(is_significant(node(R"({"n":0})"), {}));
  // Cancellation to an exact 0 with a non-zero bound is not significant.
  EXPECT_FALSE(is_significant(node(R"({"+":[{"n":1},{"n":-1}]})"), {}));
  EXPECT_FALSE(is_significant(node(R"({"+":[{"n":0.1},{"n":-0.1}]})"), {}));
  EXPECT_TRUE(magnitude_is_reliable(node(R"({"f":"exp","a":[{"n":1000}]})"), {}));
}

TEST(Estimates, Signs) {
  // A negative base takes its sign from the whole exponent: (-2)^3 is negative and (-2)^2
  // positive, while the power 0.5 is not real and has no sign.
  EXPECT_EQ(sign_of(node(R"({"^":[{"n":-2},{"n":3}]})"), {}), -1.0);
  EXPECT_EQ(sign_of(node(R"({"^":[{"n":-2},{"n":2}]})"), {}), 1.0);
  EXPECT_EQ(sign_of(node(R"({"^":[{"n":-2},{"n":0.5}]})"), {}), std::nullopt);
  EXPECT_EQ(sign_of(node(R"({"f":"exp","a":[{"n":1e6}]})"), {}), 1.0);
  // An overflowing sum takes the sign of its dominant term.
  EXPECT_EQ(sign_of(node(R"({"+":[{"n":1},{"*":[{"n":-1e300},{"n":1e300}]}]})"), {}), -1.0);
  EXPECT_EQ(sign_of(node(R"({"n":0})"), {}), std::nullopt);
  // The search goes by structure through nested nodes, so x needs no value, and log does not count
  // as log1p.
  EXPECT_TRUE(contains_log1p(node(R"({"+":[{"n":1},{"*":[{"f":"log1p","a":[{"s":"x"}]}]}]})")));
  EXPECT_FALSE(contains_log1p(node(R"({"f":"log","a":[{"s":"x"}]})")));
}

}  // namespace
}  // namespace ov
