// Arithmetic of Mpf values with each other and with the runtime's real
// numbers, and the order of complex roots.
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "engine/mp/mpfloat.h"
#include "engine/value/value.h"

namespace ov {

namespace {

// An operand as a multiprecision number: an Mpf's own number, a Float or
// small integer exactly in one word on the stack, or the converted value.
class Operand {
 public:
  Operand() = default;
  Operand(const Operand&) = delete;
  Operand& operator=(const Operand&) = delete;

  bool load(const Value& v) {
    if (v.is_mpf()) {
      p_ = v.mpf().raw();
      return true;
    }
    // Exact at 64 bits, as value_to_mpf's wider conversion is.
    if (v.is_float()) {
      mpf_view_double(word_, limb_, v.as_float());
      p_ = word_;
      return true;
    }
    if (v.is_small_int()) {
      mp_thread_init();
      mpfr_custom_init_set(word_, MPFR_ZERO_KIND, 0, 64, limb_);
      mpfr_set_si(word_, static_cast<long>(v.small_int()), MPFR_RNDN);
      p_ = word_;
      return true;
    }
    conv_ = value_to_mpf(v);
    p_ = conv_ ? conv_->raw() : nullptr;
    return p_ != nullptr;
  }
  mpfr_srcptr raw() const { return p_; }

 private:
  mpfr_srcptr p_ = nullptr;
  mp_limb_t limb_[1] = {0};
  mpfr_t word_;
  std::optional<MpFloat> conv_;
};

bool is_finite_zero(mpfr_srcptr x) { return mpfr_zero_p(x) != 0; }

// r = a op b at r's precision, nearest even.
void arith_into(mpfr_ptr r, MpArith op, mpfr_srcptr a, mpfr_srcptr b) {
  switch (op) {
    case MpArith::add: mpfr_add(r, a, b, MPFR_RNDN); return;
    case MpArith::sub: mpfr_sub(r, a, b, MPFR_RNDN); return;
    case MpArith::mul: mpfr_mul(r, a, b, MPFR_RNDN); return;
    case MpArith::div: mpfr_div(r, a, b, MPFR_RNDN); return;
  }
}

// The operator text of the four operations; none for "**" and the rest.
std::optional<MpArith> arith_of(std::string_view op) {
  if (op == "+") return MpArith::add;
  if (op == "-") return MpArith::sub;
  if (op == "*") return MpArith::mul;
  if (op == "/") return MpArith::div;
  return std::nullopt;
}

// r = a ** n for an integer |n| < 10^9 at r's precision, or the error.
std::optional<PyError> mp_power_int(mpfr_ptr r, mpfr_srcptr a, long n) {
  if (n >= 0) {
    mpfr_pow_ui(r, a, static_cast<unsigned long>(n), MPFR_RNDN);
    return std::nullopt;
  }
  if (is_finite_zero(a)) return err_zero_division();
  mpfr_pow_ui(r, a, static_cast<unsigned long>(-n), MPFR_RNDN);
  mpfr_ui_div(r, 1, r, MPFR_RNDN);
  return std::nullopt;
}

// r = a ** b at r's precision, or the error.
std::optional<PyError> mp_power(mpfr_ptr r, mpfr_srcptr a, mpfr_srcptr b) {
  if (mpfr_integer_p(b)) {  // finite and integral, zero included
    double bd = mpfr_get_d(b, MPFR_RNDN);
    if (std::fabs(bd) < 1e9) return mp_power_int(r, a, mpfr_get_si(b, MPFR_RNDN));  // exact: |b| < 10^9
  }
  if (mpfr_nan_p(a) || (!mpfr_signbit(a) && !mpfr_zero_p(a))) {  // NaN, +inf, positive
    mpfr_pow(r, a, b, MPFR_RNDN);
    return std::nullopt;
  }
  if (mpfr_zero_p(a) && !mpfr_signbit(a)) {
    bool negative = !mpfr_nan_p(b) && mpfr_signbit(b) && !mpfr_zero_p(b);  // -inf or finite < 0
    if (negative) return err_zero_division();
    mpfr_set_zero(r, 1);
    return std::nullopt;
  }
  return err_unsupported("a complex power (mpc) of a negative mpf");
}

}  // namespace

std::optional<PyResult> mpf_binary_op(const Value& a, const Value& b, std::string_view op) {
  if (!(a.is_mpf() || b.is_mpf()) || a.is_complex() || b.is_complex()) return std::nullopt;
  Operand x, y;
  if (!x.load(a) || !y.load(b)) {
    std::string m = "unsupported operand type(s) for ";
    m += op;
    return PyResult(err_type(std::move(m)));
  }
  std::uint64_t w = std::max<std::uint64_t>(get_precision(), 53) + 64;
  MpFloat r(w);
  if (const std::optional<MpArith> arith = arith_of(op)) {
    if (*arith == MpArith::div && is_finite_zero(y.raw())) return PyResult(err_zero_division());
    arith_into(r.raw(), *arith, x.raw(), y.raw());
  } else if (b.is_int() && std::fabs(static_cast<double>(b.small_int())) < 1e9) {
    // An integer exponent as it stands, without reading it back from y.
    std::optional<PyError> e = mp_power_int(r.raw(), x.raw(), static_cast<long>(b.small_int()));
    if (e) return PyResult(std::move(*e));
  } else {
    if (std::optional<PyError> e = mp_power(r.raw(), x.raw(), y.raw())) return PyResult(std::move(*e));
  }
  return PyResult(mpf_to_value(std::move(r)));
}

MpFloat mpf_arith(MpArith op, const MpFloat& a, const MpFloat& b, std::uint64_t p) {
  MpFloat r(p + 64);
  arith_into(r.raw(), op, a.raw(), b.raw());
  return mpf_round(std::move(r), p);
}

namespace {

// Three-way comparison, none when a NaN is involved.
std::optional<int> compare(mpfr_srcptr a, mpfr_srcptr b) {
  if (mpfr_unordered_p(a, b)) return std::nullopt;
  return mpfr_cmp(a, b);
}

std::optional<int> compare_abs(mpfr_srcptr a, mpfr_srcptr b) {
  if (mpfr_unordered_p(a, b)) return std::nullopt;
  return mpfr_cmpabs(a, b);
}

}  // namespace

bool mpf_cmp(const MpComplex& a, const MpComplex& b) {
  std::optional<int> c = compare_abs(a.im.raw(), b.im.raw());
  if (!c || *c == 0) c = compare(a.re.raw(), b.re.raw());
  return c && *c < 0;
}

}  // namespace ov
