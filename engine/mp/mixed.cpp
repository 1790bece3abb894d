// Arithmetic of Mpf values with each other and with the runtime's real
// numbers, and the order of complex roots.
#include <cmath>
#include <string>

#include "engine/mp/mpfloat.h"
#include "engine/script/value.h"

namespace ov {

namespace {

// An operand as a multiprecision number: an Mpf's own number, or the
// converted value.
class Operand {
 public:
  bool load(const Value& v) {
    if (v.is_mpf()) {
      p_ = &v.mpf();
      return true;
    }
    conv_ = value_to_mpf(v);
    p_ = conv_ ? &*conv_ : nullptr;
    return p_ != nullptr;
  }
  mpfr_srcptr raw() const { return p_->raw(); }

 private:
  const MpFloat* p_ = nullptr;
  std::optional<MpFloat> conv_;
};

bool is_finite_zero(mpfr_srcptr x) { return mpfr_zero_p(x) != 0; }

// r = a ** b at r's precision, or the error.
std::optional<PyError> mp_power(mpfr_ptr r, mpfr_srcptr a, mpfr_srcptr b) {
  if (mpfr_integer_p(b)) {  // finite and integral, zero included
    double bd = mpfr_get_d(b, MPFR_RNDN);
    if (std::fabs(bd) < 1e9) {
      long n = mpfr_get_si(b, MPFR_RNDN);  // exact: |b| < 10^9
      if (n >= 0) {
        mpfr_pow_ui(r, a, static_cast<unsigned long>(n), MPFR_RNDN);
        return std::nullopt;
      }
      if (is_finite_zero(a)) return err_zero_division();
      mpfr_pow_ui(r, a, static_cast<unsigned long>(-n), MPFR_RNDN);
      mpfr_ui_div(r, 1, r, MPFR_RNDN);
      return std::nullopt;
    }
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
  if (op == "+") {
    mpfr_add(r.raw(), x.raw(), y.raw(), MPFR_RNDN);
  } else if (op == "-") {
    mpfr_sub(r.raw(), x.raw(), y.raw(), MPFR_RNDN);
  } else if (op == "*") {
    mpfr_mul(r.raw(), x.raw(), y.raw(), MPFR_RNDN);
  } else if (op == "/") {
    if (is_finite_zero(y.raw())) return PyResult(err_zero_division());
    mpfr_div(r.raw(), x.raw(), y.raw(), MPFR_RNDN);
  } else {
    if (std::optional<PyError> e = mp_power(r.raw(), x.raw(), y.raw())) return PyResult(std::move(*e));
  }
  return PyResult(mpf_to_value(std::move(r)));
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
