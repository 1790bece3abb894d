// Elementary functions of expressions.
#include "engine/sym/functions.h"

#include "engine/sym/builders.h"
#include "engine/sym/powers.h"

namespace ov {

namespace {

bool is_number(const Expr& e, long v) { return e.is(ExprKind::Number) && e.number() == v; }

bool is_func(const Expr& e, FuncKind k) { return e.is(ExprKind::Func) && e.func() == k; }

Expr plain(FuncKind kind, const Expr& x) { return Expr::make_func(kind, x); }

// pi/n.
Expr pi_over(long n) { return expr_div(Expr::pi(), Expr::integer(n)); }

// k when x is k*pi (0 counts as 0*pi); none otherwise.
std::optional<mpq_class> pi_multiple(const Expr& x) {
  // Recognises just three shapes: Pi, 0, and a product of exactly a number and Pi in that order.
  // 2*pi gives 2, while x*pi and pi + 1 give none.
  if (x.is(ExprKind::Pi)) return mpq_class(1);
  if (is_number(x, 0)) return mpq_class(0);
  if (x.is(ExprKind::Mul) && x.args().size() == 2 && x.args()[0].is(ExprKind::Number) && x.args()[1].is(ExprKind::Pi))
    return x.args()[0].number();
  return std::nullopt;
}

// sqrt(n)/2.
Expr half_root(long n) { return expr_product({expr_sqrt(Expr::integer(n)), Expr::number(mpq_class(1, 2))}); }

bool is_zero_expr(const Expr& e) { return is_number(e, 0); }

// sin, cos, tan, sec, csc, cot at k*pi from s = sin(k*pi), c = cos(k*pi).
Expr trig_value(FuncKind kind, const Expr& s, const Expr& c) {
  Expr one = Expr::integer(1);
  switch (kind) {
    case FuncKind::sin: return s;
    case FuncKind::cos: return c;
    // The zero test comes before the division, so a pole such as tan(pi/2), with s = 1 and c = 0,
    // becomes zoo. Sine and cosine are never zero together, so no 0/0 arises here.
    case FuncKind::tan: return is_zero_expr(c) ? Expr::complex_infinity() : expr_div(s, c);
    case FuncKind::sec: return is_zero_expr(c) ? Expr::complex_infinity() : expr_div(one, c);
    case FuncKind::csc: return is_zero_expr(s) ? Expr::complex_infinity() : expr_div(one, s);
    default: return is_zero_expr(s) ? Expr::complex_infinity() : expr_div(c, s);  // cot
  }
}

Expr apply_trig(FuncKind kind, const Expr& x) {
  if (auto k = pi_multiple(x)) {
    auto s = sin_pi_multiple(*k);
    // Uses cos(t) = sin(t + pi/2). For k = 1/3 this asks for sin(5/6*pi), which folds to sin(pi/6)
    // = 1/2.
    auto c = sin_pi_multiple(*k + mpq_class(1, 2));
    if (s && c) return trig_value(kind, *s, *c);
  }
  // cos and sec are even and drop the sign; the other four are odd and move it outside, so sin(-x)
  // becomes -sin(x). The recursion ends because expr_extract_minus never rewrites both x and -x.
  if (auto n = expr_extract_minus(x)) {
    if (kind == FuncKind::cos || kind == FuncKind::sec) return expr_apply_function(kind, *n);
    return expr_neg(expr_apply_function(kind, *n));
  }
  return plain(kind, x);
}

// asin, atan, sinh, tanh: odd functions with a few exact values.
Expr apply_odd_inverse(FuncKind kind, const Expr& x) {
  if (is_number(x, 0)) return Expr::integer(0);
  if (kind == FuncKind::asin || kind == FuncKind::atan) {
    // asin(1) is pi/2 and atan(1) is pi/4. sinh and tanh skip this block, as their values at 1 and
    // -1 have no such form.
    long n = kind == FuncKind::asin ? 2 : 4;
    if (is_number(x, 1)) return pi_over(n);
    if (is_number(x, -1)) return expr_neg(pi_over(n));
  }
  if (auto m = expr_extract_minus(x)) return expr_neg(expr_apply_function(kind, *m));
  return plain(kind, x);
}

// acos is neither odd nor even, so unlike its neighbours it takes no sign out: acos(-x) stays as
// it is.
Expr apply_acos(const Expr& x) {
  if (is_number(x, 0)) return pi_over(2);
  if (is_number(x, 1)) return Expr::integer(0);
  if (is_number(x, -1)) return Expr::pi();
  return plain(FuncKind::acos, x);
}

Expr apply_cosh(const Expr& x) {
  if (is_number(x, 0)) return Expr::integer(1);
  if (auto m = expr_extract_minus(x)) return expr_apply_function(FuncKind::cosh, *m);
  return plain(FuncKind::cosh, x);
}

Expr apply_exp(const Expr& x) {
  if (is_number(x, 0)) return Expr::integer(1);
  // exp(1) becomes the constant E, the form that apply_log recognises and turns back into 1.
  if (is_number(x, 1)) return Expr::e();
  if (is_func(x, FuncKind::log)) return x.arg();
  return plain(FuncKind::exp, x);
}

Expr apply_log(const Expr& x) {
  if (is_number(x, 1)) return Expr::integer(0);
  if (is_number(x, 0)) return Expr::complex_infinity();
  if (x.is(ExprKind::E)) return Expr::integer(1);
  if (is_func(x, FuncKind::exp)) return x.arg();
  return plain(FuncKind::log, x);
}

// Accepts negative even exponents as well, so Abs(x**2) and Abs(x**-2) both lose the Abs, while
// Abs(x**3) and Abs(x**(1/2)) keep it.
bool has_even_integer_exponent(const Expr& x) {
  if (!x.is(ExprKind::Pow) || !x.exponent().is(ExprKind::Number)) return false;
  const mpq_class& e = x.exponent().number();
  return e.get_den() == 1 && mpz_even_p(e.get_num_mpz_t()) != 0;
}

Expr apply_abs(const Expr& x) {
  if (x.is(ExprKind::Number)) return Expr::number(abs(x.number()));
  if (auto m = expr_extract_minus(x)) return expr_apply_function(FuncKind::Abs, *m);
  if (has_even_integer_exponent(x) || is_func(x, FuncKind::Abs)) return x;
  return plain(FuncKind::Abs, x);
}

}  // namespace

Expr expr_apply_function(FuncKind kind, const Expr& x) {
  // Both undefined values are settled before the dispatch, so the helpers below never get a bare
  // zoo or nan as their argument. Only log and Abs keep zoo; the others turn it into nan.
  if (x.is(ExprKind::ComplexInfinity))
    return (kind == FuncKind::log || kind == FuncKind::Abs) ? Expr::complex_infinity() : Expr::nan();
  if (x.is(ExprKind::NaN)) return Expr::nan();
  switch (kind) {
    case FuncKind::sin:
    case FuncKind::cos:
    case FuncKind::tan:
    case FuncKind::sec:
    case FuncKind::csc:
    case FuncKind::cot: return apply_trig(kind, x);
    case FuncKind::asin:
    case FuncKind::atan:
    case FuncKind::sinh:
    case FuncKind::tanh: return apply_odd_inverse(kind, x);
    case FuncKind::acos: return apply_acos(x);
    case FuncKind::cosh: return apply_cosh(x);
    case FuncKind::exp: return apply_exp(x);
    case FuncKind::log: return apply_log(x);
    case FuncKind::Abs: return apply_abs(x);
  }
  return plain(kind, x);
}

std::optional<Expr> sin_pi_multiple(const mpq_class& k) {
  // r = k mod 2 in [0, 2).
  mpz_class whole;
  // Floor division keeps r non-negative for negative k too. For k = 7/3 the quotient is 1 and r is
  // 1/3; for k = -1/6 it is -1 and r is 11/6.
  mpz_fdiv_q(whole.get_mpz_t(), k.get_num_mpz_t(), mpz_class(2 * k.get_den()).get_mpz_t());
  mpq_class r = k - mpq_class(2 * whole);
  // sin(t + pi) = -sin(t) brings r into [0, 1), and sin(pi - t) = sin(t) then brings it into [0,
  // 1/2], so five table entries cover the whole circle. k = -1/6 goes 11/6, 5/6 with the sign
  // noted, 1/6, and gives -1/2.
  bool negative = r >= 1;
  if (negative) r -= 1;
  if (r > mpq_class(1, 2)) r = 1 - r;
  std::optional<Expr> value;
  if (r == 0) value = Expr::integer(0);
  else if (r == mpq_class(1, 6)) value = Expr::number(mpq_class(1, 2));
  else if (r == mpq_class(1, 4)) value = half_root(2);
  else if (r == mpq_class(1, 3)) value = half_root(3);
  else if (r == mpq_class(1, 2)) value = Expr::integer(1);
  if (!value) return std::nullopt;
  return expr_product({Expr::integer(negative ? -1 : 1), *value});
}

bool expr_looks_negative(const Expr& x) {
  if (sgn(expr_split_coefficient(x).first) < 0) return true;
  if (!x.is(ExprKind::Add)) return false;
  // The first term that is not a number decides alone, in stored order; later terms are not looked
  // at.
  for (const Expr& t : x.args())
    if (!t.is(ExprKind::Number)) return sgn(expr_split_coefficient(t).first) < 0;
  return false;
}

std::optional<Expr> expr_extract_minus(const Expr& x) {
  if (!expr_looks_negative(x)) return std::nullopt;
  Expr n = expr_product({Expr::integer(-1), x});
  // When both forms read as negative, only the one that sorts later is rewritten into the other.
  // Without this test the callers, which apply the function again to the result, could swap x and
  // -x forever.
  if (expr_looks_negative(n) && expr_cmp(n, x) > 0) return std::nullopt;
  return n;
}

}  // namespace ov
