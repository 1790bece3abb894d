#include "brellan/shared/exact_values.h"

#include <gmpxx.h>
#include <mpfr.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <optional>
#include <utility>

#include "engine/core/typed_number.h"
#include "engine/mp/mpfloat.h"

namespace brellan::exact_values {

namespace {

// A number the run knows exactly, by the address of its multiprecision
// number: an input read from its typed decimal (its fraction found when a
// step first asks for it), or a step's result. The table holds each number
// it notes, so that no other number takes its address while it is noted.
struct Known {
  ov::Value number;
  const ov::TypedNumber* typed = nullptr;
  std::optional<mpq_class> exact;
  bool looked = false;  // whether `exact` of a typed input was sought
};
// Inputs first; a body's steps fill the rest, and the steps beyond it are
// taken as the run makes them.
constexpr std::size_t kMostKnown = 64;
thread_local std::array<Known, kMostKnown> known;
thread_local std::size_t noted = 0;
thread_local std::size_t inputs = 0;  // the inputs noted, first

// A fraction longer than this (numerator and denominator, in bits) is not
// kept: a chain of quotients of long inputs would grow without end.
constexpr std::size_t kLongestFraction = std::size_t{1} << 16;

Known* known_of(const ov::Value& v) {
  if (!v.is_mpf()) return nullptr;
  for (std::size_t i = 0; i < noted; ++i)
    if (&known[i].number.mpf() == &v.mpf()) return &known[i];
  return nullptr;
}

// The exact value of a number of bound zero: a finite double, a whole
// number, a fraction, or a multiprecision number.
std::optional<mpq_class> value_of(const ov::Value& v) {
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
    // (A number far beyond the doubles, 2^-2147483000, is no short fraction.)
    const mpfr_exp_t size = mpfr_get_exp(m);
    if (size > static_cast<mpfr_exp_t>(kLongestFraction) || size < -static_cast<mpfr_exp_t>(kLongestFraction))
      return std::nullopt;
    mpz_class z;
    const mpfr_exp_t e = mpfr_get_z_2exp(z.get_mpz_t(), m);
    mpq_class q(z);
    if (e >= 0) mpq_mul_2exp(q.get_mpq_t(), q.get_mpq_t(), static_cast<mp_bitcnt_t>(e));
    else mpq_div_2exp(q.get_mpq_t(), q.get_mpq_t(), static_cast<mp_bitcnt_t>(-e));
    return q;
  }
  return ov::value_to_ratio(v);
}

// An operand as a step finds it: noted, or of bound zero, or neither.
struct Operand {
  const ov::Value& v;
  Known* known;
  bool exact;  // noted or of bound zero: its exact value may be sought
};
Operand operand(const ov::Value& v, bound::Radius e) {
  Known* k = known_of(v);
  return {v, k, k != nullptr || e.zero()};
}

// The exact value of such an operand: that noted of it, or its number.
std::optional<mpq_class> exact_of(const Operand& x) {
  if (Known* k = x.known) {
    if (k->typed && !k->looked) {
      k->exact = k->typed->fraction();
      k->looked = true;
    }
    return k->exact;
  }
  return value_of(x.v);
}

// The exact values of a and b, where both are known exactly; none
// otherwise (neither fraction sought unless both may be).
std::optional<std::pair<mpq_class, mpq_class>> exact_pair(const ov::Value& a, bound::Radius ea, const ov::Value& b,
                                                          bound::Radius eb) {
  const Operand x = operand(a, ea);
  if (!x.exact) return std::nullopt;
  const Operand y = operand(b, eb);
  if (!y.exact) return std::nullopt;
  std::optional<mpq_class> p = exact_of(x);
  if (!p) return std::nullopt;
  std::optional<mpq_class> q = exact_of(y);
  if (!q) return std::nullopt;
  return std::pair<mpq_class, mpq_class>(std::move(*p), std::move(*q));
}

bool worth_keeping(const mpq_class& q) {
  return mpz_sizeinbase(q.get_num_mpz_t(), 2) + mpz_sizeinbase(q.get_den_mpz_t(), 2) <= kLongestFraction;
}

std::optional<mpq_class> exact_step(Step step, const mpq_class& x, const mpq_class& y) {
  switch (step) {
    case Step::Sum: return mpq_class(x + y);
    case Step::Difference: return mpq_class(x - y);
    case Step::Product: return mpq_class(x * y);
    case Step::Quotient:
      if (sgn(y) == 0) return std::nullopt;
      return mpq_class(x / y);
  }
  return std::nullopt;
}

}  // namespace

void clear() noexcept {
  for (std::size_t i = 0; i < noted; ++i) known[i] = Known{};
  noted = 0;
  inputs = 0;
}

void forget_steps() noexcept {
  for (std::size_t i = inputs; i < noted; ++i) known[i] = Known{};
  noted = inputs;
}

void note(const ov::Value& read, const ov::TypedNumber& typed) {
  if (!read.is_mpf() || noted == kMostKnown) return;
  known[noted++] = Known{read, &typed, std::nullopt, false};
  inputs = noted;
}

namespace {

// q rounded once to `bits`, and noted where the rounding is not exact (an
// exact result's bound is zero, which tells it exact to the next step).
std::optional<Rounded> noted_rounding(mpq_class q, std::uint64_t bits) {
  if (!worth_keeping(q)) return std::nullopt;
  ov::MpFloat m(bits);
  const bool exact = mpfr_set_q(m.raw(), q.get_mpq_t(), MPFR_RNDN) == 0;
  if (!mpfr_number_p(m.raw())) return std::nullopt;
  Rounded r{ov::mpf_value(std::move(m)), exact};
  if (!exact && noted < kMostKnown) known[noted++] = Known{r.value, nullptr, std::move(q), true};
  return r;
}

}  // namespace

std::optional<Rounded> rational(Step step, const ov::Value& a, bound::Radius ea, const ov::Value& b,
                                bound::Radius eb, std::uint64_t bits) {
  const std::optional<std::pair<mpq_class, mpq_class>> xy = exact_pair(a, ea, b, eb);
  if (!xy) return std::nullopt;
  std::optional<mpq_class> q = exact_step(step, xy->first, xy->second);
  if (!q) return std::nullopt;
  return noted_rounding(std::move(*q), bits);
}

void negated(const ov::Value& a, bound::Radius ea, const ov::Value& r) {
  if (!r.is_mpf() || noted == kMostKnown) return;
  const Operand x = operand(a, ea);
  if (!x.exact) return;
  if (const std::optional<mpq_class> q = exact_of(x)) known[noted++] = Known{r, nullptr, mpq_class(-*q), true};
}

bool Sum::add(const ov::Value& x, bound::Radius e) {
  if (!known_) return false;
  const Operand o = operand(x, e);
  const std::optional<mpq_class> q = o.exact ? exact_of(o) : std::nullopt;
  known_ = q.has_value();
  if (q) total_ += *q;
  return known_;
}

std::optional<Rounded> Sum::rounded(std::uint64_t bits) {
  if (!known_) return std::nullopt;
  return noted_rounding(total_, bits);
}

std::optional<int> order(const ov::Value& a, bound::Radius ea, const ov::Value& b, bound::Radius eb) {
  const std::optional<std::pair<mpq_class, mpq_class>> xy = exact_pair(a, ea, b, eb);
  if (!xy) return std::nullopt;
  const int c = cmp(xy->first, xy->second);
  return (c > 0) - (c < 0);
}

}  // namespace brellan::exact_values
