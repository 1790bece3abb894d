#include "brellan/shared/turns.h"

#include <cstddef>
#include <limits>
#include <string_view>

#include "engine/core/typed_number.h"

namespace brellan::turns {

namespace {

using Wide = __int128;

// A fraction on the way to a multiple: numerator and denominator (above 0)
// kept below 2^62 each, so that the product of two stays within 128 bits.
struct Fraction {
  Wide num = 0;
  Wide den = 1;
};
constexpr Wide kWideLimit = Wide(1) << 62;

Wide gcd(Wide a, Wide b) {
  if (a < 0) a = -a;
  while (b != 0) {
    const Wide t = a % b;
    a = b;
    b = t;
  }
  return a;
}

// f times n / d (|n| and d below the limit, d above 0), reduced; false
// where a part leaves the limit.
bool multiply(Fraction& f, Wide n, Wide d) {
  const Wide g1 = gcd(f.num, d), g2 = gcd(n, f.den);
  const Wide a = g1 == 0 ? 1 : g1, b = g2 == 0 ? 1 : g2;
  const Wide num = (f.num / a) * (n / b), den = (f.den / b) * (d / a);
  if (num >= kWideLimit || num <= -kWideLimit || den >= kWideLimit) return false;
  f = {num, den};
  return true;
}

// f times 10^k, for |k| up to 30.
bool scale_by_ten(Fraction& f, int k) {
  if (k > 30 || k < -30) return false;
  for (int i = 0; i < (k < 0 ? -k : k); ++i)
    if (!(k > 0 ? multiply(f, 10, 1) : multiply(f, 1, 10))) return false;
  return true;
}

// The digits of a plain decimal ("-12.5e-3") into f's numerator, and its
// power of ten; false beyond 18 significant digits or where the power of
// ten leaves the fraction's limit.
bool read_decimal(std::string_view text, Fraction& f) {
  std::size_t i = 0;
  const bool negative = i < text.size() && text[i] == '-';
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  Wide digits = 0;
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
  const Wide n = power > 0 ? d.num : (d.num < 0 ? -d.den : d.den), m = power > 0 ? d.den : (d.num < 0 ? -d.num : d.num);
  for (int k = 0; k < (power < 0 ? -power : power); ++k)
    if (!multiply(f, n, m)) return false;
  return true;
}

PiMultiple fitted(Fraction f) {
  if (f.den == 0) return kNone;
  if (f.den < 0) f = {-f.num, -f.den};
  const Wide g = gcd(f.num, f.den);
  if (g > 1) f = {f.num / g, f.den / g};
  constexpr Wide kMax = std::numeric_limits<std::int32_t>::max();
  if (f.num > kMax || f.num < -kMax || f.den > kMax) return kNone;
  return {static_cast<std::int32_t>(f.num), static_cast<std::int32_t>(f.den)};
}

PiMultiple combined(PiMultiple a, PiMultiple b, int sign) {
  if (!a.known() || !b.known()) return kNone;
  return fitted({Wide(a.num) * b.den + sign * Wide(b.num) * a.den, Wide(a.den) * b.den});
}

}  // namespace

PiMultiple sum(PiMultiple a, PiMultiple b) { return combined(a, b, 1); }
PiMultiple difference(PiMultiple a, PiMultiple b) { return combined(a, b, -1); }
PiMultiple times(PiMultiple a, std::int64_t k) { return a.known() ? fitted({Wide(a.num) * k, a.den}) : kNone; }
PiMultiple over(PiMultiple a, std::int64_t k) {
  return a.known() && k != 0 ? fitted({Wide(a.num), Wide(a.den) * k}) : kNone;
}

int order(PiMultiple a, PiMultiple b) {
  const Wide l = Wide(a.num) * b.den, r = Wide(b.num) * a.den;
  return l < r ? -1 : (l > r ? 1 : 0);
}

std::optional<int> whole_value(ov::MathFn f, PiMultiple q) {
  if (!q.known()) return std::nullopt;
  // q pi as a whole number of quarter turns, taken modulo a turn.
  if ((2 * Wide(q.num)) % q.den != 0) return std::nullopt;
  const int quarters = static_cast<int>((2 * Wide(q.num) / q.den) % 4 + 4) % 4;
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
  if (!(u.pi.num == 1 && u.pi.den == 1)) return typed.zero() ? kZero : kNone;
  if (!u.decimals || u.ten.den != 1 || typed.drops_turns()) return kNone;
  Fraction f;
  if (!read_decimal(typed.number, f)) return kNone;
  if (!typed.divisor.empty() && !multiply_by_power(f, typed.divisor, -1)) return kNone;
  for (std::size_t i = 0; i < u.count; ++i)
    if (u.parts[i].power.den != 1 || !multiply_by_power(f, u.parts[i].decimal, u.parts[i].power.num)) return kNone;
  if (!scale_by_ten(f, u.ten.num)) return kNone;
  return fitted(f);
}

}  // namespace brellan::turns
