// Differentiation of expressions.
#include "engine/sym/diff.h"

#include <vector>

#include "engine/sym/builders.h"
#include "engine/sym/functions.h"
#include "engine/sym/powers.h"

namespace ov {

namespace {

// This is a structural test: it sees the number 0 only, so it relies on the builders to reduce
// vanishing derivatives to that form.
bool is_zero(const Expr& e) { return e.is(ExprKind::Number) && sgn(e.number()) == 0; }

Expr fn(FuncKind k, const Expr& u) { return expr_apply_function(k, u); }
Expr one() { return Expr::integer(1); }
Expr square(const Expr& u) { return expr_pow(u, Expr::integer(2)); }

// Product rule: each factor's derivative times the other factors.
Expr diff_product(const Expr& e, std::string_view var) {
  const std::vector<Expr>& f = e.args();
  std::vector<Expr> terms;
  for (std::size_t j = 0; j < f.size(); ++j) {
    Expr d = expr_diff(f[j], var);
    // Factors free of the variable add no term. For 3*x**2 only the second factor counts, giving
    // the single term 3 * (2*x); for x*sin(x) both do, giving sin(x) + x*cos(x).
    if (is_zero(d)) continue;
    std::vector<Expr> factors;
    factors.reserve(f.size());
    for (std::size_t i = 0; i < f.size(); ++i)
      if (i != j) factors.push_back(f[i]);
    factors.push_back(std::move(d));
    terms.push_back(expr_product(std::move(factors)));
  }
  return expr_sum(std::move(terms));
}

Expr diff_power(const Expr& e, std::string_view var) {
  const Expr& b = e.base();
  const Expr& c = e.exponent();
  Expr db = expr_diff(b, var);
  Expr dc = expr_diff(c, var);
  // When the exponent depends on the variable, the general rule b**c * (c' * log(b) + c * b' / b)
  // applies; x**x becomes x**x * (log(x) + x/x) before the builders simplify it. A NaN derivative
  // of the exponent also lands here, as it is not the number 0.
  if (!is_zero(dc)) {
    Expr log_part = expr_product({dc, fn(FuncKind::log, b)});
    Expr base_part = expr_div(expr_product({c, db}), b);
    return expr_product({expr_pow(b, c), expr_sum({std::move(log_part), std::move(base_part)})});
  }
  // For a constant exponent the rule is c * b**(c - 1) * b', so x**3 gives 3 * x**2 * 1. Keeping
  // this case apart avoids both the logarithm of the base and the division by it.
  return expr_product({c, expr_pow(b, expr_sum({c, expr_neg(one())})), std::move(db)});
}

// The derivative of the function itself, at u.
Expr outer_derivative(FuncKind k, const Expr& u) {
  switch (k) {
    case FuncKind::sin: return fn(FuncKind::cos, u);
    case FuncKind::cos: return expr_neg(fn(FuncKind::sin, u));
    case FuncKind::tan: return expr_add(one(), square(fn(FuncKind::tan, u)));
    case FuncKind::sec: return expr_mul(fn(FuncKind::sec, u), fn(FuncKind::tan, u));
    case FuncKind::csc: return expr_neg(expr_mul(fn(FuncKind::cot, u), fn(FuncKind::csc, u)));
    case FuncKind::cot: return expr_neg(expr_add(one(), square(fn(FuncKind::cot, u))));
    // The exponent is the exact rational -1/2, which keeps the result symbolic; a double would not
    // fit the rational Number.
    case FuncKind::asin: return expr_pow(expr_sub(one(), square(u)), Expr::number(mpq_class(-1, 2)));
    case FuncKind::acos: return expr_neg(expr_pow(expr_sub(one(), square(u)), Expr::number(mpq_class(-1, 2))));
    case FuncKind::atan: return expr_pow(expr_add(one(), square(u)), Expr::integer(-1));
    case FuncKind::sinh: return fn(FuncKind::cosh, u);
    case FuncKind::cosh: return fn(FuncKind::sinh, u);
    case FuncKind::tanh: return expr_sub(one(), square(fn(FuncKind::tanh, u)));
    case FuncKind::exp: return fn(FuncKind::exp, u);
    case FuncKind::log: return expr_pow(u, Expr::integer(-1));
    // For real u this is u/|u|, the sign of u. It involves the reciprocal of Abs(u), so it has no
    // ordinary value at u = 0.
    case FuncKind::Abs: return expr_mul(u, expr_pow(fn(FuncKind::Abs, u), Expr::integer(-1)));
  }
  return Expr::nan();
}

// Chain rule; the function's own derivative is built only when the
// argument depends on the variable.
Expr diff_function(const Expr& e, std::string_view var) {
  Expr du = expr_diff(e.arg(), var);
  // The zero is returned before the outer derivative is built, so Abs(y) differentiated by x gives
  // 0 without forming the reciprocal of Abs(y).
  if (is_zero(du)) return du;
  return expr_product({outer_derivative(e.func(), e.arg()), std::move(du)});
}

}  // namespace

Expr expr_diff(const Expr& e, std::string_view var) {
  switch (e.kind()) {
    // An undefined expression has an undefined derivative. It must not be grouped with the
    // constants below, whose derivative is 0.
    case ExprKind::ComplexInfinity:
    case ExprKind::NaN: return Expr::nan();
    case ExprKind::Symbol: return Expr::integer(e.name() == var ? 1 : 0);
    case ExprKind::Number:
    case ExprKind::Pi:
    case ExprKind::E: return Expr::integer(0);
    case ExprKind::Add: {
      std::vector<Expr> terms;
      terms.reserve(e.args().size());
      // Terms that vanish are passed on as zeros; unlike the product rule, the sum leaves their
      // removal to the builder.
      for (const Expr& t : e.args()) terms.push_back(expr_diff(t, var));
      return expr_sum(std::move(terms));
    }
    case ExprKind::Mul: return diff_product(e, var);
    case ExprKind::Pow: return diff_power(e, var);
    case ExprKind::Func: return diff_function(e, var);
  }
  return Expr::nan();
}

}  // namespace ov
