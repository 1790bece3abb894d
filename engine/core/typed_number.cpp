#include "engine/core/typed_number.h"

#include <gmpxx.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "engine/base/num.h"

namespace ov {
namespace {

// A step that rounds marks the reading inexact.
void note(int ternary, bool& inexact) { inexact = inexact || ternary != 0; }

// A decimal read at `bits` bits. A plain whole number below 2^64 (a count,
// a unit's "3600") is set exactly where the bits hold it, as the reading of
// its digits would set it.
MpFloat decimal_at(std::string_view text, std::uint64_t bits, bool& inexact) {
  MpFloat r(bits);
  unsigned long whole = 0;
  const char* const last = text.data() + text.size();
  if (const auto [end, ec] = std::from_chars(text.data(), last, whole);
      !text.empty() && ec == std::errc() && end == last && bits >= 64) {
    mpfr_set_ui(r.raw(), whole, MPFR_RNDN);
    return r;
  }
  std::string s(text);
  char* end = nullptr;
  note(mpfr_strtofr(r.raw(), s.c_str(), &end, 10, MPFR_RNDN), inexact);
  if (end != s.c_str() + s.size()) mpfr_set_nan(r.raw());
  return r;
}

// A plain decimal as sign, digits and a power of ten: -12.5e3 is -125 and 2.
struct DecimalParts {
  mpz_class digits;
  std::int64_t ten = 0;
};

std::optional<DecimalParts> decimal_parts(std::string_view t) {
  DecimalParts out;
  bool negative = false;
  std::size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
  std::string digits;
  std::int64_t shift = 0;
  bool fraction = false;
  for (; i < t.size() && t[i] != 'e' && t[i] != 'E'; ++i) {
    if (t[i] == '.') {
      fraction = true;
      continue;
    }
    digits += t[i];
    if (fraction) --shift;
  }
  if (digits.empty()) return std::nullopt;
  std::int64_t exponent = 0;
  if (i < t.size()) {
    std::string_view e = t.substr(i + 1);
    bool minus = false;
    if (!e.empty() && (e.front() == '+' || e.front() == '-')) {
      minus = e.front() == '-';
      e.remove_prefix(1);
    }
    for (const char c : e) {
      if (exponent > std::numeric_limits<std::int64_t>::max() / 20) return std::nullopt;
      exponent = exponent * 10 + (c - '0');
    }
    if (minus) exponent = -exponent;
  }
  if (out.digits.set_str(digits, 10) != 0) return std::nullopt;
  if (negative) out.digits = -out.digits;
  out.ten = exponent + shift;
  return out;
}

// The number of units less whole multiples of two turns, exactly, where it
// holds at least 10^9 units; none otherwise (it is read as typed). Two
// turns of the number's sign are kept beyond the remainder, so that the
// angle still reads as more than a turn: a check of a range within a turn
// (a polar angle's [0, 180] degrees) refuses it as it refuses the number
// typed, and the sine of either is one.
// A remainder r in [0, two turns) of an angle of many turns, as r plus two
// turns, or for a negative angle r less four: a number of the angle's sign
// beyond two turns, with its sine.
mpq_class beyond_a_turn(const mpq_class& r, const mpz_class& two_turns, bool negative) {
  return negative ? mpq_class(r - 2 * mpq_class(two_turns)) : mpq_class(r + mpq_class(two_turns));
}

// The decimal of an angle of many turns (typed_number.h), as its parts; none
// for any other number.
std::optional<DecimalParts> many_turns(std::string_view number, std::uint16_t two_turns) {
  if (two_turns == 0 || fewer_digits_than_many_turns(number)) return std::nullopt;
  auto parts = decimal_parts(number);
  if (!parts || mpz_sgn(parts->digits.get_mpz_t()) == 0) return std::nullopt;
  const std::int64_t size = static_cast<std::int64_t>(mpz_sizeinbase(parts->digits.get_mpz_t(), 10)) + parts->ten;
  if (size < kManyTurnsDigits) return std::nullopt;
  return parts;
}

std::optional<mpq_class> less_whole_turns(std::string_view number, std::uint16_t two_turns) {
  auto parts = many_turns(number, two_turns);
  if (!parts) return std::nullopt;
  const mpz_class turn(two_turns);
  if (parts->ten >= 0) {
    mpz_class r, ten(10), power(static_cast<unsigned long>(parts->ten));
    mpz_powm(r.get_mpz_t(), ten.get_mpz_t(), power.get_mpz_t(), turn.get_mpz_t());
    r *= parts->digits;
    mpz_fdiv_r(r.get_mpz_t(), r.get_mpz_t(), turn.get_mpz_t());
    return beyond_a_turn(mpq_class(r), turn, mpz_sgn(parts->digits.get_mpz_t()) < 0);
  }
  mpz_class scale;
  mpz_ui_pow_ui(scale.get_mpz_t(), 10, static_cast<unsigned long>(-parts->ten));
  mpz_class modulus = turn * scale, r;
  mpz_fdiv_r(r.get_mpz_t(), parts->digits.get_mpz_t(), modulus.get_mpz_t());
  mpq_class q(r, scale);
  q.canonicalize();
  return beyond_a_turn(q, turn, mpz_sgn(parts->digits.get_mpz_t()) < 0);
}

MpFloat rational_at(const mpq_class& q, std::uint64_t bits, bool& inexact) {
  MpFloat r(bits);
  note(mpfr_set_q(r.raw(), q.get_mpq_t(), MPFR_RNDN), inexact);
  return r;
}

// x^(power) in place.
void raise_to(MpFloat& x, Rational power, bool& inexact) {
  if (power.num == 1 && power.den == 1) return;
  note(mpfr_pow_si(x.raw(), x.raw(), power.num, MPFR_RNDN), inexact);
  if (power.den != 1) note(mpfr_rootn_ui(x.raw(), x.raw(), static_cast<unsigned long>(power.den), MPFR_RNDN), inexact);
}

// 10^n or 10^-n of a prefix's n (at most 27) from 5^n, below 2^63, where
// the bits hold 63 bits: 10^n is 5^n times 2^n, exactly; 10^-n is 1 / 5^n
// rounded once, times 2^-n exactly, which is 1 / 10^n rounded once. False
// for any other.
bool prefix_power_of_ten(MpFloat& ten, unsigned long n, bool negative, bool& inexact) {
  if (n > 27 || mpfr_get_prec(ten.raw()) < 64) return false;
  unsigned long five = 1;
  for (unsigned long i = 0; i < n; ++i) five *= 5;
  if (!negative) {
    mpfr_set_ui_2exp(ten.raw(), five, static_cast<mpfr_exp_t>(n), MPFR_RNDN);
    return true;
  }
  mpfr_set_ui(ten.raw(), 1, MPFR_RNDN);
  note(mpfr_div_ui(ten.raw(), ten.raw(), five, MPFR_RNDN), inexact);
  mpfr_div_2ui(ten.raw(), ten.raw(), n, MPFR_RNDN);
  return true;
}

// 10^power at `bits` bits, rounded once. A whole power whose 10^|power|
// the bits hold exactly (a prefix's) is that whole number, or one divided
// by it: the same rounding as the general power's, at a fraction of its
// cost.
MpFloat power_of_ten(Rational power, std::uint64_t bits, bool& inexact) {
  MpFloat ten(bits);
  if (power.den == 1 && power.num >= -64 && power.num <= 64) {
    const unsigned long n = static_cast<unsigned long>(power.num < 0 ? -power.num : power.num);
    if (prefix_power_of_ten(ten, n, power.num < 0, inexact)) return ten;
    if (mpfr_ui_pow_ui(ten.raw(), 10, n, MPFR_RNDN) == 0) {
      if (power.num < 0) note(mpfr_ui_div(ten.raw(), 1, ten.raw(), MPFR_RNDN), inexact);
      return ten;
    }
  }
  mpfr_set_ui(ten.raw(), 10, MPFR_RNDN);
  raise_to(ten, power, inexact);
  return ten;
}

// A product of numbers of one precision: while it is exactly one, the next
// factor is taken as it is, as their product is; after, multiplied in.
class Product {
 public:
  // One at `bits` bits, or a first factor.
  explicit Product(std::uint64_t bits) : x_(bits), one_(true) { mpfr_set_ui(x_.raw(), 1, MPFR_RNDN); }
  explicit Product(MpFloat first)
      : x_(std::move(first)), one_(mpfr_regular_p(x_.raw()) && mpfr_cmp_ui(x_.raw(), 1) == 0) {}
  void times(MpFloat factor, bool& inexact) {
    if (one_ && mpfr_get_prec(factor.raw()) == mpfr_get_prec(x_.raw()))
      x_ = std::move(factor);
    else
      note(mpfr_mul(x_.raw(), x_.raw(), factor.raw(), MPFR_RNDN), inexact);
    one_ = false;
  }
  MpFloat take() { return std::move(x_); }

