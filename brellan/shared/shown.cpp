#include "brellan/shared/shown.h"

#include <mpfr.h>

#include <cmath>
#include <cstdint>
#include <algorithm>
#include <charconv>
#include <optional>
#include <string_view>

#include "brellan/shared/bound.h"
#include "brellan/shared/run_state.h"
#include "engine/base/num.h"

namespace brellan {

namespace {

// Whether a double with a bound of e units of 2^-bits (see bound.h) shows
// as it does. A zero's bound is absolute: it shows as zero while it stays
// below half the smallest subnormal, 2^-1075.
bool double_certain(double x, bound::Radius e, std::uint64_t bits) {
  if (e.zero()) return true;
  if (!e.finite() || !std::isfinite(x)) return false;
  if (x == 0) return e.times_pow2(-static_cast<std::int64_t>(bits)) <= bound::Radius::pow2(-1075);
  if (!std::isnormal(x)) return false;
  return ov::digits_stable(x, bound::relative(e, bits), kShownDigits);
}

// x moved by `relative` * 2^-bits of itself, outward (RNDD or RNDU).
ov::MpFloat moved(const ov::MpFloat& x, bound::Radius relative, std::uint64_t bits, mpfr_rnd_t way) {
  ov::MpFloat step(64);
  double m = 0;
  std::int64_t k = 0;
  relative.split(m, k);
  mpfr_set_d(step.raw(), m, MPFR_RNDU);
  mpfr_mul_2si(step.raw(), step.raw(), static_cast<long>(k - static_cast<std::int64_t>(bits)), MPFR_RNDU);
  ov::MpFloat r(x.prec() + 64);
  if (mpfr_zero_p(x.raw())) {
    mpfr_set(r.raw(), step.raw(), MPFR_RNDN);
    if (way == MPFR_RNDD) mpfr_neg(r.raw(), r.raw(), MPFR_RNDN);
    return r;
  }
  ov::MpFloat reach(64);
  mpfr_mul(reach.raw(), step.raw(), x.raw(), MPFR_RNDU);
  mpfr_abs(reach.raw(), reach.raw(), MPFR_RNDN);
  if (way == MPFR_RNDD) mpfr_sub(r.raw(), x.raw(), reach.raw(), MPFR_RNDD);
  else mpfr_add(r.raw(), x.raw(), reach.raw(), MPFR_RNDU);
  return r;
}

// Whether a multiprecision number within e units of 2^-bits shows as it
// does, at a glance: where that bound is at most 2^-60 of it, every number
// it allows lies within 2^-52 of x's nearest double, which is within 2^-53
// of x; where all of those show the same digits, so does each end. False
// where the ends must be shown.
bool certain_by_its_double(const ov::MpFloat& x, bound::Radius e, std::uint64_t bits) {
  if (!mpfr_regular_p(x.raw()) || bound::relative(e, bits) > 0x1p-60) return false;
  const double near = ov::mpf_to_f64(x);
  return std::isnormal(near) && ov::digits_stable(near, 0x1p-52, kShownDigits);
}

// Whether a multiprecision number within e units of 2^-bits shows as it does.
bool mpf_certain(const ov::MpFloat& x, bound::Radius e) {
  if (e.zero()) return true;
  if (!e.finite() || !mpfr_number_p(x.raw())) return false;
  const std::uint64_t bits = Route::bits();
  if (certain_by_its_double(x, e, bits)) return true;
  return shown_double(moved(x, e, bits, MPFR_RNDD)) == shown_double(moved(x, e, bits, MPFR_RNDU));
}

}  // namespace

double shown_double(const ov::MpFloat& x) {
  if (!mpfr_regular_p(x.raw())) return mpfr_get_d(x.raw(), MPFR_RNDN);
  // Its nearest double is within half a unit of it, 2^-53 of itself: where
  // every number that near shows the same digits, x shows them too.
  const double near = mpfr_get_d(x.raw(), MPFR_RNDN);
  if (std::isnormal(near))
    if (const std::optional<double> shown = ov::round_to_stable_digits(near, 0x1p-52, kShownDigits)) return *shown;
  char digits[kShownDigits + 2];
  mpfr_exp_t exponent = 0;
  mpfr_get_str(digits, &exponent, 10, kShownDigits, x.raw(), MPFR_RNDN);
  // "-123456789012" as "1.23456789012e{exponent - 1}", the sign apart.
  const bool negative = digits[0] == '-';
  const char* d = digits + (negative ? 1 : 0);
  char text[kShownDigits + 40];
  char* p = text;
  *p++ = d[0];
  *p++ = '.';
  for (unsigned i = 1; i < kShownDigits; ++i) *p++ = d[i];
  *p++ = 'e';
  p = std::to_chars(p, text + sizeof text, static_cast<long long>(exponent) - 1).ptr;
  // Beyond the doubles' exponents the text reads as infinity or zero.
  const double v = ov::parse_decimal(std::string_view(text, static_cast<std::size_t>(p - text))).value_or(0.0);
  return negative ? -v : v;
}

bool shown_certain(const ov::Value& v, bound::Radius e) {
  if (e.zero()) return true;
  const std::uint64_t unit = Route::bits();
  if (v.is_float()) return double_certain(v.as_float(), e, unit);
  if (v.is_mpf()) return mpf_certain(v.mpf(), e);
  if (v.is_list() || v.is_tuple()) {
    const bound::ItemBounds bounds(e, v);
    for (const ov::Value& item : v.seq_items())
      if (!shown_certain(item, bounds.of(item))) return false;
    return true;
  }
  if (v.is_complex()) {
    // Each part within the modulus's absolute error.
    const bound::Radius absolute = e * bound::weight(v);
    const double re = v.complex_re(), im = v.complex_im();
    const auto against = [&](double part) { return part == 0 ? absolute : absolute / std::fabs(part); };
    return double_certain(re, against(re), unit) && double_certain(im, against(im), unit);
  }
  return false;
}

}  // namespace brellan
