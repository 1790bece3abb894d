/*
 * Computes complex exponentials, logarithms, roots and the trigonometric and hyperbolic functions
 * with their inverses on pairs of doubles, and runs them for script values. A call by name is
 * looked up in a table whose row index is the enum value; cmath_fn then converts the argument,
 * answers the functions without a kernel itself, refuses non-finite parts and turns a kernel's
 * failure code into a script error. Circular functions reuse the hyperbolic kernels on i·z, and
 * acos, acosh and asinh build on the square root. There is no changing state, but a kernel called
 * directly needs finite input.
 */
#include "engine/script/cmath.h"

#include <cmath>
#include <iterator>
#include <numbers>
#include <string>

#include "engine/script/math.h"

namespace ov {
namespace {

constexpr double kLarge = 4.4942328371557893e307;  // a quarter of the largest double
// The natural logarithm of kLarge; beyond it exp, cosh and sinh come close to overflow and the
// kernels take out a factor e.
constexpr double kLogLarge = 708.3964185322641;
// The square root of kLarge, and below it that of kMin: the bounds past which squaring a part
// would come near overflow or drop under the normal range.
constexpr double kSqrtLarge = 6.703903964971298e153;
constexpr double kSqrtMin = 1.4916681462400413e-154;
constexpr double kMin = 2.2250738585072014e-308;  // smallest normal double
constexpr double kE = 2.718281828459045;
constexpr double kLn2 = 0.6931471805599453;
constexpr double kTwoLn2 = 1.3862943611198906;
constexpr double kMantLn2 = 36.7368005696771;  // 53 ln 2
constexpr double kLn10 = 2.302585092994046;
constexpr double kHalfPi = std::numbers::pi / 2;
constexpr double kScaleUp = 0x1p53;
constexpr double kScaleDown = 0x1p-27;

CResult ok(double re, double im) { return CResult{CPair{re, im}, CResult::Fail::None}; }
CResult domain() { return CResult{CPair{}, CResult::Fail::Domain}; }

// An infinite part of a finite argument's result is an overflow.
CResult checked(double re, double im) {
  if (std::isinf(re) || std::isinf(im)) return CResult{CPair{re, im}, CResult::Fail::Overflow};
  return ok(re, im);
}

// The kernel's result rotated back: (w.im, -w.re), used by sin, tan, asin and
// atan, which run through the hyperbolic kernel of (-y, x).
CResult rotate_back(CResult w) {
  if (!w.ok()) return w;
  return ok(w.value.im, -w.value.re);
}

}  // namespace

CResult cmath_exp(CPair z) {
  double re;
  double im;
  if (z.re > kLogLarge) {
    // exp(z.re) alone may overflow where the product does not, so one factor e is held back and
    // multiplied in last. For (710, pi/4), exp(710) is infinite, yet exp(709)·cos(pi/4)·e is about
    // 1.58e308.
    double l = std::exp(z.re - 1.0);
    re = l * std::cos(z.im) * kE;
    im = l * std::sin(z.im) * kE;
  } else {
    double l = std::exp(z.re);
    re = l * std::cos(z.im);
    im = l * std::sin(z.im);
  }
  return checked(re, im);
}

CResult cmath_log(CPair z) {
  const double p = std::fabs(z.re);
  const double q = std::fabs(z.im);
  double re;
  if (p > kLarge || q > kLarge) {
    // Halving both parts keeps hypot finite; adding ln 2 undoes it.
    re = std::log(std::hypot(p / 2.0, q / 2.0)) + kLn2;
  } else if (p < kMin && q < kMin) {
    if (p == 0.0 && q == 0.0) return domain();
    // The modulus may be subnormal: scale it up first.
    re = std::log(std::hypot(p * kScaleUp, q * kScaleUp)) - kMantLn2;
  } else {
    double h = std::hypot(p, q);
    if (0.71 <= h && h <= 1.73) {
      // Near modulus 1, log(h) loses the digits that rounding took from h. This takes log(h^2)/2
      // with h^2 - 1 factored: for (1, 1e-10) it gives 5e-21, where hypot rounds to 1 and its log
      // is 0.
      double m = p > q ? p : q;
      double n = p > q ? q : p;
      re = std::log1p((m - 1.0) * (m + 1.0) + n * n) / 2.0;
    } else {
      re = std::log(h);
    }
  }
  // atan2 heeds the sign of a zero imaginary part, which picks the side of the branch cut: (-1,
  // 0.0) has phase pi, (-1, -0.0) has -pi.
  return ok(re, std::atan2(z.im, z.re));
}

CResult cmath_log10(CPair z) {
  CResult r = cmath_log(z);
  if (!r.ok()) return r;
  return ok(r.value.re / kLn10, r.value.im / kLn10);
}

// With s = sqrt((|re| + |z|)/2) and d = |im|/(2s), the root is (s, d) for re >= 0 and (d, s)
// otherwise, the imaginary part taking the sign of z.im. For (3, -4), s is 2 and d is 1, giving
// (2, -1).
CResult cmath_sqrt(CPair z) {
  // Zero leaves early because d would be 0/0.
  if (z.re == 0.0 && z.im == 0.0) return ok(0.0, z.im);
  double p = std::fabs(z.re);
  double q = std::fabs(z.im);
  double s;
  if (p < kMin && q < kMin) {
    // hypot(p, q) may be subnormal.
    p *= kScaleUp;
    // 2^53 under the root and 2^-27 outside leave the factor 2^-0.5, which is the division by 2 in
    // the formula for s.
    s = std::sqrt(p + std::hypot(p, q * kScaleUp)) * kScaleDown;
  } else {
    p /= 8.0;
    // Dividing by 8 keeps the sum from overflowing; the factor 2 outside turns it into the half
    // that s needs.
    s = 2.0 * std::sqrt(p + std::hypot(p, q / 8.0));
  }
  double d = q / (2.0 * s);
  if (z.re >= 0.0) return ok(s, std::copysign(d, z.im));
  return ok(d, std::copysign(s, z.im));
}

CResult cmath_cosh(CPair z) {
  double re;
  double im;
  if (std::fabs(z.re) > kLogLarge) {
    // Moves the argument one step toward zero for either sign; at this size cosh(x) and sinh(x)
    // equal e times their value at x1 to double precision.
    double x1 = z.re - std::copysign(1.0, z.re);
    re = std::cos(z.im) * std::cosh(x1) * kE;
    im = std::sin(z.im) * std::sinh(x1) * kE;
  } else {
    re = std::cos(z.im) * std::cosh(z.re);
    im = std::sin(z.im) * std::sinh(z.re);
  }
  return checked(re, im);
}

CResult cmath_sinh(CPair z) {
  double re;
  double im;
  if (std::fabs(z.re) > kLogLarge) {
    double x1 = z.re - std::copysign(1.0, z.re);
    re = std::cos(z.im) * std::sinh(x1) * kE;
    im = std::sin(z.im) * std::cosh(x1) * kE;
  } else {
    re = std::cos(z.im) * std::sinh(z.re);
    im = std::sin(z.im) * std::cosh(z.re);
  }
  return checked(re, im);
}

CResult cmath_tanh(CPair z) {
  if (std::fabs(z.re) > kLogLarge) {
    // The real part has rounded to ±1. The exponential underflows at this size, so the imaginary
    // part is a zero that keeps the sign of sin·cos.
    return ok(std::copysign(1.0, z.re),
              4.0 * std::sin(z.im) * std::cos(z.im) * std::exp(-2.0 * std::fabs(z.re)));
  }
  double tx = std::tanh(z.re);
  double ty = std::tan(z.im);
  double cx = 1.0 / std::cosh(z.re);
  double txty = tx * ty;
  double den = 1.0 + txty * txty;
  return ok(tx * (1.0 + ty * ty) / den, ((ty / den) * cx) * cx);
}

// cos z = cosh(iz) needs no turning back, while sin z = -i·sinh(iz) and tan z = -i·tanh(iz) do.
CResult cmath_cos(CPair z) { return cmath_cosh(CPair{-z.im, z.re}); }
CResult cmath_sin(CPair z) { return rotate_back(cmath_sinh(CPair{-z.im, z.re})); }
CResult cmath_tan(CPair z) { return rotate_back(cmath_tanh(CPair{-z.im, z.re})); }

CResult cmath_acos(CPair z) {
  if (std::fabs(z.re) > kLarge || std::fabs(z.im) > kLarge) {
    double re = std::atan2(std::fabs(z.im), z.re);
    double mag = std::log(std::hypot(z.re / 2.0, z.im / 2.0)) + kTwoLn2;
    return ok(re, z.im >= 0.0 ? -mag : mag);
  }
  // The failure flag of cmath_sqrt can be passed over since each of its paths returns ok. For z =
  // 0 both roots are 1 and the real part is 2·atan2(1, 1) = pi/2.
  CPair s1 = cmath_sqrt(CPair{1.0 - z.re, -z.im}).value;
  CPair s2 = cmath_sqrt(CPair{1.0 + z.re, z.im}).value;
  return ok(2.0 * std::atan2(s1.re, s2.re), std::asinh(s2.re * s1.im - s2.im * s1.re));
}

CResult cmath_acosh(CPair z) {
  if (std::fabs(z.re) > kLarge || std::fabs(z.im) > kLarge) {
    return ok(std::log(std::hypot(z.re / 2.0, z.im / 2.0)) + kTwoLn2, std::atan2(z.im, z.re));
  }
  CPair s1 = cmath_sqrt(CPair{z.re - 1.0, z.im}).value;
  CPair s2 = cmath_sqrt(CPair{z.re + 1.0, z.im}).value;
  return ok(std::asinh(s1.re * s2.re + s1.im * s2.im), 2.0 * std::atan2(s1.im, s2.re));
}

CResult cmath_asinh(CPair z) {
  if (std::fabs(z.re) > kLarge || std::fabs(z.im) > kLarge) {
    double mag = std::log(std::hypot(z.re / 2.0, z.im / 2.0)) + kTwoLn2;
    return ok(std::copysign(mag, z.re), std::atan2(z.im, std::fabs(z.re)));
  }
  CPair s1 = cmath_sqrt(CPair{1.0 + z.im, -z.re}).value;
  CPair s2 = cmath_sqrt(CPair{1.0 - z.im, z.re}).value;
  return ok(std::asinh(s1.re * s2.im - s1.im * s2.re), std::atan2(z.im, s1.re * s2.re - s1.im * s2.im));
}

CResult cmath_asin(CPair z) { return rotate_back(cmath_asinh(CPair{-z.im, z.re})); }

CResult cmath_atanh(CPair z) {
  // atanh is odd, so a negative real part is mirrored and the rest may assume x >= 0. The
  // recursion goes one level deep.
  if (z.re < 0.0) {
    CResult r = cmath_atanh(CPair{-z.re, -z.im});
    if (!r.ok()) return r;
    return ok(-r.value.re, -r.value.im);
  }
  const double x = z.re;
  const double q = std::fabs(z.im);
  if (x > kSqrtLarge || q > kSqrtLarge) {
    double h = std::hypot(x / 2.0, z.im / 2.0);
    // The real part tends to x/|z|^2. Dividing by h twice avoids h·h, which could overflow: x =
    // 1e200 with a zero imaginary part gives 1e-200.
    return ok(x / 4.0 / h / h, std::copysign(kHalfPi, z.im));
  }
  if (x == 1.0 && q < kSqrtMin) {
    // The pole at 1; -1 arrives here too through the mirroring above.
    if (z.im == 0.0) return domain();
    return ok(-std::log(std::sqrt(q) / std::sqrt(std::hypot(q, 2.0))),
              std::copysign(std::atan2(2.0, -q) / 2.0, z.im));
  }
  // For z = 0.5 the quotient is 2/0.25 = 8, and log1p(8)/4 is about 0.5493, the value of ln(3)/2.
  return ok(std::log1p(4.0 * x / ((1.0 - x) * (1.0 - x) + q * q)) / 4.0,
            -std::atan2(-2.0 * z.im, (1.0 - x) * (1.0 + x) - q * q) / 2.0);
}

CResult cmath_atan(CPair z) { return rotate_back(cmath_atanh(CPair{-z.im, z.re})); }

// ---- Module function ---------------------------------------------------------

namespace {

using Kernel = CResult (*)(CPair);

// A row's index must equal its CMathFn value: cmath_fn indexes the table by the enum and
// cmath_call casts a found index back to it.
struct CmathEntry {
  std::string_view name;
  Kernel kernel;             // nullptr for phase, polar, isnan, isfinite
  std::string_view refuses;  // the kernel name in the non-finite refusal
};

// In the order of CMathFn.
constexpr CmathEntry kEntries[] = {
    {"exp", cmath_exp, "exp"},       {"log", cmath_log, "log"},       {"cos", cmath_cos, "cosh"},
    {"sin", cmath_sin, "sinh"},      {"tan", cmath_tan, "tanh"},      {"sqrt", cmath_sqrt, "sqrt"},
    {"cosh", cmath_cosh, "cosh"},    {"sinh", cmath_sinh, "sinh"},    {"tanh", cmath_tanh, "tanh"},
    {"acos", cmath_acos, "acos"},    {"asin", cmath_asin, "asinh"},   {"atan", cmath_atan, "atanh"},
    {"log10", cmath_log10, "log"},   {"acosh", cmath_acosh, "acosh"}, {"asinh", cmath_asinh, "asinh"},
    {"atanh", cmath_atanh, "atanh"}, {"phase", nullptr, ""},          {"polar", nullptr, ""},
    {"isnan", nullptr, ""},          {"isfinite", nullptr, ""},
};
// Checks the number of rows only; their order has to be kept by hand.
static_assert(std::size(kEntries) == static_cast<std::size_t>(CMathFn::Isfinite) + 1);

PyResult cmath_polar(double x, double y) {
  const double parts[2] = {std::fabs(x), std::fabs(y)};
  const bool nan = std::isnan(x) || std::isnan(y);
  const double max = std::fmax(parts[0], parts[1]);  // fmax passes over a NaN
  const double r = vector_norm(parts, max, nan);
  // Only finite parts can overflow; with an infinite part an infinite modulus is the proper
  // result.
  if (std::isfinite(x) && std::isfinite(y) && std::isinf(r)) return err_overflow();
  return tuple_from_vec({Value::from_float(r), Value::from_float(std::atan2(y, x))});
}

}  // namespace

PyResult cmath_fn(CMathFn f, const Value& z) {
  const CmathEntry& entry = kEntries[static_cast<std::size_t>(f)];
  auto c = value_to_complex(z);
  if (!c) return err_type("unsupported operand for " + std::string(entry.name));
  const double x = c->real();
  const double y = c->imag();

  // The functions without a kernel return from this switch, ahead of the finiteness test, so they
  // accept infinities and NaN and their null kernel pointer is not called.
  switch (f) {
    case CMathFn::Phase: return Value::from_float(std::atan2(y, x));
    case CMathFn::Isnan: return Value::from_bool(std::isnan(x) || std::isnan(y));
    case CMathFn::Isfinite: return Value::from_bool(std::isfinite(x) && std::isfinite(y));
    case CMathFn::Polar: return cmath_polar(x, y);
    default: break;
  }
  if (!std::isfinite(x) || !std::isfinite(y))
    return err_unsupported("cmath." + std::string(entry.refuses) + " of an infinite or nan argument");
  CResult r = entry.kernel(CPair{x, y});
  switch (r.fail) {
    case CResult::Fail::Domain: return err_value("math domain error");
    case CResult::Fail::Overflow: return err_overflow();
    case CResult::Fail::None: break;
  }
  return Value::from_complex(r.value.re, r.value.im);
}

PyResult cmath_call(std::string_view name, const Value& z) {
  for (std::size_t i = 0; i < std::size(kEntries); ++i)
    if (kEntries[i].name == name) return cmath_fn(static_cast<CMathFn>(i), z);
  return err_unsupported("cmath." + std::string(name));
}

}  // namespace ov
