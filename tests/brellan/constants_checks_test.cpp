// The model's shared pieces: constants, input checks, Lorentz factors, output
// tidying, the value residual, and the bodies' refusals the engine never lets
// through.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

#include "brellan/shared/body.h"
#include "brellan/shared/checks.h"
#include "brellan/shared/constants.h"
#include "brellan/shared/lorentz.h"
#include "brellan/relativity/procedures.h"
#include "brellan/residual.h"
#include "brellan/shared/tidy.h"
#include "engine/script/arith.h"
#include "engine/script/worklimit.h"
#include "tests/brellan/doubles.h"
#include "tests/brellan/values.h"

namespace {

using ov::Value;
using brellan::testing_doubles::kInf;
using brellan::testing_doubles::kNaN;
using brellan::testing_values::F;
using brellan::testing_values::I;
using brellan::testing_values::S;

// Lists and tuples get separate builders because the checks treat them differently from their
// results: read_vector3 and tidy_value take either kind but give back a List.
Value L(std::vector<Value> v) { return ov::list_from_vec(std::move(v)); }
Value T(std::vector<Value> v) { return ov::tuple_from_vec(std::move(v)); }

// A failed result is recorded as a test failure and then stands as NaN, which equals nothing, so a
// caller's EXPECT_EQ fails too instead of comparing a made-up number.
double f64(const ov::PyResult& r) {
  EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error().message);
  return r.ok() ? r.value().as_float() : kNaN;
}

// Only an error of kind Value counts as a refusal. Success and errors of other kinds give a
// placeholder that matches no expected message, so a type error cannot pass for a refusal.
std::string refusal(const ov::PyResult& r) {
  if (r.ok() || r.error().kind != ov::PyErrorKind::Value) return "<no refusal>";
  return r.error().message;
}

// Two constants, or a constant and a plain number, have no operation of
// their own: the runtime would never see it. With a Term on one side the
// operation is the runtime's.
template <class A, class B>
concept Multiplies = requires(A a, B b) { a * b; };
template <class A, class B>
concept Adds = requires(A a, B b) { a + b; };
// These are settled when the test is compiled: an operator added between two constants, or between
// a constant and a plain number, stops the build.
static_assert(!Multiplies<brellan::Constant, brellan::Constant>);
static_assert(!Multiplies<brellan::Constant, double> && !Multiplies<int, brellan::Constant>);
static_assert(!Adds<brellan::Constant, brellan::Constant> && !Adds<double, brellan::Constant>);
// The positive counterpart: if Multiplies were false for every pair of types, the assertions above
// would hold without showing anything.
static_assert(Multiplies<brellan::Term, brellan::Constant> && Multiplies<brellan::Constant, brellan::Term>);

// Wrapping one factor in a Term is enough to make the product the runtime's. The result must equal
// the plain double product exactly, so entering a formula may not round a constant or change its
// kind.
TEST(Constants, EnterAFormulaAsFloats) {
  brellan::Body body;
  const brellan::Term product = brellan::Term(brellan::H_PLANCK) * brellan::C_LIGHT;
  ASSERT_TRUE(product.ok());
  EXPECT_TRUE(product.value().is_float());
  EXPECT_EQ(product.value().as_float(), brellan::H_PLANCK.value * brellan::C_LIGHT.value);
}

