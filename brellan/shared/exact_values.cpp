#include "brellan/shared/exact_values.h"

#include <gmpxx.h>
#include <mpfr.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <optional>
#include <span>
#include <utility>

#include "engine/core/typed_number.h"
#include "engine/mp/mpfloat.h"

namespace brellan::exact_values {

constinit thread_local std::size_t detail::noted = 0;
constinit thread_local std::size_t detail::inputs = 0;

namespace {

// A number the run knows exactly, by the address of its multiprecision
// number: an input read from its typed decimal, or a step's result, kept as
// the step and its operands; its fraction is found when a decision first
// asks for it. The table holds each number it notes and each operand, so
// that no other number takes their addresses while they are noted.
enum class Kind : std::uint8_t { Input, Step, Negation, Fraction };
// An operand of a step, held, and whether its bound is zero.
struct Held {
  ov::Value v;
  bool zero_bound = false;  // exact by its bound (not noted)
};
struct Known {
  ov::Value number;
  Kind kind = Kind::Fraction;
  const ov::TypedNumber* typed = nullptr;  // of an input
  Step step = Step::Sum;                   // of a step
  Held a, b;                               // of a step (a alone of a negation)
  std::optional<mpq_class> exact;
  bool looked = false;  // whether `exact` was sought
};
// Inputs first; a body's steps fill the rest, and the steps beyond it are
// taken as the run makes them.
constexpr std::size_t kMostKnown = 64;
thread_local std::array<Known, kMostKnown> known;
using detail::inputs;
using detail::noted;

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

// Whether a step's operand may be known exactly: noted, or of bound zero.
bool may_be_exact(const ov::Value& v, bound::Radius e) { return e.zero() || known_of(v) != nullptr; }

std::optional<mpq_class> exact_of(Known& k);

// The exact value of an operand: that of its entry, or its number.
std::optional<mpq_class> exact_of(const ov::Value& v, bool zero_bound) {
  if (Known* k = known_of(v)) return exact_of(*k);
  if (zero_bound) return value_of(v);
  return std::nullopt;
}
std::optional<mpq_class> exact_of(const Held& x) { return exact_of(x.v, x.zero_bound); }

// The exact values of two operands, where both have one.
std::optional<std::pair<mpq_class, mpq_class>> exact_operands(const Held& a, const Held& b) {
  std::optional<mpq_class> x = exact_of(a);
  if (!x) return std::nullopt;
  std::optional<mpq_class> y = exact_of(b);
  if (!y) return std::nullopt;
  return std::pair<mpq_class, mpq_class>(std::move(*x), std::move(*y));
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

// The exact result of `step` of two operands, where both have exact values.
std::optional<mpq_class> exact_result(Step step, const Held& a, const Held& b) {
  const std::optional<std::pair<mpq_class, mpq_class>> xy = exact_operands(a, b);
  if (!xy) return std::nullopt;
  return exact_step(step, xy->first, xy->second);
}

// The exact value of an entry, found once (its operands were noted before
// it, and are found first).
std::optional<mpq_class> exact_of(Known& k) {
  if (k.looked) return k.exact;
  k.looked = true;
  switch (k.kind) {
    case Kind::Input: k.exact = k.typed->fraction(); break;
    case Kind::Negation:
      if (std::optional<mpq_class> x = exact_of(k.a)) k.exact = mpq_class(-*x);
      break;
    case Kind::Step:
      if (std::optional<mpq_class> q = exact_result(k.step, k.a, k.b); q && worth_keeping(*q)) k.exact = std::move(q);
      break;
    case Kind::Fraction: break;
  }
  return k.exact;
}

// The exponent of a number's highest bit (its size); none for a zero or
// any number not real.
std::optional<long> size_of(const ov::Value& v) {
  if (v.is_mpf()) {
    const mpfr_srcptr m = v.mpf().raw();
    if (!mpfr_regular_p(m)) return std::nullopt;
    return static_cast<long>(mpfr_get_exp(m));
  }
  if (v.is_float()) {
    if (v.as_float() == 0 || !std::isfinite(v.as_float())) return std::nullopt;
    return static_cast<long>(std::ilogb(v.as_float())) + 1;
  }
  if (v.is_int()) {
    if (v.as_int() == 0) return std::nullopt;
    const std::uint64_t n = v.as_int() < 0 ? 0 - static_cast<std::uint64_t>(v.as_int()) : static_cast<std::uint64_t>(v.as_int());
    return 64 - __builtin_clzll(n);
  }
  return std::nullopt;
}

// Whether a sum r of terms cancelled more than a few bits of the largest
// (or to zero): rounded as it is, it may hold nothing of the exact result,
// which may be an exact zero.
constexpr long kCancelledBits = 8;
bool cancelled(std::span<const bound::Operand> terms, const ov::Value& r) {
  std::optional<long> largest;
  for (const bound::Operand& t : terms)
    if (const std::optional<long> size = size_of(t.v); size && (!largest || *size > *largest)) largest = size;
  if (!largest) return false;
  const std::optional<long> size = size_of(r);
  return !size || *size < *largest - kCancelledBits;
}

}  // namespace

void detail::forget_from(std::size_t first) noexcept {
  for (std::size_t i = first; i < noted; ++i) known[i] = Known{};
  noted = first;
  inputs = std::min(inputs, first);
}

void note(const ov::Value& read, const ov::TypedNumber& typed) {
  if (!read.is_mpf() || noted == kMostKnown) return;
  Known& k = known[noted++];
  k.number = read;
  k.kind = Kind::Input;
  k.typed = &typed;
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
  if (!exact && noted < kMostKnown) {
    Known& k = known[noted++];
    k.number = r.value;
    k.exact = std::move(q);
    k.looked = true;
  }
  return r;
}

}  // namespace

std::optional<Rounded> rational(Step step, const ov::Value& a, bound::Radius ea, const ov::Value& b,
                                bound::Radius eb, const ov::Value& r, std::uint64_t bits) {
  if (!r.is_mpf() || !may_be_exact(a, ea) || !may_be_exact(b, eb)) return std::nullopt;
  const Held x{a, ea.zero()}, y{b, eb.zero()};
  const bool additive = step == Step::Sum || step == Step::Difference;
  if (additive && cancelled(std::array<bound::Operand, 2>{{{a, ea}, {b, eb}}}, r)) {
    std::optional<mpq_class> q = exact_result(step, x, y);
    if (!q) return std::nullopt;
    return noted_rounding(std::move(*q), bits);
  }
  if (noted < kMostKnown) {
    Known& k = known[noted++];
    k.number = r;
    k.kind = Kind::Step;
    k.step = step;
    k.a = x;
    k.b = y;
  }
  return std::nullopt;
}

void negated(const ov::Value& a, bound::Radius ea, const ov::Value& r) {
  if (!r.is_mpf() || noted == kMostKnown || !may_be_exact(a, ea)) return;
  Known& k = known[noted++];
  k.number = r;
  k.kind = Kind::Negation;
  k.a = {a, ea.zero()};
}

std::optional<Rounded> sum(std::span<const bound::Operand> terms, const ov::Value& r, std::uint64_t bits) {
  if (!r.is_mpf()) return std::nullopt;
  for (const bound::Operand& t : terms)
    if (!may_be_exact(t.v, t.e)) return std::nullopt;
  if (!cancelled(terms, r)) return std::nullopt;
  mpq_class total;
  for (const bound::Operand& t : terms) {
    const std::optional<mpq_class> q = exact_of(t.v, t.e.zero());
    if (!q) return std::nullopt;
    total += *q;
  }
  return noted_rounding(std::move(total), bits);
}

std::optional<int> order(const ov::Value& a, bound::Radius ea, const ov::Value& b, bound::Radius eb) {
  if (!may_be_exact(a, ea) || !may_be_exact(b, eb)) return std::nullopt;
  const std::optional<std::pair<mpq_class, mpq_class>> xy = exact_operands({a, ea.zero()}, {b, eb.zero()});
  if (!xy) return std::nullopt;
  const int c = cmp(xy->first, xy->second);
  return (c > 0) - (c < 0);
}

}  // namespace brellan::exact_values
