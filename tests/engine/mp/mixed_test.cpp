// Arithmetic with Mpf operands and the order of complex roots.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/script/arith.h"
#include "engine/script/pow.h"
#include "engine/script/precision.h"
#include "helpers.h"

namespace ov::mptest {
namespace {

constexpr auto kZero = PyErrorKind::ZeroDivision;
// Shared by the cases with a negative base, negative zero and minus infinity included.
const char* const kComplexPower = "a complex power (mpc) of a negative mpf";

MpFloat neg_zero() {
  MpFloat z(64);
  // A negative second argument asks MPFR for the zero with its sign bit set.
  mpfr_set_zero(z.raw(), -1);
  return z;
}

TEST(Mixed, ResultKindFollowsThePrecision) {
  {
    // At 53 bits the results are Floats although one operand is an Mpf; at 136 bits below, the
    // same sum stays an Mpf.
    AtPrecision at(53);
    EXPECT_TRUE(IsFloat(value_add(M(1.5), I(1)), 2.5));
    // 117 bits inside, one rounding to a double.
    EXPECT_TRUE(IsFloat(value_mul(M(0.1), F(3.0)), 0.30000000000000004));
    EXPECT_TRUE(IsFloat(value_truediv(I(1), M(3.0)), 1.0 / 3.0));
  }
  {
    AtPrecision at(136);
    PyResult r = value_add(M(1.5), I(1));
    EXPECT_TRUE(IsMpf(r, D(2.5)));
    MpFloat want(136);
    // One division rounded to nearest at 136 bits, the result expected when the integer is the
    // left operand.
    mpfr_ui_div(want.raw(), 1, D(3.0, 136).raw(), MPFR_RNDN);
    EXPECT_TRUE(IsMpf(value_truediv(I(1), M(3.0)), want));
    // A Fraction converts at the working precision; the difference is taken
    // at 200 bits and rounded once to 136.
    MpFloat third = mpf_from_decimal("0.3333333333333333333333333333333333333333333333333", 300);
    MpFloat diff(200);
    // Here want still holds 1/3 at 136 bits and stands for the converted Fraction. It differs from
    // the wider third by about 2^-138, so nearly all leading bits cancel and a Fraction converted
    // at another width would give a visibly different result.
    mpfr_sub(diff.raw(), third.raw(), want.raw(), MPFR_RNDN);
    EXPECT_TRUE(IsMpf(value_sub(mpf_value(third), Q(1, 3)), diff));
  }
  {
    // An Mpf made at a high precision gives Floats once the precision falls.
    Value wide;
    {
      AtPrecision at(200);
      // Assigned to the outer variable, so the 200-bit number is still there after the guard has
      // put the precision back.
      wide = *builtin_mpf(S("0.1"));
    }
    AtPrecision at(53);
    EXPECT_TRUE(IsFloat(value_add(wide, I(0)), 0.1));
  }
}

TEST(Mixed, OperandsOutsideTheSubset) {
  // An empty result means the operation was not handled here, which is different from an error.
  // Two operands without an Mpf among them are also declined.
  AtPrecision at(136);
  // A Complex is left to the runtime's complex rules.
  EXPECT_FALSE(mpf_binary_op(M(1.5), Value::from_complex(0, 2), "*"));
  EXPECT_FALSE(mpf_binary_op(Value::from_complex(0, 2), M(1.5), "+"));
  EXPECT_FALSE(mpf_binary_op(I(1), F(2), "+"));
  // The pair declined above succeeds through value_mul and gives a Complex.
  PyResult c = value_mul(M(1.5), Value::from_complex(0, 2));
  ASSERT_TRUE(c.ok());
  EXPECT_TRUE(c->is_complex());
  EXPECT_TRUE(IsErr(value_mul(M(1.5), S("a")), kType, "unsupported operand type(s) for *"));
  EXPECT_TRUE(IsErr(value_add(Value::none(), M(1.5)), kType, "unsupported operand type(s) for +"));
  EXPECT_TRUE(IsErr(value_pow(M(1.5), L({})), kType, "unsupported operand type(s) for **"));
}

TEST(Mixed, Division) {
  AtPrecision at(136);
  EXPECT_TRUE(IsErr(value_truediv(M(1), I(0)), kZero));
  // Zeros of either sign, as a Float or as an Mpf, raise the error instead of giving an infinity.
  EXPECT_TRUE(IsErr(value_truediv(M(1), F(-0.0)), kZero));
  EXPECT_TRUE(IsErr(value_truediv(I(1), mpf_value(neg_zero())), kZero));
  EXPECT_TRUE(IsMpf(value_truediv(M(1), F(INFINITY)), D(0.0)));
  // Dividing by infinity is no error, and the zero takes its sign from the operands.
  EXPECT_TRUE(IsMpf(value_truediv(M(-1), F(INFINITY)), neg_zero()));
  PyResult nan = value_truediv(M(1), F(NAN));
  ASSERT_TRUE(nan.ok());
  EXPECT_TRUE(nan->mpf().is_nan());
}

TEST(Mixed, Powers) {
  // Computed at 136 bits, the precision the cases run at, so both sides are rounded alike.
  MpFloat sqrt2(136);
  mpfr_sqrt_ui(sqrt2.raw(), 2, MPFR_RNDN);
  struct Case {
    Value a, b;
    std::optional<MpFloat> want;  // none: the error below
    PyError error;
  };
  std::vector<Case> cases;
  auto ok = [&](Value a, Value b, MpFloat want) { cases.push_back({a, b, std::move(want), {}}); };
  auto fails = [&](Value a, Value b, PyError e) { cases.push_back({a, b, std::nullopt, std::move(e)}); };
  ok(M(-8), I(3), D(-512));
  // Negative zero counts as an integer exponent, so a negative base is accepted and gives 1.
  ok(M(-8), F(-0.0), D(1));
  ok(M(2), I(-2), D(0.25));
  ok(I(2), M(10), D(1024));
  // 10^999999999 is about 2^3321928091, past the largest exponent 2^31 - 1, so it overflows; the
  // odd exponent keeps the minus sign.
  ok(M(-10), F(999999999.0), D(-INFINITY));  // an integer below 10^9: integer power, overflowing
  ok(M(2), F(0.5), sqrt2);
  ok(M(0), I(0), D(1));
  ok(M(0), F(0.5), D(0));
  ok(M(0), F(INFINITY), D(0));
  ok(M(0), F(1e10), D(0));
  ok(M(INFINITY), F(-0.5), D(0));
  ok(M(-INFINITY), I(3), D(-INFINITY));
  // An odd negative power of minus infinity is a zero that keeps the sign.
  ok(M(-INFINITY), I(-1), neg_zero());
  // A zero exponent gives 1 even for a NaN base, as it does for a zero base above.
  ok(M(NAN), I(0), D(1));
  fails(M(-8), F(0.5), err_unsupported(kComplexPower));
  // The exponent is an even integer, yet it is refused for its size; 999999999 above still takes
  // the integer route.
  fails(M(-2), I(10000000000), err_unsupported(kComplexPower));
  fails(M(-2), F(NAN), err_unsupported(kComplexPower));
  // Negative zero with a fractional exponent is refused as a negative base, while positive zero
  // gives 0. With the exponent -3 it is a division by zero.
  fails(mpf_value(neg_zero()), F(0.5), err_unsupported(kComplexPower));
  fails(M(-INFINITY), F(0.5), err_unsupported(kComplexPower));
  fails(M(0), I(-1), err_zero_division());
  fails(mpf_value(neg_zero()), I(-3), err_zero_division());
  fails(M(0), F(-0.5), err_zero_division());
  fails(M(0), F(-INFINITY), err_zero_division());
  fails(M(0), F(-1e10), err_zero_division());
  AtPrecision at(136);
  for (const Case& c : cases) {
    PyResult r = value_pow(c.a, c.b);
    if (c.want) {
      EXPECT_TRUE(IsMpf(r, *c.want)) << value_repr(c.a) << " ** " << value_repr(c.b);
    } else {
      EXPECT_TRUE(IsErr(r, c.error.kind, c.error.message)) << value_repr(c.a) << " ** " << value_repr(c.b);
    }
  }
  // A NaN exponent over a positive base gives NaN, where the negative base in the table is an
  // error.
  PyResult nan = value_pow(M(1.5), F(NAN));
  ASSERT_TRUE(nan.ok());
  EXPECT_TRUE(nan->mpf().is_nan());
  AtPrecision low(53);
  EXPECT_TRUE(IsFloat(value_pow(M(-8), I(3)), -512.0));
}

MpComplex root(double re, double im) { return MpComplex{D(re), D(im)}; }

std::vector<std::pair<double, double>> sorted(std::vector<MpComplex> roots) {
  // mpf_cmp serves as the less-than test. The sort must be stable because roots with different
  // values can compare as equal.
  std::stable_sort(roots.begin(), roots.end(), mpf_cmp);
  std::vector<std::pair<double, double>> out;
  for (const MpComplex& r : roots) out.emplace_back(mpf_to_f64(r.re), mpf_to_f64(r.im));
  return out;
}

TEST(Mixed, RootOrder) {
  using P = std::vector<std::pair<double, double>>;
  // The real roots -3 and 2 come first, in rising order, although 1 is less than 2. The pair 1 - i
  // and 1 + i follows in its input order.
  EXPECT_EQ(sorted({root(1, -1), root(2, 0), root(1, 1), root(-3, 0)}), (P{{-3, 0}, {2, 0}, {1, -1}, {1, 1}}));
  EXPECT_EQ(sorted({root(1, 1), root(1, -1)}), (P{{1, 1}, {1, -1}}));  // equal keys keep their order
  // No root here is real, and they end up by rising real part.
  EXPECT_EQ(sorted({root(5, -2), root(0, 1), root(-1, 0.5)}), (P{{-1, 0.5}, {0, 1}, {5, -2}}));
  // A NaN imaginary part leaves the real parts to decide; NaN everywhere counts as equal.
  EXPECT_TRUE(mpf_cmp(root(1, NAN), root(2, 0)));
  EXPECT_FALSE(mpf_cmp(root(2, 0), root(1, NAN)));
  // False in both directions is how a less-than test says that two roots are equal.
  EXPECT_FALSE(mpf_cmp(root(NAN, NAN), root(2, 0)));
  EXPECT_FALSE(mpf_cmp(root(2, 0), root(NAN, NAN)));
}

}  // namespace
}  // namespace ov::mptest
