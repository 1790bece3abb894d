// MpFloat on MPFR, the working precision, and the conversions between
// multiprecision numbers, doubles, decimal text and script values.
#include "engine/mp/mpfloat.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "engine/base/unicode.h"
#include "engine/mp/numbers.h"

namespace ov {

// ---- Per-thread MPFR state -----------------------------------------------------------

namespace {

// Created on the thread's first MPFR work: the exponent range becomes the
// signed 32-bit range (MPFR keeps it per thread). Destroyed when the thread
// ends: MPFR's per-thread caches (constants, memory pools) are freed, since
// every compute thread is new.
struct MpThreadState {
  MpThreadState() {
    mpfr_set_emin(std::numeric_limits<std::int32_t>::min());
    mpfr_set_emax(std::numeric_limits<std::int32_t>::max());
  }
  ~MpThreadState() { mpfr_free_cache2(MPFR_FREE_LOCAL_CACHE); }
  MpThreadState(const MpThreadState&) = delete;
  MpThreadState& operator=(const MpThreadState&) = delete;
};

thread_local std::uint64_t MP_PREC = 53;

}  // namespace

void mp_thread_init() {
  thread_local MpThreadState state;
  (void)state;
}

mpfr_prec_t mp_clamp_prec(std::uint64_t bits) {
  if (bits < static_cast<std::uint64_t>(MPFR_PREC_MIN)) return MPFR_PREC_MIN;
  if (bits > static_cast<std::uint64_t>(MPFR_PREC_MAX)) return MPFR_PREC_MAX;
  return static_cast<mpfr_prec_t>(bits);
}

// ---- MpFloat ---------------------------------------------------------------------------

MpFloat::MpFloat(std::uint64_t prec) {
  mp_thread_init();
  mpfr_init2(x_, mp_clamp_prec(prec));
}

MpFloat::MpFloat(const MpFloat& o) {
  mp_thread_init();
  mpfr_init2(x_, mpfr_get_prec(o.x_));
  mpfr_set(x_, o.x_, MPFR_RNDN);
}

MpFloat::MpFloat(MpFloat&& o) noexcept {
  x_[0] = o.x_[0];
  o.x_[0]._mpfr_d = nullptr;  // moved-from: owns no limbs
}

MpFloat& MpFloat::operator=(const MpFloat& o) {
  if (this != &o) {
    if (x_[0]._mpfr_d == nullptr) mpfr_init2(x_, mpfr_get_prec(o.x_));
    else mpfr_set_prec(x_, mpfr_get_prec(o.x_));
    mpfr_set(x_, o.x_, MPFR_RNDN);
  }
  return *this;
}

MpFloat& MpFloat::operator=(MpFloat&& o) noexcept {
  if (this != &o) {
    if (x_[0]._mpfr_d != nullptr) mpfr_clear(x_);
    x_[0] = o.x_[0];
    o.x_[0]._mpfr_d = nullptr;
  }
  return *this;
}

MpFloat::~MpFloat() {
  if (x_[0]._mpfr_d != nullptr) mpfr_clear(x_);
}

MpFloat MpFloat::from_double(double x, std::uint64_t prec) {
  MpFloat r(prec);
  mpfr_set_d(r.x_, x, MPFR_RNDN);
  return r;
}

MpFloat MpFloat::from_i64(std::int64_t v, std::uint64_t prec) {
  static_assert(sizeof(long) == sizeof(std::int64_t), "64-bit long expected");
  MpFloat r(prec);
  mpfr_set_si(r.x_, static_cast<long>(v), MPFR_RNDN);
  return r;
}

// ---- Working precision -------------------------------------------------------------

std::uint64_t get_precision() { return MP_PREC; }
void set_precision(std::uint64_t bits) { MP_PREC = bits; }

namespace {

// A double as an unsigned count, truncated toward zero: NaN and negatives
// give 0, 2^64 and beyond the largest count.
std::uint64_t saturating_count(double x) {
  if (!(x > 0.0)) return 0;  // NaN, zero, negatives
  if (x >= 18446744073709551616.0) return UINT64_MAX;
  return static_cast<std::uint64_t>(x);
}

std::uint64_t digits_to_bits(double digits) {
  double bits = std::round((std::trunc(digits) + 1.0) * 3.3219280948873626);
  std::uint64_t n = saturating_count(bits);
  return n == 0 ? 1 : n;
}

}  // namespace

PyResultOf<std::uint64_t> enter_precision(std::string_view keyword, const Value& value) {
  OV_TRY(double x, value_to_f64(value));
  std::uint64_t previous = MP_PREC;
  std::uint64_t next;
  if (keyword == "workdps") {
    next = digits_to_bits(x);
  } else if (keyword == "workprec") {
    next = saturating_count(x);
  } else if (keyword == "extradps") {
    next = previous + digits_to_bits(x) - 3;  // modulo 2^64
  } else {
    next = previous + saturating_count(x);  // "extraprec", modulo 2^64
  }
  if (next == 0) next = 1;
  if (next > kMaxWorkingPrecision) {
    return err_unsupported("mpmath precision above " + std::to_string(kMaxWorkingPrecision) + " bits");
  }
  MP_PREC = next;
  return previous;
}

// ---- Conversions -------------------------------------------------------------------

double mpf_to_f64(const MpFloat& x) {
  mpfr_srcptr p = x.raw();
  if (mpfr_nan_p(p)) return std::numeric_limits<double>::quiet_NaN();
  if (mpfr_inf_p(p)) return mpfr_signbit(p) ? -HUGE_VAL : HUGE_VAL;
  if (mpfr_zero_p(p)) return 0.0;
  static_assert(GMP_NUMB_BITS == 64, "64-bit limbs expected");
  const mp_limb_t* d = p->_mpfr_d;
  std::size_t n = (static_cast<std::size_t>(mpfr_get_prec(p)) + 63) / 64;
  std::uint64_t h = d[n - 1];
  bool sticky = false;
  for (std::size_t i = 0; i + 1 < n; ++i) sticky = sticky || d[i] != 0;
  std::uint64_t c = h >> 11;
  std::uint64_t dropped = h & 0x7FF;
  if (dropped > 0x400 || (dropped == 0x400 && (sticky || (c & 1)))) ++c;
  // x = 0.m * 2^e with m in [1/2, 1); c / 2^53 approximates m, and c is in
  // [2^52, 2^53]. In the normal range the double is put together directly;
  // elsewhere ldexp rounds a result below it once more, to the subnormal
  // grid, and overflows above it.
  long e = mpfr_get_exp(p);
  long biased = e + 1022 + (c >> 53 != 0 ? 1 : 0);
  if (biased >= 1 && biased <= 2046) {
    std::uint64_t fraction = (c >> 53 != 0 ? 0 : c) & ((std::uint64_t{1} << 52) - 1);
    std::uint64_t bits = (static_cast<std::uint64_t>(biased) << 52) | fraction;
    if (mpfr_signbit(p)) bits |= std::uint64_t{1} << 63;
    return std::bit_cast<double>(bits);
  }
  long scale = e - 53;
  if (scale > 4000) scale = 4000;
  if (scale < -4000) scale = -4000;
  double r = std::ldexp(static_cast<double>(c), static_cast<int>(scale));
  return mpfr_signbit(p) ? -r : r;
}

void mpf_view_double(mpfr_ptr out, mp_limb_t* limb, double x) {
  mp_thread_init();
  static_assert(GMP_NUMB_BITS == 64, "64-bit limbs expected");
  const auto bits = std::bit_cast<std::uint64_t>(x);
  const int sign = (bits >> 63) != 0 ? -1 : 1;
  const int biased = static_cast<int>((bits >> 52) & 0x7FF);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  limb[0] = 0;
  if (biased == 0x7FF) {  // NaN and infinities as MPFR reads them
    mpfr_custom_init_set(out, MPFR_ZERO_KIND, 0, 64, limb);
    mpfr_set_d(out, x, MPFR_RNDN);
    return;
  }
  if (biased == 0 && fraction == 0) {
    mpfr_custom_init_set(out, sign * MPFR_ZERO_KIND, 0, 64, limb);
    return;
  }
  // x = 0.m * 2^e with the word m normalised (its top bit set).
  mpfr_exp_t e;
  if (biased == 0) {  // subnormal: fraction * 2^-1074
    const int lz = std::countl_zero(fraction);
    limb[0] = fraction << lz;
    e = 64 - lz - 1074;
  } else {
    limb[0] = (fraction | (std::uint64_t{1} << 52)) << 11;
    e = biased - 1022;
  }
  mpfr_custom_init_set(out, sign * MPFR_REGULAR_KIND, e, 64, limb);
}

namespace {

// Rounds the mantissa of a regular x to its top `bits` bits (0 < bits <
// storage), to nearest with ties to even, in place. False, with x untouched,
// when rounding up would carry out of the top bit (the exponent changes).
bool round_mantissa(mpfr_ptr x, std::uint64_t bits) {
  mp_limb_t* d = x->_mpfr_d;
  const std::size_t n = (static_cast<std::size_t>(mpfr_get_prec(x)) + 63) / 64;
  const std::uint64_t drop = 64 * n - bits;  // low bits cleared, at least 1
  const std::size_t rw = (drop - 1) / 64;     // the word of the rounding bit
  const unsigned rb = static_cast<unsigned>((drop - 1) % 64);
  const bool round_bit = (d[rw] >> rb) & 1;
  bool sticky = (d[rw] & ((std::uint64_t{1} << rb) - 1)) != 0;
  for (std::size_t i = 0; i < rw && !sticky; ++i) sticky = d[i] != 0;
  const std::size_t lw = drop / 64;  // the word of the last kept bit
  const unsigned lb = static_cast<unsigned>(drop % 64);
  const bool odd = (d[lw] >> lb) & 1;
  const bool up = round_bit && (sticky || odd);
  if (up) {  // all kept bits set: the carry would leave the mantissa
    bool all_ones = (d[lw] >> lb) == (~std::uint64_t{0} >> lb);
    for (std::size_t i = lw + 1; i < n && all_ones; ++i) all_ones = d[i] == ~std::uint64_t{0};
    if (all_ones) return false;
  }
  for (std::size_t i = 0; i < lw; ++i) d[i] = 0;
  d[lw] &= ~std::uint64_t{0} << lb;
  if (up) {
    std::uint64_t add = std::uint64_t{1} << lb;
    for (std::size_t i = lw; i < n && add != 0; ++i) {
      d[i] += add;
      add = d[i] < add ? 1 : 0;
    }
  }
  return true;
}

}  // namespace

MpFloat mpf_round(MpFloat x, std::uint64_t bits) {
  if (x.is_nan() || x.is_inf() || x.is_zero() || bits == 0) return x;
  std::uint64_t storage = (x.prec() + 63) / 64 * 64;
  if (bits >= storage || bits >= x.prec()) return x;  // nothing below `bits` is stored
  if (round_mantissa(x.raw(), bits)) return x;
  mpfr_prec_t kept = mpfr_get_prec(x.raw());
  mpfr_prec_round(x.raw(), static_cast<mpfr_prec_t>(bits), MPFR_RNDN);
  mpfr_prec_round(x.raw(), kept, MPFR_RNDN);  // exact; the limbs stay allocated
  return x;
}

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool ieq(std::string_view a, const char* b) {
  std::size_t i = 0;
  for (; b[i]; ++i) {
    if (i >= a.size()) return false;
    char c = a[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != b[i]) return false;
  }
  return i == a.size();
}

// Optional sign, digits with an optional point, optional exponent; or
// "inf"/"nan" in either case.
bool decimal_grammar(std::string_view t) {
  std::size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  std::string_view rest = t.substr(i);
  if (ieq(rest, "inf") || ieq(rest, "nan")) return true;
  std::size_t digits = 0;
  while (i < t.size() && is_digit(t[i])) ++i, ++digits;
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (i < t.size() && is_digit(t[i])) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    std::size_t ed = 0;
    while (i < t.size() && is_digit(t[i])) ++i, ++ed;
    if (ed == 0) return false;
  }
  return i == t.size();
}

}  // namespace

