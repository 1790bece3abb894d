// The name table of the multiprecision function library.
#include "engine/numlib/library.h"

#include <cmath>
#include <complex>
#include <limits>
#include <string>
#include <vector>

#include "engine/mp/elementary.h"
#include "engine/mp/mpfloat.h"
#include "engine/numlib/calculus.h"
#include "engine/numlib/quad.h"
#include "engine/numlib/roots.h"
#include "engine/numlib/zetagamma.h"
#include "engine/script/builtins.h"
#include "engine/script/cmath.h"
#include "engine/script/math.h"
#include "engine/script/pow.h"
#include "engine/script/precision.h"

namespace ov {

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

PyError missing(std::string_view name) { return err_type(std::string(name) + "() missing an argument"); }

PyResult f64(double x) { return Value::from_float(x); }

// The cmath function `cname` of a real x (a Complex result).
PyResult cmath_of_real(std::string_view cname, double x) { return cmath_call(cname, Value::from_float(x)); }

// Beta(a, b) from the logarithms of Gamma, with the sign of the three Gammas.
PyResult beta(double a, double b) {
  double sign = 1.0;
  // The logarithms stand for |Gamma| alone, so the signs are gathered here; the sign of Gamma(a +
  // b) may be multiplied instead of divided. For a = -0.5, b = 2 the signs are -, +, + and the
  // result is -4. A NaN from a Gamma is carried into the sign.
  for (double z : {a, b, a + b}) {
    F64Result g = gamma_f64(z);
    if (g.ok()) sign *= std::copysign(1.0, g.value) * (std::isnan(g.value) ? NAN : 1.0);
  }
  F64Result la = lgamma_f64(a);
  if (!la.ok()) return err_value("beta");
  F64Result lb = lgamma_f64(b);
  if (!lb.ok()) return err_value("beta");
  F64Result lab = lgamma_f64(a + b);
  if (!lab.ok()) return err_value("beta");
  // Adding logarithms keeps large arguments in range: Gamma(200) exceeds a double, while Beta(200,
  // 200) is a small number.
  return f64(sign * std::exp(la.value + lb.value - lab.value));
}

// T_n(x) (Chebyshev) or P_n(x) (Legendre) exactly in rationals.
mpq_class orthogonal_poly_at(bool chebyshev, long n, const mpq_class& x) {
  if (n == 0) return mpq_class(1);
  if (n == 1) return x;
  mpq_class p0(1), p1(x);
  // p0 and p1 hold the values of degree k - 1 and k. At x = 1/2 the step to degree 2 gives 2
  // (1/2)(1/2) - 1 = -1/2 for Chebyshev and (3 (1/2)(1/2) - 1) / 2 = -1/8 for Legendre.
  for (long k = 1; k <= n - 1; ++k) {
    mpq_class next;
    if (chebyshev) {
      next = 2 * x * p1 - p0;
    } else {
      next = (mpq_class(2 * k + 1) * x * p1 - mpq_class(k) * p0) / mpq_class(k + 1);
    }
    next.canonicalize();
    p0 = std::move(p1);
    p1 = std::move(next);
  }
  return p1;
}

PyResult orthogonal(std::string_view name, std::span<const Value> args) {
  OV_TRY(double n, value_to_f64(args[0]));
  // The negated range test also refuses NaN, and it bounds both the cast to long and the growth of
  // the fractions, whose digits increase with the degree.
  if (!(n >= 0.0 && n <= 5000.0) || std::trunc(n) != n) {
    return err_unsupported("mpmath.orthogonal polynomial of this degree");
  }
  if (args.size() < 2) return missing(name);
  OV_TRY(double xd, value_to_f64(args[1]));
  // The double is taken at its exact binary value, so 0.1 is not the fraction 1/10; the single
  // rounding comes at the end in nearest_double.
  OV_TRY(mpq_class x, float_to_ratio(xd));
  mpq_class r = orthogonal_poly_at(name == "chebyt", static_cast<long>(n), x);
  return f64(nearest_double(r));
}

PyResult linspace(std::span<const Value> args) {
  OV_TRY(double a, value_to_f64(args[0]));
  if (args.size() < 2) return missing("linspace");
  OV_TRY(double b, value_to_f64(args[1]));
  if (args.size() != 3) return missing("linspace");
  OV_TRY(double nd, value_to_f64(args[2]));
  // n stays 0 for NaN and for counts below 1, which gives an empty list; 2.9 counts as 2.
  std::uint64_t n = 0;
  if (nd >= 18446744073709551616.0) {
    n = std::numeric_limits<std::uint64_t>::max();
  } else if (nd >= 1.0) {
    n = static_cast<std::uint64_t>(nd);
  }
  // One point is the start alone; the formula below would divide by n - 1 = 0.
  if (n == 1) return list_from_vec({Value::from_float(a)});
  // Each point is a Float of 16 bytes or more; a count far beyond memory is
  // refused rather than attempted.
  if (n > (std::uint64_t{1} << 32)) return err_unsupported("mpmath.linspace of this many points");
  std::vector<Value> pts;
  pts.reserve(static_cast<std::size_t>(n));
  // With n = 0 the subtraction wraps around, but the loop that uses last does not run. For
  // linspace(0, 1, 5) last is 4 and the points are 0, 0.25, 0.5, 0.75, 1.
  const double last = static_cast<double>(n - 1);
  for (std::uint64_t i = 0; i < n; ++i) pts.push_back(Value::from_float(static_cast<double>(i) * (b - a) / last + a));
  return list_from_vec(std::move(pts));
}

PyResult polyval(std::span<const Value> args) {
  if (args.size() < 2) return missing("polyval");
  OV_TRY(double x, value_to_f64(args[1]));
  OV_TRY(std::vector<Value> items, value_iter(args[0]));
  double acc = 0.0;
  for (const Value& item : items) {
    OV_TRY(double c, value_to_f64(item));
    // Horner's rule with the highest power first: [2, 3, 4] at 10 goes 2, 23, 234. An empty
    // sequence gives 0.0.
    acc = acc * x + c;
  }
  return f64(acc);
}

PyResult besselj(std::span<const Value> args) {
  OV_TRY(double n, value_to_f64(args[0]));
  if (args.size() < 2) return missing("besselj");
  OV_TRY(double x, value_to_f64(args[1]));
  // The size test refuses infinity, which equals its own truncation, and keeps the order within an
  // int for jn.
  if (std::trunc(n) != n || !(std::fabs(n) <= 1000000.0)) {
    return err_unsupported("mpmath.besselj of a non-integer order");
  }
  return f64(::jn(static_cast<int>(n), x));
}

// The double-precision path of the one-argument elementary functions.
PyResult elementary_f64(std::string_view name, const Value& arg) {
  if (arg.is_complex()) {
    if (name == "ln") return cmath_call("log", arg);
    return cmath_call(name, arg);
  }
  OV_TRY(double x, value_to_f64(arg));
  if (name == "ln" || name == "log") {
    // Negative numbers leave the real branch for a Complex result, as log(-1) = pi i; zero is
    // answered here with minus infinity and does not reach math_call. NaN fails both tests and
    // goes on.
    if (x < 0.0) return cmath_of_real("log", x);
    if (x == 0.0) return f64(-kInf);
    return math_call("log", Value::from_float(x));
  }
  if (name == "sqrt") {
    if (x < 0.0) return cmath_of_real("sqrt", x);
    return math_call("sqrt", Value::from_float(x));
  }
  if (name == "asin" || name == "acos") {
    if (std::fabs(x) > 1.0) return cmath_of_real(name, x);
    return math_call(name, Value::from_float(x));
  }
  if (name == "fabs") return f64(std::fabs(x));
  if (name == "ceil") return f64(std::ceil(x));
  if (name == "floor") return f64(std::floor(x));
  if (name == "sec" || name == "csc" || name == "cot") {
    double s = std::sin(x);
    double c = std::cos(x);
    double num = name == "cot" ? c : 1.0;
    double den = name == "sec" ? c : s;
    if (den == 0.0) return err_zero_division();
    return f64(num / den);
  }
  return math_call(name, Value::from_float(x));
}

// Decides which names mpmath_call hands to elementary_f64; a name added here without a branch
// there goes to math_call unchanged.
bool is_elementary_name(std::string_view n) {
  static constexpr std::string_view kNames[] = {
      "ln",   "log",  "sqrt", "exp",  "sin",   "cos",   "tan",   "sinh", "cosh", "tanh", "atan",
      "expm1", "log1p", "log10", "asin", "acos", "fabs", "ceil", "floor", "sec",  "csc",  "cot"};
  for (std::string_view k : kNames) {
    if (k == n) return true;
  }
  return false;
}

}  // namespace

