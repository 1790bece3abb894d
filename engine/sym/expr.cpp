// Symbolic expressions: leaves, order, equality, free symbols, the text form
// and the expression of a polynomial.
#include "engine/sym/expr.h"

#include <algorithm>
#include <cmath>

#include "engine/script/value.h"

namespace ov {

const char* func_kind_name(FuncKind k) {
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

Expr Expr::share(const Node* n) { return Expr(Rc<Node>::share(const_cast<Node*>(n))); }

Expr Expr::number(mpq_class q) {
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
  if (a.same(b)) return std::strong_ordering::equal;
  if (a.kind() != b.kind()) return static_cast<int>(a.kind()) <=> static_cast<int>(b.kind());
  switch (a.kind()) {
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
  if (e.is(ExprKind::Mul) && e.args()[0].is(ExprKind::Number)) {
    const auto& f = e.args();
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
      for (const Expr& c : e.args())
        if (const char* n = expr_undefined_name(c)) return n;
      return nullptr;
    default: return nullptr;
  }
}

// --- Text form ----------------------------------------------------------------------

mpq_class term_degree(const Expr& e) {
  switch (e.kind()) {
    case ExprKind::Symbol: return 1;
    case ExprKind::Pow:
      if (e.base().is(ExprKind::Symbol) && e.exponent().is(ExprKind::Number)) return e.exponent().number();
      return 0;
    case ExprKind::Mul: {
      mpq_class d = 0;
      for (const Expr& f : e.args()) d += term_degree(f);
      return d;
    }
    default: return 0;
  }
}

namespace {

std::string q_text(const mpq_class& q) {
  if (q.get_den() == 1) return q.get_num().get_str(10);
  return q.get_num().get_str(10) + "/" + q.get_den().get_str(10);
}

std::string wrap_add(const Expr& e) {
  std::string t = expr_display(e);
  if (e.is(ExprKind::Add)) return "(" + t + ")";
  return t;
}

std::string display_add(const Expr& e) {
  struct Term {
    const Expr* e;
    mpq_class degree;
  };
  std::vector<Term> terms;
  terms.reserve(e.args().size());
  for (const Expr& t : e.args()) terms.push_back({&t, term_degree(t)});
  std::stable_sort(terms.begin(), terms.end(), [](const Term& a, const Term& b) {
    if (a.degree != b.degree) return a.degree > b.degree;
    bool an = a.e->is(ExprKind::Number), bn = b.e->is(ExprKind::Number);
    return !an && bn;
  });
  std::string out;
  for (std::size_t i = 0; i < terms.size(); ++i) {
    std::string t = expr_display(*terms[i].e);
    if (i == 0) {
      out = std::move(t);
    } else if (!t.empty() && t[0] == '-') {
      out += " - ";
      out.append(t, 1, std::string::npos);
    } else {
      out += " + ";
      out += t;
    }
  }
  return out;
}

// b**e for a display denominator: the reciprocal power of a factor whose
// exponent is a negative number.
Expr inverse_power(const Expr& base, const mpq_class& neg_exp) {
  mpq_class e = -neg_exp;
  if (e == 1) return base;
  return Expr::make_pow(base, Expr::number(e));
}

std::string display_mul(const Expr& e) {
  auto [coeff, rest] = expr_split_coefficient(e);
  std::vector<Expr> factors;
  if (rest.is(ExprKind::Mul)) factors = rest.args();
  else factors.push_back(rest);
  std::vector<Expr> num, den;
  for (const Expr& f : factors) {
    if (f.is(ExprKind::Pow) && f.exponent().is(ExprKind::Number) && sgn(f.exponent().number()) < 0) {
      den.push_back(inverse_power(f.base(), f.exponent().number()));
    } else {
      num.push_back(f);
    }
  }
  mpz_class p = coeff.get_num();
  const mpz_class& q = coeff.get_den();
  mpz_class abs_p = abs(p);
  std::vector<std::string> nums, dens;
  if (!(abs_p == 1 && !num.empty())) nums.push_back(abs_p.get_str(10));
  for (const Expr& f : num) nums.push_back(wrap_add(f));
  if (q != 1) dens.push_back(q.get_str(10));
  for (const Expr& f : den) dens.push_back(wrap_add(f));
  std::string out = sgn(p) < 0 ? "-" : "";
  for (std::size_t i = 0; i < nums.size(); ++i) {
    if (i) out += '*';
    out += nums[i];
  }
  if (dens.empty()) return out;
  out += '/';
  if (dens.size() == 1) return out + dens[0];
  out += '(';
  for (std::size_t i = 0; i < dens.size(); ++i) {
    if (i) out += '*';
    out += dens[i];
  }
  out += ')';
  return out;
}

std::string display_pow(const Expr& e) {
  const Expr& b = e.base();
  const Expr& x = e.exponent();
  std::string own = expr_display(b);
  bool bare = false;
  switch (b.kind()) {
    case ExprKind::Pi:
    case ExprKind::E:
    case ExprKind::Symbol:
    case ExprKind::Func:
    case ExprKind::ComplexInfinity:
    case ExprKind::NaN: bare = true; break;
    case ExprKind::Number: bare = b.number().get_den() == 1 && sgn(b.number()) >= 0; break;
    default: break;
  }
  std::string B = bare ? own : "(" + own + ")";
  if (x.is(ExprKind::Number)) {
    const mpq_class& n = x.number();
    if (n == mpq_class(1, 2)) return "sqrt(" + own + ")";
    if (n == -1) return "1/" + B;
    if (n == mpq_class(-1, 2)) return "1/sqrt(" + own + ")";
    if (n.get_den() == 1 && sgn(n) >= 0) return B + "**" + n.get_num().get_str(10);
    return B + "**(" + q_text(n) + ")";
  }
  switch (x.kind()) {
    case ExprKind::Pi:
    case ExprKind::E:
    case ExprKind::Symbol: return B + "**" + expr_display(x);
    default: return B + "**(" + expr_display(x) + ")";
  }
}

}  // namespace

std::string expr_display(const Expr& e) {
  switch (e.kind()) {
    case ExprKind::Number: return q_text(e.number());
    case ExprKind::Pi: return "pi";
    case ExprKind::E: return "E";
    case ExprKind::Symbol: return e.name();
    case ExprKind::ComplexInfinity: return "zoo";
    case ExprKind::NaN: return "nan";
    case ExprKind::Func: return std::string(func_kind_name(e.func())) + "(" + expr_display(e.arg()) + ")";
    case ExprKind::Add: return display_add(e);
    case ExprKind::Mul: return display_mul(e);
    case ExprKind::Pow: return display_pow(e);
  }
  return "nan";
}

// --- Expression of a polynomial -------------------------------------------------------

namespace {

// gen**k in canonical form (k >= 1).
Expr gen_power(const Expr& gen, std::size_t k) {
  if (k == 1) return gen;
  return Expr::make_pow(gen, Expr::number(mpq_class(static_cast<unsigned long>(k))));
}

bool cmp_less(const Expr& a, const Expr& b) { return expr_cmp(a, b) < 0; }

// The canonical product of a coefficient expression free of the generator
// and gen**k: the coefficient's number in front, the other factors and the
// power sorted.
Expr coeff_times_power(const Expr& c, const Expr& xk) {
  if (c.is(ExprKind::NaN)) return c;
  if (c.is(ExprKind::ComplexInfinity)) return c;
  if (c.is(ExprKind::Number)) {
    if (sgn(c.number()) == 0) return c;
    if (c.number() == 1) return xk;
    return Expr::make_mul({c, xk});
  }
  auto [coeff, rest] = expr_split_coefficient(c);
  std::vector<Expr> factors;
  if (rest.is(ExprKind::Mul)) factors = rest.args();
  else factors.push_back(rest);
  factors.push_back(xk);
  std::stable_sort(factors.begin(), factors.end(), cmp_less);
  if (coeff != 1) factors.insert(factors.begin(), Expr::number(coeff));
  return Expr::make_mul(std::move(factors));
}

// The canonical sum of terms whose non-numeric parts are pairwise distinct.
Expr sum_of_distinct(std::vector<Expr> items) {
  std::vector<Expr> flat;
  for (Expr& t : items) {
    if (t.is(ExprKind::Add)) flat.insert(flat.end(), t.args().begin(), t.args().end());
    else flat.push_back(std::move(t));
  }
  int infinities = 0;
  for (const Expr& t : flat) {
    if (t.is(ExprKind::NaN)) return t;
    if (t.is(ExprKind::ComplexInfinity)) ++infinities;
  }
  if (infinities > 1) return Expr::nan();
  if (infinities == 1) return Expr::complex_infinity();
  mpq_class constant = 0;
  std::vector<Expr> terms;
  for (Expr& t : flat) {
    if (t.is(ExprKind::Number)) constant += t.number();
    else terms.push_back(std::move(t));
  }
  std::stable_sort(terms.begin(), terms.end(), cmp_less);
  if (constant != 0) terms.insert(terms.begin(), Expr::number(constant));
  if (terms.empty()) return Expr::integer(0);
  if (terms.size() == 1) return terms[0];
  return Expr::make_add(std::move(terms));
}

}  // namespace

Expr poly_as_expr(const Poly& p) {
  Expr gen = Expr::symbol(p.gen);
  std::vector<Expr> terms;
  if (p.expr_coeffs) {
    const auto& cs = p.expr_coeffs->items;
    for (std::size_t k = 0; k < cs.size(); ++k) {
      if (cs[k].is(ExprKind::Number) && sgn(cs[k].number()) == 0) continue;
      terms.push_back(k == 0 ? cs[k] : coeff_times_power(cs[k], gen_power(gen, k)));
    }
  } else {
    for (std::size_t k = 0; k < p.coeffs.size(); ++k) {
      const mpq_class& c = p.coeffs[k];
      if (sgn(c) == 0) continue;
      if (k == 0) terms.push_back(Expr::number(c));
      else terms.push_back(coeff_times_power(Expr::number(c), gen_power(gen, k)));
    }
  }
  return sum_of_distinct(std::move(terms));
}

// --- Numeric value ------------------------------------------------------------------

PyResultOf<double> expr_value_f64(const Expr& e) {
  switch (e.kind()) {
    case ExprKind::Number: return nearest_double(e.number());
    case ExprKind::Pi: return 3.141592653589793;
    case ExprKind::E: return 2.718281828459045;
    default: break;
  }
  if (!expr_is_constant(e) || expr_undefined_name(e) != nullptr)
    return err_type("Cannot convert expression to float");
  // Compound constant expressions wait for the numeric evaluator.
  return err_unsupported("expr_eval_f64");
}

}  // namespace ov
