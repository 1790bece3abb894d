// Expansion of expressions.
#include "engine/sym/expand.h"

#include <vector>

#include "engine/sym/builders.h"
#include "engine/sym/functions.h"
#include "engine/sym/powers.h"

namespace ov {

namespace {

// The terms of a sum, or the expression alone.
std::vector<Expr> terms_of(const Expr& e) {
  if (e.is(ExprKind::Add)) return e.args();
  return {e};
}

// Folds the expanded factors into acc one at a time, starting from 1, so each step multiplies two
// already expanded expressions. (x + 1)*(x + 2) goes 1, then x + 1, then the sum of x*x, 2*x, x
// and 2.
Expr expand_mul(const Expr& e) {
  Expr acc = Expr::integer(1);
  for (const Expr& f : e.args()) acc = expand_product(acc, expr_expand(f));
  return acc;
}

// The exponent n of a sum multiplied out n times: 1..kMaxExpandPower.
bool expandable_exponent(const Expr& c) {
  if (!c.is(ExprKind::Number)) return false;
  const mpq_class& q = c.number();
  // The bound is inclusive: 64 is multiplied out, 65 stays a power, and so do 0, negative and
  // fractional exponents. expand_pow relies on this test before it reads the exponent with get_ui.
  return q.get_den() == 1 && sgn(q) > 0 && q <= kMaxExpandPower;
}

Expr expand_pow(const Expr& e) {
  Expr b = expr_expand(e.base());
  // The power is rebuilt from the expanded base, while the exponent is passed on unexpanded.
  if (!b.is(ExprKind::Add) || !expandable_exponent(e.exponent())) return expr_pow(b, e.exponent());
  unsigned long n = e.exponent().number().get_num().get_ui();
  Expr acc = Expr::integer(1);
  for (unsigned long i = 0; i < n; ++i) acc = expand_product(acc, b);
  return acc;
}

}  // namespace

Expr expr_expand(const Expr& e) {
  switch (e.kind()) {
    case ExprKind::Add: {
      std::vector<Expr> terms;
      terms.reserve(e.args().size());
      for (const Expr& t : e.args()) terms.push_back(expr_expand(t));
      return expr_sum(std::move(terms));
    }
    case ExprKind::Mul: return expand_mul(e);
    case ExprKind::Pow: return expand_pow(e);
    // The function is applied again rather than rebuilt raw, because the expanded argument may
    // have become one with an exact value, such as 0.
    case ExprKind::Func: return expr_apply_function(e.func(), expr_expand(e.arg()));
    default: return e;
  }
}

Expr expand_product(const Expr& a, const Expr& b) {
  std::vector<Expr> as = terms_of(a), bs = terms_of(b);
  std::vector<Expr> products;
  products.reserve(as.size() * bs.size());
  for (const Expr& x : as)
    for (const Expr& y : bs) products.push_back(expr_product({x, y}));
  return expr_sum(std::move(products));
}

}  // namespace ov
