// The text form of expressions: the notation of the script language
// ("x**2 - 3*x - 1", "2*sqrt(2)", "-x/(2*y)"). The terms of a sum are shown by
// falling degree, the factors of a product in their canonical order.
#include <algorithm>

#include "engine/sym/expr.h"
#include "engine/sym/powers.h"

namespace ov {

// --- Text form ----------------------------------------------------------------------

mpq_class term_degree(const Expr& e) {
  // The degree is only a sorting key. It adds up numeric exponents of bare symbols over all
  // symbols, so x**2*y has degree 3, 1/x has -1 and sqrt(x) has 1/2, which is why it is rational.
  // Functions and powers of sums such as (x + 1)**2 count as 0.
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

// A denominator factor: a sum, or a product (a number's root that the
// reciprocal power splits, as 8**(-1/2) gives 2*sqrt(2)), is parenthesised.
std::string wrap_denominator(const Expr& e) {
  if (!e.is(ExprKind::Mul)) return wrap_add(e);
  std::string out = "(";
  out += expr_display(e);
  out += ')';
  return out;
}

std::string display_add(const Expr& e) {
  struct Term {
    const Expr* e;
    mpq_class degree;
  };
  std::vector<Term> terms;
  terms.reserve(e.args().size());
  // The entries point into the arguments of e, which outlives them. Degrees are computed once here
  // rather than at every comparison.
  for (const Expr& t : e.args()) terms.push_back({&t, term_degree(t)});
  // Among equal degrees a number goes last and everything else keeps its canonical order, which
  // needs the stable sort. So 1 + sin(x) shows as "sin(x) + 1", while 1 + 1/x keeps the number
  // first because 1/x has degree -1.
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
      // A term's own leading minus becomes the operator, so "-3*x" is joined as " - 3*x" and not
      // as " + -3*x".
      out += " - ";
      out.append(t, 1, std::string::npos);
    } else {
      out += " + ";
      out += t;
    }
  }
  return out;
}

std::string display_mul(const Expr& e) {
  auto [coeff, rest] = expr_split_coefficient(e);
  std::vector<Expr> factors;
  // After the coefficient is split off, the rest may be a single factor instead of a product: 2*x
  // leaves just x.
  if (rest.is(ExprKind::Mul)) factors = rest.args();
  else factors.push_back(rest);
  std::vector<Expr> num, den;
  for (const Expr& f : factors) {
    // Only negative numeric exponents move below the fraction bar, with their sign turned; a
    // symbolic exponent such as -n stays in the numerator.
    if (f.is(ExprKind::Pow) && f.exponent().is(ExprKind::Number) && sgn(f.exponent().number()) < 0) {
      den.push_back(expr_pow(f.base(), Expr::number(-f.exponent().number())));
    } else {
      num.push_back(f);
    }
  }
  mpz_class p = coeff.get_num();
  const mpz_class& q = coeff.get_den();
  mpz_class abs_p = abs(p);
  std::vector<std::string> nums, dens;
  // A coefficient of magnitude 1 is left out unless the numerator would then be empty. For
  // -x/(2*y) the coefficient is -1/2, so the parts are "x" over "2" and "y"; without the x, the
  // "1" is needed.
  if (!(abs_p == 1 && !num.empty())) nums.push_back(abs_p.get_str(10));
  for (const Expr& f : num) nums.push_back(wrap_add(f));
  if (q != 1) dens.push_back(q.get_str(10));
  for (const Expr& f : den) dens.push_back(wrap_denominator(f));
  // The sign is written once in front of the whole fraction, where display_add can find it and
  // turn it into a subtraction.
  std::string out = sgn(p) < 0 ? "-" : "";
  for (std::size_t i = 0; i < nums.size(); ++i) {
    if (i) out += '*';
    out += nums[i];
  }
  if (dens.empty()) return out;
  out += '/';
  // A single denominator factor needs no further parentheses, since wrap_denominator has already
  // enclosed sums and products.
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
  // The unwrapped text serves the sqrt forms, whose call brackets already enclose it; operator
  // positions use the wrapped B below.
  std::string own = expr_display(b);
  bool bare = false;
  switch (b.kind()) {
    case ExprKind::Pi:
    case ExprKind::E:
    case ExprKind::Symbol:
    case ExprKind::Func:
    case ExprKind::ComplexInfinity:
    case ExprKind::NaN: bare = true; break;
    // Negative numbers and fractions need parentheses, because ** binds tighter than a leading
    // minus or a slash: (-2)**x and (1/2)**x. Sums, products and nested powers are wrapped as
    // well.
    case ExprKind::Number: bare = b.number().get_den() == 1 && sgn(b.number()) >= 0; break;
    default: break;
  }
  std::string B = bare ? own : "(" + own + ")";
  if (x.is(ExprKind::Number)) {
    const mpq_class& n = x.number();
    // The special forms must precede the general ones, which would write x**(1/2) and x**(-1).
    // Other negative exponents stay in power form here, so x**(-2) standing alone differs from
    // y/x**2 inside a product.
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
    // Compound exponents are enclosed so that the whole of them stays in the exponent, as in x**(n
    // + 1).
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

}  // namespace ov