// The constants agree with the relations of physics that tie them together,
// so that a mistyped digit shows; the unit multiples are products in double
// precision, not their decimal values.
TEST(Constants, AgreeWithEachOther) {
  // The doubles themselves: a constant has no arithmetic of its own.
  const double EV = brellan::EV.value, E_CHARGE = brellan::E_CHARGE.value, MEV = brellan::MEV.value,
                HBAR = brellan::HBAR.value, H_PLANCK = brellan::H_PLANCK.value, R_GAS = brellan::R_GAS.value,
                K_B = brellan::K_B.value, N_A = brellan::N_A.value, PI4_OVER_15 = brellan::PI4_OVER_15.value,
                SIGMA_SB = brellan::SIGMA_SB.value, C_LIGHT = brellan::C_LIGHT.value, R_INF = brellan::R_INF.value,
                ALPHA = brellan::ALPHA.value, M_ELECTRON = brellan::M_ELECTRON.value, A0 = brellan::A0.value,
                MU_B = brellan::MU_B.value, U_MEV = brellan::U_MEV.value, U_KG = brellan::U_KG.value,
                M_P = brellan::M_P.value, WIEN_X_WAVELENGTH = brellan::WIEN_X_WAVELENGTH.value,
                WIEN_X_FREQUENCY = brellan::WIEN_X_FREQUENCY.value;
  // HBAR is compared below for exact equality, so pi has to be the same double that the constant
  // was computed with; a shorter literal would fail there.
  const double pi = 3.141592653589793;
  // Compares by relative difference, so one bound serves values as far apart as SIGMA_SB and
  // R_INF. b must not be zero, and a NaN on either side fails because the comparison is then
  // false.
  auto close = [](double a, double b, double rel) { return std::fabs(a / b - 1) <= rel; };
  EXPECT_EQ(EV, E_CHARGE);
  EXPECT_EQ(MEV, 1e6 * EV);
  // 1e6 * EV rounds to a different double from the one nearest 1.602176634e-13. Writing the
  // constant as that decimal would therefore fail here, though the two differ only in the last
  // bits.
  EXPECT_NE(MEV, 1.602176634e-13);
  EXPECT_EQ(HBAR, H_PLANCK / (2 * pi));
  EXPECT_EQ(R_GAS, K_B * N_A);
  // The tolerances follow what each relation can bear: 1e-15 to 1e-14 where only rounding in
  // products and powers separates the sides, 1e-10 where measured constants enter with a limited
  // number of digits.
  EXPECT_TRUE(close(PI4_OVER_15, pi * pi * pi * pi / 15, 1e-15));
  EXPECT_TRUE(close(SIGMA_SB, 2 * std::pow(pi, 5) * std::pow(K_B, 4) / (15 * std::pow(H_PLANCK, 3) * C_LIGHT * C_LIGHT),
                    1e-14));
  EXPECT_TRUE(close(R_INF, ALPHA * ALPHA * M_ELECTRON * C_LIGHT / (2 * H_PLANCK), 1e-10));
  EXPECT_TRUE(close(A0, HBAR / (M_ELECTRON * C_LIGHT * ALPHA), 1e-10));
  EXPECT_TRUE(close(MU_B, E_CHARGE * HBAR / (2 * M_ELECTRON), 1e-10));
  EXPECT_TRUE(close(U_MEV, U_KG * C_LIGHT * C_LIGHT / MEV, 1e-10));
  EXPECT_TRUE(close(M_P / M_ELECTRON, 1836.15267343, 1e-10));
  // The peak of the Planck curve solves x = 5(1 - e^-x) per wavelength and x = 3(1 - e^-x) per
  // frequency, with roots near 4.965 and 2.821. The bound of 2e-15 is absolute, about two steps
  // between neighbouring doubles at the larger root.
  EXPECT_LE(std::fabs(WIEN_X_WAVELENGTH - 5 * (1 - std::exp(-WIEN_X_WAVELENGTH))), 2e-15);
  EXPECT_LE(std::fabs(WIEN_X_FREQUENCY - 3 * (1 - std::exp(-WIEN_X_FREQUENCY))), 2e-15);
}

// The check turns on the value being at least 1, not on its being whole: 2.5 passes, while 0.5, 0
// and -3 are refused. Success gives None, and the name may come as a runtime string or as plain
// text.
TEST(Checks, RequirePositiveWhole) {
  EXPECT_TRUE(brellan::require_positive_whole(I(1), S("n")).value().is_none());
  EXPECT_TRUE(brellan::require_positive_whole(F(2.5), S("n")).ok());
  EXPECT_TRUE(brellan::require_positive_whole(I(1), "n").value().is_none());
  for (Value v : {I(0), I(-3), F(0.5)}) {
    EXPECT_EQ(refusal(brellan::require_positive_whole(v, S("n"))), "n must be a positive whole number");
    EXPECT_EQ(refusal(brellan::require_positive_whole(v, "n_lower")), "n_lower must be a positive whole number");
  }
  // Both forms charge the comparison, and a value of another kind fails in it.
  const std::uint64_t before = ov::WORK_COUNT;
  (void)brellan::require_positive_whole(F(2.0), "n");
  EXPECT_EQ(ov::WORK_COUNT - before, 1u);
  EXPECT_FALSE(brellan::require_positive_whole(S("2"), "n").ok());
}

