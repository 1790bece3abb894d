/*
 * Evaluates one-argument mathematical functions on script values, along with a few functions of
 * two arguments or an iterable. math_fn first tries exact_math for big integers and fractions,
 * then converts the argument to a double and applies the domain and overflow rules of the function
 * asked for. The gamma kernels report failure in an F64Result, which from_kernel turns into a
 * script error or a float. Combinations and factorials try machine integers first and move to GMP
 * products built by range_product. Nothing here keeps mutable state between calls, so the order of
 * calls does not matter.
 */
#include "engine/script/math.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/binary_scale.h"

namespace ov {
namespace {

constexpr double kPi = std::numbers::pi;
// The natural logarithm of pi, which the reflection step of lgamma_f64 needs.
constexpr double kLogPi = 1.1447298858494002;
constexpr double kLanczosG = 6.02468004077673;
constexpr double kLanczosGMinusHalf = 5.52468004077673;
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

constexpr int kLanczosN = 13;
// Entry i of both arrays is the coefficient of x^i. The two polynomials have the same degree, 12,
// so lanczos_sum can run them in one loop. The denominator is x(x + 1)...(x + 11), hence the 0
// first, 11! = 39916800 next and 1 last.
constexpr double kLanczosNum[kLanczosN] = {
    23531376880.41076,   42919803642.6491,     35711959237.35567,    17921034426.03721,
    6039542586.352028,   1439720407.3117216,   248874557.86205417,   31426415.585400194,
    2876370.6289353725,  186056.26539522348,   8071.672002365816,    210.82427775157936,
    2.5066282746310002};
constexpr double kLanczosDen[kLanczosN] = {0.0,      39916800.0, 120543840.0, 150917976.0, 105258076.0,
                                           45995730.0, 13339535.0, 2637558.0,   357423.0,    32670.0,
                                           1925.0,     66.0,       1.0};

// (n - 1)! for n = 1..23, all exact in a double.
constexpr int kGammaIntegral = 23;
// Indexed by n - 1: gamma(5) reads entry 4, which is 24.
constexpr double kGammaTable[kGammaIntegral] = {
    1.0,
    1.0,
    2.0,
    6.0,
    24.0,
    120.0,
    720.0,
    5040.0,
    40320.0,
    362880.0,
    3628800.0,
    39916800.0,
    479001600.0,
    6227020800.0,
    87178291200.0,
    1307674368000.0,
    20922789888000.0,
    355687428096000.0,
    6402373705728000.0,
    121645100408832000.0,
    2432902008176640000.0,
    51090942171709440000.0,
    1124000727777607680000.0,
};

F64Result ok_f64(double v) { return F64Result{v, F64Result::Fail::None}; }
F64Result domain_f64() { return F64Result{kNaN, F64Result::Fail::Domain}; }
F64Result overflow_f64() { return F64Result{kInf, F64Result::Fail::Overflow}; }

}  // namespace

// Horner's rule runs from the highest coefficient down for small x. From 5 on, both polynomials
// are taken in 1/x instead, from the lowest coefficient up. That divides numerator and denominator
// alike by x^12, so the quotient is unchanged, while x^12 itself would overflow for the huge
// arguments lgamma_f64 passes.
double lanczos_sum(double x) {
  double num = 0.0;
  double den = 0.0;
  if (x < 5.0) {
    for (int i = kLanczosN - 1; i >= 0; --i) {
      num = num * x + kLanczosNum[i];
      den = den * x + kLanczosDen[i];
    }
  } else {
    for (int i = 0; i < kLanczosN; ++i) {
      num = num / x + kLanczosNum[i];
      den = den / x + kLanczosDen[i];
    }
  }
  return num / den;
}

// The reduction by fmod is exact, and n picks the nearest multiple of one half, so sin or cos sees
// an angle of at most pi/4 where it is accurate. For x = 2.25, y is 0.25, n is 1 and the result is
// cos(-pi/4), about 0.7071. x must be finite: fmod of an infinity is NaN, which has no int value
// for n.
double sin_pi(double x) {
  double y = std::fmod(std::fabs(x), 2.0);
  int n = static_cast<int>(std::round(2.0 * y));
  double r = 0.0;
  switch (n) {
    case 0:
      r = std::sin(kPi * y);
      break;
    case 1:
      r = std::cos(kPi * (y - 0.5));
      break;
    case 2:
      r = std::sin(kPi * (1.0 - y));
      break;
    case 3:
      r = -std::cos(kPi * (y - 1.5));
      break;
    case 4:
      r = std::sin(kPi * (y - 2.0));
      break;
    default:
      break;
  }
  // The sign of x multiplies r, so sin_pi(1.5) is -1 and sin_pi(-1.5) is 1.
  return std::copysign(1.0, x) * r;
}

F64Result gamma_f64(double x) {
  if (!std::isfinite(x)) {
    // NaN and +infinity are their own results, while -infinity has no limit to return and is a
    // domain failure.
    if (std::isnan(x) || x > 0) return ok_f64(x);
    return domain_f64();
  }
  if (x == 0.0) return domain_f64();
  if (x == std::floor(x)) {
    // Gamma has poles at the negative integers. Zero was refused above, so the table index x - 1
    // is at least 0.
    if (x < 0.0) return domain_f64();
    if (x <= kGammaIntegral) return ok_f64(kGammaTable[static_cast<int>(x) - 1]);
  }
  const double a = std::fabs(x);
  // This close to zero gamma(x) equals 1/x to double precision. For the smallest subnormals even
  // 1/x passes the double range.
  if (a < 1e-20) {
    double r = 1.0 / x;
    if (std::isinf(r)) return overflow_f64();
    return ok_f64(r);
  }
  // Gamma leaves the double range well before 200. On the negative side the result underflows to a
  // zero whose sign comes from sin_pi(x); the divisor is not 0, because negative integers have
  // already returned.
  if (a > 200.0) {
    if (x < 0.0) return ok_f64(0.0 / sin_pi(x));
    return overflow_f64();
  }
  const double y = a + kLanczosGMinusHalf;
  // z becomes the rounding error made in y = a + kLanczosGMinusHalf. The larger operand is
  // subtracted first, which keeps these differences exact.
  double z;
  if (a > kLanczosGMinusHalf) {
    double q = y - a;
    z = q - kLanczosGMinusHalf;
  } else {
    double q = y - kLanczosGMinusHalf;
    z = q - a;
  }
  // With y too large by z, y^(a - 0.5) * exp(-y) is off by a relative z * (y - a + 0.5) / y to
  // first order, and y - a + 0.5 is kLanczosG. The positive branch adds this correction; the
  // negative one subtracts it because the same factor stands in the denominator there.
  z = z * kLanczosG / y;
  double r;
  if (x < 0.0) {
    // Reflection: gamma(-a) = -pi / (sin(pi * a) * a * gamma(a)), with the factors of gamma(a)
    // divided in one after another.
    r = -kPi / sin_pi(a) / a * std::exp(y) / lanczos_sum(a);
    r -= z * r;
    if (a < 140.0) {
      r /= std::pow(y, a - 0.5);
    } else {
      // The exponent a / 2 - 0.25 is half of a - 0.5, so s is applied twice. The full power can
      // overflow although the result does not: for a = 170 it is about 1e380, while gamma(170) is
      // about 4e304.
      double s = std::pow(y, a / 2.0 - 0.25);
      r /= s;
      r /= s;
    }
  } else {
    r = lanczos_sum(a) / std::exp(y);
    r += z * r;
    if (a < 140.0) {
      r *= std::pow(y, a - 0.5);
    } else {
      double s = std::pow(y, a / 2.0 - 0.25);
      r *= s;
      r *= s;
    }
  }
  // Catches positive arguments up to 200 whose gamma is still too large, such as 180.5.
  if (std::isinf(r)) return overflow_f64();
  return ok_f64(r);
}

// Computes the logarithm of |gamma(x)|, so the sign of gamma is lost. Working in logarithms
// throughout keeps large arguments finite long after gamma_f64 overflows.
F64Result lgamma_f64(double x) {
  if (std::isnan(x)) return ok_f64(x);
  if (std::isinf(x)) return ok_f64(kInf);
  // Zero and the negative integers are poles. At 1 and 2 gamma is 1, and returning 0 directly
  // avoids a rounding residue from the general formula.
  if (x == std::floor(x) && x <= 2.0) {
    if (x <= 0.0) return domain_f64();
    return ok_f64(0.0);
  }
  const double a = std::fabs(x);
  if (a < 1e-20) return ok_f64(-std::log(a));
  double r = std::log(lanczos_sum(a)) - kLanczosG;
  // This is the logarithm of lanczos_sum(a) * y^(a - 0.5) * exp(-y) with y = a + kLanczosG - 0.5.
  // Splitting y into (a - 0.5) and kLanczosG lets the first part share a factor with log(y), which
  // avoids subtracting two large numbers.
  r += (a - 0.5) * (std::log(a + kLanczosG - 0.5) - 1.0);
  // The reflection formula in logarithms; r held log gamma(a) until here.
  if (x < 0.0) r = kLogPi - std::log(std::fabs(sin_pi(a))) - std::log(a) - r;
  if (std::isinf(r)) return overflow_f64();
  return ok_f64(r);
}

namespace {

// Adds hi into the running (csum, frac) pair without losing its low part.
struct TwoSum {
  // The rounded result in hi and its rounding error in lo, so that hi + lo is the exact value.
  double hi;
  double lo;
};

// Requires |a| >= |b|, otherwise t is not the exact error. scaled_norm meets this because csum
// starts at 1 and grows by squares that the scaling keeps no larger than 1.
TwoSum fast_two_sum(double a, double b) {
  double s = a + b;
  double t = b - (s - a);
  return {s, t};
}

TwoSum exact_product(double x, double y) {
  double hi = x * y;
  // fma rounds once, after subtracting hi from the unrounded product, so lo is exactly what the
  // multiplication lost.
  double lo = std::fma(x, y, -hi);
  return {hi, lo};
}

// Each value is taken as value * lift (exact: lift is a power of two that
// keeps it in range).
double scaled_norm(std::span<const double> v, double max, double lift) {
  // Scales by a power of two so that the squares neither overflow nor vanish, sums them with their
  // rounding errors kept aside, then corrects the square root once. max must be positive and
  // finite, which vector_norm checks before calling.
  int e = 0;
  split_binary(max, &e);
  if (e < -1023) {
    // ldexp(1, -e) would overflow: lift the subnormals into the normal range
    // first and scale the result back.
    const double up = 0x1p1022;
    // One level of recursion is enough: even the smallest subnormal, 2^-1074, becomes 2^-52 after
    // the lift.
    return scaled_norm(v, max * up, lift * up) / up;
  }
  const double scale = scale_binary(1.0, -e);
  // Starting at 1 keeps csum the larger operand of fast_two_sum; the 1 is taken off again before
  // the square root.
  double csum = 1.0;
  double frac1 = 0.0;
  double frac2 = 0.0;
  for (double value : v) {
    // The lift goes first, on the value itself. The product lift * scale could overflow on its
    // own.
    double x = (value * lift) * scale;
    TwoSum pr = exact_product(x, x);
    TwoSum sm = fast_two_sum(csum, pr.hi);
    csum = sm.hi;
    frac1 += pr.lo;
    frac2 += sm.lo;
  }
  double h = std::sqrt(csum - 1.0 + (frac1 + frac2));
  // Subtracts h * h from the sum with its rounding error included, leaving the small residual x.
  // The step x / (2h) is then one Newton correction of h.
  TwoSum pr = exact_product(-h, h);
  TwoSum sm = fast_two_sum(csum, pr.hi);
  csum = sm.hi;
  frac1 += pr.lo;
  frac2 += sm.lo;
  double x = csum - 1.0 + (frac1 + frac2);
  h += x / (2.0 * h);
  return h / scale;
}

}  // namespace

double vector_norm(std::span<const double> values, double max, bool found_nan) {
  // The order of these tests sets the precedence: infinity, then NaN, then the trivial cases. A
  // zero max has to leave here, since scaled_norm would divide by h = 0.
  if (std::isinf(max)) return max;
  if (found_nan) return kNaN;
  if (max == 0.0 || values.size() < 2) return max;
  return scaled_norm(values, max, 1.0);
}

mpz_class range_product(std::int64_t lo, std::int64_t hi) {
  // The empty product matters to math_comb, which asks for 2..m even when m is 1.
  if (hi < lo) return mpz_class(1);
  // hi - lo in unsigned arithmetic: the range may span the whole i64 line.
  const std::uint64_t span = static_cast<std::uint64_t>(hi) - static_cast<std::uint64_t>(lo);
  // Up to 16 factors are multiplied in the loop below. A range such as 1..40 is cut into 1..20 and
  // 21..40, and those are cut again.
  if (span > 15) {
    const std::int64_t mid = static_cast<std::int64_t>(static_cast<std::uint64_t>(lo) + span / 2);
    mpz_class left = range_product(lo, mid);
    mpz_class right = range_product(mid + 1, hi);
    return left * right;
  }
  mpz_class r(1);
  mpz_class factor;
  // The end test follows the multiplication, so i is not incremented past hi, which would overflow
  // when hi is the largest 64-bit integer.
  for (std::int64_t i = lo;; ++i) {
    mpz_set_si(factor.get_mpz_t(), static_cast<long>(i));
    r *= factor;
    if (i == hi) break;
  }
  return r;
}

double fsum_doubles(std::span<const double> items) {
  // For finite input without overflow, the partials add up exactly to the items read so far, in
  // increasing magnitude and with no overlapping bits.
  std::vector<double> partials;
  for (double item : items) {
    double x = item;
    std::size_t kept = 0;
    for (std::size_t j = 0; j < partials.size(); ++j) {
      double y = partials[j];
      // The error formula for lo holds only if x is the larger in magnitude.
      if (std::fabs(x) < std::fabs(y)) std::swap(x, y);
      double hi = x + y;
      double lo = y - (hi - x);
      if (lo != 0.0) partials[kept++] = lo;  // NaN is kept too
      x = hi;
    }
    // kept never passes j, so the partials were rewritten in place. This drops the stale tail
    // before the new largest one is appended.
    partials.resize(kept);
    partials.push_back(x);
  }
  double hi = 0.0;
  std::size_t n = partials.size();
  if (n > 0) {
    double lo = 0.0;
    hi = partials[--n];
    // Adds from the largest partial down and stops at the first inexact step, because what remains
    // is too small to do more than settle a tie.
    while (n > 0) {
      double x = hi;
      double y = partials[--n];
      hi = x + y;
      double yr = hi - x;
      lo = y - yr;
      if (lo != 0.0) break;
    }
    // Correct rounding of a result halfway between two doubles: the partials
    // below decide the direction.
    if (n > 0 && ((lo < 0.0 && partials[n - 1] < 0.0) || (lo > 0.0 && partials[n - 1] > 0.0))) {
      // If adding 2 * lo to hi is exact, lo was half the gap to the neighbouring double, and the
      // remaining partials push the sum past the tie. For 1 + 2^-53 + 2^-106, hi is 1 and lo is
      // 2^-53, so the result moves up to 1 + 2^-52.
      double y = lo * 2.0;
      double x = hi + y;
      double yr = x - hi;
      if (y == yr) hi = x;
    }
  }
  return hi;
}

// ---- Module functions ---------------------------------------------------------

namespace {

PyError domain_error() { return err_value("math domain error"); }

// Decides by fail alone; the NaN or infinity stored beside a failure is not looked at.
PyResult from_kernel(const F64Result& r) {
  switch (r.fail) {
    case F64Result::Fail::Domain: return domain_error();
    case F64Result::Fail::Overflow: return err_overflow();
    case F64Result::Fail::None: break;
  }
  return Value::from_float(r.value);
}

// exp, sinh, cosh, expm1: a NaN from a finite argument is a domain error, an
// infinity from a finite argument an overflow.
PyResult checked(double r, double d) {
  // An argument that was already infinite or NaN passes its result through, so exp of infinity is
  // infinity and not an overflow.
  if (std::isfinite(d)) {
    if (std::isnan(r)) return domain_error();
    if (std::isinf(r)) return err_overflow();
  }
  return Value::from_float(r);
}

enum class Rounding { Ceil, Floor, Trunc };

PyResult round_to_int(const Value& x, double d, Rounding how) {
  // An integer is returned itself, because d has lost its low digits once it is beyond 2^53.
  if (x.is_int()) return x;
  if (std::isnan(d)) return err_value("cannot convert float NaN to integer");
  if (std::isinf(d)) return err_overflow();
  double r = how == Rounding::Ceil ? std::ceil(d) : how == Rounding::Floor ? std::floor(d) : std::trunc(d);
  return float_to_int(r);
}

// log, log2 or log10 of a positive integer too large for a double: the
// integer is scaled by its bit length m to t in [0.5, 1], rounded once, and
// the result is f(t) + m * f(2).
enum class LogBase { E, Two, Ten };

double log_in(LogBase base, double t) {
  switch (base) {
    case LogBase::Two: return std::log2(t);
    case LogBase::Ten: return std::log10(t);
    case LogBase::E: break;
  }
  return std::log(t);
}

// x must be positive, and log_of_2 must be the logarithm of 2 in the same base. For x = 2^2000, m
// is 2001 and t is 0.5, so log2 gives -1 + 2001 = 2000.
double big_log(const mpz_class& x, LogBase base, double log_of_2) {
  std::size_t m = bit_length(x);
  mpq_class scaled(x);
  mpz_class denom(1);
  denom <<= static_cast<mp_bitcnt_t>(m);
  scaled /= mpq_class(denom);
  double t = nearest_double(scaled);
  // An x just below 2^m rounds up to t = 1. Halving t while raising m leaves t * 2^m unchanged.
  if (t == 1.0) {
    t = 0.5;
    ++m;
  }
  return log_in(base, t) + static_cast<double>(m) * log_of_2;
}

// True when |x| lies beyond the double range: its leading 64 bits, scaled by
// 2 to the count of the remaining bits, overflow (or that count passes 1024).
bool beyond_double(const mpz_class& x) {
  // 2^1024 has 1025 bits, so rest is 961 and ldexp(2^63, 961) is infinite. 2^1024 - 1 counts as
  // beyond too, since its 64 leading ones round up to 2^64.
  std::size_t bits = bit_length(x);
  if (bits <= 64) return false;
  std::size_t rest = bits - 64;
  if (rest > 1024) return true;
  mpz_class top = abs(x);
  top >>= static_cast<mp_bitcnt_t>(rest);
  double lead = static_cast<double>(mpz_get_ui(top.get_mpz_t()));
  return std::isinf(std::ldexp(lead, static_cast<int>(rest)));
}

}  // namespace

namespace {

// The script names, in the order of MathFn.
constexpr std::string_view kMathNames[] = {
    "exp",   "log",   "sin",   "cos",   "tan",   "erf",   "sqrt",  "log2",    "asin",    "acos",     "atan",
    "sinh",  "cosh",  "tanh",  "fabs",  "ceil",  "erfc",  "expm1", "log10",   "log1p",   "asinh",    "acosh",
    "atanh", "isnan", "isinf", "floor", "trunc", "gamma", "lgamma", "radians", "degrees", "isfinite",
};
// Catches a name added or dropped on one side. It compares the sizes and not the order, which has
// to be kept by hand because a position is cast to MathFn and back.
static_assert(std::size(kMathNames) == static_cast<std::size_t>(MathFn::Isfinite) + 1);

// The exact paths of a BigInt or a Fraction argument; nothing for the others.
std::optional<PyResult> exact_math(MathFn f, const Value& x) {
  if (x.is_bigint()) {
    if (f == MathFn::Ceil || f == MathFn::Floor || f == MathFn::Trunc) return x;
    // A big integer that still fits a double is left to the ordinary path in math_fn.
    if ((f == MathFn::Log || f == MathFn::Log2 || f == MathFn::Log10) && beyond_double(x.as_bigint())) {
      // big_log needs a positive argument, so the sign is settled first.
      if (sgn(x.as_bigint()) < 0) return domain_error();
      if (f == MathFn::Log) return Value::from_float(big_log(x.as_bigint(), LogBase::E, std::log(2.0)));
      if (f == MathFn::Log2) return Value::from_float(big_log(x.as_bigint(), LogBase::Two, 1.0));
      return Value::from_float(big_log(x.as_bigint(), LogBase::Ten, 0.3010299956639812));
    }
  } else if (x.is_fraction() && (f == MathFn::Floor || f == MathFn::Ceil || f == MathFn::Trunc)) {
    const mpq_class& q = x.as_fraction();
    mpz_class r;
    // The three GMP divisions round down, up and toward zero: -7/2 gives -4, -3 and -3.
    if (f == MathFn::Floor) mpz_fdiv_q(r.get_mpz_t(), q.get_num_mpz_t(), q.get_den_mpz_t());
    else if (f == MathFn::Ceil) mpz_cdiv_q(r.get_mpz_t(), q.get_num_mpz_t(), q.get_den_mpz_t());
    else mpz_tdiv_q(r.get_mpz_t(), q.get_num_mpz_t(), q.get_den_mpz_t());
    return bigint_to_value(std::move(r));
  }
  return std::nullopt;
}

}  // namespace

std::optional<MathFn> math_fn_named(std::string_view name) {
  for (std::size_t i = 0; i < std::size(kMathNames); ++i)
    if (kMathNames[i] == name) return static_cast<MathFn>(i);
  return std::nullopt;
}

std::string_view math_fn_name(MathFn f) { return kMathNames[static_cast<std::size_t>(f)]; }

// The exact paths have to come first, since a conversion to double would lose digits or go out of
// range. An empty result from exact_math means that the double path applies.
PyResult math_fn(MathFn fn, const Value& x) {
  if (x.is_bigint() || x.is_fraction()) {
    if (std::optional<PyResult> r = exact_math(fn, x)) return std::move(*r);
  }
  double d;
  if (x.is_float()) {
    d = x.as_float();
  } else {
    OV_TRY(d, value_to_f64(x));
  }
  auto f = [](double r) -> PyResult { return Value::from_float(r); };
  switch (fn) {
    case MathFn::Exp: return checked(std::exp(d), d);
    // A NaN compares false with 0, so it reaches std::log and comes back as NaN. The tests of the
    // form d < bound or d <= bound below work the same way.
    case MathFn::Log: return d <= 0.0 ? PyResult(domain_error()) : f(std::log(d));
    case MathFn::Sin: return std::isinf(d) ? PyResult(domain_error()) : f(std::sin(d));
    case MathFn::Cos: return std::isinf(d) ? PyResult(domain_error()) : f(std::cos(d));
    case MathFn::Tan: return std::isinf(d) ? PyResult(domain_error()) : f(std::tan(d));
    case MathFn::Erf: return f(std::erf(d));
    case MathFn::Sqrt: return d < 0.0 ? PyResult(domain_error()) : f(std::sqrt(d));
    case MathFn::Log2: return d <= 0.0 ? PyResult(domain_error()) : f(std::log2(d));
    case MathFn::Asin: return !(std::fabs(d) <= 1.0) ? PyResult(domain_error()) : f(std::asin(d));
    case MathFn::Acos: return !(std::fabs(d) <= 1.0) ? PyResult(domain_error()) : f(std::acos(d));
    case MathFn::Atan: return f(std::atan(d));
    case MathFn::Sinh: return checked(std::sinh(d), d);
    case MathFn::Cosh: return checked(std::cosh(d), d);
    case MathFn::Tanh: return f(std::tanh(d));
    case MathFn::Fabs: return f(std::fabs(d));
    case MathFn::Ceil: return round_to_int(x, d, Rounding::Ceil);
    case MathFn::Erfc: return f(std::erfc(d));
    case MathFn::Expm1: return checked(std::expm1(d), d);
    case MathFn::Log10: return d <= 0.0 ? PyResult(domain_error()) : f(std::log10(d));
    case MathFn::Log1p: return d <= -1.0 ? PyResult(domain_error()) : f(std::log1p(d));
    case MathFn::Asinh: return f(std::asinh(d));
    case MathFn::Acosh: return d < 1.0 ? PyResult(domain_error()) : f(std::acosh(d));
    // The poles at 1 and -1 count as domain errors and not as overflows.
    case MathFn::Atanh: return std::fabs(d) >= 1.0 ? PyResult(domain_error()) : f(std::atanh(d));
    case MathFn::Isnan: return Value::from_bool(std::isnan(d));
    case MathFn::Isinf: return Value::from_bool(std::isinf(d));
    case MathFn::Floor: return round_to_int(x, d, Rounding::Floor);
    case MathFn::Trunc: return round_to_int(x, d, Rounding::Trunc);
    case MathFn::Gamma: return from_kernel(gamma_f64(d));
    case MathFn::Lgamma: return from_kernel(lgamma_f64(d));
    case MathFn::Radians: return f(d * (kPi / 180));
    case MathFn::Degrees: return f(d * (180 / kPi));
    case MathFn::Isfinite: return Value::from_bool(std::isfinite(d));
  }
  return err_other("math function");
}

PyResult math_call(std::string_view name, const Value& x) {
  if (std::optional<MathFn> f = math_fn_named(name)) return math_fn(*f, x);
  // An argument that is no number fails as such before the name does.
  OV_TRY(const double d, value_to_f64(x));
  (void)d;
  return err_unsupported("math." + std::string(name));
}

PyResult math_atan2(const Value& y, const Value& x) {
  OV_TRY(const double dy, value_to_f64(y));
  OV_TRY(const double dx, value_to_f64(x));
  return Value::from_float(std::atan2(dy, dx));
}

PyResult math_hypot(const Value& x, const Value& y) {
  double dx, dy;
  // Two floats are read directly; a pair of any other kinds goes through the general conversion.
  if (x.is_float() && y.is_float()) {
    dx = x.as_float();
    dy = y.as_float();
  } else {
    OV_TRY(dx, value_to_f64(x));
    OV_TRY(dy, value_to_f64(y));
  }
  const double v[2] = {std::fabs(dx), std::fabs(dy)};
  bool nan = false;
  double max = 0.0;
  for (double a : v) {
    // A NaN is left out of max, so an infinity beside it is still seen and vector_norm can return
    // infinity.
    if (std::isnan(a)) nan = true;
    else if (a > max) max = a;
  }
  // Beside a zero the norm is the other magnitude, as the sum below finds.
  if (!nan && (v[0] == 0 || v[1] == 0)) return Value::from_float(max);
  return Value::from_float(vector_norm(v, max, nan));
}

PyResult math_comb(const Value& n_value, const Value& k_value) {
  OV_TRY(const std::int64_t n, value_to_i64(n_value));
  OV_TRY(const std::int64_t k, value_to_i64(k_value));
  if (n < 0) return err_value("n must be a non-negative integer");
  if (k < 0) return err_value("k must be a non-negative integer");
  if (k > n) return Value::from_int(0);
  // C(n, k) = C(n, n - k), so the shorter side is used: C(50, 48) takes 2 steps, not 48.
  const std::int64_t m = std::min(k, n - k);

  // While the running value stays small, 128-bit arithmetic suffices: each
  // step multiplies by at most n and divides exactly.
  using u128 = unsigned __int128;
  // While r is at most cap, the next product with a factor of at most n stays below 2^63, and r
  // itself fits the 64-bit result.
  const u128 cap = static_cast<u128>(std::numeric_limits<std::int64_t>::max()) / (static_cast<u128>(n) + 1);
  u128 r = 1;
  bool small = true;
  for (std::int64_t i = 1; i <= m; ++i) {
    // After step i, r is C(n, i), which is why the division leaves no remainder. For C(5, 2) it
    // goes 5 / 1 = 5, then 5 * 4 / 2 = 10.
    r = r * static_cast<u128>(n - i + 1) / static_cast<u128>(i);
    if ((r >> 64) != 0 || r > cap) {
      // Passing cap does not mean that the result is too large, just that the computation restarts
      // with big integers.
      small = false;
      break;
    }
  }
  if (small) return Value::from_int(static_cast<std::int64_t>(r));

  if (m <= 200000) {
    double bits = 0.0;
    // Estimates the size of the numerator before it is built, so an oversized request is refused
    // without the multiplication.
    for (std::int64_t j = 0; j < m; ++j) bits += std::log2(static_cast<double>(n - j));
    if (bits <= static_cast<double>(kMaxIntBits)) {
      mpz_class num = range_product(n - m + 1, n);
      mpz_class den = range_product(2, m);
      mpz_class q;
      // mpz_divexact requires a division without remainder, and a product of m consecutive
      // integers is divisible by m!.
      mpz_divexact(q.get_mpz_t(), num.get_mpz_t(), den.get_mpz_t());
      return bigint_to_value_checked(std::move(q));
    }
  }
  return err_unsupported("an integer beyond 64 bits");
}

// n! for n up to 20, the factorials a machine integer holds.
constexpr std::array<std::int64_t, 21> kSmallFactorials = [] {
  std::array<std::int64_t, 21> f{1};
  // 20! is 2432902008176640000 and still below 2^63, but 21! is not, which fixes the array length
  // at 21.
  for (std::size_t n = 1; n < f.size(); ++n) f[n] = f[n - 1] * static_cast<std::int64_t>(n);
  return f;
}();

PyResult math_factorial(const Value& n_value) {
  if (!n_value.is_int()) return err_type("factorial() only accepts integral values");
  const std::int64_t n = n_value.as_int();
  if (n < 0) return err_value("factorial() not defined for negative values");
  // The common small n without big-integer arithmetic.
  if (n < static_cast<std::int64_t>(kSmallFactorials.size()))
    return Value::from_int(kSmallFactorials[static_cast<std::size_t>(n)]);
  // Refused before range_product starts, as the product would take long to build.
  if (n > 200000) return err_unsupported("an integer beyond 64 bits");
  return bigint_to_value_checked(range_product(2, n));
}

PyResult math_fsum(const Value& iterable) {
  OV_TRY(std::vector<Value> items, value_iter(iterable));
  std::vector<double> xs;
  xs.reserve(items.size());
  for (const Value& item : items) {
    // The whole input is converted before the summation begins, so one item that is no number
    // fails the call.
    OV_TRY(double d, value_to_f64(item));
    xs.push_back(d);
  }
  return Value::from_float(fsum_doubles(xs));
}

}  // namespace ov
