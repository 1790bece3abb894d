// The quick route of round_to_digits: x rounded to a count of significant
// digits and read back, in double arithmetic where that can tell and by
// exact steps where it cannot, without writing the digits as text.
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>

#include "engine/base/num_quick.h"
#include "engine/base/num_quick_steps.h"

namespace ov::num_quick {
namespace {

// x to `digits` significant digits and read back, by exact integer steps,
// when the scale is an exact power of ten (Clinger's condition) and x is normal; none otherwise.
std::optional<double> round_to_digits_exactly(double x, int digits) {
  const std::optional<Rounded> r = round_to_scaled_digits(x, digits);
  if (!r) return std::nullopt;
  const double v = read_rounded(*r);
  return x < 0 ? -v : v;
}

// Half the spacing of the doubles just below 10^d, d = 1 ... 15 (the first
// entry unused): the most by which a double in [10^(d-1), 10^d) can miss an
// exact product it rounds. 10^d lies in (2^(L-1), 2^L) for
// L = floor(d * log2(10)) + 1, where the spacing is 2^(L-53).
constexpr auto kHalfSpacingBelowTens = [] {
  std::array<double, 16> half{};
  std::uint64_t ten = 1;
  for (std::size_t d = 0; d < half.size(); ++d, ten *= 10) {
    int length = 0;
    while ((ten >> length) != 0) ++length;
    double h = 1;
    for (int i = length - 54; i < 0; ++i) h /= 2;
    for (int i = 0; i < length - 54; ++i) h *= 2;
    half[d] = h;
  }
  return half;
}();

// |x| 10^k in double arithmetic, for the k (within 22) that brings it into
// [10^(digits-1), 10^digits) or, by the product's rounding, just beside it;
// none for 0, a subnormal, an infinity or a k beyond the exact powers.
struct Decade {
  double m;
  int k;
};
std::optional<Decade> decade_of(double x, int digits) {
  if (digits < 1 || digits > 15) return std::nullopt;
  const double a = std::fabs(x);
  std::uint64_t bits;
  std::memcpy(&bits, &a, sizeof bits);
  const int biased = static_cast<int>(bits >> 52);
  if (biased == 0 || biased == 0x7ff) return std::nullopt;
  // floor((biased - 1023) * log10(2)): the decade of |x| or the one below.
  int k = digits - 1 - (((biased - 1023) * 78913) >> 18);
  if (!exact_ten_power(k)) return std::nullopt;
  double m = scaled_by_ten(a, k);
  if (m >= kExactTens[digits]) {
    if (!exact_ten_power(--k)) return std::nullopt;
    m = scaled_by_ten(a, k);
  }
  return Decade{m, k};
}

// x's decade m rounded to a whole number, half up (the callers rule out a
// fraction near a half), over 10^k and with x's sign.
double rounded_back(const Decade& d, double x) {
  const double whole = static_cast<double>(static_cast<std::uint64_t>(d.m));
  const double rounded = d.m - whole > 0.5 ? whole + 1 : whole;
  const double v = d.k >= 0 ? rounded / kExactTens[d.k] : rounded * kExactTens[-d.k];
  return x < 0 ? -v : v;
}

// Whether every number within relative_error * |x| of x, x's decade being
// d, rounds as m does: m is |x| 10^k within its half spacing, and the
// numbers around x lie within m * relative_error of it, so each rounds as m
// does unless that reach comes to a half. None where it comes to the
// decade's edges.
std::optional<bool> stable_in(const Decade& d, double relative_error, int digits) {
  const double m = d.m;
  const double reach = m * relative_error * (1 + 0x1p-50) + kHalfSpacingBelowTens[digits];
  if (!(m - reach >= kExactTens[digits - 1] && m + reach < kExactTens[digits])) return std::nullopt;
  const double whole = static_cast<double>(static_cast<std::uint64_t>(m));
  return std::fabs(m - whole - 0.5) > reach;
}

// x rounded to `digits` (1 to 15) significant digits and read back, in
// double arithmetic, for the common case: m = |x| * 10^k (k within 22) lies
// in [10^(digits-1), 10^digits), so the exact product lies in that decade
// too (or just below its bottom, where rounding at the decade below gives
// the same value), and differs from m by at most m's half spacing (2^-14 at
// 12 digits, 1/16 at 15). Unless m's fraction lies that close to one half,
// rounding m to an integer rounds the exact product alike, and the integer
// over 10^k is read back as read_rounded does. None when it cannot tell; the
// exact steps decide then.
std::optional<double> round_to_digits_quickly(double x, int digits) {
  const std::optional<Decade> d = decade_of(x, digits);
  if (!d) return std::nullopt;
  const double m = d->m;
  if (!(m >= kExactTens[digits - 1] && m < kExactTens[digits])) return std::nullopt;
  // Far from half way the table need not be read.
  const double off_half = std::fabs(m - static_cast<double>(static_cast<std::uint64_t>(m)) - 0.5);
  if (off_half <= 0.0625 && off_half <= kHalfSpacingBelowTens[digits]) return std::nullopt;
  return rounded_back(*d, x);
}

// A Rounded read back through its text, correctly rounded.
std::optional<double> read_rounded_text(const Rounded& r) {
  char buf[48];
  char* p = std::to_chars(buf, buf + 24, r.digits).ptr;
  *p++ = 'e';
  p = std::to_chars(p, buf + sizeof buf, r.scale).ptr;
  double v = 0;
  auto read = std::from_chars(buf, p, v);
  if (read.ec != std::errc() || read.ptr != p) return std::nullopt;
  return v;
}

// x rounded to `digits` (1 to 15) significant digits and read back, for x
// below 1e-11 or so, where every number within relative_error * |x| of x
// (none beside x itself by default) rounds alike: as
// round_to_digits_quickly, with the scale of the estimate's error
// (10^digits * 2^-51, room to spare) in place of 1/16, and the digits read
// back by exact steps. None when it cannot tell.
std::optional<double> round_small_quickly(double x, int digits, double relative_error = 0) {
  if (digits < 1 || digits > 15) return std::nullopt;
  const std::optional<Estimate> estimate = scaled_into_decade(std::fabs(x), digits);
  if (!estimate) return std::nullopt;
  const double m = estimate->m;
  const double top = kExactTens[digits];
  // The exact product lies within `error` of m, and the numbers around x
  // within relative_error of it.
  const double error = top * 0x1p-51;
  const double reach = (m + error) * relative_error * (1 + 0x1p-50) + error;
  if (!(m - reach >= kExactTens[digits - 1] && m + reach < top)) return std::nullopt;
  const double whole = static_cast<double>(static_cast<std::uint64_t>(m));
  const double fraction = m - whole;
  if (!(std::fabs(fraction - 0.5) > reach)) return std::nullopt;
  const auto rounded = static_cast<std::uint64_t>(whole) + (fraction > 0.5 ? 1 : 0);
  const std::optional<double> v = nearest_double(rounded, estimate->k);
  if (!v) return std::nullopt;
  return x < 0 ? -*v : *v;
}

}  // namespace

std::optional<bool> digits_stable(double x, double relative_error, int digits) {
  const std::optional<Decade> d = decade_of(x, digits);
  if (!d) return std::nullopt;
  return stable_in(*d, relative_error, digits);
}

std::optional<double> round_to_stable_digits(double x, double relative_error, int digits) {
  const std::optional<Decade> d = decade_of(x, digits);
  if (!d) return round_small_quickly(x, digits, relative_error);
  if (stable_in(*d, relative_error, digits) != true) return std::nullopt;
  return rounded_back(*d, x);
}

std::optional<double> round_to_digits(double x, int digits) {
  if (auto v = round_to_digits_quickly(x, digits)) return v;
  if (auto v = round_small_quickly(x, digits)) return v;
  if (auto r = round_small(x, digits)) {
    std::optional<double> v = nearest_double(r->rounded.digits, -r->rounded.scale);
    if (!v) v = read_rounded_text(r->rounded);
    if (v) return x < 0 ? -*v : *v;
  }
  return round_to_digits_exactly(x, digits);
}

}  // namespace ov::num_quick
