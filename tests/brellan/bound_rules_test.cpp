// Every rule of the error bounds against MPFR at 400 bits: for operands
// known to a share d of themselves (from 2^-100 to 0.99), the rule's bound
// must hold for every operand within that share, not only to first order.
// A rule may say nothing (an unknown bound); it may never claim less than
// the distance of the computed result from the function's value anywhere in
// the operands' box, sampled at its ends, its corners and a grid inside.
#include <gtest/gtest.h>
#include <mpfr.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "brellan/shared/bound.h"
#include "brellan/shared/run_state.h"
#include "engine/mp/mpfloat.h"
#include "engine/script/arith.h"
#include "engine/script/value.h"

namespace brellan::bound_rules_test {
namespace {

using ov::MpFloat;
using ov::Value;
using F = ov::MathFn;

// The run's bits: 53 for a run on doubles (whose operands and results are
// doubles, and whose bounds are doubles), 128 on multiprecision numbers.
long run_bits = 128;
constexpr long kTruth = 400;  // the reference's bits
constexpr int kGrid = 24;     // points inside an operand's interval

using Unary = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);
using Binary = std::function<int(mpfr_ptr, mpfr_srcptr, mpfr_srcptr)>;

MpFloat decimal(const char* text, long bits) {
  MpFloat x(static_cast<std::uint64_t>(bits));
  mpfr_set_str(x.raw(), text, 10, MPFR_RNDN);
  return x;
}

// A number of the run: a double on doubles.
Value as_value(const MpFloat& x) {
  return run_bits == 53 ? Value::from_float(mpfr_get_d(x.raw(), MPFR_RNDN)) : ov::mpf_value(MpFloat(x));
}

// Each test's loop over a run on doubles and one on multiprecision numbers.
struct EachRun {
  explicit EachRun(long bits) : run(bits > 53, static_cast<std::uint64_t>(bits)) {
    run_bits = bits;
    ov::set_precision(static_cast<std::uint64_t>(bits));
  }
  ~EachRun() { run_bits = 128; }
  const ov::PrecisionScope precision;
  const Route::Run run;
};

// An operand: its value at the run's bits and the share d of itself it is
// known to (absolute, for a zero).
struct Box {
  MpFloat x;
  double d;
  Value value() const { return as_value(x); }
  // d as a bound: d 2^bits units of the run.
  bound::Radius radius() const {
    return run_bits == 53 ? bound::Radius(d * 0x1p53) : bound::Radius::scaled(d, run_bits);
  }
  // The point i of n + 1 across [x - d |x|, x + d |x|], at the reference's bits.
  MpFloat at(int i, int n) const {
    MpFloat p(kTruth), reach(kTruth);
    if (mpfr_zero_p(x.raw()))
      mpfr_set_d(reach.raw(), d, MPFR_RNDN);
    else
      mpfr_mul_d(reach.raw(), x.raw(), d, MPFR_RNDN);
    mpfr_abs(reach.raw(), reach.raw(), MPFR_RNDN);
    mpfr_mul_d(reach.raw(), reach.raw(), 2.0 * i / n - 1, MPFR_RNDN);
    mpfr_add(p.raw(), x.raw(), reach.raw(), MPFR_RNDN);
    return p;
  }
};

// The rule's claimed reach, |r| e 2^-bits (e 2^-bits for a zero r), at the
// reference's bits; NaN where the bound is unknown.
MpFloat claimed(bound::Radius e, const MpFloat& r) {
  MpFloat reach(kTruth);
  if (!e.finite()) {
    mpfr_set_nan(reach.raw());
    return reach;
  }
  double m = 0;
  std::int64_t k = 0;
  if (e.zero()) return reach;  // 0
  e.split(m, k);
  if (mpfr_zero_p(r.raw()))
    mpfr_set_ui(reach.raw(), 1, MPFR_RNDN);
  else
    mpfr_abs(reach.raw(), r.raw(), MPFR_RNDN);
  mpfr_mul_d(reach.raw(), reach.raw(), m, MPFR_RNDU);
  mpfr_mul_2si(reach.raw(), reach.raw(), static_cast<long>(k - run_bits), MPFR_RNDU);
  return reach;
}

std::string shown(const MpFloat& x) {
  char text[64];
  mpfr_snprintf(text, sizeof text, "%.6Rg", x.raw());
  return text;
}

// The largest distance of the function's values at the points from r, +inf
// where a point has no value (outside the function's domain), and where.
struct Worst {
  Worst() { mpfr_set_zero(distance.raw(), 1); }
  MpFloat distance{kTruth};
  std::string where;
  void see(const MpFloat& value, const MpFloat& r, const MpFloat& p, const MpFloat* q = nullptr) {
    MpFloat d(kTruth);
    mpfr_sub(d.raw(), value.raw(), r.raw(), MPFR_RNDN);
    mpfr_abs(d.raw(), d.raw(), MPFR_RNDN);
    if (mpfr_nan_p(d.raw())) mpfr_set_inf(d.raw(), 1);
    if (mpfr_greater_p(d.raw(), distance.raw())) {
      mpfr_set(distance.raw(), d.raw(), MPFR_RNDN);
      where = q ? shown(p) + ", " + shown(*q) : shown(p);
    }
  }
};

// Checks a bound against the worst distance: unknown, or at least it.
void expect_holds(bound::Radius e, const MpFloat& r, const Worst& worst, const std::string& what) {
  MpFloat reach = claimed(e, r);
  if (mpfr_nan_p(reach.raw())) return;  // the rule says nothing: sound
  // A run on doubles reckons its bounds in place, each step rounded to
  // nearest: a rule exact to first order (a sum's, a product's) is reached
  // within a few units of the bound's last place, far below any digit it
  // decides.
  if (run_bits == 53) mpfr_mul_d(reach.raw(), reach.raw(), 1 + 0x1p-48, MPFR_RNDU);
  EXPECT_TRUE(mpfr_lessequal_p(worst.distance.raw(), reach.raw()))
      << what << ": claims " << shown(reach) << ", the value moves by " << shown(worst.distance) << " (at "
      << worst.where << ")";
}

struct UnaryRule {
  F f;
  Unary truth;
  std::vector<const char*> centres;
};

TEST(BoundRules, FunctionsHoldOverTheirOperandsWholeBounds) {
  for (const long bits : {53L, 128L}) {
    const EachRun run(bits);
    const UnaryRule rules[] = {
        {F::Sqrt, mpfr_sqrt, {"2", "1e-300", "1e300", "0"}},
        {F::Exp, mpfr_exp, {"1", "-30", "700", "1e-20", "0"}},
        {F::Expm1, mpfr_expm1, {"1e-10", "-1e-10", "2", "-2", "40", "-40", "700", "-800", "0"}},
        {F::Log, mpfr_log, {"2", "1.0000001", "1e-300", "1e300"}},
        {F::Log2, mpfr_log2, {"3", "0.999"}},
        {F::Log10, mpfr_log10, {"7", "1e-50"}},
        {F::Log1p, mpfr_log1p, {"1e-12", "-0.5", "3", "1e10"}},
        {F::Sin, mpfr_sin, {"1", "1e-10", "1e20", "3.14159265358979", "0"}},
        {F::Cos, mpfr_cos, {"1", "1.5707963267949", "1e20", "0"}},
        {F::Tan, mpfr_tan, {"1", "1.5707", "1e-5"}},
        {F::Asin, mpfr_asin, {"0.5", "0.999999", "1e-8"}},
        {F::Acos, mpfr_acos, {"0.5", "-0.999999"}},
        {F::Atan, mpfr_atan, {"1e12", "1", "1e-12", "-1e12", "0"}},
        {F::Sinh, mpfr_sinh, {"1", "30", "-1e-8"}},
        {F::Cosh, mpfr_cosh, {"1", "30", "1e-8"}},
        {F::Tanh, mpfr_tanh, {"1", "20", "1e-8"}},
        {F::Erf, mpfr_erf, {"0.5", "3", "1e-9"}},
        {F::Erfc, mpfr_erfc, {"0.5", "10", "-2"}},
        {F::Gamma, mpfr_gamma, {"2.5", "30", "0.01"}},
        {F::Lgamma, mpfr_lngamma, {"2.5", "30", "0.5"}},
    };
    const double shares[] = {0x1p-100, 1e-6, 0.01, 0.1, 0.5, 0.9, 0.99};
    for (const UnaryRule& rule : rules) {
      for (const char* centre : rule.centres) {
        for (const double d : shares) {
          const Box box{decimal(centre, run_bits), d};
          MpFloat r(run_bits);
          rule.truth(r.raw(), box.x.raw(), MPFR_RNDN);
          if (!mpfr_number_p(r.raw())) continue;
          const bound::Radius e = bound::function(rule.f, {box.value(), box.radius()}, as_value(r));
          // The steps on doubles of the sine, cosine, exponential, e^x - 1,
          // arcsine, arccosine and logarithm take their short way in place.
          const double x = mpfr_get_d(box.x.raw(), MPFR_RNDN), ex = box.d * 0x1p53, rx = mpfr_get_d(r.raw(), MPFR_RNDN);
          const std::optional<double> short_way = bits != 53         ? std::nullopt
                                                  : rule.f == F::Sin ? bound::function_of_double<F::Sin>(x, ex, rx)
                                                  : rule.f == F::Cos ? bound::function_of_double<F::Cos>(x, ex, rx)
                                                  : rule.f == F::Exp ? bound::function_of_double<F::Exp>(x, ex, rx)
                                                  : rule.f == F::Expm1 ? bound::function_of_double<F::Expm1>(x, ex, rx)
                                                  : rule.f == F::Asin ? bound::function_of_double<F::Asin>(x, ex, rx)
                                                  : rule.f == F::Acos ? bound::function_of_double<F::Acos>(x, ex, rx)
                                                  : rule.f == F::Log ? bound::function_of_double<F::Log>(x, ex, rx)
                                                                     : std::nullopt;
          Worst worst;
          for (int i = 0; i <= kGrid; ++i) {
            MpFloat value(kTruth);
            const MpFloat p = box.at(i, kGrid);
            rule.truth(value.raw(), p.raw(), MPFR_RNDN);
            // A root of a zero within its bound is the root of its size: below
            // zero, the body has refused or taken its size (a domain, not a
            // bound, decides there).
            if (rule.f == F::Sqrt && mpfr_nan_p(value.raw())) continue;
            worst.see(value, r, p);
          }
          if (short_way)
            expect_holds(*short_way, r, worst,
                         std::string(ov::math_fn_name(rule.f)) + "(" + centre + ") within " + std::to_string(d) +
                             " on the short way");
          expect_holds(e, r, worst,
                       std::string(ov::math_fn_name(rule.f)) + "(" + centre + ") within " + std::to_string(d) + " at " +
                           std::to_string(bits) + " bits");
        }
      }
    }
  }
}

struct BinaryRule {
  const char* name;
  std::function<bound::Radius(bound::Operand, bound::Operand, const Value&)> rule;
  Binary truth;
  std::vector<std::pair<const char*, const char*>> centres;
};

int with_rndn(int (*f)(mpfr_ptr, mpfr_srcptr, mpfr_srcptr, mpfr_rnd_t), mpfr_ptr r, mpfr_srcptr a, mpfr_srcptr b) {
  return f(r, a, b, MPFR_RNDN);
}

// a - b floor(a / b), the remainder the runtime's % takes (of b's sign).
int floor_remainder(mpfr_ptr r, mpfr_srcptr a, mpfr_srcptr b) {
  const int inexact = mpfr_fmod(r, a, b, MPFR_RNDN);
  if (!mpfr_zero_p(r) && mpfr_signbit(r) != mpfr_signbit(b)) return mpfr_add(r, r, b, MPFR_RNDN);
  return inexact;
}

TEST(BoundRules, OperationsOfTwoHoldOverTheirOperandsWholeBounds) {
  for (const long bits : {53L, 128L}) {
    const EachRun run(bits);
    using namespace std::placeholders;
    const BinaryRule rules[] = {
        {"atan2",
         bound::atan2,
         std::bind(with_rndn, mpfr_atan2, _1, _2, _3),
         {{"1e13", "1"}, {"1", "1"}, {"1e-20", "-1"}, {"1", "-1e13"}, {"-3", "2"}, {"0", "1"}}},
        {"pow",
         bound::power,
         std::bind(with_rndn, mpfr_pow, _1, _2, _3),
         {{"2", "10"}, {"1.5", "200"}, {"10", "-3"}, {"0.5", "0.5"}, {"1e10", "2.5"}, {"-2", "3"}, {"-1.5", "2"}, {"0", "2"}}},
        {"hypot",
         bound::hypot,
         std::bind(with_rndn, mpfr_hypot, _1, _2, _3),
         {{"3", "4"}, {"1e-200", "1"}, {"1", "1e200"}, {"0", "2"}}},
        {"product",
         bound::product,
         std::bind(with_rndn, mpfr_mul, _1, _2, _3),
         {{"3", "4"}, {"1e-300", "1e300"}, {"0", "2"}, {"-7", "1e-10"}}},
        {"quotient",
         bound::quotient,
         std::bind(with_rndn, mpfr_div, _1, _2, _3),
         {{"3", "4"}, {"1", "1e-300"}, {"0", "2"}, {"-7", "3"}}},
        {"sum",
         bound::sum,
         std::bind(with_rndn, mpfr_add, _1, _2, _3),
         {{"3", "4"}, {"1", "-0.999999"}, {"1e300", "1"}, {"0", "2"}}},
        {"difference",
         bound::difference,
         std::bind(with_rndn, mpfr_sub, _1, _2, _3),
         {{"3", "4"}, {"1", "0.999999"}, {"-5", "5"}}},
        // -1 mod 3 takes one whole 3 though |a / b| is a third.
        {"remainder", bound::modulo, floor_remainder, {{"-1", "3"}, {"-0.25", "1"}, {"7.5", "2"}, {"100", "7"}}},
    };
    const double shares[] = {0x1p-100, 1e-6, 0.1, 0.5, 0.99};
    constexpr int kSide = 8;
    for (const BinaryRule& rule : rules) {
      for (const auto& [ca, cb] : rule.centres) {
        for (const double da : shares) {
          for (const double db : {0.0, 0x1p-100, 0.01, 0.99}) {
            const Box a{decimal(ca, run_bits), da}, b{decimal(cb, run_bits), db};
            MpFloat r(run_bits);
            rule.truth(r.raw(), a.x.raw(), b.x.raw());
            if (!mpfr_number_p(r.raw())) continue;
            const bound::Radius e =
                rule.rule({a.value(), a.radius()}, {b.value(), db == 0 ? bound::Radius() : b.radius()}, as_value(r));
            Worst worst;
            for (int i = 0; i <= kSide; ++i) {
              for (int j = 0; j <= (db == 0 ? 0 : kSide); ++j) {
                const MpFloat p = a.at(i, kSide);
                const MpFloat q = db == 0 ? MpFloat(b.x) : b.at(j, kSide);
                MpFloat value(kTruth);
                rule.truth(value.raw(), p.raw(), q.raw());
                worst.see(value, r, p, &q);
              }
            }
            expect_holds(e, r, worst,
                         std::string(rule.name) + "(" + ca + ", " + cb + ") within " + std::to_string(da) + ", " +
                             std::to_string(db) + " at " + std::to_string(bits) + " bits");
          }
        }
      }
    }
  }
}

// The runtime takes the remainder of a number on more bits on its double: an
// exact operand that no double holds moves the result by its rounding.
TEST(BoundRules, RemainderCountsItsOperandsRoundingToDoubles) {
  const EachRun run(128);
  const Value a = as_value(decimal("100000000000000000000.5", 128));
  const Value b = Value::from_int(3);
  const ov::PyResult r = ov::value_mod(a, b);
  ASSERT_TRUE(r.ok());
  ASSERT_TRUE(r.value().is_float());
  MpFloat computed(128), truth(kTruth);
  mpfr_set_d(computed.raw(), r.value().as_float(), MPFR_RNDN);
  mpfr_set_d(truth.raw(), 1.5, MPFR_RNDN);  // 10^20 leaves 1 over threes
  Worst worst;
  worst.see(truth, computed, truth);
  expect_holds(bound::modulo({a, bound::Radius()}, {b, bound::Radius()}, r.value()), computed, worst, "(1e20 + 0.5) % 3");
}

// The phase and the square root of a complex number whose disk of error
// reaches across the negative real axis say nothing: their values jump by
// 2 pi (and the root's sign) there.
TEST(BoundRules, ComplexPhaseAndRootGuardTheCut) {
  const Route::Run run(false);
  const Value z = Value::from_complex(-1.0, 1e-20);
  const bound::Operand within_a_unit{z, 1.0};
  EXPECT_FALSE(bound::complex_phase(within_a_unit, Value::from_float(std::atan2(1e-20, -1.0))).finite());
  EXPECT_FALSE(bound::complex_sqrt(within_a_unit, Value::from_complex(5e-21, 1.0)).finite());
  // Clear of the axis by more than its error: a bound, a few units.
  const Value w = Value::from_complex(-1.0, 1e-3);
  const bound::Radius phase = bound::complex_phase({w, 1.0}, Value::from_float(std::atan2(1e-3, -1.0)));
  EXPECT_TRUE(phase.finite());
  EXPECT_LT(phase.to_double(), 8.0);
}

// A sine of a run of more bits than a double's exponent reaches: its span
// cap, two units of the value's range, in units of that run.
TEST(BoundRules, SineSpanCapHoldsOnRunsBeyondTheDoublesUnit) {
  for (const long bits : {1024L, 2048L}) {
    const Route::Run run(true, static_cast<std::uint64_t>(bits));
    const ov::PrecisionScope precision;
    ov::set_precision(static_cast<std::uint64_t>(bits));
    MpFloat x = decimal("1e10", bits), r(static_cast<std::uint64_t>(bits));
    mpfr_sin(r.raw(), x.raw(), MPFR_RNDN);
    // Known to a tenth of itself: a billion radians, any sine at all.
    const bound::Radius e = bound::function(F::Sin, {ov::mpf_value(MpFloat(x)), bound::Radius::scaled(0.1, bits)},
                                            ov::mpf_value(MpFloat(r)));
    ASSERT_TRUE(e.finite());
    // At least the span 2 (over |r|), and no more than a few times it.
    const bound::Radius span = bound::Radius(2.0 / std::fabs(mpfr_get_d(r.raw(), MPFR_RNDN))).times_pow2(bits);
    EXPECT_GE(e, span) << bits;
    EXPECT_LE(e, span * 4.0) << bits;
  }
}

}  // namespace
}  // namespace brellan::bound_rules_test
