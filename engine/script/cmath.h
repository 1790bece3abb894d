// The cmath module of the script runtime in double precision. The kernels
// work on pairs of doubles with their own scaling for very large and very
// small arguments (never std::complex, whose operators choose other signs of
// zero); an argument with an infinite or NaN part is refused.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/script/value.h"

namespace ov {

struct CPair {
  double re = 0.0;
  double im = 0.0;
};

// A kernel's outcome: a pair, or a domain failure (Value "math domain error"),
// or an overflow (Overflow).
struct CResult {
  enum class Fail : std::uint8_t { None, Domain, Overflow };
  CPair value;
  Fail fail = Fail::None;

  bool ok() const { return fail == Fail::None; }
};

// The kernels, for finite arguments only (cmath_call refuses the others).
CResult cmath_exp(CPair z);
CResult cmath_log(CPair z);
CResult cmath_log10(CPair z);
CResult cmath_sqrt(CPair z);
CResult cmath_cosh(CPair z);
CResult cmath_sinh(CPair z);
CResult cmath_tanh(CPair z);
CResult cmath_cos(CPair z);
CResult cmath_sin(CPair z);
CResult cmath_tan(CPair z);
CResult cmath_acos(CPair z);
CResult cmath_acosh(CPair z);
CResult cmath_asin(CPair z);
CResult cmath_asinh(CPair z);
CResult cmath_atan(CPair z);
CResult cmath_atanh(CPair z);

// The functions of the module.
enum class CMathFn : std::uint8_t {
  Exp, Log, Cos, Sin, Tan, Sqrt, Cosh, Sinh, Tanh, Acos, Asin, Atan,
  Log10, Acosh, Asinh, Atanh, Phase, Polar, Isnan, Isfinite,
};

// cmath.<f>(z): a Complex, a Float (Phase), a Tuple (Polar) or a Bool
// (Isnan, Isfinite).
PyResult cmath_fn(CMathFn f, const Value& z);
// cmath.<name>(z) for a name a script text gives; a name the module lacks
// fails with Unsupported "cmath.<name>".
PyResult cmath_call(std::string_view name, const Value& z);

}  // namespace ov
