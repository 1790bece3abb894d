// Canonical sums and products of expressions.
#include "engine/sym/builders.h"

#include <algorithm>
#include <map>
#include <optional>
#include <utility>

#include "engine/sym/powers.h"

namespace ov {

namespace {

bool is_zero(const Expr& e) { return e.is(ExprKind::Number) && sgn(e.number()) == 0; }

// The items with every item of kind `k` replaced by its children, in order.
std::vector<Expr> flatten(std::vector<Expr> items, ExprKind k) {
  // Without a nested item the vector goes back as it came, with no second allocation.
  bool nested = std::any_of(items.begin(), items.end(), [k](const Expr& e) { return e.is(k); });
  if (!nested) return items;
  std::vector<Expr> flat;
  flat.reserve(items.size());
  for (Expr& e : items) {
    // Opens one level only, so it relies on a canonical sum holding no sum, and a canonical
    // product no product, among its direct children.
    if (e.is(k)) flat.insert(flat.end(), e.args().begin(), e.args().end());
    else flat.push_back(std::move(e));
  }
  return flat;
}

bool any_of_kind(const std::vector<Expr>& items, ExprKind k) {
  return std::any_of(items.begin(), items.end(), [k](const Expr& e) { return e.is(k); });
}

void sort_canonical(std::vector<Expr>& items) { std::stable_sort(items.begin(), items.end(), ExprLess{}); }

// --- Sum ---------------------------------------------------------------------------

// NaN when some item is NaN or two are ComplexInfinity; ComplexInfinity when
// one is; none otherwise.
std::optional<Expr> undefined_sum(const std::vector<Expr>& items) {
  int infinities = 0;
  for (const Expr& e : items) {
    if (e.is(ExprKind::NaN)) return e;
    if (e.is(ExprKind::ComplexInfinity)) ++infinities;
  }
  if (infinities > 1) return Expr::nan();
  if (infinities == 1) return Expr::complex_infinity();
  return std::nullopt;
}

// Like terms collected: the numbers into `constant`, every other item's
// coefficient under its non-numeric part. A part met once keeps its item,
// which is already the canonical term.
struct Collected {
  mpq_class coeff;
  std::optional<Expr> item;
};
using TermMap = std::map<Expr, Collected, ExprLess>;

void collect_terms(const std::vector<Expr>& items, mpq_class& constant, TermMap& terms) {
  for (const Expr& e : items) {
    if (e.is(ExprKind::Number)) {
      constant += e.number();
      continue;
    }
    // Splits 3*x into 3 and x, so that 2*x and 3*x meet under the key x and add up to the
    // coefficient 5.
    auto [c, rest] = expr_split_coefficient(e);
    auto [it, fresh] = terms.try_emplace(std::move(rest), Collected{c, e});
    if (fresh) continue;
    it->second.coeff += c;
    // The kept item still carries the first coefficient alone, so it is dropped and terms_to_sum
    // builds the term anew from the total.
    it->second.item.reset();
  }
}

Expr terms_to_sum(const mpq_class& constant, const TermMap& collected) {
  std::vector<Expr> terms;
  terms.reserve(collected.size() + 1);
  for (const auto& [rest, c] : collected) {
    // Terms that cancel, such as 2*x and -2*x, leave an entry with coefficient 0, which must not
    // reach the sum.
    if (sgn(c.coeff) == 0) continue;
    terms.push_back(c.item ? *c.item : expr_scale(c.coeff, rest));
  }
  if (terms.empty()) return Expr::number(constant);
  // The map is ordered by the parts without their coefficients. The finished terms may compare
  // differently, so they are sorted again.
  sort_canonical(terms);
  // Inserted after the sort, so the number comes first however expr_cmp would rank it. A zero
  // constant is left out.
  if (sgn(constant) != 0) terms.insert(terms.begin(), Expr::number(constant));
  if (terms.size() == 1) return std::move(terms[0]);
  return Expr::make_add(std::move(terms));
}

// --- Product -----------------------------------------------------------------------

// The base and exponent under which a factor is collected.
std::pair<Expr, Expr> base_and_exponent(const Expr& f) {
  if (f.is(ExprKind::Pow)) return {f.base(), f.exponent()};
  // exp(x) is filed under the base e with exponent x, so it merges with powers of e: exp(x)*exp(y)
  // collects the exponents x and y under one base.
  if (f.is(ExprKind::Func) && f.func() == FuncKind::exp) return {Expr::e(), f.arg()};
  return {f, Expr::integer(1)};
}

using BaseMap = std::map<Expr, std::vector<Expr>, ExprLess>;

void collect_bases(const std::vector<Expr>& factors, mpq_class& coeff, BaseMap& bases) {
  for (const Expr& f : factors) {
    if (f.is(ExprKind::Number)) {
      coeff *= f.number();
      continue;
    }
    auto [base, exponent] = base_and_exponent(f);
    // Exponents are only gathered here: x * x**2 leaves 1 and 2 under x, and combine_bases adds
    // them to 3.
    bases[std::move(base)].push_back(std::move(exponent));
  }
}

// Each base raised to the sum of its exponents: numbers go into `coeff`,
// the rest into `out`. False when a power is ComplexInfinity.
bool combine_bases(BaseMap& bases, mpq_class& coeff, std::vector<Expr>& out) {
  for (auto& [base, exponents] : bases) {
    // The exponents are summed before the power is taken, so x and x**(-1) reach expr_pow as a
    // single exponent 0.
    Expr p = expr_pow(base, expr_sum(std::move(exponents)));
    switch (p.kind()) {
      case ExprKind::Number: coeff *= p.number(); break;
      case ExprKind::ComplexInfinity: return false;
      case ExprKind::Mul:
        // A power can come back as a product. Its number joins `coeff` and its other factors go in
        // singly, so the result holds no nested product and no second number.
        for (const Expr& f : p.args()) {
          if (f.is(ExprKind::Number)) coeff *= f.number();
          else out.push_back(f);
        }
        break;
      default: out.push_back(std::move(p)); break;
    }
  }
  return true;
}

// c times each term of a sum, summed again.
Expr distribute(const mpq_class& c, const Expr& sum) {
  std::vector<Expr> terms;
  terms.reserve(sum.args().size());
  Expr coefficient = Expr::number(c);
  // Going through expr_product folds the coefficient into a term's own number: 2 times 1 + 3*x
  // gives 2 and 6*x.
  for (const Expr& t : sum.args()) terms.push_back(expr_product({coefficient, t}));
  return expr_sum(std::move(terms));
}

Expr factors_to_product(const mpq_class& coeff, std::vector<Expr> factors) {
  if (sgn(coeff) == 0) return Expr::integer(0);
  if (factors.empty()) return Expr::number(coeff);
  if (factors.size() == 1) {
    if (coeff == 1) return std::move(factors[0]);
    // A number is multiplied into a sum only when that sum is the sole other factor: 2*(x + 1)
    // becomes 2 + 2*x, while 2*y*(x + 1) stays a product.
    if (factors[0].is(ExprKind::Add)) return distribute(coeff, factors[0]);
    return Expr::make_mul({Expr::number(coeff), std::move(factors[0])});
  }
  sort_canonical(factors);
  if (coeff != 1) factors.insert(factors.begin(), Expr::number(coeff));
  return Expr::make_mul(std::move(factors));
}

}  // namespace

Expr expr_sum(std::vector<Expr> items) {
  // A single canonical item is its own sum.
  if (items.size() == 1 && !items[0].is(ExprKind::Add)) return std::move(items[0]);
  items = flatten(std::move(items), ExprKind::Add);
  // Must come before like terms are collected, which would otherwise treat ComplexInfinity as an
  // ordinary term and add up its coefficients.
  if (auto undefined = undefined_sum(items)) return *undefined;
  mpq_class constant = 0;
  TermMap collected;
  collect_terms(items, constant, collected);
  return terms_to_sum(constant, collected);
}

Expr expr_product(std::vector<Expr> factors) {
  factors = flatten(std::move(factors), ExprKind::Mul);
  if (any_of_kind(factors, ExprKind::NaN)) return Expr::nan();
  bool infinite = any_of_kind(factors, ExprKind::ComplexInfinity);
  // A zero factor decides the product before any power is built, and 0 times ComplexInfinity is
  // NaN. This test has to precede the return for `infinite` below, which would hide that case.
  if (std::any_of(factors.begin(), factors.end(), is_zero)) return infinite ? Expr::nan() : Expr::integer(0);
  if (infinite) return Expr::complex_infinity();
  mpq_class coeff = 1;
  BaseMap bases;
  collect_bases(factors, coeff, bases);
  std::vector<Expr> out;
  out.reserve(bases.size());
  if (!combine_bases(bases, coeff, out)) return Expr::complex_infinity();
  return factors_to_product(coeff, std::move(out));
}

// Joins c to t without collecting bases again. Unless t is a sum or 1, it must carry no number of
// its own, as with the parts terms_to_sum passes, or the product would hold two numbers.
Expr expr_scale(const mpq_class& c, const Expr& t) {
  if (sgn(c) == 0) return Expr::integer(0);
  if (expr_is_one(t)) return Expr::number(c);
  if (c == 1) return t;
  if (t.is(ExprKind::Add)) return distribute(c, t);
  std::vector<Expr> factors;
  factors.reserve(t.is(ExprKind::Mul) ? t.args().size() + 1 : 2);
  factors.push_back(Expr::number(c));
  // The factors of a canonical product are already in order, so putting c in front needs no new
  // sort: 3 and x*y give 3*x*y.
  if (t.is(ExprKind::Mul)) factors.insert(factors.end(), t.args().begin(), t.args().end());
  else factors.push_back(t);
  return Expr::make_mul(std::move(factors));
}

Expr expr_mul(const Expr& a, const Expr& b) { return expr_product({a, b}); }

Expr expr_div(const Expr& a, const Expr& b) { return expr_product({a, expr_pow(b, Expr::integer(-1))}); }

Expr expr_neg(const Expr& a) { return expr_product({Expr::integer(-1), a}); }

Expr expr_add(const Expr& a, const Expr& b) { return expr_sum({a, b}); }

// When b is a sum, expr_neg distributes the -1 over it. The negated terms are then flattened into
// the new sum, where they can cancel against those of a.
Expr expr_sub(const Expr& a, const Expr& b) { return expr_sum({a, expr_neg(b)}); }

}  // namespace ov
