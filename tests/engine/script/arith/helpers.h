// Value builders and result checks shared by the operator tests.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/script/value.h"
#include "engine/script/worklimit.h"

namespace ov::testing {

inline Value I(std::int64_t v) { return Value::from_int(v); }
inline Value B(bool v) { return Value::from_bool(v); }
inline Value F(double v) { return Value::from_float(v); }
inline Value C(double re, double im) { return Value::from_complex(re, im); }
inline Value S(const char* s) { return value_from_str(s); }
// GMP picks the base from the prefix, so the digits must not start with 0, which would select
// octal. Malformed text throws std::invalid_argument.
inline Value Big(const char* decimal) { return bigint_to_value(mpz_class(decimal)); }
// GMP computes the power, so k may go far past 63: k = 70 gives 1180591620717411303424.
inline Value Pow2(unsigned long k) {
  mpz_class z;
  mpz_ui_pow_ui(z.get_mpz_t(), 2, k);
  return bigint_to_value(z);
}
inline Value Pow10(unsigned long k) {
  mpz_class z;
  mpz_ui_pow_ui(z.get_mpz_t(), 10, k);
  return bigint_to_value(z);
}
// Reduces the pair and moves the sign to the numerator, so Q(-3, 6) holds -1/2. d must not be
// zero, because canonicalize cannot handle a zero denominator.
inline Value Q(long n, long d) {
  mpq_class q(n, d);
  q.canonicalize();
  return fraction_value(q);
}
inline Value L(std::vector<Value> v) { return list_from_vec(std::move(v)); }
inline Value T(std::vector<Value> v) { return tuple_from_vec(std::move(v)); }
inline Value Set(std::vector<Value> v) { return set_from_vec(set_from_items(std::move(v))); }

// The error kinds the checks name most, and the integer bound's refusal.
inline constexpr auto kValue = PyErrorKind::Value;
inline constexpr auto kZero = PyErrorKind::ZeroDivision;
inline constexpr auto kOverflow = PyErrorKind::Overflow;
inline constexpr auto kType = PyErrorKind::Type;
inline constexpr auto kUnsupported = PyErrorKind::Unsupported;
// This is the message text only, not the size at which results are refused: the power tests accept
// 3 ** 4194304, which is far wider than 64 bits.
inline constexpr const char* kTooBig = "an integer beyond 64 bits";

// Puts the type name before the repr, so a failure message tells an int 1 from a float 1.0.
inline std::string show(const PyResult& r) {
  if (r.ok()) return std::string(value_type_name(*r)) + " " + value_repr(*r);
  return error_kind_name(r.error());
}

// The kind is tested before the value is read, and && stops at the first failure, so as_int is
// reached only for a successful int result. The other value checks use the same order.
inline ::testing::AssertionResult IsInt(const PyResult& r, std::int64_t v) {
  if (r.ok() && r->is_int() && r->as_int() == v) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got " << show(r) << ", want int " << v;
}
inline ::testing::AssertionResult IsBool(const PyResult& r, bool v) {
  if (r.ok() && r->is_bool() && r->as_bool() == v) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got " << show(r) << ", want bool " << v;
}
// Pins the payload and not just the number: 2 ** 64 must come back as a BigInt, while a result
// that fits in 64 bits is checked with IsInt.
inline ::testing::AssertionResult IsBig(const PyResult& r, const mpz_class& v) {
  if (r.ok() && r->is_bigint() && r->as_bigint() == v) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got " << show(r) << ", want BigInt " << v.get_str();
}
// Bit for bit: the sign of a zero counts, any NaN matches NaN.
inline bool same_double(double a, double b) {
  // A NaN matches only another NaN. Past this line neither side is NaN, so the bits differ exactly
  // when the numbers differ or when two zeros differ in sign.
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}
inline ::testing::AssertionResult IsFloat(const PyResult& r, double v) {
  if (r.ok() && r->is_float() && same_double(r->as_float(), v)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got " << show(r) << ", want float " << v;
}
inline ::testing::AssertionResult IsComplex(const PyResult& r, double re, double im) {
  if (r.ok() && r->is_complex() && same_double(r->complex_re(), re) && same_double(r->complex_im(), im))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got " << show(r) << ", want complex (" << re << ", " << im << ")";
}
// The expected pair may be written unreduced. The result must still be a Fraction, so a whole
// value such as 2/1 does not pass as an int.
inline ::testing::AssertionResult IsFraction(const PyResult& r, long n, long d) {
  mpq_class q(n, d);
  q.canonicalize();
  if (r.ok() && r->is_fraction() && r->as_fraction() == q) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got " << show(r) << ", want Fraction " << q.get_str();
}
// The message is always compared. Leaving it out demands an empty message; it does not mean that
// any message will do.
inline ::testing::AssertionResult IsErr(const PyResult& r, PyErrorKind kind, const std::string& message = "") {
  if (!r.ok() && r.error().kind == kind && r.error().message == message) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got " << show(r) << ", want " << error_kind_label(kind) << " \""
                                       << message << "\"";
}

// Lifts any work limit a test left behind.
class WorkLimitReset : public ::testing::Test {
 protected:
  // The limit and the hit flag are globals that outlive a test, and gtest runs TearDown even after
  // a failed ASSERT. WORK_COUNT is not reset, so tests must measure differences from a starting
  // value.
  void TearDown() override {
    WORK_LIMIT = WORK_UNLIMITED;
    WORK_LIMIT_HIT = false;
  }
};

}  // namespace ov::testing
