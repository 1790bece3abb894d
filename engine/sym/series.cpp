// Truncated power series of expressions.
#include "engine/sym/series.h"

#include <cmath>
#include <limits>
#include <numbers>

#include "engine/sym/functions.h"
#include "engine/value/value.h"

namespace ov {

namespace {

// Evaluates an expression tree into the first n + 1 Taylor coefficients along a line, in doubles.
// SeriesEvaluator walks the tree recursively, asks the environment for each symbol's value and
// slope, and combines the child series with the series_ functions; the first failure met ends the
// walk. The recurrences come from differential equations such as r' = u' * r and fill their result
// from index 0 upwards, later entries resting on earlier ones. Series combined with one another
// must share the same length.
constexpr double kPi = std::numbers::pi;
constexpr double kE = 2.718281828459045;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Integer powers in a series are formed by repeated products below this.
constexpr unsigned long kPowerLimit = 1UL << 32;

std::size_t len(std::uint64_t n) { return static_cast<std::size_t>(n) + 1; }

// The sum over k = 1 .. i of w(k) * u[k] * v[i - k], in increasing k.
template <class Weight>
double weighted_sum(const Series& u, const Series& v, std::size_t i, Weight w) {
  // Starts from the k = 1 term instead of 0.0, so a lone negative zero keeps its sign; i must be
  // at least 1. v is read only up to index i - 1, which lets callers pass the series they are
  // still filling.
  double acc = w(1) * u[1] * v[i - 1];
  for (std::size_t k = 2; k <= i; ++k) acc += w(k) * u[k] * v[i - k];
  return acc;
}

double index_weight(std::size_t k) { return static_cast<double>(k); }

Series series_add(Series a, const Series& b) {
  for (std::size_t i = 0; i < a.size(); ++i) a[i] += b[i];
  return a;
}

Series series_sub(Series a, const Series& b) {
  for (std::size_t i = 0; i < a.size(); ++i) a[i] -= b[i];
  return a;
}

Series series_scale(Series a, double s) {
  for (double& c : a) c *= s;
  return a;
}

double rational_double(const mpq_class& q) {
  double d = nearest_double(q);
  // An infinite double becomes NaN, so a rational out of range spreads as NaN rather than as an
  // infinity.
  return std::isinf(d) ? kNaN : d;
}

bool is_integer(const mpq_class& q) { return mpz_cmp_ui(q.get_den_mpz_t(), 1) == 0; }

// The evaluation of one tree at one order.
class SeriesEvaluator {
 public:
  SeriesEvaluator(const SeriesEnv& env, std::uint64_t n) : env_(env), n_(n) {}

  SeriesResult eval(const Expr& e) {
    switch (e.kind()) {
      case ExprKind::Number: return series_const(n_, rational_double(e.number()));
      case ExprKind::Pi: return series_const(n_, kPi);
      case ExprKind::E: return series_const(n_, kE);
      case ExprKind::Symbol: return symbol(e.name());
      case ExprKind::Add: return sum(e);
      case ExprKind::Mul: return product(e);
      case ExprKind::Pow: return power(e);
      case ExprKind::Func: return function(e);
      default: return EvalFailure::Undefined;  // zoo, nan
    }
  }

 private:
  SeriesResult symbol(const std::string& name) {
    std::optional<ValueSlope> v = env_(name);
    if (!v) return EvalFailure::Undefined;
    Series s = series_const(n_, v->value);
    // Order 0 leaves a single coefficient, so there is no slot for the slope.
    if (n_ >= 1) s[1] = v->slope;
    return s;
  }

  SeriesResult sum(const Expr& e) {
    Series acc = series_zeros(n_);
    for (const Expr& t : e.args()) {
      SeriesResult r = eval(t);
      if (!r.ok()) return r;
      acc = series_add(std::move(acc), r.value());
    }
    return acc;
  }

  SeriesResult product(const Expr& e) {
    Series acc = series_const(n_, 1.0);
    for (const Expr& f : e.args()) {
      SeriesResult r = eval(f);
      if (!r.ok()) return r;
      acc = series_mul(acc, r.value(), n_);
    }
    return acc;
  }

  // b^k for 0 <= k < 2^32: k products in a row (no squaring).
  Series integer_power(const Series& b, std::uint64_t k) const {
    Series acc = series_const(n_, 1.0);
    for (std::uint64_t i = 0; i < k; ++i) acc = series_mul(acc, b, n_);
    return acc;
  }