MpFloat mpf_from_decimal(std::string_view text, std::uint64_t bits) {
  MpFloat r(bits);  // NaN
  if (!decimal_grammar(text)) return r;
  std::string s(text);
  char* end = nullptr;
  mpfr_strtofr(r.raw(), s.c_str(), &end, 10, MPFR_RNDN);
  if (end != s.c_str() + s.size()) mpfr_set_nan(r.raw());
  return r;
}

std::optional<MpFloat> value_to_mpf(const Value& v) {
  std::uint64_t p = std::max<std::uint64_t>(MP_PREC, 64);
  switch (v.kind()) {
    case ValueKind::Bool:
    case ValueKind::Int: return mpf_from_integer(v.small_int(), MP_PREC);
    // Rounded once, as its decimal text would read.
    case ValueKind::BigInt: return mpf_from_integer(v.as_bigint().get_mpz_t(), MP_PREC);
    case ValueKind::Float: return MpFloat::from_double(v.as_float(), p);
    case ValueKind::Fraction: {
      const mpq_class& q = v.as_fraction();
      MpFloat num(p), den(p);
      mpfr_set_z(num.raw(), q.get_num_mpz_t(), MPFR_RNDN);
      mpfr_set_z(den.raw(), q.get_den_mpz_t(), MPFR_RNDN);
      MpFloat r(p);
      mpfr_div(r.raw(), num.raw(), den.raw(), MPFR_RNDN);
      return r;
    }
    case ValueKind::Mpf: return v.mpf();
    default: return std::nullopt;
  }
}

