// Symbolic operands of the runtime's operators.
#include "engine/sym/operators.h"

#include <utility>
#include <vector>

#include "engine/sym/builders.h"
#include "engine/sym/coeffs.h"
#include "engine/sym/poly.h"
#include "engine/sym/powers.h"
#include "engine/sym/values.h"

namespace ov {

namespace {

// Any operator other than the four tested here is taken as a power, so callers must pass nothing
// else but "**".
Value combine(const Expr& a, const Expr& b, std::string_view op) {
  if (op == "+") return expr_to_value(expr_add(a, b));
  if (op == "-") return expr_to_value(expr_sub(a, b));
  if (op == "*") return expr_to_value(expr_mul(a, b));
  if (op == "/") {
    // A literal zero divisor is answered here with zoo and never reaches expr_div.
    if (b.is(ExprKind::Number) && sgn(b.number()) == 0) return expr_to_value(Expr::complex_infinity());
    return expr_to_value(expr_div(a, b));
  }
  return expr_to_value(expr_pow(a, b));
}

// p ** n for an exponent that is an integer 0..512; none otherwise.
std::optional<Poly> poly_power(const Value& a, const Value& b) {
  // Polynomials with coefficient expressions are left to the expression path, because poly_pow is
  // used only for rational coefficients.
  if (!a.is_poly() || a.poly().expr_coeffs) return std::nullopt;
  std::optional<Expr> n = value_to_expr(b);
  if (!n || !n->is(ExprKind::Number)) return std::nullopt;
  const mpq_class& q = n->number();
  // The range test must come before the conversion: it ensures that get_ui and the narrowing to
  // unsigned lose nothing.
  if (q.get_den() != 1 || sgn(q) < 0 || q > kMaxPolyPower) return std::nullopt;
  return poly_pow(a.poly(), static_cast<unsigned>(q.get_num().get_ui()));
}

PyResult poly_operands(const Value& a, const Value& b, std::string_view op) {
  // Needs at least one polynomial operand, which expr_binary_op has checked. When both are
  // polynomials, the generator of a wins and b is then read in that generator.
  const std::string& gen = (a.is_poly() ? a : b).poly().gen;
  if (op == "+" || op == "-" || op == "*") {
    std::optional<Poly> pa = value_as_poly(a, gen);
    // b is tried only if a converted. If either fails, control falls to the expression path below
    // rather than to an error.
    std::optional<Poly> pb = pa ? value_as_poly(b, gen) : std::nullopt;
    if (pa && pb) {
      if (op == "+") return poly_to_value(poly_add(*pa, *pb));
      if (op == "-") return poly_to_value(poly_add(*pa, poly_neg(*pb)));
      return poly_to_value(poly_mul(*pa, *pb));
    }
  } else if (op == "**") {
    if (std::optional<Poly> p = poly_power(a, b)) return poly_to_value(std::move(*p));
  }
  // Reached by division, by powers that poly_power declines, and by operands that do not fit one
  // generator. The result is then built from expressions, even for two polynomials.
  OV_TRY(Expr ea, value_as_expr(a));
  OV_TRY(Expr eb, value_as_expr(b));
  return combine(ea, eb, op);
}

}  // namespace

// No value means that neither operand is symbolic, so the operator is not handled here. An operand
// that cannot become an expression gives an error result instead, which is a handled answer.
std::optional<PyResult> expr_binary_op(const Value& a, const Value& b, std::string_view op) {
  if (a.is_poly() || b.is_poly()) return poly_operands(a, b, op);
  if (!a.is_expr() && !b.is_expr()) return std::nullopt;
  std::optional<Expr> ea = value_to_expr(a);
  // Leaving eb empty when a fails lets the single test below cover both operands.
  std::optional<Expr> eb = ea ? value_to_expr(b) : std::nullopt;
  if (!eb) return PyResult(unsupported_operand(op));
  return PyResult(combine(*ea, *eb, op));
}

// Negates whichever coefficient list is in use. With coefficient expressions the result gets a new
// list, since the old one is shared and immutable, and its rational coeffs stay empty.
Poly poly_value_neg(const Poly& p) {
  if (!p.expr_coeffs) return poly_neg(p);
  std::vector<Expr> negated;
  negated.reserve(p.expr_coeffs->items.size());
  for (const Expr& c : p.expr_coeffs->items) negated.push_back(expr_neg(c));
  return Poly{{}, p.gen, Rc<ExprList>::make(std::move(negated))};
}

}  // namespace ov
