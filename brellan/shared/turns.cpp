#include "brellan/shared/turns.h"

#include <array>
#include <cstddef>
#include <limits>
#include <numeric>
#include <optional>
#include <string_view>

#include <gmpxx.h>

#include "engine/core/typed_number.h"

namespace brellan::turns {

namespace {

constexpr std::int64_t kMax32 = std::numeric_limits<std::int32_t>::max();

// A fraction on the way to a multiple: numerator and denominator (above 0)
// within 64 bits.
struct Fraction {
  std::int64_t num = 0;
  std::int64_t den = 1;
};

// f times n / d (d above 0), reduced only at the end (fitted); false where
// a part leaves 64 bits.
bool multiply(Fraction& f, std::int64_t n, std::int64_t d) {
  return !__builtin_mul_overflow(f.num, n, &f.num) && !__builtin_mul_overflow(f.den, d, &f.den);
}

// f times 10^k, for |k| up to 18.
bool scale_by_ten(Fraction& f, int k) {
  static constexpr std::array<std::int64_t, 19> kTens = [] {
    std::array<std::int64_t, 19> t{1};
    for (std::size_t i = 1; i < t.size(); ++i) t[i] = t[i - 1] * 10;
    return t;
  }();
  if (k > 18 || k < -18) return false;
  return k >= 0 ? multiply(f, kTens[k], 1) : multiply(f, 1, kTens[-k]);
}

// The digits of a plain decimal ("-12.5e-3") into f's numerator, and its
// power of ten; false beyond 18 significant digits or where the power of
// ten leaves the fraction's limit.
bool read_decimal(std::string_view text, Fraction& f) {
  std::size_t i = 0;
  const bool negative = i < text.size() && text[i] == '-';
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  std::int64_t digits = 0;
  int count = 0, power = 0;
  bool fraction = false, any = false;
  for (; i < text.size() && text[i] != 'e' && text[i] != 'E'; ++i) {
    if (text[i] == '.') {
      fraction = true;
      continue;
    }
    if (text[i] < '0' || text[i] > '9') return false;
    if (digits != 0 && ++count > 17) return false;
    digits = digits * 10 + (text[i] - '0');
    any = true;
    if (fraction) --power;
  }
  if (i < text.size()) {
    int exponent = 0;
    const std::string_view e = text.substr(i + 1);
    std::size_t j = 0;
    const bool down = j < e.size() && e[j] == '-';
    if (j < e.size() && (e[j] == '-' || e[j] == '+')) ++j;
    if (j == e.size()) return false;
    for (; j < e.size(); ++j) {
      if (e[j] < '0' || e[j] > '9' || exponent > 1000) return false;
      exponent = exponent * 10 + (e[j] - '0');
    }
    power += down ? -exponent : exponent;
  }
  f = {negative ? -digits : digits, 1};
  return any && (digits == 0 || scale_by_ten(f, power));
}

// f times a decimal to a whole power from -4 to 4.
bool multiply_by_power(Fraction& f, std::string_view decimal, int power) {
  Fraction d;
  if (power < -4 || power > 4 || !read_decimal(decimal, d) || d.num == 0) return false;
  // Its reciprocal d.den / d.num with the sign on top.
  const std::int64_t n = power > 0 ? d.num : (d.num < 0 ? -d.den : d.den);
  const std::int64_t m = power > 0 ? d.den : (d.num < 0 ? -d.num : d.num);
  for (int k = 0; k < (power < 0 ? -power : power); ++k)
    if (!multiply(f, n, m)) return false;
  return true;
}

// num / den (den not 0) in lowest terms; none where 32 bits do not hold it.
PiMultiple fitted(std::int64_t num, std::int64_t den) {
  if (den < 0) {
    if (num == std::numeric_limits<std::int64_t>::min() || den == std::numeric_limits<std::int64_t>::min())
      return kNone;
    num = -num;
    den = -den;
  }
  const std::int64_t g = den == 1 ? 1 : std::gcd(num, den);
  if (g > 1) {
    num /= g;
    den /= g;
  }
  if (num > kMax32 || num < -kMax32 || den > kMax32) return kNone;
  return {static_cast<std::int32_t>(num), static_cast<std::int32_t>(den)};
}

// A decimal of at most nine digits and nothing else, as a whole number.
std::optional<std::int64_t> small_whole(std::string_view text) {
  if (text.empty() || text.size() > 9) return std::nullopt;
  std::int64_t n = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  return n;
}

// The multiple of a whole number of a unit whose factor is pi times a whole
// number or over one ("deg": pi/180, "rev": 2 pi); none for another form.
std::optional<PiMultiple> whole_units(const ov::TypedNumber& typed) {
  const ov::ExactFactor& u = typed.factor;
  if (!typed.divisor.empty() || u.count != 1 || u.ten.num != 0 || !u.decimals || u.parts[0].power.den != 1)
    return std::nullopt;
  const int power = u.parts[0].power.num;
  const std::optional<std::int64_t> n = small_whole(typed.number), k = small_whole(u.parts[0].decimal);
  if (!n || !k || *k == 0 || (power != 1 && power != -1)) return std::nullopt;
  // Nine digits each: n / k as it is, n k within 64 bits.
  return power == 1 ? fitted(*n * *k, 1) : PiMultiple{static_cast<std::int32_t>(*n), static_cast<std::int32_t>(*k)};
}

// The typed number as it is read, into f: an angle of many turns less the
// whole multiples of two turns its reading drops (1.7976931348623157e308
// rev is read as 2 rev); false where f does not hold it.
bool first_number(const ov::TypedNumber& typed, Fraction& f) {
  const std::optional<mpq_class> left = typed.within_two_turns();
  if (!left) return read_decimal(typed.number, f);
  if (!mpz_fits_slong_p(left->get_num_mpz_t()) || !mpz_fits_slong_p(left->get_den_mpz_t())) return false;
  f = {mpz_get_si(left->get_num_mpz_t()), mpz_get_si(left->get_den_mpz_t())};
  return true;
}

}  // namespace

// Each product below 2^62, their sum within 64 bits.
PiMultiple detail::combined(PiMultiple a, PiMultiple b, int sign) {
  if (!a.known() || !b.known()) return kNone;
  return fitted(std::int64_t{a.num} * b.den + sign * std::int64_t{b.num} * a.den, std::int64_t{a.den} * b.den);
}

PiMultiple over(PiMultiple a, std::int64_t k) {
  std::int64_t den;
  if (!a.known() || k == 0 || __builtin_mul_overflow(std::int64_t{a.den}, k, &den)) return kNone;
  if (den > 0 && den <= kMax32) return {a.num, static_cast<std::int32_t>(den)};
  return fitted(a.num, den);
}

std::optional<int> whole_value(ov::MathFn f, PiMultiple q) {
  if (!q.known()) return std::nullopt;
  // q pi as a whole number of quarter turns, taken modulo a turn.
  if ((2 * std::int64_t{q.num}) % q.den != 0) return std::nullopt;
  const int quarters = static_cast<int>((2 * std::int64_t{q.num} / q.den) % 4 + 4) % 4;
  static constexpr int kSine[4] = {0, 1, 0, -1}, kCosine[4] = {1, 0, -1, 0};
  switch (f) {
    case ov::MathFn::Sin: return kSine[quarters];
    case ov::MathFn::Cos: return kCosine[quarters];
    case ov::MathFn::Tan: return quarters % 2 == 0 ? std::optional<int>(0) : std::nullopt;
    default: return std::nullopt;
  }
}

PiMultiple of_typed(const ov::TypedNumber& typed) {
  const ov::ExactFactor& u = typed.factor;
  if (typed.offset != nullptr) return kNone;
  if (!(u.pi.num == 1 && u.pi.den == 1)) return typed.zero() ? kZero : kNone;  // 0 is 0 pi in any unit
  // The common form at a glance: whole degrees or turns ("90 deg", "2 rev"),
  // of at most nine digits: below the 10^9 units from which a reading drops
  // whole turns.
  if (const std::optional<PiMultiple> q = whole_units(typed)) return *q;
  if (!u.decimals || u.ten.den != 1) return kNone;
  Fraction f;
  if (!first_number(typed, f)) return kNone;
  if (!typed.divisor.empty() && !multiply_by_power(f, typed.divisor, -1)) return kNone;
  for (std::size_t i = 0; i < u.count; ++i)
    if (u.parts[i].power.den != 1 || !multiply_by_power(f, u.parts[i].decimal, u.parts[i].power.num)) return kNone;
  if (!scale_by_ten(f, u.ten.num)) return kNone;
  return fitted(f.num, f.den);
}

}  // namespace brellan::turns