// 53 bits is the width of a double's significand, so exactly 53 still counts as double precision.
bool extended_precision() { return get_precision() > 53; }

PyResultOf<double> call_function_f64(const Value& f, double x) {
  if (!f.is_function()) return err_type("object is not callable");
  Value arg = Value::from_float(x);
  OV_TRY(Value r, call_value(f, std::span<const Value>(&arg, 1)));
  return value_to_f64(r);
}

PyResult builtin_complex(std::span<const Value> args) {
  const PyError bad = err_type("unsupported operand for complex");
  if (args.size() == 1) {
    std::optional<std::complex<double>> z = value_to_complex(args[0]);
    if (!z) return bad;
    return Value::from_complex(z->real(), z->imag());
  }
  if (args.size() == 2) {
    std::optional<std::complex<double>> x = value_to_complex(args[0]);
    if (!x) return bad;
    std::optional<std::complex<double>> y = value_to_complex(args[1]);
    if (!y) return bad;
    // The result is x + i y, and for y = c + d i the product i y is -d + c i: complex(1 + 2i, 3 +
    // 4i) gives (1 - 4) + (2 + 3) i = -3 + 5i.
    double re = args[1].is_complex() ? x->real() - y->imag() : x->real();
    // The imaginary part of a real x is left out rather than added as 0.0, since 0.0 + -0.0 is 0.0
    // and would lose the sign of y = -0.0.
    double im = args[0].is_complex() ? x->imag() + y->real() : y->real();
    return Value::from_complex(re, im);
  }
  return bad;
}

