// expm1 and log1p at the working precision, at tiny arguments: the results
// follow from expm1(x) = x + x^2/2 + ... and log1p(x) = x - x^2/2 + ...
#include "engine/mp/elementary.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "helpers.h"

namespace ov::mptest {
namespace {

// m * 2^-e exactly, at `prec` bits.
MpFloat scaled(std::int64_t m, long e, std::uint64_t prec) {
  MpFloat x = MpFloat::from_i64(m, prec);
  mpfr_div_2si(x.raw(), x.raw(), e, MPFR_RNDN);
  return x;
}

MpFloat at(std::string_view name, const MpFloat& x, std::uint64_t p) {
  PyResultOf<MpFloat> r = mp_elementary_at(name, x, p);
  EXPECT_TRUE(r.ok()) << name << " of " << text(x);
  return r.ok() ? std::move(r).value() : MpFloat(p);
}

// Below half a unit of the last place the x^2/2 term cannot move the
// rounding, so x itself, exact at p bits, is the answer: within the doubles,
// at the smallest subnormal and far below the doubles, of either sign.
TEST(MpElementary, TinyArgumentIsItself) {
  for (std::uint64_t p : {54u, 100u, 336u, 1024u}) {
    for (long e : {static_cast<long>(p) + 4, 1000L, 1074L, 1100L, 5000L, 100000L, 1000000L}) {
      // x^2 / 2 = 4.5 * 2^-2e stays below a quarter unit of x's last place.
      if (e < static_cast<long>(p) + 4) continue;
      for (std::int64_t sign : {1, -1}) {
        const MpFloat x = scaled(sign * 3, e, p);
        for (std::string_view name : {"expm1", "log1p"}) {
          const MpFloat r = at(name, x, p);
          EXPECT_TRUE(same(r, x)) << name << " at " << p << " bits of 3 * 2^-" << e << ": " << text(r);
        }
      }
    }
  }
}

// (2^n + k) * 2^-e exactly, at `prec` bits.
MpFloat power_plus(long n, std::int64_t k, long e, std::uint64_t prec) {
  MpFloat x(prec);
  mpfr_set_ui_2exp(x.raw(), 1, n, MPFR_RNDN);
  mpfr_add_si(x.raw(), x.raw(), k, MPFR_RNDN);
  mpfr_div_2si(x.raw(), x.raw(), e, MPFR_RNDN);
  return x;
}

// An argument of p + 1 bits halfway between two p-bit numbers: the x^2/2
// term alone decides, up for expm1 and down for log1p (the other way for
// -x), never the tie to even.
TEST(MpElementary, TinyArgumentHalfwayIsDecidedBySquare) {
  for (std::uint64_t p : {54u, 100u, 336u}) {
    const long n = static_cast<long>(p);
    for (long e : {1100L, 5000L, 100000L}) {
      for (int sign : {1, -1}) {
        MpFloat x = power_plus(n, 1, e, p + 1);
        MpFloat away = power_plus(n, 2, e, p);  // the odd neighbour
        MpFloat toward = power_plus(n, 0, e, p);  // the even one
        if (sign < 0) {
          for (MpFloat* v : {&x, &away, &toward}) mpfr_neg(v->raw(), v->raw(), MPFR_RNDN);
        }
        EXPECT_TRUE(same(at("expm1", x, p), sign > 0 ? away : toward)) << p << " bits, " << sign << " * 2^-" << e;
        EXPECT_TRUE(same(at("log1p", x, p), sign > 0 ? toward : away)) << p << " bits, " << sign << " * 2^-" << e;
      }
    }
  }
}

TEST(MpElementary, Log1pAtAndBelowMinusOne) {
  const MpFloat minus_one = scaled(-1, 0, 100);
  const MpFloat r = at("log1p", minus_one, 100);
  EXPECT_TRUE(r.is_inf() && r.is_negative());
  PyResultOf<MpFloat> below = mp_elementary_at("log1p", scaled(-3, 1, 100), 100);
  ASSERT_FALSE(below.ok());
  EXPECT_EQ(below.error().message, "mpc");
  // expm1 of a large negative number is -1 rounded, whatever its size.
  EXPECT_EQ(mpfr_cmp_si(at("expm1", scaled(-3, -3000, 100), 100).raw(), -1), 0);
}

}  // namespace
}  // namespace ov::mptest
