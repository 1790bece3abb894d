// Symbolic expressions: leaves, order, equality, free symbols and the
// expression of a polynomial.
#include "engine/sym/expr.h"

#include <algorithm>

#include "engine/sym/builders.h"
#include "engine/sym/powers.h"

namespace ov {

const char* func_kind_name(FuncKind k) {
  // Indexed by the enumerator's value with no bounds check, so the names must stay in the order of
  // FuncKind, and a new function needs its entry at the same position.
  static const char* const names[] = {"sin",  "cos",  "tan",  "sec",  "csc", "cot", "asin", "acos",
                                      "atan", "sinh", "cosh", "tanh", "exp", "log", "Abs"};
  return names[static_cast<int>(k)];
}

// --- Construction ------------------------------------------------------------------

namespace {

Rc<Expr::Node> new_node(ExprKind kind) {
  auto n = Rc<Expr::Node>::make();
  n->kind = kind;
  return n;
}

}  // namespace

// The cast is needed because Rc holds a non-const Node; Expr itself gives only const access to it.
Expr Expr::share(const Node* n) { return Expr(Rc<Node>::share(const_cast<Node*>(n))); }

Expr Expr::number(mpq_class q) {
  // An mpq_class made from a pair such as 2/4 is not reduced by GMP. Equality and the tests for a
  // denominator of 1 need lowest terms: 4/2 must become 2/1 to count as an integer.
  q.canonicalize();
  auto n = new_node(ExprKind::Number);
  n->num = std::move(q);
  return Expr(std::move(n));
}

Expr Expr::integer(long v) { return number(mpq_class(v)); }
Expr Expr::pi() { return Expr(new_node(ExprKind::Pi)); }
Expr Expr::e() { return Expr(new_node(ExprKind::E)); }
Expr Expr::complex_infinity() { return Expr(new_node(ExprKind::ComplexInfinity)); }
Expr Expr::nan() { return Expr(new_node(ExprKind::NaN)); }

Expr Expr::symbol(std::string name) {
  auto n = new_node(ExprKind::Symbol);
  n->name = std::move(name);
  return Expr(std::move(n));
}

// Stores the terms in the order given, with no sorting, merging or flattening. expr_cmp and
// expr_eq compare position by position, so a different order makes a different expression.
Expr Expr::make_add(std::vector<Expr> terms) {
  auto n = new_node(ExprKind::Add);
  n->args = std::move(terms);
  return Expr(std::move(n));
}

Expr Expr::make_mul(std::vector<Expr> factors) {
  auto n = new_node(ExprKind::Mul);
  n->args = std::move(factors);
  return Expr(std::move(n));
}

Expr Expr::make_pow(Expr base, Expr exponent) {
  auto n = new_node(ExprKind::Pow);
  // Position matters: base() reads args[0] and exponent() reads args[1].
  n->args.reserve(2);
  n->args.push_back(std::move(base));
  n->args.push_back(std::move(exponent));
  return Expr(std::move(n));
}

Expr Expr::make_func(FuncKind kind, Expr arg) {
  auto n = new_node(ExprKind::Func);
  n->func = kind;
  n->args.push_back(std::move(arg));
  return Expr(std::move(n));
}

// --- Order and equality -------------------------------------------------------------

namespace {

// Lexicographic order: the first differing element decides, and when one list is a prefix of the
// other the shorter comes first, so {x, y} sorts before {x, y, z}.
std::strong_ordering list_cmp(const std::vector<Expr>& a, const std::vector<Expr>& b) {
  std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    auto c = expr_cmp(a[i], b[i]);
    if (c != 0) return c;
  }
  return a.size() <=> b.size();
}

}  // namespace

std::strong_ordering expr_cmp(const Expr& a, const Expr& b) {
  // A shared node equals itself, which saves walking the whole subtree.
  if (a.same(b)) return std::strong_ordering::equal;
  // Different kinds sort by their position in ExprKind, so a number comes before a symbol and a
  // symbol before a sum. Reordering the enumerators would change this order everywhere it is used.
  if (a.kind() != b.kind()) return static_cast<int>(a.kind()) <=> static_cast<int>(b.kind());
  switch (a.kind()) {
    // GMP's cmp gives an int whose sign is the answer; comparing it with 0 turns it into a
    // strong_ordering.
    case ExprKind::Number: return cmp(a.number(), b.number()) <=> 0;
    case ExprKind::Symbol: return a.name().compare(b.name()) <=> 0;
    case ExprKind::Add:
    case ExprKind::Mul: return list_cmp(a.args(), b.args());
    case ExprKind::Pow: {
      auto c = expr_cmp(a.base(), b.base());
      if (c != 0) return c;
      return expr_cmp(a.exponent(), b.exponent());
    }
    case ExprKind::Func: {
      if (a.func() != b.func()) return static_cast<int>(a.func()) <=> static_cast<int>(b.func());
      return expr_cmp(a.arg(), b.arg());
    }
    // Pi, E, ComplexInfinity and NaN carry no content, so the same kind is enough for equality.
    default: return std::strong_ordering::equal;
  }
}