  SeriesResult power(const Expr& e) {
    SeriesResult base = eval(e.base());
    if (!base.ok()) return base;
    const Expr& c = e.exponent();
    // Integer exponents go by repeated products, which also work where the base's constant term is
    // 0 or negative; x**2 at x = 0 needs this, as series_pow would fail with DivisionByZero.
    if (c.is(ExprKind::Number) && is_integer(c.number())) return integral_exponent(base.value(), c.number().get_num());
    if (c.is(ExprKind::Number)) {
      if (base.value()[0] < 0) return EvalFailure::NotReal;
      return series_pow(base.value(), n_, rational_double(c.number()));
    }
    // b^e = exp(e * log b).
    SeriesResult log_b = eval(expr_apply_function(FuncKind::log, e.base()));
    if (!log_b.ok()) return log_b;
    SeriesResult ex = eval(c);
    if (!ex.ok()) return ex;
    return series_exp(series_mul(ex.value(), log_b.value(), n_), n_);
  }

  SeriesResult integral_exponent(const Series& b, const mpz_class& k) const {
    const mpz_class mag = abs(k);
    // Caps the number of products and guarantees that get_ui below loses no bits.
    if (mag >= kPowerLimit) return EvalFailure::Overflow;
    Series p = integer_power(b, mag.get_ui());
    if (sgn(k) >= 0) return p;
    // Fails with DivisionByZero when b[0] is 0 or when its power underflows to 0.
    return series_recip(p, n_);
  }

  SeriesResult function(const Expr& e) {
    SeriesResult arg = eval(e.arg());
    if (!arg.ok()) return arg;
    return apply(e.func(), arg.value());
  }

  SeriesResult apply(FuncKind k, const Series& u) const {
    switch (k) {
      case FuncKind::sin: return series_sin_cos(u, n_, false).first;
      case FuncKind::cos: return series_sin_cos(u, n_, false).second;
      case FuncKind::tan: return quotient(u, false, /*cosine_over_sine=*/false);
      case FuncKind::cot: return quotient(u, false, /*cosine_over_sine=*/true);
      case FuncKind::sec: return series_recip(series_sin_cos(u, n_, false).second, n_);
      case FuncKind::csc: return series_recip(series_sin_cos(u, n_, false).first, n_);
      case FuncKind::asin: return arcsine(u);
      case FuncKind::acos: return arccosine(u);
      case FuncKind::atan: return arctangent(u);
      case FuncKind::sinh: return series_sin_cos(u, n_, true).first;
      case FuncKind::cosh: return series_sin_cos(u, n_, true).second;
      case FuncKind::tanh: return quotient(u, true, /*cosine_over_sine=*/false);
      case FuncKind::exp: return series_exp(u, n_);
      case FuncKind::log: return logarithm(u);
      case FuncKind::Abs: return absolute(u);
    }
    return EvalFailure::Undefined;
  }

  // s / c (tan, tanh) or c / s (cot), as the product with the reciprocal.
  SeriesResult quotient(const Series& u, bool hyperbolic, bool cosine_over_sine) const {
    auto [s, c] = series_sin_cos(u, n_, hyperbolic);
    const Series& num = cosine_over_sine ? c : s;
    SeriesResult inv = series_recip(cosine_over_sine ? s : c, n_);
    if (!inv.ok()) return inv;
    return series_mul(num, inv.value(), n_);
  }

  SeriesResult arcsine(const Series& u) const {
    // At exactly 1 or -1 asin has a value but its slope is infinite, so both ends are refused, at
    // order 0 too. A NaN passes, since the comparison is false.
    if (std::fabs(u[0]) >= 1) return EvalFailure::NotReal;
    // The derivative of asin u is u' * (1 - u^2)^(-1/2); t holds the second factor.
    SeriesResult t = series_pow(series_sub(series_const(n_, 1.0), series_mul(u, u, n_)), n_, -0.5);
    if (!t.ok()) return t;
    return series_integral(u, t.value(), n_, std::asin(u[0]));
  }

  SeriesResult arccosine(const Series& u) const {
    SeriesResult as = arcsine(u);
    if (!as.ok()) return as;
    // acos u and -asin u differ by a constant, so only coefficient 0 needs replacing.
    Series r = series_scale(std::move(as).value(), -1.0);
    r[0] = std::acos(u[0]);
    return r;
  }

  SeriesResult arctangent(const Series& u) const {
    // 1 + u^2 has a constant term of at least 1 unless it is NaN, so the reciprocal meets no zero
    // here.
    SeriesResult v = series_recip(series_add(series_const(n_, 1.0), series_mul(u, u, n_)), n_);
    if (!v.ok()) return v;
    return series_integral(u, v.value(), n_, std::atan(u[0]));
  }

