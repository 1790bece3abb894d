/*
 * Checks the real-number functions of the script's math module against fixed texts, GMP results
 * and each other. One-argument functions are reached by name through math_call or by enumerator
 * through math_fn, and a test holds the two routes to the same answer. The functions of two
 * arguments, the factorial and fsum are called directly, followed by the kernels vector_norm,
 * range_product and sin_pi. Most comparisons go through show, so an error and a value are checked
 * in the same way.
 */
#include "engine/script/math.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "tests/engine/script/math/values.h"

namespace ov {
namespace {

using namespace mathtest;

Value F(double d) { return Value::from_float(d); }
Value I(std::int64_t i) { return Value::from_int(i); }
// Builds base**exp exactly in GMP, so that a row can hold an integer no double can, such as
// 10**400; negative flips the sign of the finished power.
Value pow_value(unsigned long base, unsigned long exp, bool negative = false) {
  mpz_class z;
  mpz_ui_pow_ui(z.get_mpz_t(), base, exp);
  if (negative) z = -z;
  return bigint_to_value(z);
}
// The mpq_class constructor does not reduce its arguments, so pass n and d without a common factor
// and with d above zero, as in frac(-7, 2).
Value frac(long n, long d) { return fraction_value(mpq_class(n, d)); }

const char* kDomain = "Value(\"math domain error\")";

TEST(MathCall, Table) {
  struct Case {
    const char* name;
    Value x;
    const char* expect;
  };
  // Logarithms take integers past the float range: log10 of 10**400 is 400.0, while exp of 1000
  // overflows. Rounding an integer must not pass through a double, as 9007199254740993 is 2**53 +
  // 1 and would lose its last unit. For gamma, zero and the negative integers are domain errors,
  // 171.5 still fits, 172 overflows, and -200.5 underflows to a zero that keeps its minus sign. A
  // NaN is a domain error for asin but comes back as nan from acosh.
  const Case cases[] = {
      {"sqrt", I(-1), kDomain},
      {"sqrt", F(-0.0), "-0.0"},
      {"sqrt", F(2.25), "1.5"},
      {"log", I(0), kDomain},
      {"log", F(-kInf), kDomain},
      {"log", F(kNaN), "nan"},
      {"log", pow_value(10, 400), "921.0340371976182"},
      {"log10", pow_value(10, 400), "400.0"},
      {"log2", pow_value(2, 2000), "2000.0"},
      {"log2", pow_value(3, 5000), "7924.812503605781"},
      {"log10", pow_value(7, 3000), "2535.294120042771"},
      {"log", pow_value(10, 400, true), kDomain},
      {"log10", pow_value(10, 300), "300.0"},
      {"exp", I(1000), "Overflow"},
      {"exp", F(kInf), "inf"},
      {"exp", F(-kInf), "0.0"},
      {"exp", F(kNaN), "nan"},
      {"sinh", I(1000), "Overflow"},
      {"cosh", I(-1000), "Overflow"},
      {"expm1", I(1000), "Overflow"},
      {"sin", F(kInf), kDomain},
      {"cos", F(-kInf), kDomain},
      {"tan", F(kNaN), "nan"},
      {"asin", F(kNaN), kDomain},
      {"acos", F(1.5), kDomain},
      {"acos", I(-1), "3.141592653589793"},
      {"acosh", F(kNaN), "nan"},
      {"acosh", F(0.5), kDomain},
      {"atanh", I(1), kDomain},
      {"atanh", F(kNaN), "nan"},
      {"log1p", I(-1), kDomain},
      {"log2", I(0), kDomain},
      {"fabs", I(-3), "3.0"},
      {"floor", F(-2.5), "-3"},
      {"ceil", F(-2.5), "-2"},
      {"trunc", F(-2.5), "-2"},
      {"floor", F(kNaN), "Value(\"cannot convert float NaN to integer\")"},
      {"trunc", F(kInf), "Overflow"},
      {"ceil", frac(7, 2), "4"},
      {"floor", frac(-7, 2), "-4"},
      {"trunc", frac(-7, 2), "-3"},
      {"ceil", I(9007199254740993), "9007199254740993"},
      {"floor", Value::from_bool(true), "1"},
      {"gamma", I(5), "24.0"},
      {"gamma", F(0.5), "1.7724538509055159"},
      {"gamma", I(0), kDomain},
      {"gamma", F(-0.0), kDomain},
      {"gamma", I(-3), kDomain},
      {"gamma", F(-kInf), kDomain},
      {"gamma", F(kInf), "inf"},
      {"gamma", I(172), "Overflow"},
      {"gamma", F(-200.5), "-0.0"},
      {"gamma", F(-1.5), "2.3632718012073544"},
      {"gamma", F(1e-21), "1.0000000000000001e+21"},
      {"gamma", F(-170.5), "-3.312739521538607e-308"},
      {"gamma", F(23.5), "5.361303587544413e+21"},
      {"gamma", F(150.3), "1.7112969992195767e+261"},
      {"gamma", F(171.5), "9.483367566824801e+307"},
      {"lgamma", I(1), "0.0"},
      {"lgamma", I(2), "0.0"},
      {"lgamma", I(-1), kDomain},
      {"lgamma", F(kInf), "inf"},
      {"lgamma", F(-kInf), "inf"},
      {"lgamma", F(-0.5), "1.265512123484645"},
      {"lgamma", F(3.7), "1.4280723266653883"},
      {"radians", I(180), "3.141592653589793"},
      {"degrees", F(3.141592653589793), "180.0"},
      {"isinf", F(-kInf), "True"},
      {"isnan", F(kNaN), "True"},
      {"isfinite", F(kNaN), "False"},
      {"foo", I(1), "Unsupported(\"math.foo\")"},
      {"sqrt", value_from_str("4"), "Type(\"a number is required\")"},
  };
  // Text tells a float from an integer, as fabs gives 3.0 where ceil gives 4, and also shows the
  // sign of a zero.
  for (const Case& c : cases) EXPECT_EQ(show(math_call(c.name, c.x)), c.expect) << c.name << " " << value_repr(c.x);

  // Exact results of the rounding functions.
  EXPECT_TRUE(value_eq(math_call("ceil", F(1e300)).value(), bigint_to_value(mpz_class(1e300))));
  Value big = pow_value(10, 30, true);
  // An integer is its own floor, so the same payload has to come back; value_eq would also accept
  // an equal copy.
  EXPECT_TRUE(math_call("floor", big).value().same_payload(big));
}

// Every function by name and by its MathFn gives the same result, bit for
// bit, on numbers of every kind; a name that is no function fails after the
// argument's own conversion.
TEST(MathFn, NamedAndTypedAgree) {
  // Covers small and big integers, floats with a negative zero, an infinity and a NaN, fractions
  // and a bool, so both successes and failures are compared.
  const Value args[] = {I(-2),        I(0),       I(3),          F(-0.0),     F(0.5),
                        F(2.25),      F(1e300),   F(-kInf),      F(kNaN),     frac(7, 2),
                        frac(-1, 3),  pow_value(10, 400), pow_value(3, 20, true), Value::from_bool(true)};
  // The loop counts enumerators from 0 up to Isfinite, which must therefore stay the last one,
  // with no gaps before it, for every function to be covered.
  for (std::size_t i = 0; i <= static_cast<std::size_t>(MathFn::Isfinite); ++i) {
    const MathFn f = static_cast<MathFn>(i);
    const std::string_view name = math_fn_name(f);
    ASSERT_EQ(math_fn_named(name), f) << name;
    for (const Value& x : args) {
      PyResult by_name = math_call(name, x);
      PyResult typed = math_fn(f, x);
      // Both routes must agree on success before either value is read; when both fail, the errors
      // are compared and the row ends there.
      ASSERT_EQ(by_name.ok(), typed.ok()) << name << " " << value_repr(x);
      if (!typed.ok()) {
        EXPECT_EQ(by_name.error(), typed.error());
        continue;
      }
      EXPECT_EQ(value_repr(by_name.value()), value_repr(typed.value())) << name << " " << value_repr(x);
      if (typed.value().is_float()) {
        const double a = by_name.value().as_float(), b = typed.value().as_float();
        // Bytes are compared because == would reject two equal NaNs and accept -0.0 for 0.0.
        EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << name << " " << value_repr(x);
      }
    }
  }
  // Names are matched with their case, and an empty name is no function.
  EXPECT_FALSE(math_fn_named("Sqrt"));
  EXPECT_FALSE(math_fn_named(""));
  EXPECT_EQ(show(math_call("nosuch", value_from_str("x"))), "Type(\"a number is required\")");
  // 10**400 is beyond the largest double, about 1.8e308, so the conversion overflows before the
  // name is rejected.
  EXPECT_EQ(show(math_call("nosuch", pow_value(10, 400))), "Overflow");
}

TEST(MathTwoArguments, AtanHypot) {
  // The first argument is y: the point x = -1, y = 1 lies at three quarters of pi.
  EXPECT_EQ(show(math_atan2(I(1), I(-1))), "2.356194490192345");
  EXPECT_EQ(show(math_atan2(value_from_str("y"), I(1))), "Type(\"a number is required\")");
  EXPECT_EQ(show(math_hypot(I(3), I(4))), "5.0");
  // An infinite argument wins over a NaN, whichever the other one is; a NaN beside a finite number
  // gives nan.
  EXPECT_EQ(show(math_hypot(F(kInf), F(kNaN))), "inf");
  EXPECT_EQ(show(math_hypot(F(kNaN), I(1))), "nan");
  // Squaring 1e-320 would underflow to zero and squaring 1e308 would overflow, so these two rows
  // need the arguments scaled before the sum.
  EXPECT_EQ(show(math_hypot(F(1e-320), F(1e-320))), "1.414e-320");
  EXPECT_EQ(show(math_hypot(F(1e308), F(-1e308))), "1.4142135623730951e+308");
  EXPECT_EQ(show(math_hypot(I(0), F(-2.5))), "2.5");
  // The scale of the sum at the ends of the exponent range: the largest
  // binade, the smallest normal one and subnormals.
  EXPECT_EQ(show(math_hypot(F(0x1p1023), F(0x1p1022))), "1.004941013059209e+308");
  // Adding 1 to the largest double must leave it unchanged instead of rounding up to infinity.
  EXPECT_EQ(show(math_hypot(F(0x1.fffffffffffffp+1023), I(1))), "1.7976931348623157e+308");
  EXPECT_EQ(show(math_hypot(F(0x1p-1022), F(0x1p-1023))), "2.4877082012899256e-308");
  EXPECT_EQ(show(math_hypot(F(2.2250738585072014e-308), F(1e-310))), "2.2250963295579194e-308");
  // The exact norm is 1.41 times the smallest subnormal, which rounds to one such unit.
  EXPECT_EQ(show(math_hypot(F(5e-324), F(-5e-324))), "5e-324");
}

// Beside a zero the norm is the other magnitude, at every exponent, as the
// compensated sum finds it.
TEST(MathTwoArguments, HypotBesideZeroIsTheOtherMagnitude) {
  // The fixed seed gives the same numbers on each run, so a failure can be repeated.
  std::mt19937_64 bits(83);
  for (int i = 0; i < 200000; ++i) {
    // The mask clears the sign bit, leaving a non-negative double with random exponent bits, so
    // small and huge magnitudes come up equally often. Patterns with all exponent bits set are
    // infinities or NaNs and are skipped.
    const double x = std::bit_cast<double>(bits() & 0x7fffffffffffffffULL);
    if (!std::isfinite(x)) continue;
    const double pair[] = {x, 0.0};
    // The second argument is the largest magnitude among the entries, here x itself. The hypot
    // call passes -x, so that the sign has to be dropped on the way.
    ASSERT_EQ(vector_norm(pair, x, false), x) << x;
    ASSERT_EQ(math_hypot(F(-x), F(0.0)).value().as_float(), x) << x;
  }
  EXPECT_EQ(show(math_hypot(F(0.0), F(kNaN))), "nan");
  EXPECT_EQ(show(math_hypot(F(-0.0), F(-kInf))), "inf");
}

TEST(MathComb, SmallAndExact) {
  EXPECT_EQ(show(math_comb(I(5), I(2))), "10");
  // Choosing more than there are is zero ways, not an error.
  EXPECT_EQ(show(math_comb(I(5), I(7))), "0");
  EXPECT_EQ(show(math_comb(I(0), I(0))), "1");
  EXPECT_EQ(show(math_comb(Value::from_bool(true), Value::from_bool(true))), "1");
  EXPECT_EQ(show(math_comb(I(100), I(50))), "100891344545564193334812497256");
  EXPECT_EQ(show(math_comb(I(1000000000000000000), I(3))),
            "166666666666666666166666666666666667000000000000000000");
  EXPECT_EQ(show(math_comb(I(-1), I(2))), "Value(\"n must be a non-negative integer\")");
  EXPECT_EQ(show(math_comb(I(2), I(-1))), "Value(\"k must be a non-negative integer\")");
  EXPECT_EQ(show(math_comb(F(5.0), I(2))), "Type(\"an integer is required\")");
  EXPECT_EQ(show(math_comb(I(5), pow_value(2, 70))), "Unsupported(\"an integer beyond 64 bits\")");
  EXPECT_EQ(show(math_comb(I(std::numeric_limits<std::int64_t>::max()), I(1))), "9223372036854775807");
  // Both arguments fit in 64 bits here and in the next check, so the message also stands for
  // refusals that do not come from the width of an argument.
  EXPECT_EQ(show(math_comb(I(1000000000), I(150000))), "Unsupported(\"an integer beyond 64 bits\")");
  EXPECT_EQ(show(math_comb(I(std::int64_t{1} << 62), I(std::int64_t{1} << 61))),
            "Unsupported(\"an integer beyond 64 bits\")");

  // Every coefficient across the switch from 128-bit to big arithmetic.
  for (unsigned long n = 0; n <= 90; ++n) {
    // GMP's binomial is the reference for all 4186 pairs with k up to n.
    for (unsigned long k = 0; k <= n; ++k) {
      mpz_class want;
      mpz_bin_uiui(want.get_mpz_t(), n, k);
      PyResult got = math_comb(I(static_cast<std::int64_t>(n)), I(static_cast<std::int64_t>(k)));
      ASSERT_TRUE(got.ok());
      ASSERT_TRUE(value_eq(got.value(), bigint_to_value(want))) << n << " " << k;
    }
  }
  mpz_class want;
  mpz_bin_uiui(want.get_mpz_t(), 3000, 1400);
  EXPECT_TRUE(value_eq(math_comb(I(3000), I(1400)).value(), bigint_to_value(want)));
}

TEST(MathFactorial, Cases) {
  EXPECT_EQ(show(math_factorial(I(0))), "1");
  EXPECT_EQ(show(math_factorial(I(1))), "1");
  // 20! is the last factorial that fits a signed 64-bit integer, so 25! needs a big one.
  EXPECT_EQ(show(math_factorial(I(20))), "2432902008176640000");
  EXPECT_EQ(show(math_factorial(I(25))), "15511210043330985984000000");
  // 200000 is the largest argument accepted, as the end of this test confirms.
  EXPECT_EQ(show(math_factorial(I(200001))), "Unsupported(\"an integer beyond 64 bits\")");
  EXPECT_EQ(show(math_factorial(F(5.0))), "Type(\"factorial() only accepts integral values\")");
  // A bool is refused here although math_comb accepts one, and 5.0 is refused although it is a
  // whole number.
  EXPECT_EQ(show(math_factorial(Value::from_bool(true))), "Type(\"factorial() only accepts integral values\")");
  EXPECT_EQ(show(math_factorial(I(-1))), "Value(\"factorial() not defined for negative values\")");
  mpz_class want;
  mpz_fac_ui(want.get_mpz_t(), 3001);
  EXPECT_TRUE(value_eq(math_factorial(I(3001)).value(), bigint_to_value(want)));
  PyResult largest = math_factorial(I(200000));
  ASSERT_TRUE(largest.ok());
  EXPECT_TRUE(largest.value().is_bigint());
}

TEST(MathFsum, Cases) {
  std::vector<Value> tenths(10, F(0.1));
  // Adding ten times 0.1 from left to right gives 0.9999999999999999; fsum rounds the exact sum
  // once and reaches 1.0. In the next check a plain sum would lose the 1.0 beside 1e100 and give
  // 0.0.
  EXPECT_EQ(show(math_fsum(list_from_vec(tenths))), "1.0");
  EXPECT_EQ(show(math_fsum(list_from_vec({F(1e100), F(1.0), F(-1e100)}))), "1.0");
  EXPECT_EQ(show(math_fsum(list_from_vec({}))), "0.0");
  EXPECT_EQ(show(math_fsum(list_from_vec({F(kInf)}))), "inf");
  EXPECT_EQ(show(math_fsum(list_from_vec({F(kInf), F(1.0)}))), "nan");
  // Halfway cases are rounded by the partials below.
  EXPECT_EQ(show(math_fsum(list_from_vec({F(1.0), F(1e-16), F(1e-16)}))), "1.0000000000000002");
  // A tuple works like a list, and its entries may mix kinds: 1 + 1/2 + True is 2.5.
  EXPECT_EQ(show(math_fsum(tuple_from_vec({I(1), frac(1, 2), Value::from_bool(true)}))), "2.5");
  EXPECT_EQ(show(math_fsum(list_from_vec({I(1), value_from_str("x")}))), "Type(\"a number is required\")");
  EXPECT_FALSE(math_fsum(I(3)).ok());
}

TEST(MathKernels, NormAndProduct) {
  const double sub[] = {1e-320, 1e-320};
  EXPECT_EQ(vector_norm(sub, 1e-320, false), math_hypot(F(1e-320), F(1e-320)).value().as_float());
  const double three[] = {2.0, 3.0, 6.0};
  // 4 + 9 + 36 is 49, so the norm is exactly 7.
  EXPECT_EQ(vector_norm(three, 6.0, false), 7.0);
  const double one[] = {4.0};
  EXPECT_EQ(vector_norm(one, 4.0, false), 4.0);
  // The last argument says that a NaN was found among the entries; it decides the result even
  // though these entries are finite.
  EXPECT_TRUE(std::isnan(vector_norm(three, 6.0, true)));
  // A range whose lower end is above its upper end is an empty product, 1. Starting at 2 still
  // yields 100!, as the factor 1 adds nothing.
  EXPECT_EQ(range_product(5, 4), 1);
  EXPECT_EQ(range_product(3, 3), 3);
  mpz_class fac;
  mpz_fac_ui(fac.get_mpz_t(), 100);
  EXPECT_EQ(range_product(2, 100), fac);
  // Exact values are expected at halves and whole numbers, where std::sin of the rounded product
  // 2.0 * pi would give about -2.4e-16 instead of 0.
  EXPECT_EQ(sin_pi(1.5), -1.0);
  EXPECT_EQ(sin_pi(-1.5), 1.0);
  EXPECT_EQ(sin_pi(2.0), 0.0);
}

}  // namespace
}  // namespace ov