TEST(Checks, RequireHalfInteger) {
  // Reads the exact fraction that the check returns. The fallback 99 is a value no case below
  // expects, so a refusal also shows in the comparison.
  auto frac = [](double x) {
    ov::PyResult r = brellan::require_half_integer(F(x), S("j1"));
    EXPECT_TRUE(r.ok() && r.value().is_fraction()) << x;
    return r.ok() ? r.value().as_fraction() : mpq_class(99);
  };
  EXPECT_EQ(frac(1.5), mpq_class(3, 2));
  EXPECT_EQ(frac(2.0), mpq_class(2));
  EXPECT_EQ(frac(-0.5), mpq_class(-1, 2));
  // A value 1e-10 away from a half is taken as that half, and the fraction returned is exactly
  // 1/2, without the stray digits of the double.
  EXPECT_EQ(frac(0.5000000001), mpq_class(1, 2));
  // Every double from 2^52 on is whole, the largest ones too (2 x of them is
  // beyond the doubles).
  EXPECT_EQ(frac(0x1p52), mpq_class(mpz_class(1) << 52));
  // The largest double has the 53-bit significand 0x1fffffffffffff. Its hex form puts 52 of those
  // bits after the point, so the whole number is that significand shifted by 1023 - 52 = 971.
  EXPECT_EQ(frac(-0x1.fffffffffffffp1023), -mpq_class(mpz_class(0x1fffffffffffff) << 971));
  // Doubled, 0.3 gives 0.6 and 2.25 gives 4.5, neither near a whole number. Infinity and NaN must
  // meet the same refusal, since neither has a fraction to stand for it.
  for (double x : {0.3, 2.25, kInf, kNaN})
    EXPECT_EQ(refusal(brellan::require_half_integer(F(x), S("j1"))), "j1 must be a whole or half-whole number");
}

TEST(Checks, ReadVector3) {
  // Components are converted one by one, so whole numbers and numeric text both come out as
  // floats.
  ov::PyResult r = brellan::read_vector3(L({I(1), I(2), I(3)}), S("p1"));
  ASSERT_TRUE(r.ok());
  EXPECT_TRUE(r.value().list_items()[0].is_float());
  EXPECT_EQ(r.value().list_items()[2].as_float(), 3.0);
  ov::PyResult t = brellan::read_vector3(L({S("1"), S("2"), S("3")}), S("p1"));
  ASSERT_TRUE(t.ok());
  EXPECT_EQ(t.value().list_items()[1].as_float(), 2.0);
  EXPECT_EQ(refusal(brellan::read_vector3(L({F(1), F(2)}), S("p1"))), "p1 needs three components");
  EXPECT_EQ(refusal(brellan::read_vector3(L({F(1), F(2), F(3), F(4)}), S("p1"))), "p1 needs three components");
  // Floats are taken into a new List of their own; a Tuple reads like a List.
  const Value floats = L({F(0.5), F(-0.0), F(kInf)});
  ov::PyResult f = brellan::read_vector3(floats, S("p1"));
  ASSERT_TRUE(f.ok());
  // The result must not share storage with the input even when no component needed converting. The
  // sign of -0.0 survives the copy, and the infinite component is let through.
  EXPECT_FALSE(f.value().same_payload(floats));
  EXPECT_TRUE(std::signbit(f.value().list_items()[1].as_float()));
  ov::PyResult u = brellan::read_vector3(T({F(1), I(2), S("3")}), S("p2"));
  ASSERT_TRUE(u.ok());
  EXPECT_TRUE(u.value().is_list());
  EXPECT_EQ(u.value().list_items()[2].as_float(), 3.0);
  EXPECT_EQ(refusal(brellan::read_vector3(T({F(1)}), S("p2"))), "p2 needs three components");
  // A component that is no number fails with the conversion's own message, which does not name the
  // vector; only a wrong count of components gives the message with p1 or p2.
  ov::PyResult bad = brellan::read_vector3(L({F(1), S("x"), F(3)}), S("p1"));
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().message, "could not convert string to float: 'x'");
}