  SeriesResult logarithm(const Series& u) const {
    // Zero is told apart from negative values first; a negative zero counts as zero, and NaN
    // passes both tests.
    if (u[0] == 0.0) return EvalFailure::DivisionByZero;
    if (u[0] < 0) return EvalFailure::NotReal;
    SeriesResult v = series_recip(u, n_);
    if (!v.ok()) return v;
    return series_integral(u, v.value(), n_, std::log(u[0]));
  }

  static SeriesResult absolute(const Series& u) {
    if (u[0] == 0.0) return EvalFailure::Undefined;
    // copysign would turn a NaN constant into 1 or -1, so NaN is kept apart and spreads to all
    // coefficients.
    const double sign = std::isnan(u[0]) ? kNaN : std::copysign(1.0, u[0]);
    return series_scale(u, sign);
  }

  const SeriesEnv& env_;
  const std::uint64_t n_;
};

}  // namespace

Series series_const(std::uint64_t n, double v) {
  Series s(len(n), 0.0);
  s[0] = v;
  return s;
}

Series series_zeros(std::uint64_t n) { return Series(len(n), 0.0); }

Series series_mul(const Series& a, const Series& b, std::uint64_t n) {
  // A fresh vector lets callers assign the result over an operand, as integer_power does with acc.
  Series r(len(n));
  for (std::size_t k = 0; k < r.size(); ++k) {
    double acc = a[0] * b[k];
    for (std::size_t j = 1; j <= k; ++j) acc += a[j] * b[k - j];
    r[k] = acc;
  }
  return r;
}

SeriesResult series_recip(const Series& u, std::uint64_t n) {
  if (u[0] == 0.0) return EvalFailure::DivisionByZero;
  Series w(len(n));
  w[0] = 1.0 / u[0];
  // Coefficient i of u * w must be 0, which is solved for w[i]. u = 2 + t gives 0.5, -0.25, 0.125.
  for (std::size_t i = 1; i < w.size(); ++i) {
    double acc = u[1] * w[i - 1];
    for (std::size_t k = 2; k <= i; ++k) acc += u[k] * w[i - k];
    w[i] = -acc / u[0];
  }
  return w;
}

SeriesResult series_pow(const Series& u, std::uint64_t n, double alpha) {
  if (u[0] == 0.0) return EvalFailure::DivisionByZero;
  Series w(len(n));
  w[0] = std::pow(u[0], alpha);
  for (std::size_t i = 1; i < w.size(); ++i) {
    // Follows from u * w' = alpha * u' * w. For the square root of 1 + t the entries are 1, then
    // 0.5 * 1 = 0.5, then (0.5 - 1) * 0.5 / 2 = -0.125.
    auto weight = [&](std::size_t k) { return index_weight(k) * alpha - static_cast<double>(i - k); };
    w[i] = weighted_sum(u, w, i, weight) / (static_cast<double>(i) * u[0]);
  }
  return w;
}

Series series_integral(const Series& u, const Series& v, std::uint64_t n, double c) {
  Series r(len(n));
  r[0] = c;
  // Matches i * r[i] with the coefficient of t^(i - 1) in u' * v, so v's last entry is never read.
  for (std::size_t i = 1; i < r.size(); ++i) r[i] = weighted_sum(u, v, i, index_weight) / static_cast<double>(i);
  return r;
}

Series series_exp(const Series& u, std::uint64_t n) {
  Series r(len(n));
  r[0] = std::exp(u[0]);
  // The step of series_integral with r as its own right factor; u = t gives 1, 1, 0.5.
  for (std::size_t i = 1; i < r.size(); ++i) r[i] = weighted_sum(u, r, i, index_weight) / static_cast<double>(i);
  return r;
}

std::pair<Series, Series> series_sin_cos(const Series& u, std::uint64_t n, bool hyperbolic) {
  Series s(len(n)), c(len(n));
  s[0] = hyperbolic ? std::sinh(u[0]) : std::sin(u[0]);
  c[0] = hyperbolic ? std::cosh(u[0]) : std::cos(u[0]);
  for (std::size_t i = 1; i < s.size(); ++i) {
    const double d = static_cast<double>(i);
    // Each entry reads the other series only up to i - 1, so sine and cosine can advance together.
    // cos u has derivative -u' * sin u, hence the sign below; cosh u has none.
    s[i] = weighted_sum(u, c, i, index_weight) / d;
    const double ci = weighted_sum(u, s, i, index_weight) / d;
    c[i] = hyperbolic ? ci : -ci;
  }
  return {std::move(s), std::move(c)};
}

SeriesResult series_eval(const Expr& e, const SeriesEnv& env, std::uint64_t n) {
  return SeriesEvaluator(env, n).eval(e);
}

}  // namespace ov
