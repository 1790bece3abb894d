// Conversions between script values and symbolic values.
#include "engine/sym/values.h"

#include <utility>
#include <variant>

#include "engine/sym/coeffs.h"
#include "engine/sym/poly.h"

namespace ov {

// Carries numbers, expressions and polynomials between script values and the symbolic types.
// value_to_expr is the base conversion; value_as_expr adds polynomials and a type error, and the
// substitution and polynomial readers build on these two. Polynomials hold either rational
// coefficients or a shared list of expressions, and the code branches on which one is present.
Value expr_to_value(Expr e) {
  const Expr::Node* n = e.node();
  n->rc_retain();  // the value's own reference; e drops its reference on return
  return Value::adopt(ValueKind::Expr, const_cast<Expr::Node*>(n));
}

Value poly_to_value(Poly p) { return Value::adopt(ValueKind::Poly, new PolyBox(std::move(p))); }

std::optional<Expr> value_to_expr(const Value& v) {
  switch (v.kind()) {
    case ValueKind::Bool:
    case ValueKind::Int:
    case ValueKind::BigInt:
    // value_to_ratio has a result for exactly these four kinds, so the optional is never empty
    // here.
    case ValueKind::Fraction: return Expr::number(*value_to_ratio(v));
    case ValueKind::Float: {
      // The exact binary value is taken, so 0.1 becomes 3602879701896397/36028797018963968 and not
      // 1/10. NaN and infinities give none.
      auto q = float_to_ratio(v.as_float());
      if (!q.ok()) return std::nullopt;
      return Expr::number(std::move(q).value());
    }
    case ValueKind::Expr: return v.expr();
    default: return std::nullopt;
  }
}

PyResultOf<Expr> value_as_expr(const Value& v) {
  // Tested first, because value_to_expr gives none for a Poly.
  if (v.is_poly()) return poly_as_expr(v.poly());
  if (std::optional<Expr> e = value_to_expr(v)) return std::move(*e);
  return err_type(std::string("cannot use ") + value_type_name(v) + " as an expression");
}

std::optional<Poly> value_as_poly(const Value& v, std::string_view gen) {
  if (v.is_poly()) {
    const Poly& p = v.poly();
    // No conversion is tried between generators or from expression coefficients.
    if (p.expr_coeffs || p.gen != gen) return std::nullopt;
    return p;
  }
  std::optional<Expr> e = value_to_expr(v);
  if (!e) return std::nullopt;
  auto r = expr_rational_coeffs(*e, gen);
  if (Poly* p = std::get_if<Poly>(&r)) return std::move(*p);
  return std::nullopt;
}

PyResultOf<std::string> value_to_symbol_name(const Value& v) {
  if (v.is_str()) return v.as_str();
  if (v.is_expr() && v.expr_node().kind == ExprKind::Symbol) return v.expr_node().name;
  return err_type("a variable is expected");
}

PyResultOf<SubsPairs> read_subs_pairs(const std::vector<DictPair>& entries) {
  SubsPairs pairs;
  for (const auto& [k, v] : entries) {
    OV_TRY(std::string name, value_to_symbol_name(k));
    OV_TRY(Expr e, value_as_expr(v));
    pairs.emplace_back(std::move(name), std::move(e));
  }
  return pairs;
}

PyResultOf<Value> first_arg(std::span<const Value> args, std::string_view function) {
  if (args.empty()) return err_type("sympy." + std::string(function) + "() missing an argument");
  return args[0];
}

// Compares sub with whole nodes, parent before arguments, so some of the terms of a longer Add do
// not count as a match.
bool expr_has(const Expr& e, const Expr& sub) {
  if (expr_eq(e, sub)) return true;
  switch (e.kind()) {
    case ExprKind::Add:
    case ExprKind::Mul:
    case ExprKind::Pow:
    case ExprKind::Func:
      for (const Expr& a : e.args())
        if (expr_has(a, sub)) return true;
      return false;
    default: return false;
  }
}

PyResultOf<Poly> poly_from_value(const Value& v, const std::string& gen) {
  if (v.is_poly()) {
    // Relabelling works on a copy, so the argument keeps its own generator.
    Poly p = v.poly();  // the coefficient expressions, if any, are shared
    p.gen = gen;
    return p;
  }
  OV_TRY(Expr e, value_as_expr(v));
  auto r = expr_rational_coeffs(e, gen);
  if (Poly* p = std::get_if<Poly>(&r)) return std::move(*p);
  // The other failure only means that some coefficient is not rational, and the expression form
  // below handles that.
  if (std::get<CoeffFailure>(r) == CoeffFailure::NotPolynomial) return err_other("PolynomialError");
  std::vector<Expr> coeffs = *expr_poly_coeffs(e, gen);
  // Drops zeros from the back only: [a, 0, 1, 0] becomes [a, 0, 1], and all zeros leave an empty
  // list.
  while (!coeffs.empty() && coeffs.back().is(ExprKind::Number) && sgn(coeffs.back().number()) == 0)
    coeffs.pop_back();
  return Poly{{}, gen, Rc<ExprList>::make(std::move(coeffs))};
}

}  // namespace ov
