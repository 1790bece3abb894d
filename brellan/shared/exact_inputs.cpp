#include "brellan/shared/exact_inputs.h"

#include <gmpxx.h>
#include <mpfr.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <optional>

#include "engine/core/typed_number.h"
#include "engine/mp/mpfloat.h"

namespace brellan::exact_inputs {

namespace {

// A run's readings, by the address of the number read (its arguments live
// for the whole run, so that no other number takes an address while it is
// noted).
struct Reading {
  const ov::MpFloat* read = nullptr;
  const ov::TypedNumber* typed = nullptr;
};
constexpr std::size_t kMostReadings = 16;
thread_local std::array<Reading, kMostReadings> readings;
thread_local std::size_t noted = 0;

const ov::TypedNumber* typed_of(const ov::Value& v) {
  if (!v.is_mpf()) return nullptr;
  for (std::size_t i = 0; i < noted; ++i)
    if (readings[i].read == &v.mpf()) return readings[i].typed;
  return nullptr;
}

// The exact value of an exact number: a finite double, a whole number, a
// fraction, or a multiprecision number.
std::optional<mpq_class> exact_value(const ov::Value& v) {
  if (v.is_float()) {
    if (!std::isfinite(v.as_float())) return std::nullopt;
    mpq_class q;
    mpq_set_d(q.get_mpq_t(), v.as_float());
    return q;
  }
  if (v.is_mpf()) {
    const mpfr_srcptr m = v.mpf().raw();
    if (!mpfr_number_p(m)) return std::nullopt;
    if (mpfr_zero_p(m)) return mpq_class(0);
    mpz_class z;
    const mpfr_exp_t e = mpfr_get_z_2exp(z.get_mpz_t(), m);
    mpq_class q(z);
    if (e >= 0) mpq_mul_2exp(q.get_mpq_t(), q.get_mpq_t(), static_cast<mp_bitcnt_t>(e));
    else mpq_div_2exp(q.get_mpq_t(), q.get_mpq_t(), static_cast<mp_bitcnt_t>(-e));
    return q;
  }
  return ov::value_to_ratio(v);
}

// The exact value of an operand whose number is `read`: its typed number's
// where it is a reading noted, the number read where its bound is zero.
std::optional<mpq_class> exact_of(const ov::Value& v, bound::Radius e, const std::optional<mpq_class>& read) {
  if (const ov::TypedNumber* typed = typed_of(v)) return typed->fraction();
  if (e.zero()) return read;
  return std::nullopt;
}

}  // namespace

void clear() noexcept { noted = 0; }

void note(const ov::Value& read, const ov::TypedNumber& typed) {
  if (!read.is_mpf() || noted == kMostReadings) return;
  readings[noted++] = {&read.mpf(), &typed};
}

bool order_kept(const ov::Value& a, bound::Radius ea, const ov::Value& b, bound::Radius eb) {
  if (noted == 0) return false;
  const std::optional<mpq_class> ra = exact_value(a), rb = exact_value(b);
  if (!ra || !rb) return false;
  const std::optional<mpq_class> x = exact_of(a, ea, ra), y = exact_of(b, eb, rb);
  if (!x || !y) return false;
  const auto sign = [](int c) { return (c > 0) - (c < 0); };
  return sign(cmp(*x, *y)) == sign(cmp(*ra, *rb));
}

bool equal_difference(const ov::Value& a, const ov::Value& b, const ov::Value& r) {
  if (noted == 0 || !r.is_mpf() || !mpfr_zero_p(r.mpf().raw())) return false;
  const ov::TypedNumber *x = typed_of(a), *y = typed_of(b);
  if (!x || !y) return false;
  const std::optional<mpq_class> p = x->fraction(), q = y->fraction();
  return p && q && *p == *q;
}

}  // namespace brellan::exact_inputs