// The bound is 1e-12 times the second argument, and a value exactly on it is chopped. With scale
// 1000 the bound is 1e-9, so 1e-10 becomes 0. A complex value is judged by its modulus, here
// 5e-14, and becomes a float zero. NaN is kept because it compares as neither smaller nor equal.
TEST(Checks, ChopSmall) {
  EXPECT_EQ(f64(brellan::chop_small(F(1e-13), F(1.0))), 0.0);
  EXPECT_EQ(f64(brellan::chop_small(F(1e-12), F(1.0))), 0.0);
  EXPECT_EQ(f64(brellan::chop_small(F(2e-12), F(1.0))), 2e-12);
  EXPECT_EQ(f64(brellan::chop_small(Value::from_complex(3e-14, 4e-14), F(1.0))), 0.0);
  EXPECT_TRUE(std::isnan(f64(brellan::chop_small(F(kNaN), F(1.0)))));
  EXPECT_EQ(f64(brellan::chop_small(F(1e-10), F(1000.0))), 0.0);
  // The product and the comparison charge a unit each; other kinds take the
  // runtime's general rules (an Int stays as it is when it is kept).
  const std::uint64_t before = ov::WORK_COUNT;
  EXPECT_EQ(f64(brellan::chop_small(F(-3e-13), F(1.0))), 0.0);
  EXPECT_EQ(ov::WORK_COUNT - before, 2u);
  EXPECT_TRUE(brellan::chop_small(I(5), F(1.0)).value().is_int());
  EXPECT_EQ(f64(brellan::chop_small(I(0), I(1))), 0.0);
  // One unit pays for the product but not for the comparison, so the call fails although 1.0 would
  // simply be kept. take_hit then confirms that the budget was the cause.
  ov::WorkBudget budget(1);
  EXPECT_FALSE(brellan::chop_small(F(1.0), F(1.0)).ok());
  EXPECT_TRUE(budget.take_hit());
}

TEST(Lorentz, Factors) {
  struct Row {
    double v, beta, gamma, g1;
  };
  // At beta = 1e-8, gamma - 1 is beta^2/2 = 5e-17, less than the spacing of doubles near 1;
  // subtracting 1 from the rounded gamma would give 2.2e-16, so gamma_minus_one must reach it
  // another way. The fourth speed is the last double below c. NaN in the last row marks factors
  // that are not compared, leaving only the sign of beta.
  for (const Row& r : {Row{179875474.79999998, 0.6, 1.25, 0.24999999999999997}, Row{0.0, 0.0, 1.0, 0.0},
                       Row{2.99792458, 1e-8, 1.0000000000000002, 5.000000000000001e-17},
                       Row{299792457.99999994, 0.9999999999999998, 47453132.81212578, 47453131.81212577},
                       Row{-149896229.0, -0.5, std::nan(""), std::nan("")}}) {
    // Each row opens its own Body, so a halt in one row cannot carry over to the next.
    brellan::Body body;
    brellan::require_subluminal(brellan::Term(F(r.v), 0.0));
    ASSERT_FALSE(brellan::Body::halted()) << r.v;
    brellan::Term beta = brellan::beta_of(F(r.v));
    EXPECT_EQ(beta.value().as_float(), r.beta) << r.v;
    if (std::isnan(r.gamma)) continue;
    EXPECT_EQ(brellan::gamma_from_beta(beta).value().as_float(), r.gamma) << r.v;
    EXPECT_EQ(brellan::gamma_minus_one(beta).value().as_float(), r.g1) << r.v;
  }
  // The limit is strict: c itself is refused in both directions. NaN is refused too, so the check
  // has to accept only when |v| < c holds, not refuse only when |v| >= c does.
  for (double v : {299792458.0, -299792458.0, kNaN, kInf, -kInf}) {
    brellan::Body body;
    brellan::require_subluminal(brellan::Term(F(v), 0.0));
    // The Term passed here is a fresh one that holds just v. The refusal comes from the state
    // require_subluminal left behind, which as_result puts in place of the value.
    EXPECT_EQ(refusal(brellan::as_result(brellan::Term(F(v)))),
              "the speed must be smaller than the speed of light (|v| < c)");
  }
}

