// Symbolic results written into the engine's JSON: a constant expression
// that evaluates is a number, anything else its display text.
#include <gtest/gtest.h>

#include "engine/core/bridge.h"
#include "engine/sym/builders.h"
#include "engine/sym/functions.h"
#include "engine/sym/powers.h"

namespace ov {
namespace {

std::string result(const Value& v) { return value_to_result(v).dump(); }

TEST(SymResult, ExpressionsAndPolynomials) {
  Expr x = Expr::symbol("x");
  EXPECT_EQ(result(expr_to_value(expr_mul(Expr::pi(), Expr::integer(2)))), "6.283185307179586");
  EXPECT_EQ(result(expr_to_value(expr_sqrt(Expr::integer(2)))), "1.4142135623730951");
  EXPECT_EQ(result(expr_to_value(expr_add(x, Expr::integer(1)))), R"("x + 1")");
  // Constant but without a real finite value: the text.
  EXPECT_EQ(result(expr_to_value(expr_apply_function(FuncKind::log, Expr::integer(-1)))), "\"log(-1)\"");
  EXPECT_EQ(result(expr_to_value(Expr::complex_infinity())), R"("zoo")");
  Poly p{{mpq_class(1), mpq_class(0), mpq_class(-2)}, "t", nullptr};
  EXPECT_EQ(result(poly_to_value(p)), R"("-2*t**2 + 1")");
}

}  // namespace
}  // namespace ov
