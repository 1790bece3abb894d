// Substitution of symbols by expressions.
#include "engine/sym/subs.h"

#include "engine/sym/builders.h"
#include "engine/sym/functions.h"
#include "engine/sym/powers.h"

namespace ov {

namespace {

// Replaces symbols in an expression tree by rebuilding it from the leaves up. expr_subs handles
// one node and recurses into its children, through subs_each for sums and products, and the
// simplifying builders join the results. Replacements are returned without another search.
Expr subs_symbol(const Expr& e, const SubsPairs& pairs) {
  for (const auto& [name, replacement] : pairs)
    if (name == e.name()) return replacement;
  return e;
}

std::vector<Expr> subs_each(const std::vector<Expr>& items, const SubsPairs& pairs) {
  std::vector<Expr> out;
  out.reserve(items.size());
  for (const Expr& item : items) out.push_back(expr_subs(item, pairs));
  return out;
}

}  // namespace

Expr expr_subs(const Expr& e, const SubsPairs& pairs) {
  switch (e.kind()) {
    case ExprKind::Symbol: return subs_symbol(e, pairs);
    case ExprKind::Add: return expr_sum(subs_each(e.args(), pairs));
    case ExprKind::Mul: return expr_product(subs_each(e.args(), pairs));
    case ExprKind::Pow: return expr_pow(expr_subs(e.base(), pairs), expr_subs(e.exponent(), pairs));
    case ExprKind::Func: return expr_apply_function(e.func(), expr_subs(e.arg(), pairs));
    // Numbers, constants, zoo and nan hold no symbol and come back as they are.
    default: return e;
  }
}

}  // namespace ov