PyResult mpmath_call(std::string_view name, std::span<const Value> args) {
  if (args.size() == 1 && extended_precision()) {
    // With an empty answer the call goes on through the table below, where many rows work in
    // doubles.
    if (std::optional<PyResult> r = mp_elementary(name, args[0])) return std::move(*r);
  }
  if (name == "mpc") return builtin_complex(args);
  const bool known = is_elementary_name(name) || name == "erf" || name == "erfc" || name == "gamma" ||
                     name == "factorial" || name == "beta" || name == "power" || name == "atan2" ||
                     name == "zeta" || name == "gammainc" || name == "e1" || name == "besselj" ||
                     name == "chebyt" || name == "legendre" || name == "polyval" || name == "linspace" ||
                     name == "findroot" || name == "polyroots" || name == "quad" || name == "fsum" ||
                     name == "diff" || name == "taylor" || name == "mpf" || name == "re" || name == "im";
  // Refused before the argument count is looked at, so an unknown name is reported as such even
  // with no arguments. diff and taylor go ahead of the empty test because they word their own
  // errors.
  if (!known) return err_unsupported("mpmath." + std::string(name));
  if (name == "diff") return mpmath_diff(args);
  if (name == "taylor") return mpmath_taylor(args);
  // Every other row reads a first argument.
  if (args.empty()) return missing(name);
  const Value& a0 = args[0];

  if (is_elementary_name(name)) return elementary_f64(name, a0);
  if (name == "erf" || name == "erfc") {
    OV_TRY(double x, value_to_f64(a0));
    return f64(name == "erf" ? std::erf(x) : std::erfc(x));
  }
  if (name == "gamma") {
    OV_TRY(double x, value_to_f64(a0));
    F64Result g = gamma_f64(x);
    if (!g.ok()) return err_value("gamma");
    return f64(g.value);
  }
  if (name == "factorial") return mpmath_factorial(a0);
  if (name == "beta") {
    OV_TRY(double a, value_to_f64(a0));
    if (args.size() < 2) return missing(name);
    OV_TRY(double b, value_to_f64(args[1]));
    return beta(a, b);
  }
  if (name == "power") {
    OV_TRY(double x, value_to_f64(a0));
    if (args.size() < 2) return missing(name);
    return value_pow(Value::from_float(x), args[1]);
  }
  if (name == "atan2") {
    if (args.size() < 2) return missing(name);
    return math_atan2(a0, args[1]);
  }
  if (name == "zeta") {
    OV_TRY(double s, value_to_f64(a0));
    OV_TRY(double z, zeta_f64(s));
    return f64(z);
  }
  if (name == "gammainc") return mpmath_gammainc(args);
  if (name == "e1") return mpmath_e1(a0);
  if (name == "besselj") return besselj(args);
  if (name == "chebyt" || name == "legendre") return orthogonal(name, args);
  if (name == "polyval") return polyval(args);
  if (name == "linspace") return linspace(args);
  if (name == "findroot") {
    if (args.size() < 2) return missing(name);
    return mpmath_findroot(a0, args[1]);
  }
  if (name == "polyroots") {
    OV_TRY(std::vector<Value> coeffs, value_iter(a0));
    if (extended_precision()) {
      // The multiprecision solver may decline by returning nothing; the double solver then takes
      // over.
      if (std::optional<PyResult> r = polyroots_mpf(coeffs)) return std::move(*r);
    }
    OV_TRY(std::vector<Value> again, value_iter(a0));
    return polyroots_f64(again);
  }
  if (name == "quad") {
    if (args.size() < 2) return missing(name);
    return mp_quad(a0, args[1]);
  }
  if (name == "fsum") {
    OV_TRY(std::vector<Value> items, value_iter(a0));
    if (std::optional<PyResult> r = mp_fsum(items)) return std::move(*r);
    return math_fsum(a0);
  }
  if (name == "mpf") {
    if (extended_precision()) return builtin_mpf(a0);
    // At 53 bits or less a string goes to builtin_float, because value_to_f64 takes numbers and
    // not text.
    if (a0.is_str()) return builtin_float(a0);
    OV_TRY(double x, value_to_f64(a0));
    return f64(x);
  }
  if (name == "re") return attr_real(a0);
  // The other names in known have returned by now, so a name added there without a branch above
  // would end up here and yield an imaginary part.
  return attr_imag(a0);  // "im"
}

}  // namespace ov