// Numbers are rounded to 12 significant digits, not decimal places: 12345.678901234 keeps seven
// decimals, and the 19-digit integer keeps its leading 123456789012 and is filled up with zeros.
TEST(Tidy, Values) {
  EXPECT_EQ(f64(brellan::tidy_value(F(0.1 + 0.2))), 0.3);
  EXPECT_EQ(f64(brellan::tidy_value(F(1.0 / 3.0))), 0.333333333333);
  EXPECT_EQ(f64(brellan::tidy_value(F(12345.678901234))), 12345.6789012);
  EXPECT_EQ(f64(brellan::tidy_value(I(5))), 5.0);
  EXPECT_EQ(f64(brellan::tidy_value(I(1234567890123456789))), 1234567890120000000.0);
  // Zero of every numeric kind listed comes out as a float zero without a minus sign.
  for (Value z : {F(-0.0), I(0), ov::fraction_value(mpq_class(0))}) {
    double x = f64(brellan::tidy_value(z));
    EXPECT_EQ(x, 0.0);
    EXPECT_FALSE(std::signbit(x));
  }
  // A truth value keeps its kind instead of turning into 0.0 as the integer zero does.
  ov::PyResult b = brellan::tidy_value(Value::from_bool(false));
  EXPECT_TRUE(b.ok() && b.value().is_bool() && !b.value().as_bool());
  EXPECT_TRUE(std::isnan(f64(brellan::tidy_value(F(kNaN)))));
  EXPECT_EQ(f64(brellan::tidy_value(F(-kInf))), -kInf);
  ov::PyResult t = brellan::tidy_value(T({I(1), F(2.0000000000001)}));
  ASSERT_TRUE(t.ok() && t.value().is_list());
  EXPECT_EQ(t.value().list_items()[0].as_float(), 1.0);
  EXPECT_EQ(t.value().list_items()[1].as_float(), 2.0);
  // The two parts are rounded separately, and the minus sign of a zero part is dropped as it is
  // for a plain float.
  ov::PyResult c = brellan::tidy_value(Value::from_complex(0.1 + 0.2, -0.0));
  ASSERT_TRUE(c.ok() && c.value().is_complex());
  EXPECT_EQ(c.value().complex_re(), 0.3);
  EXPECT_EQ(c.value().complex_im(), 0.0);
  EXPECT_FALSE(std::signbit(c.value().complex_im()));
}

// Entries keep their order and their symbols, and text passes unchanged. A None among the values
// is a type error, while an argument that is no dict at all is reported as Unsupported.
TEST(Tidy, Outputs) {
  Value d = ov::dict_from_pairs({{S("a"), F(1.0 / 3.0)}, {S("b"), S("x")}});
  ov::PyResult r = brellan::tidy_outputs(d);
  ASSERT_TRUE(r.ok());
  const auto& items = r.value().dict_items();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].first.as_str(), "a");
  EXPECT_EQ(items[0].second.as_float(), 0.333333333333);
  EXPECT_EQ(items[1].second.as_str(), "x");
  ov::PyResult bad = brellan::tidy_outputs(ov::dict_from_pairs({{S("a"), Value::none()}}));
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error(), ov::err_type("a number is required"));
  ov::PyResult list = brellan::tidy_outputs(L({F(1.0)}));
  ASSERT_FALSE(list.ok());
  EXPECT_EQ(list.error().kind, ov::PyErrorKind::Unsupported);
}

TEST(Residual, Table) {
  struct Row {
    Value a, b;
    double want;
  };
  // Two dicts of equal content, used below to show that kinds without a comparison rule, None
  // among them, give infinity even when they look alike.
  Value dict = ov::dict_from_pairs({{S("k"), F(1.0)}});
  Value dict2 = ov::dict_from_pairs({{S("k"), F(1.0)}});
  // For numbers the residual is |a - b| over the larger modulus: 1.0 against 1.5 gives 0.5/1.5,
  // and two zeros give 0. Order matters with NaN: first it gives infinity, second after 2.0 it
  // gives NaN. Lists must match in length and yield their largest element residual, where a NaN
  // counts only if it comes first: {0, NaN} gives 0, {NaN, 0} gives NaN.
  const Row rows[] = {
      {F(1.0), F(1.0), 0.0},
      {F(1.0), F(1.5), 0.5 / 1.5},
      {I(0), F(0.0), 0.0},
      {F(0.0), F(1e-300), 1.0},
      {Value::from_complex(3, 4), F(0.0), 1.0},
      {F(kNaN), F(kNaN), kInf},
      {F(kNaN), F(2.0), kInf},
      {F(2.0), F(kNaN), kNaN},
      {F(0.0), F(kNaN), kInf},
      {F(kInf), F(kInf), kNaN},
      {F(kInf), F(5.0), kNaN},
      {F(1e308), F(-1e308), kInf},
      {S("a"), S("a"), 0.0},
      {S("a"), S("b"), kInf},
      {S("1"), I(1), kInf},
      {L({F(1.0), F(2.0)}), T({F(1.0), F(2.0)}), 0.0},
      {L({F(1.0)}), L({F(1.0), F(2.0)}), kInf},
      {L({F(1.0)}), F(1.0), kInf},
      {L({}), T({}), 0.0},
      {L({F(1.0), F(5.0)}), L({F(1.0), F(kNaN)}), 0.0},
      {L({F(5.0), F(1.0)}), L({F(kNaN), F(1.0)}), kNaN},
      {L({F(kNaN), F(1.0)}), L({F(kNaN), F(1.0)}), kInf},
      {Value::none(), Value::none(), kInf},
      {dict, dict2, kInf},
  };
  int i = 0;
  for (const Row& r : rows) {
    double got = f64(brellan::value_residual(r.a, r.b));
    // NaN never equals itself, so rows that expect it need a test of their own.
    if (std::isnan(r.want))
      EXPECT_TRUE(std::isnan(got)) << "row " << i;
    else
      EXPECT_EQ(got, r.want) << "row " << i;
    ++i;
  }
}

