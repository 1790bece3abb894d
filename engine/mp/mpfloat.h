// Multiprecision binary floating point on MPFR, the per-thread working
// precision, the payload of Mpf values, and the value-facing operations of
// the multiprecision subset: conversions between values and multiprecision
// numbers, the precision keywords and the mixed arithmetic the runtime's
// operators hand over. The "mpf" constructor is the script's
// (engine/script/precision.h).
//
// An MpFloat keeps the precision it was made with; every rounding is to
// nearest, ties to even. Per thread, MPFR's exponent range is the signed
// 32-bit range (a number is 0.m x 2^e with e an int32, m in [1/2, 1)); it is
// set on the thread's first MpFloat, and MPFR's per-thread caches are freed
// when the thread ends.
//
// Module layout (engine/mp/):
//   mpfloat.h   this header; mpfloat.cpp (values, precision, conversions),
//               mixed.cpp (mixed arithmetic, root order)
//   kernels.h   fixed-point exponential, sine and cosine (kernels.cpp, on
//               the machine-word arithmetic of fixed_words.h)
//   elementary.h  the elementary functions at working precision
//   numbers.h   numbers of every kind as doubles
//   expr_eval.h expressions evaluated at working precision
//   lambdify.h  functions made from expressions
#pragma once

#include <mpfr.h>

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "engine/value/error.h"
#include "engine/value/value.h"

namespace ov {

class MpFloat {
 public:
  // NaN at `prec` bits (at least 1; clamped to MPFR's range).
  explicit MpFloat(std::uint64_t prec = 64);
  MpFloat(const MpFloat& o);
  MpFloat(MpFloat&& o) noexcept;
  MpFloat& operator=(const MpFloat& o);
  MpFloat& operator=(MpFloat&& o) noexcept;
  ~MpFloat();

  static MpFloat from_double(double x, std::uint64_t prec);   // rounded when prec < 53
  static MpFloat from_i64(std::int64_t v, std::uint64_t prec);  // rounded when prec < 64

  mpfr_ptr raw() { return x_; }
  mpfr_srcptr raw() const { return x_; }
  std::uint64_t prec() const { return static_cast<std::uint64_t>(mpfr_get_prec(x_)); }

  bool is_nan() const { return mpfr_nan_p(x_) != 0; }
  bool is_inf() const { return mpfr_inf_p(x_) != 0; }
  bool is_zero() const { return mpfr_zero_p(x_) != 0; }
  bool is_negative() const { return mpfr_signbit(x_) != 0; }

 private:
  mpfr_t x_;
};

// The payload of an Mpf value.
struct MpfBox : RcBox { MpFloat x; explicit MpfBox(MpFloat v) : x(std::move(v)) {} };

inline const MpFloat& Value::mpf() const noexcept { return static_cast<const MpfBox*>(u_.p)->x; }

// An Mpf as it is (no rounding; see mpf_to_value).
Value mpf_value(MpFloat x);

// Clamps a bit count into MPFR's precision range.
mpfr_prec_t mp_clamp_prec(std::uint64_t bits);

// Prepares this thread for MPFR work (exponent range, cleanup at thread
// exit). Every MpFloat constructor calls it; code that runs MPFR on its own
// mpfr_t numbers calls it first.
void mp_thread_init();

// ---- Working precision -----------------------------------------------------------

// The largest working precision enter_precision accepts, in bits.
inline constexpr std::uint64_t kMaxWorkingPrecision = 1000000;

// The calling thread's working precision MP_PREC in bits (53 on first use).
std::uint64_t get_precision();
// Stores any count, never fails (typically the value enter_precision returned).
void set_precision(std::uint64_t bits);

// Raises or sets the working precision by keyword, from a number value:
//   "workdps"   digits: round((trunc(x) + 1) * 3.3219280948873626) bits
//   "workprec"  bits: x
//   "extradps"  MP_PREC + bits of the digits - 3
//   any other ("extraprec")  MP_PREC + x
// Conversions to a count saturate (NaN and negatives give 0), sums wrap
// modulo 2^64, and a result of 0 becomes 1. Returns the previous MP_PREC.
// A value that is no number fails with its conversion error (Type "a number
// is required" for a Str); a result above kMaxWorkingPrecision fails with
// Unsupported "mpmath precision above 1000000 bits". On failure MP_PREC is
// unchanged.
PyResultOf<std::uint64_t> enter_precision(std::string_view keyword, const Value& value);

// Restores the working precision it found when it leaves its scope:
//   PrecisionScope guard;
//   OV_TRY(auto previous, enter_precision("workdps", Value::from_int(40)));
class PrecisionScope {
 public:
  PrecisionScope() : saved_(get_precision()) {}
  ~PrecisionScope() { set_precision(saved_); }
  PrecisionScope(const PrecisionScope&) = delete;
  PrecisionScope& operator=(const PrecisionScope&) = delete;
  std::uint64_t saved() const { return saved_; }

