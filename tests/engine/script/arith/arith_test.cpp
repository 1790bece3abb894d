/*
 * Pins down the script engine's arithmetic on dynamic values: which kind of result each pairing of
 * operands gives, how it is rounded, and which error kind and message a refused operation returns.
 * The operators take Values and return a result holding either a Value or an error, which the
 * Is... helpers check. Operators also charge units to the global WORK_COUNT, and a charge that
 * passes WORK_LIMIT sets WORK_LIMIT_HIT and fails the operation; the work tests change these
 * globals, so they measure differences and put the state back. The global operator new is replaced
 * by one that counts its calls, and the last test uses that count to show that plain Int and Float
 * operations stay off the heap.
 */
#include "engine/script/arith.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "engine/script/order.h"
#include "helpers.h"

// Counts allocations made by this thread's test code.
static std::atomic<long> g_allocations{0};
// This replaces the allocator for the whole program, not just this file. malloc(0) may return
// null, which operator new must not do, so a request for 0 bytes asks for 1; a real failure has to
// throw.
[[gnu::noinline]] void* operator new(std::size_t n) {
  // Relaxed order is enough because only the total matters and no other data is published through
  // the counter.
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
// The nothrow form too (std::stable_sort's buffer uses it), so that every
// allocation the replaced deletes free comes from malloc.
[[gnu::noinline]] void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  // The call is counted even when malloc fails; this form reports failure by returning null.
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(n ? n : 1);
}
// free ignores null, so deleting a null pointer needs no test here.
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
// The size is not needed, as free finds the block's length by itself.
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace ov::testing {
namespace {

using ArithTest = WorkLimitReset;

// The kind of an integer follows from its size. 2^62 * 4 = 2^64 leaves the 64-bit range and
// becomes a BigInt, while 2^63 - 1 computed from a BigInt fits again and must come back as an Int.
// A Bool counts as 0 or 1 and the result is an Int.
TEST_F(ArithTest, IntegerOverflowBecomesBigInt) {
  EXPECT_TRUE(IsBig(value_add(I(INT64_MAX), I(1)), mpz_class("9223372036854775808")));
  EXPECT_TRUE(IsBig(value_sub(I(INT64_MIN), I(1)), mpz_class("-9223372036854775809")));
  EXPECT_TRUE(IsBig(value_mul(I(4611686018427387904), I(4)), mpz_class("18446744073709551616")));
  EXPECT_TRUE(IsInt(value_sub(Big("9223372036854775808"), I(1)), INT64_MAX));
  EXPECT_TRUE(IsInt(value_add(B(true), B(true)), 2));
  EXPECT_TRUE(IsInt(value_mul(I(-3), B(true)), -3));
}

TEST_F(ArithTest, BigProductSizeBound) {
  // 2^4194303 has 4,194,304 bits: doubling it once more is too large.
  EXPECT_TRUE(value_mul(Pow2(4194302), I(2)).ok());
  // The largest product accepted has 4,194,304 bits, which is 2^22. One bit more is refused as
  // kUnsupported, not as kOverflow.
  EXPECT_TRUE(IsErr(value_mul(Pow2(4194303), I(2)), kUnsupported, "an integer beyond 64 bits"));
  EXPECT_TRUE(IsErr(value_mul(Pow2(4194303), Pow2(4194303)), kUnsupported, "an integer beyond 64 bits"));
  // A sum is not bounded.
  EXPECT_TRUE(value_add(Pow2(4194303), Pow2(4194303)).ok());
}

// True division of integers gives a Float even when it comes out even, as 4 / 2 does. A zero
// divisor of any numeric kind, including -0.0, is an error and not an infinity.
TEST_F(ArithTest, Division) {
  EXPECT_TRUE(IsFloat(value_truediv(I(1), I(2)), 0.5));
  EXPECT_TRUE(IsFloat(value_truediv(I(4), I(2)), 2.0));
  EXPECT_TRUE(IsErr(value_truediv(I(1), I(0)), kZero));
  EXPECT_TRUE(IsErr(value_truediv(I(1), F(0.0)), kZero));
  EXPECT_TRUE(IsErr(value_truediv(I(1), F(-0.0)), kZero));
  EXPECT_TRUE(IsErr(value_truediv(F(1.0), F(0.0)), kZero));
  // The zero test comes before NaN spreads: NaN / -0.0 is an error, while 0.0 / NaN is a plain
  // NaN.
  EXPECT_TRUE(IsErr(value_truediv(F(NAN), F(-0.0)), kZero));
  EXPECT_TRUE(IsFloat(value_truediv(F(0.0), F(NAN)), NAN));
  // Zero is also tested before the BigInt is converted, or 10^400 would report kOverflow here.
  EXPECT_TRUE(IsErr(value_truediv(Pow10(400), I(0)), kZero));
  // An Int above 2^53 is rounded before the division; a BigInt quotient is exact up to one rounding.
  EXPECT_TRUE(IsFloat(value_truediv(I(9007199254740993), I(1)), 9007199254740992.0));
  // Shows that the Int is rounded first. The exact quotient is -3002399751580331, but 2^53 / 3 is
  // 3002399751580330.67, and with doubles 0.5 apart at that size the result is
  // -3002399751580330.5.
  EXPECT_TRUE(IsFloat(value_truediv(I(9007199254740993), I(-3)), -9007199254740992.0 / 3));
  EXPECT_TRUE(IsFloat(value_truediv(I(-7), I(2)), -3.5));
  EXPECT_TRUE(IsFloat(value_truediv(I(0), I(-3)), -0.0));
  EXPECT_TRUE(IsErr(value_truediv(I(0), I(0)), kZero));
  // Neither operand fits a double, so the quotient has to be formed from the integers. A quotient
  // that is too large is an error, while one that is too small quietly becomes 0.0.
  EXPECT_TRUE(IsFloat(value_truediv(Pow10(400), Pow10(399)), 10.0));
  EXPECT_TRUE(IsErr(value_truediv(Pow10(400), I(1)), kOverflow));
  EXPECT_TRUE(IsFloat(value_truediv(I(1), Pow10(400)), 0.0));
  // An exact zero has no sign, so the BigInt route has to take the minus from the divisor to agree
  // with 0 / -3 above.
  EXPECT_TRUE(IsFloat(value_truediv(I(0), Big("-100000000000000000000000000000")), -0.0));
  // Rounded to nearest, not truncated: 2/3 lies above the halfway point of its last bit.
  EXPECT_TRUE(IsFloat(value_truediv(Big("2000000000000000000000000000000"), Big("3000000000000000000000000000000")),
                      2.0 / 3.0));
  EXPECT_TRUE(IsFloat(value_truediv(Big("-2000000000000000000000000000000"), I(3000000000000000000)),
                      -2.0 / 3.0 * 1e12));
  // A Float operand with a BigInt beyond the double range.
  EXPECT_TRUE(IsErr(value_truediv(Pow10(400), F(2.0)), kOverflow));
}

// An Int with a Float, in either order: the Int is rounded to a double
// first (2^53 + 1 becomes 2^53), then one double operation; a Bool is not an
// Int here but takes the same general rules.
TEST_F(ArithTest, IntWithFloat) {
  const Value big = I(9007199254740993);
  // The literal is not a double either: from 2^53 upwards doubles are 2 apart, so
  // 9007199254740992.5 reads as 2^53, which is also what the sum rounds to.
  EXPECT_TRUE(IsFloat(value_add(big, F(0.5)), 9007199254740992.5));
  EXPECT_TRUE(IsFloat(value_add(F(0.5), big), 9007199254740992.5));
  EXPECT_TRUE(IsFloat(value_sub(I(1), F(0.25)), 0.75));
  EXPECT_TRUE(IsFloat(value_sub(F(0.25), I(1)), -0.75));
  EXPECT_TRUE(IsFloat(value_mul(I(-3), F(0.0)), -0.0));
  // Overflow inside a double operation gives infinity; kOverflow is kept for an integer or a
  // quotient that does not fit a double.
  EXPECT_TRUE(IsFloat(value_mul(F(1e308), I(10)), INFINITY));
  EXPECT_TRUE(IsFloat(value_truediv(I(1), F(3.0)), 1.0 / 3.0));
  EXPECT_TRUE(IsFloat(value_truediv(F(1.0), I(-4)), -0.25));
  EXPECT_TRUE(IsErr(value_truediv(F(1.0), I(0)), kZero));
  EXPECT_TRUE(IsFloat(value_add(Value::from_bool(true), F(0.5)), 1.5));
}

TEST_F(ArithTest, Fractions) {
  EXPECT_TRUE(IsFraction(value_add(Q(1, 3), I(1)), 4, 3));
  EXPECT_TRUE(IsFraction(value_mul(Q(1, 2), I(2)), 1, 1));  // stays a Fraction
  EXPECT_TRUE(IsFraction(value_sub(I(1), Q(1, 3)), 2, 3));
  EXPECT_TRUE(IsFraction(value_truediv(I(1), Q(3, 2)), 2, 3));
  EXPECT_TRUE(IsErr(value_truediv(Q(1, 2), I(0)), kZero));
  // Taken just before the addition so that the difference covers that one call: a Fraction with a
  // Float costs two units, where two Ints cost one.
  std::uint64_t before = WORK_COUNT;
  EXPECT_TRUE(IsFloat(value_add(Q(1, 2), F(0.5)), 1.0));
  EXPECT_EQ(WORK_COUNT - before, 2u);
  EXPECT_TRUE(IsFloat(value_truediv(F(1.0), Q(1, 4)), 4.0));
  EXPECT_TRUE(IsErr(value_truediv(Q(1, 2), F(0.0)), kZero));
  EXPECT_TRUE(IsErr(value_add(Q(1, 2), S("a")), kType, "unsupported operand for +"));
}

// Numerators and denominators at the edges of 64 bits (where the one-word
// path's products come closest to overflowing), and just beyond them (where
// GMP takes over): every operator and the order agree with GMP's rationals,
// in lowest terms.
TEST_F(ArithTest, FractionsAtTheEdgesOfOneWord) {
  const mpz_class max64(INT64_MAX), min64(INT64_MIN);
  // Ten numerators, each used as a plain integer and over the four positive entries 1, 6, 2^63 - 1
  // and 2^63, give 50 values, and every ordered pair of them is tried. Zero and negative entries
  // are skipped as denominators because a reduced ratio has a positive one.
  const std::vector<mpz_class> words = {0, 1, -1, 6, -7, max64, min64, min64 + 1, max64 + 1, min64 - 1};
  std::vector<Value> values;
  for (const mpz_class& n : words) {
    values.push_back(bigint_to_value(n));
    for (const mpz_class& d : words) {
      if (d <= 0) continue;
      mpq_class q(n, d);
      // The mpq_class constructor does not reduce, and GMP's rational functions expect lowest
      // terms: 6/6 has to become 1/1 first.
      q.canonicalize();
      values.push_back(fraction_value(q));
    }
  }
  for (const Value& a : values) {
    for (const Value& b : values) {
      // Two plain integers give an Int, a BigInt or a Float, not a Fraction, so those pairs are
      // left out.
      if (!a.is_fraction() && !b.is_fraction()) continue;
      const mpq_class x = *value_to_ratio(a), y = *value_to_ratio(b);
      const std::string at = value_repr(a) + ", " + value_repr(b);
      // Requiring is_fraction means that a whole result such as 1/1 must not turn into an Int.
      // mpq_equal compares numerator and denominator one by one, so an unreduced 2/4 would not
      // pass for 1/2.
      auto same = [&](const PyResult& r, const mpq_class& want) {
        return r.ok() && r->is_fraction() && mpq_equal(r->as_fraction().get_mpq_t(), want.get_mpq_t());
      };
      EXPECT_TRUE(same(value_add(a, b), x + y)) << at;
      EXPECT_TRUE(same(value_sub(a, b), x - y)) << at;
      EXPECT_TRUE(same(value_mul(a, b), x * y)) << at;
      // The guard also protects the expected value, since GMP's own x / y must not be evaluated
      // with y equal to 0.
      if (sgn(y) != 0) EXPECT_TRUE(same(value_truediv(a, b), x / y)) << at;
      else EXPECT_TRUE(IsErr(value_truediv(a, b), kZero)) << at;
      EXPECT_TRUE(IsBool(value_lt(a, b), x < y)) << at;
    }
  }
}

TEST_F(ArithTest, Complex) {
  // (1 + 2i)(3 + 4i) has real part 3 - 8 = -5 and imaginary part 4 + 6 = 10.
  EXPECT_TRUE(IsComplex(value_mul(C(1, 2), C(3, 4)), -5, 10));
  EXPECT_TRUE(IsErr(value_truediv(C(1, 2), C(0, 0)), kZero));
  EXPECT_TRUE(IsComplex(value_truediv(C(1, 2), I(2)), 0.5, 1));
  EXPECT_TRUE(IsComplex(value_truediv(I(1), C(0, 2)), 0.0, -0.5));
  EXPECT_TRUE(IsComplex(value_add(C(1, 2), Q(1, 2)), 1.5, 2));
  EXPECT_TRUE(IsComplex(value_sub(B(true), C(0, 1)), 1, -1));
  EXPECT_TRUE(IsComplex(value_truediv(C(1, 1), C(NAN, 0)), NAN, NAN));
  // A BigInt beyond the double range does not convert: the operator's own error.
  EXPECT_TRUE(IsErr(value_add(C(1, 0), Pow10(400)), kType, "unsupported operand for +"));
  EXPECT_TRUE(IsErr(value_truediv(C(1, 0), Pow10(400)), kType, "unsupported operand for /"));
}

// A Str or a List can be repeated by an Int on either side, and a count of zero or less gives an
// empty one. A Bool is not accepted as a count although it acts as a number elsewhere, and a Tuple
// cannot be repeated at all.
TEST_F(ArithTest, Sequences) {
  EXPECT_EQ(value_str(*value_mul(S("ab"), I(3))), "ababab");
  EXPECT_EQ(value_str(*value_mul(I(3), S("ab"))), "ababab");
  EXPECT_EQ(value_str(*value_mul(S("ab"), I(0))), "");
  EXPECT_EQ(value_str(*value_mul(S("ab"), I(-2))), "");
  EXPECT_TRUE(IsErr(value_mul(B(true), S("ab")), kType, "unsupported operand for *"));
  EXPECT_TRUE(IsErr(value_mul(T({I(1)}), I(2)), kType, "unsupported operand for *"));
  EXPECT_EQ(value_repr(*value_mul(L({I(1), I(2)}), I(2))), "[1, 2, 1, 2]");
  EXPECT_EQ(value_repr(*value_mul(I(0), L({I(1)}))), "[]");

  Value a = L({I(1), I(2)}), b = L({I(3)});
  PyResult sum = value_add(a, b);
  ASSERT_TRUE(sum.ok());
  EXPECT_EQ(value_repr(*sum), "[1, 2, 3]");
  // Adding must build a new list. If the sum shared a's payload, a later change to one would show
  // in the other.
  EXPECT_FALSE(sum->same_payload(a));
  EXPECT_EQ(value_repr(a), "[1, 2]");
  EXPECT_EQ(value_repr(*value_add(T({I(1)}), T({I(2)}))), "(1, 2)");
  EXPECT_EQ(value_str(*value_add(S("ab"), S("c"))), "abc");
  EXPECT_TRUE(IsErr(value_add(L({I(1)}), T({I(2)})), kType, "unsupported operand for +"));
}

// Lists are accepted as operands, but the result is a Set: [1, 2, 2, 3] - [2] gives {1, 3}. A Dict
// is refused.
TEST_F(ArithTest, SetOperators) {
  PyResult d = value_sub(L({I(1), I(2), I(2), I(3)}), L({I(2)}));
  ASSERT_TRUE(d.ok());
  EXPECT_TRUE(d->is_set());
  EXPECT_EQ(value_repr(*d), "{1, 3}");
  EXPECT_EQ(value_repr(*value_bitxor(Set({I(1), I(2)}), L({I(2), I(3)}))), "{1, 3}");
  EXPECT_EQ(value_repr(*value_bitand(Set({I(1), I(2)}), Set({I(2), I(3)}))), "{2}");
  // Items equal under == collapse to the first.
  EXPECT_EQ(value_repr(*value_bitand(L({F(1.0), I(1), I(2)}), L({I(1), I(2)}))), "{1.0, 2}");
  Value dict = dict_from_pairs({});
  EXPECT_TRUE(IsErr(value_sub(dict, dict), kType, "unsupported operand for -"));
}

// The remainder is floored, so it takes the sign of the divisor: -7 = 3 * (-3) + 2 gives 2, and 7
// = (-3) * (-3) - 2 gives -2. Ints, BigInts, Fractions and Floats all follow this rule.
TEST_F(ArithTest, Remainder) {
  struct Case {
    Value a, b;
    double want;
  };
  EXPECT_TRUE(IsInt(value_mod(I(-7), I(3)), 2));
  EXPECT_TRUE(IsInt(value_mod(I(7), I(-3)), -2));
  // The quotient 2^63 does not fit 64 bits, which makes the built-in % undefined for this pair, so
  // it needs separate handling.
  EXPECT_TRUE(IsInt(value_mod(I(INT64_MIN), I(-1)), 0));
  EXPECT_TRUE(IsInt(value_mod(I(INT64_MIN), I(3)), 1));
  EXPECT_TRUE(IsErr(value_mod(I(5), I(0)), kZero));
  EXPECT_TRUE(IsInt(value_mod(Big("-100000000000000000000"), I(7)), 5));
  EXPECT_TRUE(IsErr(value_mod(Pow10(30), B(false)), kZero));
  EXPECT_TRUE(IsFraction(value_mod(Q(7, 2), I(1)), 1, 2));
  EXPECT_TRUE(IsFraction(value_mod(Q(-7, 2), I(2)), 1, 2));
  EXPECT_TRUE(IsErr(value_mod(Q(7, 2), I(0)), kZero));
  // A zero remainder also takes the divisor's sign, so -0.0 % 5 is 0.0 and 0.0 % -5 is -0.0. For
  // -1e-300 % 1.0 the exact answer lies just below 1 and rounds to 1.0, so a Float remainder can
  // equal its divisor.
  for (const Case& c : std::vector<Case>{{F(7.5), I(-2), -0.5},
                                         {F(-0.0), I(5), 0.0},
                                         {F(0.0), F(-5), -0.0},
                                         {F(-1e-300), F(1.0), 1.0},
                                         {Q(1, 2), F(0.3), 0.2},
                                         {F(5.5), F(INFINITY), 5.5}})
    EXPECT_TRUE(IsFloat(value_mod(c.a, c.b), c.want)) << value_repr(c.a) << " % " << value_repr(c.b);
  EXPECT_TRUE(IsErr(value_mod(F(5.0), F(0.0)), kZero));
  EXPECT_TRUE(IsErr(value_mod(C(1, 1), I(2)), kType, "unsupported operand for %"));
  // % on a Str is not formatting; it is refused like other operands that are not numbers.
  EXPECT_TRUE(IsErr(value_mod(S("%d"), I(2)), kType, "unsupported operand for %"));
}

TEST_F(ArithTest, FloatDivmod) {
  // 7 / -2 is -3.5, which floors to -4, and 7 - (-4)(-2) leaves -1.
  auto q = float_divmod(7.0, -2.0);
  ASSERT_TRUE(q.ok());
  EXPECT_EQ(q->quot, -4.0);
  EXPECT_EQ(q->rem, -1.0);
  q = float_divmod(-0.0, 5.0);
  // EXPECT_EQ would accept either zero, so the signs are checked with same_double.
  EXPECT_TRUE(same_double(q->quot, -0.0));
  EXPECT_TRUE(same_double(q->rem, 0.0));
  EXPECT_FALSE(float_divmod(1.0, 0.0).ok());
}

TEST_F(ArithTest, UnaryMinus) {
  EXPECT_TRUE(IsInt(unary_minus(B(true)), -1));
  EXPECT_TRUE(IsInt(unary_minus(B(false)), 0));
  EXPECT_TRUE(IsFloat(unary_minus(F(0.0)), -0.0));
  EXPECT_TRUE(IsFloat(unary_minus(F(NAN)), NAN));
  EXPECT_TRUE(IsComplex(unary_minus(C(0.0, -1.0)), -0.0, 1.0));
  EXPECT_TRUE(IsFraction(unary_minus(Q(1, 2)), -1, 2));
  // The 64-bit range has no +2^63, so negating its lowest value has to widen to a BigInt, and
  // negating 2^63 has to narrow back to an Int.
  EXPECT_TRUE(IsBig(unary_minus(I(INT64_MIN)), mpz_class("9223372036854775808")));
  EXPECT_TRUE(IsInt(unary_minus(Big("9223372036854775808")), INT64_MIN));
  EXPECT_TRUE(IsErr(unary_minus(S("a")), kType, "unsupported operand for unary -"));
  EXPECT_TRUE(IsErr(unary_minus(L({})), kType, "unsupported operand for unary -"));
}

// Ties go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4, and the result is an integer even
// for a Float; -0.5 becomes plain 0.
TEST_F(ArithTest, Round) {
  EXPECT_TRUE(IsInt(builtin_round(F(2.5)), 2));
  EXPECT_TRUE(IsInt(builtin_round(F(3.5)), 4));
  EXPECT_TRUE(IsInt(builtin_round(F(-0.5)), 0));
  EXPECT_TRUE(IsInt(builtin_round(F(-2.5)), -2));
  EXPECT_TRUE(IsInt(builtin_round(F(2.4999999999999996)), 2));
  // This is 2^52 + 1, already whole. Adding 0.5 and flooring would go wrong here: the sum is a tie
  // between doubles and rounds up to 4503599627370498.
  EXPECT_TRUE(IsInt(builtin_round(F(4503599627370497.0)), 4503599627370497));
  EXPECT_TRUE(IsInt(builtin_round(Q(5, 2)), 2));
  EXPECT_TRUE(IsInt(builtin_round(Q(7, 2)), 4));
  EXPECT_TRUE(IsInt(builtin_round(Q(-5, 2)), -2));
  EXPECT_TRUE(IsInt(builtin_round(Q(-7, 3)), -2));
  EXPECT_TRUE(IsInt(builtin_round(B(true)), 1));
  EXPECT_TRUE(IsBig(builtin_round(F(1e20)), mpz_class("100000000000000000000")));
  EXPECT_TRUE(IsBig(builtin_round(Pow10(20)), mpz_class("100000000000000000000")));
  // The two values without an integer form fail differently: NaN is a value error and infinity an
  // overflow.
  EXPECT_TRUE(IsErr(builtin_round(F(NAN)), kValue, "cannot convert float NaN to integer"));
  EXPECT_TRUE(IsErr(builtin_round(F(-INFINITY)), kOverflow));
  EXPECT_TRUE(IsErr(builtin_round(S("2")), kType, "a number is required"));
  EXPECT_EQ(ratio_round_half_even(mpq_class(3, 2)), 2);
  EXPECT_EQ(ratio_round_half_even(mpq_class(-3, 2)), -2);
}

// Negative integers behave as two's complement of unlimited length. -5 ends in ...011, so -5 & 1
// is 1, and a right shift floors: -5 >> 1 is -3, not -2.
TEST_F(ArithTest, BitOperators) {
  EXPECT_TRUE(IsInt(value_bitand(I(5), I(1)), 1));
  EXPECT_TRUE(IsInt(value_bitand(I(-5), I(1)), 1));
  EXPECT_TRUE(IsInt(value_bitand(B(true), B(true)), 1));
  EXPECT_TRUE(IsInt(value_bitxor(I(4), I(1)), 5));
  EXPECT_TRUE(IsInt(value_bitand(Big("-18446744073709551615"), I(1)), 1));
  EXPECT_TRUE(IsBig(value_bitxor(Pow2(64), I(1)), mpz_class("18446744073709551617")));
  EXPECT_TRUE(IsErr(value_bitand(F(1.0), I(1)), kType, "unsupported operand for &"));
  EXPECT_TRUE(IsErr(value_bitxor(S("a"), I(1)), kType, "unsupported operand for ^"));
  EXPECT_TRUE(IsInt(value_rshift(I(5), I(1)), 2));
  EXPECT_TRUE(IsInt(value_rshift(I(1), I(1)), 0));
  EXPECT_TRUE(IsInt(value_rshift(I(-5), I(1)), -3));
  EXPECT_TRUE(IsInt(value_rshift(I(-1), I(1)), -1));
  // C++ leaves a shift by 64 or more undefined for a 64-bit word, so large counts need their own
  // answer: -1 for a negative number.
  EXPECT_TRUE(IsInt(value_rshift(I(-1), I(200)), -1));
  EXPECT_TRUE(IsBig(value_rshift(Pow2(64), I(1)), mpz_class("9223372036854775808")));
  // -(2^64 + 1) / 2^64 lies just below -1, so the floor is -2.
  EXPECT_TRUE(IsInt(value_rshift(Big("-18446744073709551617"), I(64)), -2));
  EXPECT_TRUE(IsErr(value_rshift(F(2.0), I(1)), kType, "unsupported operand for >>"));
  EXPECT_TRUE(IsErr(value_rshift(I(2), I(-1)), kValue, "negative shift count"));
}

TEST_F(ArithTest, UnsupportedOperands) {
  EXPECT_TRUE(IsErr(value_add(I(1), S("a")), kType, "unsupported operand for +"));
  EXPECT_TRUE(IsErr(value_sub(S("a"), S("a")), kType, "unsupported operand for -"));
  EXPECT_TRUE(IsErr(value_mul(Value(), I(1)), kType, "unsupported operand for *"));
  EXPECT_TRUE(IsErr(value_truediv(S("a"), I(1)), kType, "unsupported operand for /"));
  // A numbers rule passes a conversion error on.
  EXPECT_TRUE(IsErr(value_add(Pow10(400), F(1.0)), kOverflow));
}

TEST_F(ArithTest, WorkLimit) {
  // Leaves room for exactly two charges. The third moves the count one past the limit, sets the
  // flag and fails the addition.
  WORK_LIMIT = WORK_COUNT + 2;
  WORK_LIMIT_HIT = false;
  std::uint64_t start = WORK_COUNT;
  EXPECT_TRUE(IsInt(value_add(I(1), I(2)), 3));
  EXPECT_TRUE(IsInt(value_add(I(1), I(2)), 3));
  EXPECT_FALSE(WORK_LIMIT_HIT);
  EXPECT_TRUE(IsErr(value_add(I(1), I(2)), kUnsupported, "work limit"));
  EXPECT_TRUE(WORK_LIMIT_HIT);
  EXPECT_EQ(WORK_COUNT - start, 3u);
  // Remainder and unary minus do not charge, so they still work once the limit has been passed.
  EXPECT_TRUE(IsInt(value_mod(I(7), I(3)), 1));
  EXPECT_TRUE(IsInt(unary_minus(I(7)), -7));
  EXPECT_TRUE(IsErr(value_add(F(1), F(2)), kUnsupported, "work limit"));
  // The charge comes before the operands are looked at, so the work limit is reported and not the
  // wrong type or the zero. Refused operations keep counting, which makes five.
  EXPECT_TRUE(IsErr(value_truediv(S("a"), I(0)), kUnsupported, "work limit"));
  EXPECT_EQ(WORK_COUNT - start, 5u);
}

// Many units at once count as that many charges of one: within the limit,
// up to it, past it (the count stops one beyond, the flag set), and once
// past it already.
TEST_F(ArithTest, WorkChargedInBulkCountsAsSingleCharges) {
  const std::uint64_t saved_count = WORK_COUNT;
  struct Case {
    std::uint64_t count, limit, units;
  };
  // From 10 with limit 20, 11 units and 1000 units both stop at 21. From 25, already past the
  // limit, 3 units fail after adding one and leave 26, while 0 units succeed and leave the flag
  // clear.
  for (const Case c : {Case{10, 20, 0}, Case{10, 20, 5}, Case{10, 20, 10}, Case{10, 20, 11}, Case{10, 20, 1000},
                       Case{20, 20, 1}, Case{25, 20, 0}, Case{25, 20, 3}, Case{0, WORK_UNLIMITED, 1u << 20}}) {
    WORK_COUNT = c.count;
    WORK_LIMIT = c.limit;
    WORK_LIMIT_HIT = false;
    bool single_ok = true;
    // Stopping at the first refusal is what fixes the expected count at one past the limit.
    for (std::uint64_t i = 0; i < c.units && single_ok; ++i) single_ok = charge_work();
    const std::uint64_t single_count = WORK_COUNT;
    const bool single_hit = WORK_LIMIT_HIT;
    // The bulk call must start from the same count and a clear flag; the limit has not moved
    // since.
    WORK_COUNT = c.count;
    WORK_LIMIT_HIT = false;
    EXPECT_EQ(charge_work(c.units), single_ok) << c.count << " " << c.limit << " " << c.units;
    EXPECT_EQ(WORK_COUNT, single_count) << c.count << " " << c.limit << " " << c.units;
    EXPECT_EQ(WORK_LIMIT_HIT, single_hit) << c.count << " " << c.limit << " " << c.units;
  }
  WORK_LIMIT = WORK_UNLIMITED;
  WORK_LIMIT_HIT = false;
  WORK_COUNT = saved_count;
}

TEST_F(ArithTest, WorkChargesPerOperator) {
  std::uint64_t start = WORK_COUNT;
  (void)value_add(I(1), I(1));
  (void)value_sub(S("a"), I(1));  // a failed operation still charges
  (void)value_mul(F(2), F(2));
  (void)value_truediv(I(1), I(0));
  EXPECT_EQ(WORK_COUNT - start, 4u);
  (void)value_mod(I(1), I(1));
  (void)unary_minus(I(1));
  (void)builtin_round(F(1.5));
  (void)value_bitand(I(1), I(1));
  // Still four: remainder, unary minus, round and & add nothing.
  EXPECT_EQ(WORK_COUNT - start, 4u);
}

TEST_F(ArithTest, WorkBudgetScope) {
  std::uint64_t start = WORK_COUNT;
  {
    // The budget allows one more unit from the current count, so the second addition fails.
    // take_hit reports that and clears the flag, and leaving the scope lifts the limit again.
    WorkBudget budget(1);
    EXPECT_TRUE(value_add(I(1), I(1)).ok());
    EXPECT_FALSE(value_add(I(1), I(1)).ok());
    EXPECT_TRUE(budget.take_hit());
    EXPECT_FALSE(WORK_LIMIT_HIT);
  }
  EXPECT_EQ(WORK_LIMIT, WORK_UNLIMITED);
  EXPECT_TRUE(value_add(I(1), I(1)).ok());
  // Two additions inside the budget, one of them refused, and one after it.
  EXPECT_EQ(WORK_COUNT - start, 3u);
  WORK_COUNT = WORK_UNLIMITED - 1;  // a budget saturates instead of wrapping
  {
    WorkBudget budget(10);
    EXPECT_EQ(WORK_LIMIT, WORK_UNLIMITED);
  }
  // Puts back the true count after the artificial one, so that later differences stay meaningful.
  WORK_COUNT = start + 3;
}

TEST_F(ArithTest, MultiprecisionAndSymbolicOperands) {
  Value m = mpf_value(MpFloat::from_double(1.5, 64));
  Value x = expr_to_value(Expr::symbol("x"));
  std::uint64_t start = WORK_COUNT;
  // At the default working precision the multiprecision rules answer in doubles.
  EXPECT_TRUE(IsFloat(value_add(m, I(1)), 2.5));
  EXPECT_TRUE(IsFloat(value_truediv(I(1), m), 0.6666666666666666));
  // The multiprecision hook comes before the symbolic one and refuses an Expr.
  EXPECT_TRUE(IsErr(value_mul(m, x), kType, "unsupported operand type(s) for *"));
  PyResult d = value_sub(x, I(1));
  ASSERT_TRUE(d.ok() && d->is_expr());
  EXPECT_EQ(value_repr(*d), "x - 1");
  // Four operators ran, and the refused product is among them.
  EXPECT_EQ(WORK_COUNT - start, 4u);  // charged before the hooks
  // With a Complex the multiprecision subsystem declines: the complex rules take the pair.
  EXPECT_TRUE(IsComplex(value_mul(m, C(0, 2)), 0, 3));
  // % and unary minus have no hooks: an Mpf is a number there.
  EXPECT_TRUE(IsFloat(value_mod(m, I(1)), 0.5));
  EXPECT_TRUE(IsFloat(unary_minus(m), -1.5));
  PyResult neg = unary_minus(x);
  ASSERT_TRUE(neg.ok());
  EXPECT_EQ(value_repr(*neg), "-x");
}

TEST_F(ArithTest, ScalarFastPathsDoNotAllocate) {
  Value a = I(3), b = I(4), x = F(1.5), y = F(2.5);
  // Read after the operands are built, so that only the operators and their discarded results are
  // measured.
  long before = g_allocations.load();
  for (int i = 0; i < 100; ++i) {
    (void)value_add(a, b);
    (void)value_mul(a, b);
    (void)value_add(x, y);
    (void)value_mul(x, y);
    (void)value_add(a, y);
    (void)value_sub(a, b);
    (void)value_truediv(a, b);
  }
  // The count covers the whole program, so a single allocation in any of the 100 rounds, for Int,
  // Float or mixed operands, would show here.
  EXPECT_EQ(g_allocations.load() - before, 0);
}

}  // namespace
}  // namespace ov::testing
