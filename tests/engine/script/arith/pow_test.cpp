/*
 * Pins the kind of result or error that value_pow gives for each pairing of operand kinds, with a
 * few direct calls to bigint_pow. An int raised to a non-negative int stays exact and moves to a
 * BigInt when it outgrows 64 bits, while a negative exponent turns it into a float. A Fraction
 * raised to an int is exact or refused, and a negative float with a fractional exponent becomes
 * complex. Oversized exact results must end in an error, and no power touches the work counter.
 */
#include "engine/script/pow.h"

#include <gtest/gtest.h>

#include <cmath>

#include "helpers.h"

namespace ov::testing {
namespace {

TEST(PowTest, Integers) {
  EXPECT_TRUE(IsInt(value_pow(I(2), I(10)), 1024));
  EXPECT_TRUE(IsBig(value_pow(I(2), I(64)), mpz_class("18446744073709551616")));
  // -2^63 is the lowest 64-bit integer, so it must stay a plain int, while 2^64 above needs a
  // BigInt.
  EXPECT_TRUE(IsInt(value_pow(I(-2), I(63)), INT64_MIN));
  EXPECT_TRUE(IsBig(value_pow(I(-3), I(41)), -mpz_class("36472996377170786403")));
  EXPECT_TRUE(IsFloat(value_pow(I(2), I(-1)), 0.5));
  EXPECT_TRUE(IsErr(value_pow(I(0), I(-1)), kZero));
  EXPECT_TRUE(IsInt(value_pow(I(0), I(0)), 1));
  EXPECT_TRUE(IsInt(value_pow(B(true), B(false)), 1));
  // Bases 1 and -1 never grow, so huge exponents are allowed. 4294967297 is 2^32 + 1, which is
  // odd, hence -1.
  EXPECT_TRUE(IsInt(value_pow(I(-1), I(4294967297)), -1));
  EXPECT_TRUE(IsInt(value_pow(I(1), I(INT64_MAX)), 1));
  EXPECT_TRUE(IsErr(value_pow(I(2), I(4294967296)), kUnsupported, kTooBig));
  // For base 3 the exponent 4194304 is the last one accepted, and this is one past it.
  EXPECT_TRUE(IsErr(value_pow(I(3), I(4194305)), kUnsupported, kTooBig));
  PyResult big = value_pow(I(3), I(4194304));
  mpz_class want;
  mpz_ui_pow_ui(want.get_mpz_t(), 3, 4194304);
  EXPECT_TRUE(big.ok() && big->is_bigint() && big->as_bigint() == want);
}

TEST(PowTest, BigIntegers) {
  EXPECT_TRUE(IsBig(value_pow(Pow2(64), I(2)), mpz_class("340282366920938463463374607431768211456")));
  EXPECT_TRUE(IsFloat(value_pow(Pow2(64), I(-1)), 0x1p-64));
  EXPECT_TRUE(IsInt(value_pow(Pow2(64), I(0)), 1));
  EXPECT_TRUE(IsInt(value_pow(I(1), Pow2(70)), 1));
  EXPECT_TRUE(IsInt(value_pow(I(0), Pow2(70)), 0));
  // The exponent is 2^70 + 1. Its parity must come from the BigInt itself, since it does not fit
  // in 64 bits.
  EXPECT_TRUE(IsInt(value_pow(I(-1), Big("1180591620717411303425")), -1));
  EXPECT_TRUE(IsErr(value_pow(I(2), Pow2(64)), kUnsupported, kTooBig));
  // 2^64 - 1 still fits in an unsigned 64-bit exponent and 2^64 above does not; both must end in
  // the same refusal.
  EXPECT_TRUE(IsErr(value_pow(I(2), Big("18446744073709551615")), kUnsupported, kTooBig));
  EXPECT_TRUE(IsErr(value_pow(Pow2(4000000), I(2)), kUnsupported, kTooBig));
  EXPECT_TRUE(IsFloat(value_pow(I(2), Big("-18446744073709551616")), 0.0));
  // 10^400 is beyond the double range, so the float route reports Overflow and does not round the
  // tiny result to 0.0.
  EXPECT_TRUE(IsErr(value_pow(Pow10(400), I(-1)), kOverflow));
  EXPECT_TRUE(IsErr(bigint_pow(mpz_class(2), UINT64_MAX), kUnsupported, kTooBig));
  EXPECT_TRUE(IsInt(bigint_pow(mpz_class(0), 5), 0));
}

TEST(PowTest, Fractions) {
  EXPECT_TRUE(IsFraction(value_pow(Q(1, 2), I(2)), 1, 4));
  EXPECT_TRUE(IsFraction(value_pow(Q(2, 3), I(-2)), 9, 4));
  // A negative exponent swaps the two parts, and the sign has to move back to the numerator:
  // (-2/3)^-3 = (-3/2)^3 = -27/8.
  EXPECT_TRUE(IsFraction(value_pow(Q(-2, 3), I(-3)), -27, 8));
  EXPECT_TRUE(IsFraction(value_pow(I(2), Q(-2, 1)), 1, 4));
  // With an int base, a whole Fraction exponent acts like an int: 3/1 gives int 8, and -2/1 gives
  // the exact 1/4, not a float. A Fraction base keeps its kind even for a whole result such as
  // 9/1.
  EXPECT_TRUE(IsInt(value_pow(I(2), Q(3, 1)), 8));
  EXPECT_TRUE(IsFraction(value_pow(Q(3, 1), Q(2, 1)), 9, 1));
  EXPECT_TRUE(IsErr(value_pow(Q(0, 1), I(-1)), kZero));
  EXPECT_TRUE(IsErr(value_pow(Q(1, 2), I(100001)), kUnsupported, "an exact power beyond 100000"));
  EXPECT_TRUE(value_pow(Q(1, 2), I(-100000)).ok());
  EXPECT_TRUE(IsErr(value_pow(Q(1, 2), fraction_value(mpq_class(mpz_class(1) << 70))), kUnsupported, kTooBig));
  EXPECT_TRUE(IsFloat(value_pow(Q(1, 4), F(0.5)), 0.5));
  EXPECT_TRUE(IsFloat(value_pow(I(4), Q(1, 2)), 2.0));
  EXPECT_TRUE(IsFloat(value_pow(F(2.0), Q(2, 1)), 4.0));
  // The same 2^70 is refused above as a Fraction exponent. As a BigInt it takes the float route,
  // where 0.5 to that power underflows to 0.0.
  EXPECT_TRUE(IsFloat(value_pow(Q(1, 2), Pow2(70)), 0.0));
  EXPECT_TRUE(IsErr(value_pow(S("a"), Q(2, 1)), kType, "unsupported operand for **"));
  EXPECT_TRUE(IsErr(value_pow(Q(1, 2), S("a")), kType, "a number is required"));
}

TEST(PowTest, Floats) {
  PyResult r = value_pow(F(-8.0), F(1.0 / 3.0));
  ASSERT_TRUE(r.ok());
  EXPECT_TRUE(r->is_complex());
  // The principal cube root of -8 is 2 (cos 60° + i sin 60°) = 1 + i√3, not -2. It comes from
  // rounded functions, hence the tolerance.
  EXPECT_NEAR(r->complex_re(), 1.0, 1e-15);
  EXPECT_NEAR(r->complex_im(), std::sqrt(3.0), 1e-15);
  EXPECT_TRUE(IsFloat(value_pow(F(-8.0), F(2.0)), 64.0));
  // 1.0 to any power and anything to the power 0 are 1.0 even with a NaN operand, as in C's pow.
  EXPECT_TRUE(IsFloat(value_pow(F(1.0), F(NAN)), 1.0));
  EXPECT_TRUE(IsFloat(value_pow(F(NAN), I(0)), 1.0));
  EXPECT_TRUE(IsFloat(value_pow(F(2.0), F(NAN)), NAN));
  EXPECT_TRUE(IsErr(value_pow(F(0.0), F(-1.0)), kZero));
  EXPECT_TRUE(IsErr(value_pow(F(-0.0), I(-3)), kZero));
  EXPECT_TRUE(IsErr(value_pow(F(10.0), I(400)), kOverflow));
  EXPECT_TRUE(IsFloat(value_pow(F(10.0), I(-400)), 0.0));
  // An infinite operand may give an infinite result. Overflow is for finite operands, as with 10.0
  // ** 400 above.
  EXPECT_TRUE(IsFloat(value_pow(F(INFINITY), I(2)), INFINITY));
  EXPECT_TRUE(IsFloat(value_pow(F(0.5), F(INFINITY)), 0.0));
  // An Int with a Float: the Int as a double (2^53 + 1 becomes 2^53), then the float rules.
  EXPECT_TRUE(IsFloat(value_pow(I(9007199254740993), F(1.0)), 9007199254740992.0));
  EXPECT_TRUE(IsFloat(value_pow(I(4), F(0.5)), 2.0));
  EXPECT_TRUE(IsErr(value_pow(I(0), F(-1.0)), kZero));
  EXPECT_TRUE(value_pow(I(-8), F(1.0 / 3.0))->is_complex());
  EXPECT_TRUE(IsErr(value_pow(S("a"), I(2)), kType, "unsupported operand for **"));
  EXPECT_TRUE(IsErr(value_pow(I(2), Value()), kType, "unsupported operand for **"));
}

TEST(PowTest, Complex) {
  // The parts are compared bit for bit, so small integer powers must be exact. A polar form would
  // leave a residue near 1e-16 in the imaginary part.
  EXPECT_TRUE(IsComplex(value_pow(C(0, 1), I(2)), -1.0, 0.0));
  EXPECT_TRUE(IsComplex(value_pow(C(1, 1), I(2)), 0.0, 2.0));
  EXPECT_TRUE(IsComplex(value_pow(C(1, 1), I(-1)), 0.5, -0.5));
  EXPECT_TRUE(IsComplex(value_pow(C(0, 2), I(-1)), 0.0, -0.5));
  EXPECT_TRUE(IsErr(value_pow(C(0, 0), I(-1)), kZero));
  EXPECT_TRUE(IsErr(value_pow(C(0, 0), C(0, 1)), kZero));
  EXPECT_TRUE(IsComplex(value_pow(C(0, 0), I(0)), 1.0, 0.0));
  EXPECT_TRUE(IsComplex(value_pow(C(0, 0), F(0.5)), 0.0, 0.0));
  // 2^(0.5i) = e^(0.5i ln 2), which has modulus 1 and this angle.
  double phase = 0.5 * std::log(2.0);
  EXPECT_TRUE(IsComplex(value_pow(I(2), C(0, 0.5)), std::cos(phase), std::sin(phase)));
  EXPECT_TRUE(IsErr(value_pow(C(1e200, 0), I(2)), kOverflow));
  EXPECT_TRUE(IsErr(value_pow(C(10, 0), F(400.5)), kOverflow));
  // The plain product formula: inf * 0 in the imaginary part is NaN, and no
  // Overflow for an infinite operand.
  EXPECT_TRUE(IsComplex(value_pow(C(INFINITY, 0), I(1)), INFINITY, NAN));
  // A BigInt beyond the double range does not convert to complex.
  EXPECT_TRUE(IsErr(value_pow(C(1, 0), Pow10(400)), kType, "unsupported operand for **"));
}

TEST(PowTest, ChargesNoWork) {
  std::uint64_t start = WORK_COUNT;
  (void)value_pow(I(2), I(3));
  (void)value_pow(F(2), C(0, 1));
  (void)value_pow(Q(1, 2), I(3));
  // Unlike the comparisons, powers leave the counter where it was.
  EXPECT_EQ(WORK_COUNT, start);
}

TEST(PowTest, MultiprecisionAndSymbolicOperands) {
  Value m = mpf_value(MpFloat::from_double(1.5, 64));
  // A multiprecision base with an int exponent comes back as an ordinary float.
  EXPECT_TRUE(IsFloat(value_pow(m, I(2)), 2.25));
  PyResult p = value_pow(I(2), expr_to_value(Expr::symbol("x")));
  ASSERT_TRUE(p.ok() && p->is_expr());
  EXPECT_EQ(value_repr(*p), "2**x");
  // An Mpf with a Complex goes to the complex rule.
  EXPECT_TRUE(IsComplex(value_pow(m, C(1, 0)), 1.5, 0.0));
}

}  // namespace
}  // namespace ov::testing
