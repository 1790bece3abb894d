// Builders and checks shared by the multiprecision tests.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/mp/mpfloat.h"
#include "engine/script/value.h"

namespace ov::mptest {

// The kind of error a value of the wrong type raises.
inline constexpr auto kType = PyErrorKind::Type;

inline Value I(std::int64_t v) { return Value::from_int(v); }
inline Value F(double v) { return Value::from_float(v); }
inline Value B(bool v) { return Value::from_bool(v); }
inline Value S(const char* s) { return value_from_str(s); }
inline Value L(std::vector<Value> v) { return list_from_vec(std::move(v)); }
inline Value Q(long n, long d) {
  mpq_class q(n, d);
  q.canonicalize();
  return fraction_value(q);
}

// An MpFloat of `prec` bits holding a double exactly.
inline MpFloat D(double x, std::uint64_t prec = 64) { return MpFloat::from_double(x, prec); }
inline Value M(double x, std::uint64_t prec = 64) { return mpf_value(D(x, prec)); }

// 1 + k * 2^-e exactly, at `prec` bits.
inline MpFloat one_plus(unsigned long k, long e, std::uint64_t prec = 128) {
  MpFloat x = MpFloat::from_i64(static_cast<std::int64_t>(k), prec);
  mpfr_div_2si(x.raw(), x.raw(), e, MPFR_RNDN);
  mpfr_add_ui(x.raw(), x.raw(), 1, MPFR_RNDN);
  return x;
}

// Same value, sign of zero included; NaN equals NaN.
inline bool same(const MpFloat& a, const MpFloat& b) {
  if (a.is_nan() || b.is_nan()) return a.is_nan() && b.is_nan();
  return mpfr_equal_p(a.raw(), b.raw()) && a.is_negative() == b.is_negative();
}

inline std::string text(const MpFloat& x) {
  char* s = nullptr;
  mpfr_asprintf(&s, "%.40Rg (%Pu bits)", x.raw(), mpfr_get_prec(x.raw()));
  std::string r(s);
  mpfr_free_str(s);
  return r;
}

inline bool same_double(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

inline std::string show(const PyResult& r) {
  if (r.ok()) return std::string(value_type_name(*r)) + " " + value_repr(*r);
  return error_kind_name(r.error());
}

inline ::testing::AssertionResult IsFloat(const PyResult& r, double v) {
  if (r.ok() && r->is_float() && same_double(r->as_float(), v)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got " << show(r) << ", want float " << v;
}

// An Mpf equal to `want` after rounding `want` to MP_PREC bits.
inline ::testing::AssertionResult IsMpf(const PyResult& r, const MpFloat& want) {
  if (!r.ok() || !r->is_mpf()) return ::testing::AssertionFailure() << "got " << show(r) << ", want an mpf";
  MpFloat w = want;
  mpfr_prec_round(w.raw(), mp_clamp_prec(get_precision()), MPFR_RNDN);
  if (same(r->mpf(), w)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got " << text(r->mpf()) << ", want " << text(w);
}

inline ::testing::AssertionResult IsErr(const PyResult& r, PyErrorKind kind, const std::string& message = "") {
  if (!r.ok() && r.error().kind == kind && r.error().message == message) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got " << show(r) << ", want "
                                       << error_kind_name(PyError{kind, message});
}

// Runs the test body at a working precision and restores the previous one.
class AtPrecision {
 public:
  explicit AtPrecision(std::uint64_t bits) { set_precision(bits); }
  AtPrecision(const AtPrecision&) = delete;
  AtPrecision& operator=(const AtPrecision&) = delete;

 private:
  PrecisionScope guard_;
};

}  // namespace ov::mptest
