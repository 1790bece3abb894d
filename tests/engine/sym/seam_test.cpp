// Symbolic values in the script runtime: the operators, the functions by
// name and the methods of Expr and Poly values.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "engine/script/arith.h"
#include "engine/script/calls.h"
#include "engine/script/methods.h"
#include "engine/script/pow.h"
#include "engine/script/worklimit.h"
#include "engine/sym/values.h"
#include "tests/engine/sym/helpers.h"

namespace ov::symtest {
namespace {

Value E(const Expr& e) { return expr_to_value(e); }
Value X() { return E(sym("x")); }
Value Y() { return E(sym("y")); }
Value I(std::int64_t v) { return Value::from_int(v); }
Value Float(double v) { return Value::from_float(v); }
Value Str(const char* s) { return value_from_str(s); }
Value Q(long a, long b) { return fraction_value(mpq_class(a, b)); }
// The vector is taken by value and moved on, so a braced list at the call builds the tuple items
// directly.
Value Tup(std::vector<Value> v) { return tuple_from_vec(std::move(v)); }

// "Expr 2*x", "Poly Poly(x + 1, x, domain='QQ')", "float 3.0", or the error: Type("...").
std::string show(const PyResult& r) {
  // The error is handled first, because the result may be dereferenced only when it is ok. On
  // success the type name goes in front of the repr, so an expectation pins both: "int 5" and
  // "Expr 5" are different outcomes.
  if (!r.ok()) return error_kind_name(r.error());
  return std::string(value_type_name(*r)) + " " + value_repr(*r);
}

PyResult call(std::string_view name, std::initializer_list<Value> args) {
  // The span only borrows the array behind the braces. That array lives until the end of the full
  // expression containing the call, so the span must not be kept beyond it. Empty braces give an
  // empty span, which the missing argument cases rely on.
  return sym_function_call(name, std::span<const Value>(args.begin(), args.size()));
}

// The result is dereferenced without a check, so the text must be readable. Cases that expect a
// parse error use call("S", ...) and show instead.
Value S(const char* text) { return *call("S", {Str(text)}); }
// The text is read as an expression before the polynomial is built, so symbols other than gen end
// up in the coefficients: P("x*y + 1") is a polynomial in x with the coefficient y.
Value P(const char* text, const char* gen = "x") { return *call("Poly", {S(text), E(sym(gen))}); }

// --- Operators ---------------------------------------------------------------------------------

TEST(SymOperators, PolyOperands) {
  EXPECT_EQ(show(value_add(P("x**2 + 1"), I(1))), "Poly Poly(x**2 + 2, x, domain='QQ')");
  // The float enters as the exact fraction 1/2, so the domain stays QQ.
  EXPECT_EQ(show(value_add(P("x"), Float(0.5))), "Poly Poly(x + 1/2, x, domain='QQ')");
  EXPECT_EQ(show(value_sub(I(1), P("x"))), "Poly Poly(-x + 1, x, domain='QQ')");
  // y is not the generator of the polynomial, so the sum falls back to a plain expression. Compare
  // the product with X() below, which stays a Poly because x is the generator.
  EXPECT_EQ(show(value_add(P("x"), Y())), "Expr x + y");
  // Division leaves Poly even when the divisor is a nonzero constant.
  EXPECT_EQ(show(value_truediv(P("x"), I(2))), "Expr x/2");
  EXPECT_EQ(show(value_add(P("x"), P("y", "y"))), "Expr x + y");
  EXPECT_EQ(show(value_mul(P("x**2"), X())), "Poly Poly(x**3, x, domain='QQ')");
  // With the symbol y in a coefficient, even adding an integer gives an Expr. Negation is
  // different and keeps the Poly, see the last case of ExprOperands.
  EXPECT_EQ(show(value_add(P("x*y + 1"), I(1))), "Expr x*y + 2");
  // A Poly operand words this error differently from an Expr operand, which reports the operator
  // instead.
  EXPECT_EQ(show(value_add(P("x"), Str("a"))), "Type(\"cannot use str as an expression\")");
}

TEST(SymOperators, PolyPowers) {
  EXPECT_EQ(show(value_pow(P("x"), I(0))), "Poly Poly(1, x, domain='QQ')");
  // 512 is the largest exponent tried that still gives a Poly; 513 below gives an Expr.
  EXPECT_TRUE(value_pow(P("x"), I(512))->is_poly());
  // A float with a whole value counts as an integer exponent.
  EXPECT_EQ(show(value_pow(P("x + 1"), Float(2.0))), "Poly Poly(x**2 + 2*x + 1, x, domain='QQ')");
  EXPECT_EQ(show(value_pow(P("x"), I(513))), "Expr x**513");
  EXPECT_EQ(show(value_pow(P("x"), I(-1))), "Expr 1/x");
  EXPECT_EQ(show(value_pow(P("x"), Q(1, 2))), "Expr sqrt(x)");
  // The exponent is small, but the coefficient y makes the power an Expr.
  EXPECT_EQ(show(value_pow(P("x*y"), I(2))), "Expr x**2*y**2");
}

TEST(SymOperators, ExprOperands) {
  EXPECT_EQ(show(value_truediv(X(), I(0))), "Expr zoo");
  // 0/0 gives zoo as well, not nan.
  EXPECT_EQ(show(value_truediv(E(n(0)), I(0))), "Expr zoo");
  EXPECT_EQ(show(value_add(X(), Str("a"))), "Type(\"unsupported operand for +\")");
  EXPECT_EQ(show(value_add(Str("a"), X())), "Type(\"unsupported operand for +\")");
  // Two plain ints stay outside the symbolic operators and give an int.
  EXPECT_EQ(show(value_add(I(2), I(3))), "int 5");
  EXPECT_EQ(show(value_mul(X(), Float(0.5))), "Expr x/2");
  EXPECT_EQ(show(value_pow(I(2), X())), "Expr 2**x");
  EXPECT_EQ(show(unary_minus(P("x*y + 1"))), "Poly Poly(-x*y - 1, x, domain='QQ')");
}

TEST(SymOperators, WorkUnitBeforeTheHook) {
  // The counter is shared by the whole program, so the test measures differences from this
  // starting value rather than absolute counts.
  const std::uint64_t start = WORK_COUNT;
  EXPECT_EQ(show(value_sub(X(), I(1))), "Expr x - 1");
  EXPECT_EQ(WORK_COUNT - start, 1u);
  (void)value_pow(X(), I(2));
  // The total is still 1 after the power: the subtraction took one unit and value_pow took none.
  EXPECT_EQ(WORK_COUNT - start, 1u);
}

// --- Functions ------------------------------------------------------------------------------------

TEST(SymFunctions, NumericValue) {
  // sqrt(-1) has no real value, and the answer is a complex whose two parts are nan. A free
  // symbol, in the next case, gives a real nan.
  EXPECT_EQ(show(call("N", {call("sqrt", {I(-1)}).value()})), "complex (nan+nanj)");
  EXPECT_EQ(show(call("N", {X()})), "float nan");
  EXPECT_EQ(show(call("N", {I(2)})), "float 2.0");
  EXPECT_EQ(show(call("N", {S("pi/4")})), "float 0.7853981633974483");
  // N does not read strings as expressions, although S accepts the same text.
  EXPECT_EQ(show(call("N", {Str("x")})), "Type(\"cannot use str as an expression\")");
  EXPECT_EQ(show(call("N", {})), "Type(\"sympy.N() missing an argument\")");
}

TEST(SymFunctions, Diff) {
  Value cube = S("x**3");
  EXPECT_EQ(show(method_call(X(), "diff", {})), "Type(\"diff() needs a variable\")");
  EXPECT_EQ(show(call("diff", {cube, X(), I(2)})), "Expr 6*x");
  EXPECT_EQ(show(call("diff", {cube, X(), I(0)})), "Expr x**3");
  // A count of zero or below takes no derivative and returns the expression as it was.
  EXPECT_EQ(show(call("diff", {cube, X(), I(-1)})), "Expr x**3");
  // The count is cut toward zero, so 2.9 means two derivatives: x**3, 3*x**2, 6*x. Rounding to
  // three would give 6.
  EXPECT_EQ(show(call("diff", {cube, X(), Float(2.9)})), "Expr 6*x");
  // The variable may be given by its name as a string, and a nan count acts as zero.
  EXPECT_EQ(show(call("diff", {cube, Str("x"), Float(NAN)})), "Expr x**3");
  // A symbol after the first variable is a further variable, not a count: x*y becomes y, then 1.
  EXPECT_EQ(show(call("diff", {S("x*y"), X(), Y()})), "Expr 1");
  EXPECT_EQ(show(call("diff", {cube, X(), I(10000)})), "Expr 0");
  EXPECT_EQ(show(call("diff", {S("exp(x)"), X(), I(10000)})), "Expr exp(x)");
  // The order limit is inclusive: 10000 is accepted above and 10001 is refused, although the
  // derivative of a cube would be 0 in both cases.
  EXPECT_EQ(show(call("diff", {cube, X(), I(10001)})), "Unsupported(\"sympy.diff of an order above 10000\")");
  // 1e300 fits no 64-bit integer, yet it has to end in the same refusal as 10001.
  EXPECT_EQ(show(call("diff", {cube, X(), Float(1e300)})), "Unsupported(\"sympy.diff of an order above 10000\")");
  EXPECT_EQ(show(call("diff", {cube, I(2)})), "Type(\"a variable is expected\")");
}

TEST(SymFunctions, SignProdAndNames) {
  EXPECT_EQ(show(call("sign", {Float(-0.75)})), "Expr -1");
  // The sign comes from the numeric value here: pi - 4 is about -0.86.
  EXPECT_EQ(show(call("sign", {S("pi - 4")})), "Expr -1");
  EXPECT_EQ(show(call("sign", {I(0)})), "Expr 0");
  EXPECT_EQ(show(call("sign", {X()})), "Unsupported(\"sign\")");
  EXPECT_EQ(show(call("sign", {Str("a")})), "Type(\"sign() of this value\")");
  EXPECT_EQ(show(call("sign", {P("x")})), "Type(\"sign() of this value\")");
  // The empty product is 1, and it is an Expr. Integer factors likewise give an Expr and not an
  // int, as the next case shows.
  EXPECT_EQ(show(call("prod", {list_from_vec({})})), "Expr 1");
  EXPECT_EQ(show(call("prod", {list_from_vec({I(2), I(3)})})), "Expr 6");
  EXPECT_EQ(show(call("prod", {list_from_vec({P("x"), P("x + 1")})})), "Poly Poly(x**2 + x, x, domain='QQ')");
  EXPECT_EQ(show(call("prod", {I(5)})), "Type(\"object is not iterable\")");
  EXPECT_EQ(show(call("foo", {X()})), "Unsupported(\"sympy.foo\")");
  EXPECT_EQ(show(call("sin", {})), "Type(\"sympy.sin() missing an argument\")");
  EXPECT_EQ(show(call("sin", {S("pi/6")})), "Expr 1/2");
  EXPECT_EQ(show(call("Abs", {I(-3)})), "Expr 3");
  EXPECT_EQ(show(call("sqrt", {I(8)})), "Expr 2*sqrt(2)");
  EXPECT_EQ(show(call("S", {I(3)})), "Expr 3");
  // A Poly passes through S unchanged and is not turned into an Expr.
  EXPECT_EQ(show(call("S", {P("x")})), "Poly Poly(x, x, domain='QQ')");
  EXPECT_EQ(show(call("S", {Str("x +")})), "Value(\"cannot read the expression 'x +'\")");
}

// --- Poly ---------------------------------------------------------------------------------------

TEST(SymPoly, Building) {
  EXPECT_EQ(show(call("Poly", {S("x**(1/2)"), X()})), "Other(\"PolynomialError\")");
  EXPECT_EQ(show(call("Poly", {X()})), "Unsupported(\"Poly without a generator\")");
  EXPECT_EQ(show(call("Poly", {X(), I(1)})), "Type(\"a variable is expected\")");
  EXPECT_EQ(show(call("Poly", {Float(0.5), X()})), "Poly Poly(1/2, x, domain='QQ')");
  // A new generator takes the place of the old one, so the polynomial x becomes y. It does not
  // turn x into a coefficient. In the next case x*y + 1 becomes y*z + 1, and the y in the
  // coefficient stays.
  EXPECT_EQ(show(call("Poly", {P("x"), Y()})), "Poly Poly(y, y, domain='QQ')");
  EXPECT_EQ(show(call("Poly", {P("x*y + 1"), E(sym("z"))})), "Poly Poly(y*z + 1, z, domain='QQ')");
  Value irrational = P("x*y + 1");
  EXPECT_TRUE(truth_value(irrational));
  // Only powers of the generator count, so x*y has degree 1 and not 2.
  EXPECT_EQ(show(method_call(irrational, "degree", {})), "int 1");
  EXPECT_EQ(show(method_call(irrational, "monic", {})),
            "Unsupported(\"method .monic of a polynomial with irrational coefficients\")");
  EXPECT_EQ(show(method_call(P("y + 0*x"), "degree", {})), "int 0");
}

TEST(SymPoly, Methods) {
  // The zero polynomial has no integer degree; the answer is a float.
  EXPECT_EQ(show(method_call(P("0"), "degree", {})), "float -inf");
  Value p = P("x**2 - 1");
  EXPECT_EQ(show(method_call(p, "eval", {I(2)})), "Expr 3");
  // The type of the point decides the type of the answer: an int or a fraction gives an exact
  // Expr, a float gives a float.
  EXPECT_EQ(show(method_call(p, "eval", {Float(2.0)})), "float 3.0");
  EXPECT_EQ(show(method_call(p, "eval", {Q(1, 2)})), "Expr -3/4");
  EXPECT_EQ(show(method_call(p, "eval", {Y()})), "Type(\"Cannot convert expression to float\")");
  EXPECT_EQ(show(method_call(p, "eval", {})), "Type(\"eval() needs a point\")");
  // 10**400 is held exactly in the coefficient but is beyond the range of a double, so evaluating
  // at a float gives nan.
  Value huge = *value_add(P("x"), *value_pow(I(10), I(400)));
  EXPECT_EQ(show(method_call(huge, "eval", {Float(2.0)})), "float nan");
  EXPECT_EQ(show(method_call(P("x**2 + 1"), "roots", {})), "Unsupported(\"polynomial method .roots\")");
  EXPECT_EQ(show(method_call(P("x**2 - 2*x + 1"), "sqf_list", {})),
            "tuple (1, [(Poly(x - 1, x, domain='QQ'), 2)])");
  // The repr above prints 1 alike for an int and an Expr, so the type of the leading item is
  // checked separately.
  EXPECT_TRUE(method_call(P("x**2 - 2*x + 1"), "sqf_list", {})->tuple_items()[0].is_expr());
  EXPECT_EQ(show(method_call(P("(x - 1)**2*(x + 2)"), "sqf_part", {})),
            "Poly Poly(x**2 + x - 2, x, domain='QQ')");
}

// --- Expr methods --------------------------------------------------------------------------------

TEST(SymExprMethods, HasAndSubs) {
  Value twice = S("2*x");
  EXPECT_EQ(show(method_call(twice, "has", {X()})), "bool True");
  // The number 2 is a factor of 2*x, but has() still answers False for it.
  EXPECT_EQ(show(method_call(twice, "has", {I(2)})), "bool False");
  EXPECT_EQ(show(method_call(twice, "has", {})), "bool False");
  EXPECT_EQ(show(method_call(X(), "subs", {})), "Type(\".subs() missing an argument\")");
  EXPECT_EQ(show(method_call(X(), "subs", {I(3)})), "Type(\"subs() arguments\")");
  EXPECT_EQ(show(method_call(X(), "subs", {I(2), I(3)})), "Type(\"a variable is expected\")");
  // Arguments after the first pair are ignored.
  EXPECT_EQ(show(method_call(X(), "subs", {X(), I(2), I(99)})), "Expr 2");
  EXPECT_EQ(show(method_call(X(), "subs", {dict_from_pairs({{Str("x"), I(2)}})})), "Expr 2");
  // Both replacements happen at once. One after the other, x + 2*y would become 3*y and then 3*x.
  EXPECT_EQ(show(method_call(S("x + 2*y"), "subs", {dict_from_pairs({{X(), Y()}, {Y(), X()}})})), show(S("2*x + y")));
  EXPECT_EQ(show(method_call(S("x/y"), "subs", {Y(), I(0)})), "Expr zoo");
}

TEST(SymExprMethods, EvalfExpandIntegrate) {
  EXPECT_EQ(show(method_call(X(), "evalf", {})), "float nan");
  // The digits argument is accepted but does not change the result.
  EXPECT_EQ(show(method_call(S("pi"), "evalf", {I(50)})), show(method_call(S("pi"), "evalf", {})));
  EXPECT_EQ(show(method_call(S("x + 1"), "expand", {})), "Expr x + 1");
  EXPECT_EQ(show(method_call(S("(x + 1)**2"), "expand", {})), "Expr x**2 + 2*x + 1");
  Value square = S("x**2");
  EXPECT_EQ(show(method_call(square, "integrate", {})), "Unsupported(\"integrate without a variable\")");
  EXPECT_EQ(show(method_call(square, "integrate", {X()})), "Expr x**3/3");
  // A tuple of three is a variable with its limits: 27/3 - 0 = 9.
  EXPECT_EQ(show(method_call(square, "integrate", {Tup({X(), I(0), I(3)})})), "Expr 9");
  // Several variables are integrated in turn: x**2*y/2, then x**2*y**2/4.
  EXPECT_EQ(show(method_call(S("x*y"), "integrate", {X(), Y()})), "Expr x**2*y**2/4");
  // A tuple of two is not read as limits, and neither is a list of three in the next case.
  EXPECT_EQ(show(method_call(square, "integrate", {Tup({X(), I(0)})})), "Type(\"a variable is expected\")");
  EXPECT_EQ(show(method_call(square, "integrate", {list_from_vec({X(), I(0), I(3)})})),
            "Type(\"a variable is expected\")");
  EXPECT_EQ(show(method_call(square, "integrate", {Tup({X(), Str("a"), I(3)})})),
            "Type(\"cannot use str as an expression\")");
  EXPECT_EQ(show(method_call(S("x**2"), "as_expr", {})), "Expr x**2");
  EXPECT_EQ(show(method_call(X(), "foo", {})), "Unsupported(\"expression method .foo\")");
}

}  // namespace
}  // namespace ov::symtest
