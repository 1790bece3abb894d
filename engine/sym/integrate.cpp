// Antiderivatives of polynomials and of sin, cos and exp of linear arguments.
#include "engine/sym/integrate.h"

#include <optional>
#include <string>

#include "engine/sym/builders.h"
#include "engine/sym/coeffs.h"
#include "engine/sym/expand.h"
#include "engine/sym/functions.h"
#include "engine/sym/powers.h"

namespace ov {

namespace {

PyError non_polynomial() { return err_unsupported("integrate of a non-polynomial"); }

// Lets the callers loop over factors or terms in one way, with a lone expression acting as a list
// of one.
std::vector<Expr> operands_of(const Expr& e, ExprKind k) {
  if (e.is(k)) return e.args();
  return {e};
}

bool is_zero(const Expr& e) { return e.is(ExprKind::Number) && sgn(e.number()) == 0; }

// The function D = kind(u) of sin, cos or exp (E**u counting as exp(u)).
struct Trig {
  FuncKind kind;
  Expr arg;
};

std::optional<Trig> as_integrable_function(const Expr& d) {
  // A power counts only when its base is E itself; 2**x gives none and so ends as unsupported.
  if (d.is(ExprKind::Pow) && d.base().is(ExprKind::E)) return Trig{FuncKind::exp, d.exponent()};
  if (!d.is(ExprKind::Func)) return std::nullopt;
  FuncKind k = d.func();
  if (k != FuncKind::sin && k != FuncKind::cos && k != FuncKind::exp) return std::nullopt;
  return Trig{k, d.arg()};
}

// The antiderivative of kind(u) times d/du, before division by the slope.
Expr primitive(const Trig& t) {
  // The default stands for exp, since as_integrable_function lets through only sin, cos and exp.
  switch (t.kind) {
    case FuncKind::sin: return expr_neg(expr_apply_function(FuncKind::cos, t.arg));
    case FuncKind::cos: return expr_apply_function(FuncKind::sin, t.arg);
    default: return expr_apply_function(FuncKind::exp, t.arg);
  }
}

// C * kind(u) with C free of x and u = c0 + c1*x, c1 not 0: C * G / c1.
std::optional<Expr> integrate_term(const Expr& t, std::string_view x) {
  std::vector<Expr> constants;
  std::optional<Expr> dependent;
  // Splits the factors by whether they contain x. For 3*y*sin(2*x) the constants are 3 and y, the
  // dependent factor is sin(2*x), the slope is 2, and the result is 3*y*(-cos(2*x))/2.
  for (const Expr& f : operands_of(t, ExprKind::Mul)) {
    if (!expr_has_symbol(f, x)) {
      constants.push_back(f);
      continue;
    }
    // A second factor containing x, as in x*sin(x), would need integration by parts, so the term
    // is refused.
    if (dependent) return std::nullopt;
    dependent = f;
  }
  if (!dependent) return std::nullopt;
  auto trig = as_integrable_function(*dependent);
  if (!trig) return std::nullopt;
  auto slope = expr_poly_coeffs(expr_expand(trig->arg), x);
  // Two coefficients mean a linear argument: 2*x + 1 gives {1, 2}, while x**2 gives three and is
  // refused. The zero test guards the division by the slope below.
  if (!slope || slope->size() != 2 || is_zero((*slope)[1])) return std::nullopt;
  Expr c = expr_product(std::move(constants));
  return expr_div(expr_product({std::move(c), primitive(*trig)}), (*slope)[1]);
}

}  // namespace

Expr integrate_coeffs(const std::vector<Expr>& c, std::string_view x) {
  Expr gen = Expr::symbol(std::string(x));
  std::vector<Expr> terms;
  terms.reserve(c.size());
  for (std::size_t k = 0; k < c.size(); ++k) {
    // The divisor is k + 1, so it starts at 1 and is never zero. The term 3*x**2 has k = 2 and
    // gives 3 * 1/3 * x**3 = x**3.
    Expr scale = Expr::number(mpq_class(1, static_cast<unsigned long>(k + 1)));
    Expr power = expr_pow(gen, Expr::number(mpq_class(static_cast<unsigned long>(k + 1))));
    terms.push_back(expr_product({expr_product({c[k], std::move(scale)}), std::move(power)}));
  }
  return expr_sum(std::move(terms));
}

PyResultOf<Expr> antiderivative(const Expr& f, std::string_view x) {
  Expr e = expr_expand(f);
  // The whole integrand is tried as a polynomial first; only when that fails is it taken apart
  // term by term.
  if (auto c = expr_poly_coeffs(e, x)) return integrate_coeffs(*c, x);
  std::vector<Expr> polynomial, results;
  for (const Expr& t : operands_of(e, ExprKind::Add)) {
    if (expr_poly_coeffs(t, x)) {
      polynomial.push_back(t);
      continue;
    }
    auto r = integrate_term(t, x);
    // One term that cannot be integrated fails the whole call, and the results gathered so far are
    // dropped.
    if (!r) return non_polynomial();
    results.push_back(std::move(*r));
  }
  if (!polynomial.empty()) {
    // The polynomial terms are summed before integration, so equal powers of x meet in one
    // coefficient. x**2 + sin(x) sends x**2 through here and sin(x) through integrate_term.
    auto c = expr_poly_coeffs(expr_sum(std::move(polynomial)), x);
    if (!c) return non_polynomial();
    results.push_back(integrate_coeffs(*c, x));
  }
  return expr_sum(std::move(results));
}

}  // namespace ov