bool expr_eq(const Expr& a, const Expr& b) {
  if (a.same(b)) return true;
  if (a.kind() != b.kind()) return false;
  switch (a.kind()) {
    case ExprKind::Number: return a.number() == b.number();
    case ExprKind::Symbol: return a.name() == b.name();
    case ExprKind::Add:
    case ExprKind::Mul: {
      const auto& x = a.args();
      const auto& y = b.args();
      // The sizes must match before the loop, which indexes y by the length of x.
      if (x.size() != y.size()) return false;
      for (std::size_t i = 0; i < x.size(); ++i)
        if (!expr_eq(x[i], y[i])) return false;
      return true;
    }
    case ExprKind::Pow: return expr_eq(a.base(), b.base()) && expr_eq(a.exponent(), b.exponent());
    case ExprKind::Func: return a.func() == b.func() && expr_eq(a.arg(), b.arg());
    default: return true;
  }
}

std::pair<mpq_class, Expr> expr_split_coefficient(const Expr& e) {
  // Looks for the coefficient only in the first factor, so a number placed later in a raw product
  // would be missed. 3*x*y gives {3, x*y}, 3*x gives {3, x}, 5 gives {5, 1} and x gives {1, x}.
  if (e.is(ExprKind::Mul) && e.args()[0].is(ExprKind::Number)) {
    const auto& f = e.args();
    // With one factor left, that factor is returned itself, since a product of a single factor
    // would not compare equal to the plain expression.
    if (f.size() == 2) return {f[0].number(), f[1]};
    return {f[0].number(), Expr::make_mul(std::vector<Expr>(f.begin() + 1, f.end()))};
  }
  if (e.is(ExprKind::Number)) return {e.number(), Expr::integer(1)};
  return {mpq_class(1), e};
}

bool expr_is_one(const Expr& e) { return e.is(ExprKind::Number) && e.number() == 1; }

void expr_free_symbols(const Expr& e, std::vector<std::string>& names) {
  switch (e.kind()) {
    case ExprKind::Symbol:
      // The linear search keeps names in order of first appearance and leaves out names the caller
      // had already put in the list.
      if (std::find(names.begin(), names.end(), e.name()) == names.end()) names.push_back(e.name());
      break;
    case ExprKind::Add:
    case ExprKind::Mul:
    case ExprKind::Pow:
    case ExprKind::Func:
      for (const Expr& c : e.args()) expr_free_symbols(c, names);
      break;
    default: break;
  }
}

// Constant here means free of symbols, so zoo and nan count as constant too; expr_undefined_name
// tells those apart.
bool expr_is_constant(const Expr& e) {
  std::vector<std::string> names;
  expr_free_symbols(e, names);
  return names.empty();
}

const char* expr_undefined_name(const Expr& e) {
  switch (e.kind()) {
    case ExprKind::ComplexInfinity: return "ComplexInfinity";
    case ExprKind::NaN: return "NaN";
    case ExprKind::Add:
    case ExprKind::Mul:
    case ExprKind::Pow:
    case ExprKind::Func:
      // Searches depth first and stops at the first hit, so a tree holding both zoo and nan
      // reports whichever comes first in the order of args.
      for (const Expr& c : e.args())
        if (const char* n = expr_undefined_name(c)) return n;
      return nullptr;
    default: return nullptr;
  }
}

// --- Expression of a polynomial -------------------------------------------------------

Expr poly_as_expr(const Poly& p) {
  Expr gen = Expr::symbol(p.gen);
  std::vector<Expr> terms;
  auto add_term = [&](Expr c, std::size_t k) {
    // Only a literal zero is dropped, so the coefficients {-1, 0, 1} give two terms, -1 and x**2.
    // A coefficient expression that contains symbols is kept without asking whether it could
    // vanish.
    if (c.is(ExprKind::Number) && sgn(c.number()) == 0) return;
    Expr power = expr_pow(gen, Expr::number(mpq_class(static_cast<unsigned long>(k))));
    terms.push_back(expr_product({std::move(c), std::move(power)}));
  };
  // When expr_coeffs is set it alone supplies the coefficients and coeffs is not read.
  if (p.expr_coeffs) {
    const auto& cs = p.expr_coeffs->items;
    for (std::size_t k = 0; k < cs.size(); ++k) add_term(cs[k], k);
  } else {
    for (std::size_t k = 0; k < p.coeffs.size(); ++k) add_term(Expr::number(p.coeffs[k]), k);
  }
  return expr_sum(std::move(terms));
}

}  // namespace ov