// Two floats give what the same numbers as complex values give, bit for bit,
// and cost the same work.
TEST(Residual, FloatsAgreeWithTheirComplexForms) {
  // The pairs cover neighbouring doubles, zeros of opposite sign, a difference that overflows, and
  // subnormals, where a rearranged formula would first give other bits.
  const double cases[][2] = {{1.25, 1.25}, {1.25, 1.2500000000000002}, {0.0, -0.0}, {0.0, 1e-300},
                             {-3.0, 3.0},  {1.7976931348623157e308, -1.7976931348623157e308},
                             {5e-324, 1e-323}, {2.0, 1.0}, {1.0, 2.0}};
  for (const auto& [x, y] : cases) {
    const std::uint64_t before = ov::WORK_COUNT;
    const double plain = f64(brellan::value_residual(F(x), F(y)));
    const std::uint64_t plain_work = ov::WORK_COUNT - before;
    const double complex =
        f64(brellan::value_residual(Value::from_complex(x, 0.0), Value::from_complex(y, 0.0)));
    // The counter was read once, before both calls, so the first call's share has to be taken off
    // to leave the second's.
    const std::uint64_t complex_work = ov::WORK_COUNT - before - plain_work;
    // Comparing bits also tells 0.0 from -0.0, which EXPECT_EQ on doubles would let pass.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(plain), std::bit_cast<std::uint64_t>(complex)) << x << " " << y;
    EXPECT_EQ(plain_work, complex_work) << x << " " << y;
  }
}

// Refusals that the engine's input reading never lets reach the bodies.
TEST(Bodies, RefuseWhatTheEngineCannotPass) {
  // An infinite mass meets the same message as one that is not positive; there is no separate
  // wording for values that are not finite.
  EXPECT_EQ(refusal(brellan::rest_energy_body(F(kInf))), "the mass must be positive");
  EXPECT_EQ(refusal(brellan::spacetime_interval_body(F(kInf), F(3.0))), "the two events must be distinct");
  EXPECT_EQ(refusal(brellan::spacetime_interval_body(F(1.0), F(kNaN))), "the two events must be distinct");
  // Each call spoils one vector only, so the name in the message shows which argument was found
  // short.
  EXPECT_EQ(refusal(brellan::invariant_mass_body(F(50), L({F(30), F(0)}), F(50), L({F(0), F(0), F(0)}))),
            "p1 needs three components");
  EXPECT_EQ(refusal(brellan::invariant_mass_body(F(50), L({F(30), F(0), F(40)}), F(50), L({F(0)}))),
            "p2 needs three components");
  // NaN lies in no range, so these two checks must refuse whatever is not shown to be inside the
  // limits.
  EXPECT_EQ(refusal(brellan::relativistic_aberration_body(F(kNaN), F(0.0))),
            "the angle must lie between 0 and 180 degrees");
  EXPECT_EQ(refusal(brellan::relativistic_velocity_addition_body(F(kNaN), F(0.0))),
            "the object's speed in the moving frame cannot exceed c");
}

}  // namespace