MpFloat mpf_from_integer(mpz_srcptr z, std::uint64_t p) {
  MpFloat r(std::max<std::uint64_t>(p, 64));
  mpfr_set_z(r.raw(), z, MPFR_RNDN);
  return r;
}

MpFloat mpf_from_integer(std::int64_t n, std::uint64_t p) { return MpFloat::from_i64(n, std::max<std::uint64_t>(p, 64)); }

Value mpf_value(MpFloat x) { return Value::adopt(ValueKind::Mpf, new MpfBox(std::move(x))); }

Value mpf_to_value(MpFloat x) {
  std::uint64_t prec = MP_PREC;
  if (prec <= 53) return Value::from_float(mpf_to_f64(x));
  return mpf_value(mpf_round(std::move(x), prec));
}

// ---- Constants -----------------------------------------------------------------------

MpFloat mp_const_pi(std::uint64_t bits) {
  MpFloat r(bits);
  mpfr_const_pi(r.raw(), MPFR_RNDN);
  return r;
}

MpFloat mp_const_e(std::uint64_t bits) {
  MpFloat r(bits);
  mpfr_set_ui(r.raw(), 1, MPFR_RNDN);
  mpfr_exp(r.raw(), r.raw(), MPFR_RNDN);  // correctly rounded: 1 is exact at any precision
  return r;
}

}  // namespace ov
