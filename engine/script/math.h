// The math module of the script runtime: math_fn evaluates the one-argument
// functions ("sqrt", "gamma", "floor" ...) with Python's error rules (and
// math_call finds one by the name a script gives),
// and the double-precision kernels behind it (gamma by Lanczos with
// reflection, the accurate Euclidean norm, exact summation) are shared with
// cmath and the multiprecision functions.
#pragma once

#include <gmpxx.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "engine/script/value.h"

namespace ov {

// ---- Double kernels ---------------------------------------------------------

// The outcome of a kernel that can fail: a double, or a domain failure (the
// caller reports Value "math domain error"), or an overflow (Overflow).
struct F64Result {
  enum class Fail : std::uint8_t { None, Domain, Overflow };
  double value = 0.0;
  Fail fail = Fail::None;

  bool ok() const { return fail == Fail::None; }
};

// Gamma and its logarithm by the Lanczos approximation (g = 6.02468004077673,
// 13 terms) with the reflection formula for negative arguments; integers up to
// 23 come from a table of exact factorials.
F64Result gamma_f64(double x);
F64Result lgamma_f64(double x);

// The rational Lanczos sum num(x)/den(x) for x > 0.
double lanczos_sum(double x);

// sin(pi * x), exact at the integers and half-integers.
double sin_pi(double x);

// The Euclidean norm of non-negative values without overflow or underflow of
// the intermediate squares; `max` is the largest of them and `found_nan`
// whether any is NaN. An infinite max wins over NaN.
double vector_norm(std::span<const double> values, double max, bool found_nan);

// The product lo * (lo + 1) * ... * hi, 1 when hi < lo; long ranges are split
// in halves so that the big multiplications stay balanced.
mpz_class range_product(std::int64_t lo, std::int64_t hi);

// Exact summation with correctly rounded result (Shewchuk's partials).
// Infinities and NaNs go through the same arithmetic, so an infinity among two
// or more items gives NaN.
double fsum_doubles(std::span<const double> items);

// ---- Module functions ---------------------------------------------------------

// The one-argument functions of the module.
enum class MathFn : std::uint8_t {
  Exp, Log, Sin, Cos, Tan, Erf,
  Sqrt, Log2, Asin, Acos, Atan, Sinh, Cosh, Tanh, Fabs, Ceil, Erfc,
  Expm1, Log10, Log1p, Asinh, Acosh, Atanh, Isnan, Isinf, Floor, Trunc, Gamma,
  Lgamma, Radians, Degrees, Isfinite,
};

// The function a script names ("sqrt" ...), if the module has it.
std::optional<MathFn> math_fn_named(std::string_view name);
// Its script name.
std::string_view math_fn_name(MathFn f);

// math.<f>(x).
PyResult math_fn(MathFn f, const Value& x);
// math_fn's value of the most used functions of a double x, where it is a
// double: inline, for callers that name the function where they call it.
// None where math_fn fails or may (a domain or range error, a NaN), which is
// left to it.
template <MathFn F>
inline std::optional<double> math_fn_of_double(double x) {
  using enum MathFn;
  if constexpr (F == Sqrt) {
    if (!(x < 0.0)) return std::sqrt(x);
  } else if constexpr (F == Sin || F == Cos) {
    if (!std::isinf(x)) return F == Sin ? std::sin(x) : std::cos(x);
  } else if constexpr (F == Exp || F == Expm1) {
    if (const double r = F == Exp ? std::exp(x) : std::expm1(x); std::isfinite(r)) return r;
  } else if constexpr (F == Log || F == Log2 || F == Log10) {
    if (x > 0.0) return F == Log ? std::log(x) : F == Log2 ? std::log2(x) : std::log10(x);
  } else if constexpr (F == Log1p) {
    if (x > -1.0) return std::log1p(x);
  } else if constexpr (F == Asin || F == Acos) {
    if (std::fabs(x) <= 1.0) return F == Asin ? std::asin(x) : std::acos(x);
  } else if constexpr (F == Atan || F == Tanh) {
    return F == Atan ? std::atan(x) : std::tanh(x);
  }
  return std::nullopt;
}
// math.<name>(x) for a name a script text gives; a name the module lacks
// fails with Unsupported "math.<name>".
PyResult math_call(std::string_view name, const Value& x);
PyResult math_atan2(const Value& y, const Value& x);
PyResult math_hypot(const Value& x, const Value& y);
PyResult math_comb(const Value& n, const Value& k);
PyResult math_factorial(const Value& n);
PyResult math_fsum(const Value& iterable);

}  // namespace ov
