// MpFloat on MPFR, the working precision, and the conversions between
// multiprecision numbers, doubles and script values.
#include "engine/mp/mpfloat.h"

#include <cmath>
#include <string>

#include "engine/script/value.h"

namespace ov {

mpfr_prec_t mp_clamp_prec(std::uint64_t bits) {
  if (bits < static_cast<std::uint64_t>(MPFR_PREC_MIN)) return MPFR_PREC_MIN;
  if (bits > static_cast<std::uint64_t>(MPFR_PREC_MAX)) return MPFR_PREC_MAX;
  return static_cast<mpfr_prec_t>(bits);
}

MpFloat::MpFloat(std::uint64_t prec) { mpfr_init2(x_, mp_clamp_prec(prec)); }

MpFloat::MpFloat(const MpFloat& o) {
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
  MpFloat r(prec);
  mpfr_set_si(r.x_, static_cast<long>(v), MPFR_RNDN);
  return r;
}

namespace {
thread_local std::uint64_t MP_PREC = 53;
}

std::uint64_t get_precision() { return MP_PREC; }
void set_precision(std::uint64_t bits) { MP_PREC = bits; }

double mpf_to_f64(const MpFloat& x) {
  mpfr_srcptr p = x.raw();
  if (mpfr_nan_p(p)) return NAN;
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
  // x = 0.m * 2^e with m in [1/2, 1); c / 2^53 approximates m.
  long e = mpfr_get_exp(p);
  long scale = e - 53;
  if (scale > 4000) scale = 4000;
  if (scale < -4000) scale = -4000;
  double r = std::ldexp(static_cast<double>(c), static_cast<int>(scale));
  return mpfr_signbit(p) ? -r : r;
}

MpFloat mpf_round(MpFloat x, std::uint64_t bits) {
  if (x.is_nan() || x.is_inf() || x.is_zero() || bits == 0) return x;
  std::uint64_t storage = (x.prec() + 63) / 64 * 64;
  if (bits >= storage) return x;
  MpFloat r(bits);
  mpfr_set(r.raw(), x.raw(), MPFR_RNDN);
  mpfr_set(x.raw(), r.raw(), MPFR_RNDN);  // exact: x keeps its storage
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
  std::uint64_t p = std::max<std::uint64_t>(get_precision(), 64);
  switch (v.kind()) {
    case ValueKind::Bool:
    case ValueKind::Int: return MpFloat::from_i64(v.small_int(), p);
    case ValueKind::BigInt: {
      MpFloat r(p);
      mpfr_set_z(r.raw(), v.as_bigint().get_mpz_t(), MPFR_RNDN);
      return r;
    }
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

Value mpf_to_value(MpFloat x) {
  std::uint64_t prec = get_precision();
  if (prec <= 53) return Value::from_float(mpf_to_f64(x));
  return mpf_value(mpf_round(std::move(x), prec));
}

}  // namespace ov
