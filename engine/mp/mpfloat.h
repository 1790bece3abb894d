// Multiprecision binary floating point on MPFR, and the per-thread working
// precision. An MpFloat keeps the precision it was made with; every rounding
// is to nearest, ties to even.
#pragma once

#include <mpfr.h>

#include <cstdint>
#include <optional>
#include <string_view>

namespace ov {

class Value;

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

// Clamps a bit count into MPFR's precision range.
mpfr_prec_t mp_clamp_prec(std::uint64_t bits);

// The calling thread's working precision in bits (53 on first use).
std::uint64_t get_precision();
void set_precision(std::uint64_t bits);

// The nearest double: NaN and infinities map over, any zero gives +0.0; the
// top 64 mantissa bits with a sticky bit are rounded to 53 bits, then scaled
// (a result below the normal range is rounded once more to the subnormal
// grid). Never fails.
double mpf_to_f64(const MpFloat& x);

// x kept at its storage precision with only its top `bits` bits (ties to even).
MpFloat mpf_round(MpFloat x, std::uint64_t bits);

// Reads an optionally signed decimal number ("1.5e-3", "inf", "nan") at
// `bits` bits; NaN when the text does not read.
MpFloat mpf_from_decimal(std::string_view text, std::uint64_t bits);

// A number value at max(working precision, 64) bits: Bool, Int exactly,
// BigInt and Fraction rounded, Float exactly, an Mpf as it is; none for any
// other kind.
std::optional<MpFloat> value_to_mpf(const Value& v);

// A Float (the nearest double) while the working precision is 53 bits or
// less, else an Mpf rounded to the working precision.
Value mpf_to_value(MpFloat x);

}  // namespace ov