 private:
  std::uint64_t saved_;
};

// ---- Conversions -----------------------------------------------------------------

// The nearest double: NaN and infinities map over, any zero gives +0.0; the
// top 64 mantissa bits with a sticky bit are rounded to 53 bits, then scaled
// (a result below the normal range is rounded once more to the subnormal
// grid). Never fails.
double mpf_to_f64(const MpFloat& x);

// A double exactly, as a 64-bit MPFR number whose one word is the caller's
// `limb` (no allocation): an operand to read, never to resize or clear. The
// calling thread is prepared for MPFR work.
void mpf_view_double(mpfr_ptr out, mp_limb_t* limb, double x);

// x kept at its storage precision with only its top `bits` bits (ties to
// even); unchanged for NaN, infinities, zeros, bits == 0 and bits at least
// the storage (whole 64-bit words). A carry beyond the largest exponent
// gives the infinity of x's sign.
MpFloat mpf_round(MpFloat x, std::uint64_t bits);

// Reads an optionally signed decimal number ("1.5e-3", "-inf", "nan", letters
// in either case) at `bits` bits; NaN when the text does not read.
MpFloat mpf_from_decimal(std::string_view text, std::uint64_t bits);

// A whole number as value_to_mpf reads one while the working precision is
// p bits: rounded once to max(p, 64) bits, nearest even.
MpFloat mpf_from_integer(mpz_srcptr z, std::uint64_t p);
MpFloat mpf_from_integer(std::int64_t n, std::uint64_t p);

// A number value at max(working precision, 64) bits: Bool, Int exactly,
// BigInt and Fraction rounded, Float exactly, an Mpf as it is; none for any
// other kind.
std::optional<MpFloat> value_to_mpf(const Value& v);

// A Float (the nearest double) while the working precision is 53 bits or
// less, else an Mpf rounded to the working precision.
Value mpf_to_value(MpFloat x);

// ---- Constants -------------------------------------------------------------------

// pi and e at `bits` bits, nearest even.
MpFloat mp_const_pi(std::uint64_t bits);
MpFloat mp_const_e(std::uint64_t bits);

// ---- Mixed arithmetic (mixed.cpp) -----------------------------------------------------

// The runtime's two-operand +, -, *, / and ** (any other operator text counts
// as "**") when one operand is an Mpf and neither is a Complex; none
// otherwise. The other operand converts by value_to_mpf (else Type
// "unsupported operand type(s) for {op}"); the operation runs at
// max(MP_PREC, 53) + 64 bits and its result goes through mpf_to_value.
// Errors: ZeroDivision for a division by a finite zero and for a zero base
// with a negative exponent; Unsupported "a complex power (mpc) of a negative
// mpf" for a base of negative sign with an exponent that is not an integer
// below 10^9 in magnitude.
std::optional<PyResultOf<Value>> mpf_binary_op(const Value& a, const Value& b, std::string_view op);

// The four operations of mpf_binary_op.
enum class MpArith { add, sub, mul, div };

// mpf_binary_op's arithmetic on two multiprecision numbers at a working
// precision p above 53 bits, without a value per operand: the operation at
// p + 64 bits, the result rounded to p bits. A division by zero is for the
// caller to rule out.
MpFloat mpf_arith(MpArith op, const MpFloat& a, const MpFloat& b, std::uint64_t p);

// A complex root at working precision, real part first.
struct MpComplex {
  MpFloat re;
  MpFloat im;
};

// The order of complex roots, for a stable sort: by the magnitude of the
// imaginary part (real roots first), then by the real part; a pair that
// neither comparison orders (NaN) counts as equal. Strict weak order on
// roots without NaN parts.
bool mpf_cmp(const MpComplex& a, const MpComplex& b);

}  // namespace ov