 private:
  MpFloat x_;
  bool one_;
};

// The unit's factor at `bits` bits.
MpFloat factor_at(const ExactFactor& f, std::uint64_t bits, bool& inexact) {
  Product x(bits);
  for (std::size_t i = 0; i < f.count; ++i) {
    MpFloat part = decimal_at(f.parts[i].decimal, bits, inexact);
    raise_to(part, f.parts[i].power.rational(), inexact);
    x.times(std::move(part), inexact);
  }
  if (f.ten.num != 0) x.times(power_of_ten(f.ten.rational(), bits, inexact), inexact);
  if (f.pi.num != 0) {
    MpFloat pi = mp_const_pi(bits);
    inexact = true;
    raise_to(pi, f.pi.rational(), inexact);
    x.times(std::move(pi), inexact);
  }
  return x.take();
}

// How many bits a sum of a and b lost to cancellation: the exponent of the
// larger operand above the sum's.
long cancelled_bits(const MpFloat& a, const MpFloat& b, const MpFloat& sum) {
  if (!mpfr_regular_p(sum.raw())) return mpfr_zero_p(sum.raw()) ? std::numeric_limits<long>::max() : 0;
  long top = std::numeric_limits<long>::min();
  if (mpfr_regular_p(a.raw())) top = std::max<long>(top, mpfr_get_exp(a.raw()));
  if (mpfr_regular_p(b.raw())) top = std::max<long>(top, mpfr_get_exp(b.raw()));
  return std::max<long>(0, top - mpfr_get_exp(sum.raw()));
}

// The typed number with `guard` bits beyond `bits` on every step.
struct Guarded {
  MpFloat value;
  bool inexact = false;
  long cancelled = 0;  // bits the offset's sum cancelled
};

Guarded read_guarded(const TypedNumber& t, std::uint64_t w) {
  Guarded g;
  if (auto turns = t.divisor.empty() ? less_whole_turns(t.number, t.two_turns) : std::nullopt)
    g.value = rational_at(*turns, w, g.inexact);
  else
    g.value = decimal_at(t.number, w, g.inexact);
  if (!t.divisor.empty()) {
    const MpFloat d = decimal_at(t.divisor, w, g.inexact);
    note(mpfr_div(g.value.raw(), g.value.raw(), d.raw(), MPFR_RNDN), g.inexact);
  }
  if (!t.factor.one()) {
    // One of a unit ("1 us") is its factor.
    Product value(std::move(g.value));
    value.times(factor_at(t.factor, w, g.inexact), g.inexact);
    g.value = value.take();
  }
  if (t.offset) {
    const MpFloat offset = decimal_at(t.offset, w, g.inexact);
    MpFloat sum(w);
    note(mpfr_add(sum.raw(), g.value.raw(), offset.raw(), MPFR_RNDN), g.inexact);
    g.cancelled = cancelled_bits(g.value, offset, sum);
    g.value = std::move(sum);
  }
  return g;
}

// A number typed in an offset unit plus the unit's offset, exactly, as one
// decimal ("-273.15" and "273.15" give "0e-2"): an offset unit's factor is
// one (it takes no prefix, power or other unit), so that the sum of the two
// decimals is the SI value. Made only where the two are within a few powers
// of ten of each other, the one place where their sum can cancel; none
// elsewhere, and for a number that is no such plain sum.
std::optional<std::string> offset_sum(const TypedNumber& t) {
  if (!t.offset || !t.divisor.empty() || !t.factor.one() || t.two_turns != 0) return std::nullopt;
  auto a = decimal_parts(t.number);
  auto b = decimal_parts(t.offset);
  if (!a || !b || mpz_sgn(a->digits.get_mpz_t()) == 0) return std::nullopt;
  const auto lead = [](const DecimalParts& d) {
    return static_cast<std::int64_t>(mpz_sizeinbase(d.digits.get_mpz_t(), 10)) + d.ten;
  };
  if (std::abs(lead(*a) - lead(*b)) > 2) return std::nullopt;
  if (a->ten < b->ten) std::swap(a, b);
  mpz_class scale;
  mpz_ui_pow_ui(scale.get_mpz_t(), 10, static_cast<unsigned long>(a->ten - b->ten));
  const mpz_class sum = a->digits * scale + b->digits;
  char exponent[24];
  const auto end = std::to_chars(exponent, exponent + sizeof exponent, b->ten).ptr;
  return sum.get_str() + "e" + std::string(exponent, end);
}

// The SI value of a number typed with a unit whose factor is a fraction (no
// power of pi, no root, no offset) and of at most kFractionDigits digits and
// powers of ten in all: number / divisor times the factor, exactly; none for
// any other.
constexpr std::int64_t kFractionDigits = 2000;
std::optional<mpq_class> exact_fraction(const TypedNumber& t) {
  const ExactFactor& f = t.factor;
  if (t.offset || t.two_turns != 0 || f.pi.num != 0 || f.ten.den != 1) return std::nullopt;
  std::int64_t size = std::abs(std::int64_t{f.ten.num});
  mpq_class q(1);
  // q times decimal^power; false where the decimal is not one, is a zero
  // divided by, or the digits pass kFractionDigits.
  const auto times = [&](std::string_view decimal, long power) {
    const std::optional<DecimalParts> d = decimal_parts(decimal);
    if (!d || (mpz_sgn(d->digits.get_mpz_t()) == 0 && power < 0)) return false;
    size += (static_cast<std::int64_t>(mpz_sizeinbase(d->digits.get_mpz_t(), 10)) + std::abs(d->ten)) * std::abs(power);
    if (size > kFractionDigits) return false;
    mpz_class ten;
    mpz_ui_pow_ui(ten.get_mpz_t(), 10, static_cast<unsigned long>(std::abs(d->ten)));
    mpq_class x = d->ten >= 0 ? mpq_class(d->digits * ten) : mpq_class(d->digits, ten);
    x.canonicalize();
    for (long i = 0; i < std::abs(power); ++i) q = power > 0 ? mpq_class(q * x) : mpq_class(q / x);
    return true;
  };
  if (!times(t.number, 1) || (!t.divisor.empty() && !times(t.divisor, -1))) return std::nullopt;
  for (std::size_t i = 0; i < f.count; ++i) {
    if (f.parts[i].power.den != 1 || !times(f.parts[i].decimal, f.parts[i].power.num)) return std::nullopt;
  }
  if (f.ten.num != 0 && !times("10", f.ten.num)) return std::nullopt;
  return q;
}

// Whether a guarded reading may be a number of `bits` bits exactly, its
// inexact steps aside: it lies within 2^-40 units of one (1079252848.8 km/h
// read through 1 / 3.6 is 299792458 m/s).
bool near_bits(const MpFloat& guarded, const MpFloat& rounded) {
  if (!mpfr_regular_p(rounded.raw())) return false;
  const mpfr_prec_t w = mpfr_get_prec(guarded.raw()), bits = mpfr_get_prec(rounded.raw());
  if (w - bits == GMP_NUMB_BITS && bits % GMP_NUMB_BITS == 0) {
    // The guard bits are the lowest limb of the guarded digits, a unit of
    // the bits 2^64 of it: within 2^24 of a whole number of units.
    constexpr mp_limb_t kNear = mp_limb_t{1} << 24;
    const mp_limb_t guard = guarded.raw()->_mpfr_d[0];
    return guard < kNear || guard > ~mp_limb_t{0} - kNear;
  }
  MpFloat d(w);
  mpfr_sub(d.raw(), guarded.raw(), rounded.raw(), MPFR_RNDN);
  return mpfr_zero_p(d.raw()) ||
         mpfr_get_exp(d.raw()) < mpfr_get_exp(rounded.raw()) - static_cast<long>(mpfr_get_prec(rounded.raw())) - 40;
}

// The guard bits of a reading: its inexact steps, a dozen at most, then stay
// below a unit of the last place kept.
constexpr std::uint64_t kGuardBits = 64;
// The most bits a temperature's offset may cancel before the reading is
// repeated with that many more guard bits.
constexpr long kCancelledBits = 32;

}  // namespace

TypedNumber::Read TypedNumber::read(std::uint64_t bits) const {
  // A sum with an offset, read exactly and rounded once: a zero is the
  // number's own ("-273.15 degC" is 0 K), not what the rounding of its
  // parts left.
  if (const std::optional<std::string> sum = offset_sum(*this)) {
    bool inexact = false;
    MpFloat value = decimal_at(*sum, bits, inexact);
    return Read{std::move(value), inexact ? 1.0 : 0.0};
  }
  std::uint64_t w = bits + kGuardBits;
  Guarded g = read_guarded(*this, w);
  if (g.cancelled > kCancelledBits && g.cancelled != std::numeric_limits<long>::max()) {
    w += static_cast<std::uint64_t>(g.cancelled);
    g = read_guarded(*this, w);
  }
  Read r{MpFloat(bits), 0};
  const int last = mpfr_set(r.value.raw(), g.value.raw(), MPFR_RNDN);
  // Each guarded step is within 2^-w of its result: a dozen of them, and
  // the cancellation of an offset, stay below 2^-40 units of 2^-bits.
  r.error = (last != 0 ? 1.0 : 0.0) + (g.inexact ? 0x1p-40 : 0.0);
  // A number whose inexact steps may have hidden that the bits hold it
  // exactly is made exactly where it is a short fraction: a speed typed as c
  // in km/h is c, and a decision against c is exact.
  if (g.inexact && near_bits(g.value, r.value)) {
    if (const std::optional<mpq_class> q = fraction())
      r.error = mpfr_set_q(r.value.raw(), q->get_mpq_t(), MPFR_RNDN) != 0 ? 1.0 : 0.0;
  }
  // Without an offset a zero is the typed number's own (a whole number of
  // turns less its turns): the inexact factor it was multiplied by changed
  // nothing of it.
  if (!offset && mpfr_zero_p(g.value.raw())) r.error = 0;
  // A sum that came out zero from inexact steps is zero within their
  // rounding of the offset: an absolute bound.
  if (g.inexact && offset && mpfr_zero_p(g.value.raw())) {
    bool ignored = false;
    const MpFloat o = decimal_at(offset, 64, ignored);
    r.error = std::ldexp(1.0, static_cast<int>(mpfr_get_exp(o.raw())) + 2 - static_cast<int>(w - bits));
  }
  return r;
}

std::optional<mpq_class> TypedNumber::fraction() const { return exact_fraction(*this); }

std::optional<mpq_class> TypedNumber::within_two_turns() const {
  if (!divisor.empty()) return std::nullopt;
  return less_whole_turns(number, two_turns);
}

bool TypedNumber::drops_many_turns() const { return many_turns(number, two_turns).has_value(); }

bool TypedNumber::zero() const {
  for (const char c : number) {
    if (c == 'e' || c == 'E') break;
    if (c >= '1' && c <= '9') return false;
  }
  return true;
}

bool decimal_is_double(std::string_view decimal) {
  bool exact = false;
  return parse_decimal(decimal, exact) && exact;
}

bool decimal_is_whole(std::string_view decimal) {
  // Without an exponent, where every place after the point is a zero ("4",
  // "4.0"): at a glance.
  if (decimal.find_first_of("eE") == std::string_view::npos) {
    const std::size_t point = decimal.find('.');
    if (point == std::string_view::npos) return true;
    const std::string_view places = decimal.substr(point + 1);
    if (std::all_of(places.begin(), places.end(), [](char c) { return c == '0'; })) return true;
  }
  auto parts = decimal_parts(decimal);
  if (!parts) return false;
  if (parts->ten >= 0 || mpz_sgn(parts->digits.get_mpz_t()) == 0) return true;
  if (-parts->ten > static_cast<std::int64_t>(mpz_sizeinbase(parts->digits.get_mpz_t(), 10))) return false;
  mpz_class scale;
  mpz_ui_pow_ui(scale.get_mpz_t(), 10, static_cast<unsigned long>(-parts->ten));
  return mpz_divisible_p(parts->digits.get_mpz_t(), scale.get_mpz_t()) != 0;
}

bool beyond_multiprecision(const TypedNumber& typed) {
  if (typed.zero()) return false;
  // The number itself, its whole turns kept: an angle of a whole number of
  // turns reads as 0, which is no underflow.
  TypedNumber whole = typed;
  whole.two_turns = 0;
  const TypedNumber::Read x = whole.read(64);
  // A sum with an offset that is exactly zero is a value ("-273.15 degC");
  // any other zero is what no multiprecision number holds.
  if (mpfr_zero_p(x.value.raw())) return !typed.offset || x.error != 0;
  return mpfr_inf_p(x.value.raw());
}

namespace {

// The most bits a number is read with to find the double nearest it: a
// reading still that close to halfway between two doubles is taken as it
// stands (only an exact tie read through an inexact step comes this far).
constexpr std::uint64_t kMostRoundingBits = 8192;

// The double nearest the number of a reading, where every number its bound
// allows rounds to the same double; none where the bound straddles a
// rounding boundary.
std::optional<double> settled_double(const TypedNumber::Read& r) {
  if (r.error == 0 || !mpfr_regular_p(r.value.raw())) {
    if (r.error != 0 && mpfr_zero_p(r.value.raw())) return std::nullopt;
    return mpfr_get_d(r.value.raw(), MPFR_RNDN);
  }
  // The bound is within ceil(error) units of the reading's last place.
  if (!(r.error < 1e6)) return std::nullopt;
  MpFloat lo = r.value, hi = r.value;
  for (double k = 0; k < r.error; ++k) {
    mpfr_nextbelow(lo.raw());
    mpfr_nextabove(hi.raw());
  }
  const double a = mpfr_get_d(lo.raw(), MPFR_RNDN), b = mpfr_get_d(hi.raw(), MPFR_RNDN);
  if (a != b || std::signbit(a) != std::signbit(b)) return std::nullopt;
  return a;
}

}  // namespace

double rounded_once(const TypedNumber& typed) {
  for (std::uint64_t bits = kTypedBits;; bits *= 2) {
    const TypedNumber::Read r = typed.read(bits);
    if (const std::optional<double> x = settled_double(r)) return *x;
    if (bits >= kMostRoundingBits) return mpfr_get_d(r.value.raw(), MPFR_RNDN);
  }
}

}  // namespace ov
