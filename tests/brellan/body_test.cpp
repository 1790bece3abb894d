// The bodies' notation: every operator and function gives exactly the
// runtime operation's result (the same bits, the same error), the left
// operand's error wins, `and`/`or` stop at the deciding operand, and a body
// runs nothing after its first error.
#include "brellan/shared/body.h"
#include "brellan/shared/body_ops.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/script/worklimit.h"
#include "tests/brellan/doubles.h"

namespace brellan {
namespace {

using ov::PyResult;
using ov::Value;
using testing_doubles::kNaN;

// The whole result: kind and repr, and a Float's bits.
std::string show(const PyResult& r) {
  if (!r.ok()) return ov::error_kind_name(r.error());
  std::string s = std::string(ov::value_type_name(r.value())) + " " + ov::value_repr(r.value());
  if (r.value().is_float()) {
    const double d = r.value().as_float();
    std::uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    s += " bits=" + std::to_string(bits);
  }
  return s;
}
std::string show(Term t) { return show(std::move(t).result()); }

std::vector<Term> operands() {
  mpz_class big;
  mpz_ui_pow_ui(big.get_mpz_t(), 3, 50);
  return {
      Term(7),
      Term(-2),
      Term(0),
      Term(ov::bigint_to_value(big)),
      Term(ov::fraction_value(mpq_class(1, 3))),
      Term(0.1),
      Term(-0.0),
      Term(kNaN),
      Term(ov::mpf_value(ov::MpFloat::from_double(2.5, 53))),
      Term(Value::from_complex(1.5, -2.0)),
      Term("s"),
      Term(PyResult(ov::err_value("left"))),
  };
}

// A multiprecision number is read as it is by the notation, where the
// runtime would read it as a double (MultiprecisionNumbersAreReadAsTheyAre).
bool multiprecision(const Term& x) { return x.ok() && x.value().is_mpf(); }

using Op2 = PyResult (*)(const Value&, const Value&);

// The runtime's operation on two held values, the left error first.
PyResult runtime(Op2 op, const Term& a, const Term& b) {
  if (!a.ok()) return a.error();
  if (!b.ok()) return b.error();
  return op(a.value(), b.value());
}

TEST(BodyNotation, OperatorsGiveTheRuntimeResults) {
  struct Row {
    const char* name;
    Op2 runtime;
    std::function<Term(const Term&, const Term&)> notation;
  };
  const Row rows[] = {
      {"+", ov::value_add, [](const Term& a, const Term& b) -> Term { return a + b; }},
      {"-", ov::value_sub, [](const Term& a, const Term& b) -> Term { return a - b; }},
      {"*", ov::value_mul, [](const Term& a, const Term& b) -> Term { return a * b; }},
      {"/", ov::value_truediv, [](const Term& a, const Term& b) -> Term { return a / b; }},
      {"<", ov::value_lt, [](const Term& a, const Term& b) -> Term { return a < b; }},
      {"<=", ov::value_le, [](const Term& a, const Term& b) -> Term { return a <= b; }},
      {"**", ov::value_pow, [](const Term& a, const Term& b) -> Term { return pow(a, b); }},
      {"atan2", ov::math_atan2, [](const Term& a, const Term& b) -> Term { return atan2(a, b); }},
      {"hypot", ov::math_hypot, [](const Term& a, const Term& b) -> Term { return hypot(a, b); }},
      {"max",
       [](const Value& a, const Value& b) {
         const Value both[2] = {a, b};
         return ov::builtin_min_max(both, true);
       },
       [](const Term& a, const Term& b) -> Term { return max(a, b); }},
      {"min",
       [](const Value& a, const Value& b) {
         const Value both[2] = {a, b};
         return ov::builtin_min_max(both, false);
       },
       [](const Term& a, const Term& b) -> Term { return min(a, b); }},
      {"==", [](const Value& a, const Value& b) { return PyResult(Value::from_bool(ov::value_eq(a, b))); },
       [](const Term& a, const Term& b) -> Term { return a == b; }},
  };
  const std::vector<Term> xs = operands();
  std::vector<Term> ys = xs;
  ys.push_back(Term(PyResult(ov::err_type("right"))));
  for (const Row& row : rows)
    for (const Term& a : xs)
      for (const Term& b : ys)
        if (!multiprecision(a) && !multiprecision(b)) {
          EXPECT_EQ(show(row.notation(a, b)), show(runtime(row.runtime, a, b)))
            << row.name << " " << show(a.ok() ? PyResult(a.value()) : a.error()) << ", "
            << show(b.ok() ? PyResult(b.value()) : b.error());
        }
}

TEST(BodyNotation, LiteralsKeepTheirKinds) {
  const Term x = 0.5;
  EXPECT_EQ(show(x + 1), show(ov::value_add(x.value(), Value::from_int(1))));
  EXPECT_EQ(show(1 - x), show(ov::value_sub(Value::from_int(1), x.value())));
  EXPECT_EQ(show(Term(7) / 2), "float 3.5 bits=4615063718147915776");
  EXPECT_EQ(show(Term(7) * 2), "int 14");
  EXPECT_EQ(show(Term(1) - 1e-12), show(ov::value_sub(Value::from_int(1), Value::from_float(1e-12))));
  EXPECT_EQ(show(Term("ab") == "ab"), "bool True");
  EXPECT_EQ(show(-Term(0.0)), show(ov::unary_minus(Value::from_float(0.0))));
}

TEST(BodyNotation, FunctionsGiveTheRuntimeResults) {
  struct Row {
    ov::MathFn fn;
    std::function<Term(const Term&)> notation;
  };
  const Row rows[] = {
      {ov::MathFn::Sqrt, [](const Term& a) -> Term { return sqrt(a); }},
      {ov::MathFn::Exp, [](const Term& a) -> Term { return exp(a); }},
      {ov::MathFn::Log, [](const Term& a) -> Term { return log(a); }},
      {ov::MathFn::Sin, [](const Term& a) -> Term { return sin(a); }},
      {ov::MathFn::Cos, [](const Term& a) -> Term { return cos(a); }},
      {ov::MathFn::Sinh, [](const Term& a) -> Term { return sinh(a); }},
      {ov::MathFn::Lgamma, [](const Term& a) -> Term { return lgamma(a); }},
      {ov::MathFn::Fabs, [](const Term& a) -> Term { return fabs(a); }},
      {ov::MathFn::Degrees, [](const Term& a) -> Term { return degrees(a); }},
      {ov::MathFn::Isfinite, [](const Term& a) -> Term { return isfinite(a); }},
      {ov::MathFn::Floor, [](const Term& a) -> Term { return floor(a); }},
  };
  for (const Row& row : rows)
    for (const Term& a : operands()) {
      if (multiprecision(a)) continue;
      PyResult want = a.ok() ? ov::math_fn(row.fn, a.value()) : PyResult(a.error());
      EXPECT_EQ(show(row.notation(a)), show(want)) << ov::math_fn_name(row.fn);
    }
  for (const Term& a : operands()) {
    auto on = [&](auto op) { return a.ok() ? op(a.value()) : PyResult(a.error()); };
    // abs of a multiprecision number keeps its precision (it is exact).
    if (a.ok() && a.value().is_mpf())
      EXPECT_EQ(show(abs(a)), show(a));
    else
      EXPECT_EQ(show(abs(a)), show(on(ov::builtin_abs)));
    EXPECT_EQ(show(-a), show(on(ov::unary_minus)));
    EXPECT_EQ(show(csqrt(a)), show(on([](const Value& v) { return ov::cmath_fn(ov::CMathFn::Sqrt, v); })));
    EXPECT_EQ(show(phase(a)), show(on([](const Value& v) { return ov::cmath_fn(ov::CMathFn::Phase, v); })));
  }
}

TEST(BodyNotation, MultiprecisionNumbersAreReadAsTheyAre) {
  // A typed number below or beyond the doubles, and one just below c, which
  // the runtime's <=, isfinite and abs would read as 0, infinity and c.
  auto typed = [](const char* text) { return Term(ov::mpf_value(ov::mpf_from_decimal(text, 160))); };
  const Term tiny = typed("1e-400");
  const Term huge = typed("-1e400");
  const Term light = typed("299792457.999999999999997");
  EXPECT_EQ(show(tiny <= 0), "bool False");
  EXPECT_EQ(show(Term(0) <= tiny), "bool True");
  EXPECT_EQ(show(tiny <= tiny), "bool True");
  EXPECT_EQ(show(huge <= -1e308), "bool True");
  EXPECT_EQ(show(isfinite(huge)), "bool True");
  EXPECT_EQ(show(isinf(huge)), "bool False");
  EXPECT_EQ(show(abs(light) < 299792458.0), "bool True");
  EXPECT_EQ(show(abs(huge) <= 1e308), "bool False");
  // One unit of work, as the runtime's <= charges.
  const std::uint64_t before = ov::WORK_COUNT;
  const Term le = tiny <= 0;
  EXPECT_TRUE(le.ok());
  EXPECT_EQ(ov::WORK_COUNT - before, 1u);
}

TEST(BodyNotation, SharedRuntimeFunctionsGiveTheRuntimeResults) {
  for (const Term& a : operands()) {
    auto on = [&](auto op) { return a.ok() ? op(a.value()) : PyResult(a.error()); };
    EXPECT_EQ(show(to_float(a)), show(on([](const Value& v) { return ov::builtin_float(v); })));
    EXPECT_EQ(show(int_of(a)), show(on([](const Value& v) { return ov::builtin_int(v); })));
    EXPECT_EQ(show(mod(a, 3)), show(on([](const Value& v) { return ov::value_mod(v, Value::from_int(3)); })));
  }
}

TEST(BodyNotation, PlainSteps) {
  // A machine integer fails the body with the runtime's conversion error,
  // and after that nothing runs.
  Body body;
  EXPECT_EQ(machine_int(Term(7)), std::optional<std::int64_t>(7));
  EXPECT_EQ(machine_int(Term(2.5)), std::nullopt);
  ASSERT_TRUE(Body::halted());
  EXPECT_EQ(show(PyResult(Body::first_error())), show(PyResult(ov::value_to_i64(Value::from_float(2.5)).error())));
  EXPECT_EQ(machine_int(Term(7)), std::nullopt);
}

// Sums, differences and products of Ints at the ends of the machine
// integers, and doubles beside whole numbers on either side of 2^53, give
// the runtime's results, as the steps made in place are meant to; a step of
// exact whole numbers is exact.
TEST(BodyNotation, WholeNumbersAtTheirLimitsGiveTheRuntimeResults) {
  Body body;
  const Route::Run run(false);
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  const Term ints[] = {Term(Value::from_int(kMax)), Term(Value::from_int(kMin)), Term(Value::from_int(1)),
                       Term(Value::from_int(std::int64_t{1} << 32)), Term(Value::from_int((std::int64_t{1} << 53) + 1))};
  const Term doubles[] = {Term(0.5), Term(-3.0), Term(1e300)};
  auto same = [](const Term& a, const Term& b) {
    EXPECT_EQ(show(a + b), show(runtime(ov::value_add, a, b)));
    EXPECT_EQ(show(a - b), show(runtime(ov::value_sub, a, b)));
    EXPECT_EQ(show(a * b), show(runtime(ov::value_mul, a, b)));
    EXPECT_EQ(show(a / b), show(runtime(ov::value_truediv, a, b)));
  };
  for (const Term& a : ints) {
    for (const Term& b : ints) same(a, b);
    for (const Term& b : doubles) {
      same(a, b);
      same(b, a);
    }
  }
  EXPECT_EQ(Term(Term(Value::from_int(3)) * Term(Value::from_int(4))).bound(), 0.0);
}

// abs and - of a double round nothing: the result keeps its operand's bound.
TEST(BodyNotation, SignStepsKeepTheOperandsBound) {
  Body body;
  const Route::Run run(false);
  const Term x(Value::from_float(-0.1), 3.0);
  EXPECT_EQ(Term(abs(x)).bound(), 3.0);
  EXPECT_EQ(Term(-x).bound(), 3.0);
}

// The bound of a product or quotient of two doubles made in place, and the
// doubles' rule it takes for a zero, are the general rule's, zeros and
// non-finite numbers among them.
TEST(BodyNotation, InPlaceBoundsOfZerosAreTheGeneralRules) {
  Body body;
  const Route::Run run(false);
  using Mul = notation::OfTwoDoubles<notation::Call<&ov::value_mul>>;
  using Div = notation::OfTwoDoubles<notation::Call<&ov::value_truediv>>;
  const double inf = std::numeric_limits<double>::infinity();
  const double cases[][4] = {{0.0, 0, 0.3, 1},   {0.3, 2, -0.0, 0}, {0.0, 1, 0.3, 1},     {0.0, 0, inf, 0},
                             {0.0, 0, 0.3, inf}, {0.0, 0, 0.5, 0},  {0.0, 0, 0.3, 0x1p53}, {0.0, 0, 0.0, 0}};
  for (const auto& [a, ea, b, eb] : cases) {
    const Value r = Value::from_float(a * b);
    EXPECT_EQ(Mul::bound(a, ea, b, eb, r),
              bound::general::product({Value::from_float(a), ea}, {Value::from_float(b), eb}, r).to_double())
        << a << " " << ea << " * " << b << " " << eb;
    if (b == 0) continue;
    const Value q = Value::from_float(a / b);
    EXPECT_EQ(Div::bound(a, ea, b, eb, q),
              bound::general::quotient({Value::from_float(a), ea}, {Value::from_float(b), eb}, q).to_double())
        << a << " " << ea << " / " << b << " " << eb;
  }
}

// The four operations of whole numbers and fractions are bounded as the
// general rules bound them: exactly where both operands are exact, which is
// told at a glance.
TEST(BodyNotation, ExactNumbersStepExactlyByTheGeneralRules) {
  const Route::Run run(false);
  mpz_class big;
  mpz_ui_pow_ui(big.get_mpz_t(), 3, 50);
  const Value numbers[] = {Value::from_int(6), Value::from_int(-4), ov::bigint_to_value(big),
                           ov::fraction_value(mpq_class(1, 3)), ov::fraction_value(mpq_class(-5, 2))};
  for (const Value& a : numbers) {
    for (const Value& b : numbers) {
      for (const double e : {0.0, 1.0}) {
        const bound::Operand x{a, e}, y{b, 0.0};
        const auto same = [&](auto op, auto rule, auto general) {
          const PyResult r = op(a, b);
          ASSERT_TRUE(r.ok());
          if (r.value().is_float()) return;  // two Ints' quotient: the doubles' rule
          EXPECT_EQ(rule(x, y, r.value()), general(x, y, r.value())) << ov::value_repr(a) << " " << ov::value_repr(b);
        };
        same(ov::value_add, bound::sum, bound::general::sum);
        same(ov::value_sub, bound::difference, bound::general::difference);
        same(ov::value_mul, bound::product, bound::general::product);
        same(ov::value_truediv, bound::quotient, bound::general::quotient);
      }
    }
  }
}

// A comparison with an exact zero is decided as the weighing of the two
// sides decides it, on doubles and on multiprecision numbers: zeros,
// infinities, NaNs, numbers near either end of MPFR's exponents and bounds
// on either side of half the number among them.
TEST(BodyNotation, ComparisonsWithAnExactZeroAreDecidedAsWeighed) {
  ov::MpFloat huge(128), tiny(128), least(128);
  mpfr_set_ui_2exp(huge.raw(), 3, mpfr_get_emax() - 10, MPFR_RNDN);
  mpfr_set_si_2exp(tiny.raw(), -3, mpfr_get_emin() + 10, MPFR_RNDN);
  mpfr_set_ui_2exp(least.raw(), 1, mpfr_get_emin() - 1, MPFR_RNDN);
  const double inf = std::numeric_limits<double>::infinity();
  const Value numbers[] = {
      Value::from_float(1.5),    Value::from_float(-4e-320), Value::from_float(0.0),
      Value::from_float(-0.0),   Value::from_float(inf),     Value::from_float(kNaN),
      Value::from_int(-3),       Value::from_int(0),         Value::from_bool(true),
      ov::mpf_value(huge),       ov::mpf_value(tiny),        ov::mpf_value(least),
      ov::mpf_value(ov::MpFloat::from_double(2.5, 128)),     ov::mpf_value(ov::MpFloat(128)),  // NaN
      ov::mpf_value(ov::MpFloat::from_double(0.0, 128)),     ov::fraction_value(mpq_class(1, 3)),
      Value::from_complex(1.0, 0.0),                         Value::from_complex(0.0, 0.0)};
  const Value zeros[] = {Value::from_float(0.0), Value::from_int(0),
                         ov::mpf_value(ov::MpFloat::from_double(-0.0, 192)), Value::from_complex(0.0, 0.0)};
  const std::pair<bool, int> runs[] = {{false, 53}, {true, 128}, {true, 1000}, {true, 3000}};
  for (const auto& [exact, bits] : runs) {
    const Route::Run run(exact, bits);
    const double half = std::ldexp(0.5, bits);
    for (const double e : {0.0, 1.0, half * 0.999, half, half * 1.001, half * 2, half * 3, 1e300, inf}) {
      for (const Value& v : numbers) {
        for (const Value& zero : zeros) {
          const bound::Operand a{v, e}, z{zero, 0.0};
          EXPECT_EQ(bound::separated_general(a, z), bound::separated_by_weighing(a, z))
              << ov::value_repr(v) << " within " << e << " at " << bits << " bits";
          EXPECT_EQ(bound::separated_general(z, a), bound::separated_by_weighing(z, a))
              << ov::value_repr(v) << " within " << e << " at " << bits << " bits";
        }
      }
    }
  }
}

// Any comparison is decided as the weighing decides it: pairs of numbers
// whose distance is drawn about their reach (from a tenth of it to ten
// times), at the sizes and bits where the doubles take the decision and
// beyond them.
TEST(BodyNotation, ComparisonsAreDecidedAsWeighed) {
  std::mt19937_64 draw(20261216);
  const auto pick = [&](auto... xs) {
    const double values[] = {static_cast<double>(xs)...};
    return values[draw() % sizeof...(xs)];
  };
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (const int bits : {53, 128, 256, 960, 1024}) {
    const Route::Run run(bits > 53, bits);
    for (int i = 0; i < 3000; ++i) {
      const double e_a = pick(0, 1, 3.5, 1e3, 0x1p59, 0x1p61), e_b = pick(0, 1, 7, 0x1p40);
      const int scale = static_cast<int>(pick(0, -40, 300, -899, 899, 901, -901, -1060));
      const double x = std::ldexp(1 + unit(draw), scale) * (draw() % 2 ? 1 : -1);
      // b lies about the reach of a away, on either side; now and then a
      // zero, or a itself.
      const double reach = std::ldexp(e_a + e_b + 1, -bits) * std::fabs(x);
      double y = x + reach * std::exp(std::log(10.0) * (2 * unit(draw) - 1)) * (draw() % 2 ? 1 : -1);
      if (draw() % 10 == 0) y = draw() % 2 ? 0.0 : x;
      ov::MpFloat mx = ov::MpFloat::from_double(x, bits + 64), my(bits + 64);
      mpfr_set_d(my.raw(), y, MPFR_RNDN);
      mpfr_add_d(my.raw(), my.raw(), reach * unit(draw) * 0x1p-20, MPFR_RNDN);  // beyond the doubles' digits
      const Value a = draw() % 3 ? ov::mpf_value(mx) : Value::from_float(x);
      const Value b = draw() % 3 ? ov::mpf_value(my) : Value::from_float(y);
      const bound::Operand p{a, e_a}, q{b, e_b};
      ASSERT_EQ(bound::separated_general(p, q), bound::separated_by_weighing(p, q))
          << ov::value_repr(a) << " within " << e_a << ", " << ov::value_repr(b) << " within " << e_b << " at "
          << bits << " bits";
    }
  }
}

// An exact number read as a double rounds once, unless its double is no
// normal one, near either end of the range as far from it.
TEST(BodyNotation, ExactNumbersReadAsDoublesRoundOnceWhereNormal) {
  const Route::Run run(false);
  const Value r = Value::from_float(1.0);
  auto power = [](long e) {  // 2^e
    mpq_class q(1);
    if (e >= 0) {
      mpq_mul_2exp(q.get_mpq_t(), q.get_mpq_t(), static_cast<mp_bitcnt_t>(e));
    } else {
      mpq_div_2exp(q.get_mpq_t(), q.get_mpq_t(), static_cast<mp_bitcnt_t>(-e));
    }
    return q;
  };
  std::vector<mpq_class> numbers = {mpq_class(1, 3), mpq_class(-7, 2), mpq_class(0)};
  for (const long e : {-1080L, -1075L, -1074L, -1023L, -1022L, -1021L, -1020L, 1020L, 1022L, 1023L, 1024L, 1100L})
    for (const mpq_class& m : {mpq_class(1), mpq_class(3, 2), mpq_class(-5, 3), mpq_class((1L << 53) - 1, 1L << 53)})
      numbers.push_back(power(e) * m);
  for (const mpq_class& q : numbers) {
    const double expected = std::isnormal(ov::nearest_double(q)) ? 1.0 : bound::kUnknown;
    EXPECT_EQ(notation::read_rounding(ov::fraction_value(q), r), expected) << q.get_str();
    if (q.get_den() == 1) {
      EXPECT_EQ(notation::read_rounding(ov::bigint_to_value(q.get_num()), r), expected) << q.get_str();
    }
  }
}

// A decimal read again reads as it did, and another decimal at the same
// address reads as itself.
TEST(BodyNotation, DecimalsReadAgainReadTheSame) {
  Body body;
  const Route::Run run(false);
  char text[8] = "0.5";
  for (int round = 0; round < 2; ++round) {
    std::memcpy(text, "0.5", 4);
    EXPECT_EQ(show(decimal(std::string_view(text, 3))), show(Term(0.5)));
    EXPECT_EQ(decimal(std::string_view(text, 3)).bound(), 0.0);
    std::memcpy(text, "0.1", 4);
    EXPECT_EQ(show(decimal(std::string_view(text, 3))), show(Term(0.1)));
    EXPECT_EQ(decimal(std::string_view(text, 3)).bound(), 1.0);
  }
  // On multiprecision numbers, at the bits of each run, whichever were read
  // before, and from the text's bytes.
  for (const std::uint64_t bits : {128u, 256u, 128u, 256u}) {
    const Route::Run exact(true, bits);
    for (const char* typed : {"0.1", "0.3", "0.1"}) {
      std::memcpy(text, typed, 4);
      const Term x = decimal(std::string_view(text, 3));
      EXPECT_EQ(show(x), show(Term(ov::mpf_value(ov::mpf_from_decimal(typed, bits))))) << typed << " at " << bits;
      EXPECT_EQ(x.value().mpf().prec(), bits);
      EXPECT_EQ(x.bound(), 1.0);
    }
  }
}

// A search's samples only steer it: the steps within keep no bound (their
// values are of unknown error, never exact), and the run's bounds resume
// where the stretch ends.
TEST(BodyNotation, SamplesThatSteerCarryNoBound) {
  Body body;
  for (const bool exact : {false, true}) {
    const Route::Run run(exact, exact ? 128 : 53);
    const Term x(Value::from_float(0.1), 1.0), y(Value::from_float(3.0), 1.0), n(7), m(6);
    {
      const Route::Steering steering;
      EXPECT_EQ(Term(x * y).bound(), bound::kUnknown) << exact;
      EXPECT_EQ(Term(sqrt(x)).bound(), bound::kUnknown) << exact;
      EXPECT_EQ(Term(n * m).bound(), bound::kUnknown) << exact;
    }
    EXPECT_GT(Term(x * y).bound(), 2.0);
    EXPECT_TRUE(std::isfinite(Term(x * y).bound()));
  }
}

// A formula's result and the work it charged.
using Charged = std::pair<std::string, std::uint64_t>;
template <class F>
Charged charged(F f) {
  const std::uint64_t before = ov::WORK_COUNT;
  std::string r = show(f());
  return {r, ov::WORK_COUNT - before};
}

// A number literal beside a Term steps as a Term of the literal would, on
// either side, in every mode: the same result, bound and work, where the
// step of a double or of an Int is made without that Term (a constant's
// bound its rounding; a division by a zero literal, a result beyond the
// machine integers or the doubles, and other operands left to the runtime).
TEST(BodyNotation, LiteralsStepAsTheirTerms) {
  const auto ops = std::make_tuple([](const auto& a, const auto& b) { return Term(a + b); },
                                   [](const auto& a, const auto& b) { return Term(a - b); },
                                   [](const auto& a, const auto& b) { return Term(a * b); },
                                   [](const auto& a, const auto& b) { return Term(a / b); },
                                   [](const auto& a, const auto& b) { return Term(a < b); },
                                   [](const auto& a, const auto& b) { return Term(a <= b); },
                                   [](const auto& a, const auto& b) { return Term(a == b); },
                                   [](const auto& a, const auto& b) { return Term(pow(a, b)); },
                                   [](const auto& a, const auto& b) { return Term(max(a, b)); },
                                   [](const auto& a, const auto& b) { return Term(min(a, b)); });
  const Term xs[] = {Term(Value::from_float(0.1), 3.0), Term(Value::from_float(-2.0), 0.0), Term(0.0),
                     Term(Value::from_float(1e300), 0x1p1000), Term(kNaN), Term(7),
                     Term(Value::from_float(0.0), 2.0), Term(Value::from_float(0.5), HUGE_VAL),
                     Term(Value::from_int(std::numeric_limits<std::int64_t>::max()), 0.0)};
  // The result, its bound and the work charged, of a body of its own (a
  // division by zero ends a body).
  auto outcome = [](auto f) {
    Body body;
    const std::uint64_t before = ov::WORK_COUNT;
    const Term t = f();
    return std::make_tuple(show(Term(t)), std::bit_cast<std::uint64_t>(t.bound()), ov::WORK_COUNT - before);
  };
  auto same = [&](const Term& x, const auto& literal) {
    auto check = [&](const auto& op) {
      EXPECT_EQ(outcome([&] { return op(x, literal); }), outcome([&] { return op(x, Term(literal)); }));
      EXPECT_EQ(outcome([&] { return op(literal, x); }), outcome([&] { return op(Term(literal), x); }));
    };
    std::apply([&](const auto&... op) { (check(op), ...); }, ops);
  };
  for (const bool exact : {false, true}) {
    const Route::Run run(exact, exact ? 128 : 53);
    const ov::PrecisionScope precision;
    ov::set_precision(exact ? 128 : 53);
    for (const Term& x : xs) {
      SCOPED_TRACE(show(Term(x)) + (exact ? " exact" : " on doubles"));
      same(x, 2);
      same(x, 3);
      same(x, 0);
      same(x, 0.5);
      same(x, HBAR);
    }
  }
}

// The functions a step takes of a double without the runtime's call give
// what the runtime gives, at the ends of their domains and beyond them.
template <ov::MathFn... F>
void expect_runtimes(std::span<const double> xs) {
  Body body;
  auto same = [&]<ov::MathFn G>() {
    for (const double x : xs)
      EXPECT_EQ(show(notation::Math<G>::call(Value::from_float(x))), show(ov::math_fn(G, Value::from_float(x))))
          << ov::math_fn_name(G) << "(" << x << ")";
  };
  (same.template operator()<F>(), ...);
}
TEST(BodyNotation, FunctionsOfDoublesAreTheRuntimes) {
  const double xs[] = {0.0, -0.0, 0.5, -0.5, 1.0, -1.0, 1.0000000000000002, -1.0000000000000002, 3.0, -3.0,
                       709.0, 710.0, -745.0, -746.0, 1e-310, 1e300, -1e300, kNaN, HUGE_VAL, -HUGE_VAL};
  using enum ov::MathFn;
  expect_runtimes<Sqrt, Sin, Cos, Exp, Expm1, Log, Log2, Log10, Log1p, Asin, Acos, Atan, Tanh>(xs);
}

// The bounds of the functions of doubles reckoned on the doubles are those
// of the general rule, for operands of every size and bound, within the
// rounding up of the general rule's radii.
TEST(BodyNotation, BoundsOfFunctionsOfDoublesAreTheGeneralOnes) {
  const Route::Run run(false);
  std::mt19937_64 bits(83);
  const double bounds[] = {0.0, 0.5, 1.0, 3.0, 1e6, 0x1p40, 0x1p60, 0x1p1000, HUGE_VAL};
  auto same = [&]<ov::MathFn F>(double x, double e) {
    const Value v = Value::from_float(x);
    const PyResult r = ov::math_fn(F, v);
    if (!r.ok() || !r.value().is_float()) return;
    const double in_place = notation::Rule<notation::Math<F>>::of({v, e}, r.value()).to_double();
    const double general = bound::function(F, {v, e}, r.value()).to_double();
    if (in_place == general || (!std::isfinite(in_place) && !std::isfinite(general))) return;
    EXPECT_LE(std::fabs(in_place - general), general * 0x1p-46) << ov::math_fn_name(F) << "(" << x << ") within " << e;
  };
  for (int i = 0; i < 20000; ++i) {
    // Doubles of every exponent, and a few of the edges.
    const double x = i < 8 ? std::array{0.0, -0.0, 1.0, -1.0, 1e-310, 700.0, kNaN, HUGE_VAL}[i]
                           : std::bit_cast<double>(bits());
    for (const double e : bounds) {
      using enum ov::MathFn;
      same.template operator()<Sin>(x, e);
      same.template operator()<Cos>(x, e);
      same.template operator()<Exp>(x, e);
      same.template operator()<Log>(x, e);
    }
  }
}

// A subscript by a whole literal reads what a subscript by its Term reads,
// with the same bound, within a list or tuple and beyond it.
TEST(BodyNotation, SubscriptsByLiteralsReadAsByTerms) {
  const double floats[] = {0.5, -2.0, 1e-300};
  const Value list = ov::list_from_floats(floats);
  const Value tuple = ov::tuple_from_vec({Value::from_int(3), Value::from_float(0.1)});
  const Term containers[] = {Term(list, 0.0), Term(list, 3.0), Term(tuple, 1.0), Term(Value::from_float(1.0), 0.0)};
  // The read and its bound, in a body of its own (a failed read ends a body).
  auto outcome = [](auto f) {
    Body body;
    const Term t = f();
    return std::make_pair(show(Term(t)), std::bit_cast<std::uint64_t>(t.bound()));
  };
  for (const Term& c : containers)
    for (const int i : {0, 1, 2, 3, -1, -4})
      EXPECT_EQ(outcome([&] { return item(c, i); }), outcome([&] { return item(c, Term(i)); }))
          << show(Term(c)) << "[" << i << "]";
}

// max and min of two numbers charge their one comparison, as the built-ins do.
TEST(BodyNotation, MaxAndMinChargeTheirComparison) {
  const Term a = 1.5, b = 2.5;
  EXPECT_EQ(charged([&] { return Term(max(a, b)); }), Charged(std::string("float 2.5 bits=4612811918334230528"), 1u));
  EXPECT_EQ(charged([&] { return Term(min(a, b)); }), Charged(std::string("float 1.5 bits=4609434218613702656"), 1u));
  ov::WorkBudget budget(0);
  EXPECT_EQ(show(max(a, b)), "Unsupported(\"work limit\")");
  EXPECT_TRUE(budget.take_hit());
}

TEST(BodyNotation, AndOrStopAtTheDecidingOperand) {
  const Term one = 1.0, nan = kNaN;
  // `or` gives its left operand when true and never runs the right one.
  EXPECT_EQ(charged([&] { return Term(0 < one || one < nan / 0); }), Charged(std::string("bool True"), 1u));
  // `and` gives its left operand when false.
  EXPECT_EQ(charged([&] { return Term(one < 0 && one / 0 < 1); }), Charged(std::string("bool False"), 1u));
  // Otherwise the right operand decides, and its error is the result.
  EXPECT_EQ(show(Term(one < 2 && one / 0 < 1)), "ZeroDivision");
  // NaN compares false both ways; `not` of a comparison.
  EXPECT_EQ(show(Term(nan < 0 || 0 <= nan)), "bool False");
  EXPECT_EQ(show(Term(!(nan < 0))), "bool True");
}

TEST(BodyNotation, AFormulaRunsFromTheLeftAndStopsAtItsFirstError) {
  const Term a = 3.0, s = "x";
  // The left product fails first: the right one never runs.
  EXPECT_EQ(charged([&] { return Term((s - a) * (a + a)); }),
            Charged(std::string("Type(\"unsupported operand for -\")"), 1u));
  EXPECT_EQ(charged([&] { return Term((a + a) * (s - a)); }),
            Charged(std::string("Type(\"unsupported operand for -\")"), 2u));
}

// A small body: refuses negative x, fails in sqrt for x < 1, else gives two outputs.
PyResult sample_body(Term x) {
  Body body;
  refuse_when(x < 0, "x must not be negative");
  Term r = sqrt(x - 1);
  Term twice = r + r;
  return outputs({{"r", r}, {"twice", twice}});
}

TEST(BodyNotation, ABodyEndsAtItsFirstError) {
  EXPECT_EQ(charged([] { return Term(sample_body(Term(5.0))); }).first,
            "dict {'r': 2.0, 'twice': 4.0}");
  // The refusal: nothing after the check runs.
  EXPECT_EQ(charged([] { return Term(sample_body(Term(-1.0))); }),
            Charged(std::string("Value(\"x must not be negative\")"), 1u));
  // The runtime's error: r + r is not charged.
  EXPECT_EQ(charged([] { return Term(sample_body(Term(0.5))); }),
            Charged(std::string("Value(\"math domain error\")"), 2u));
  // A condition's own error ends the body with that error.
  EXPECT_EQ(charged([] { return Term(sample_body(Term("x"))); }),
            Charged(std::string("Type(\"'<' not supported\")"), 1u));
  // The work limit inside a formula.
  ov::WorkBudget budget(1);
  EXPECT_EQ(show(sample_body(Term(5.0))), "Unsupported(\"work limit\")");
  EXPECT_TRUE(budget.take_hit());
}

// A text literal's Str is made once per thread; a text that changed at the
// same address (not a literal after all) must not get the old Str.
TEST(BodyNotation, LiteralStrIsKeptPerText) {
  const ov::Value a = literal_str("gamma");
  EXPECT_TRUE(a.same_payload(literal_str("gamma")));
  char buffer[8] = "beta";
  const ov::Value first = literal_str(buffer);
  std::strcpy(buffer, "theta");
  const ov::Value second = literal_str(buffer);
  EXPECT_EQ(first.as_str(), "beta");
  EXPECT_EQ(second.as_str(), "theta");
}

// An output's symbol has one Str per thread: every run's dict holds that
// same Str, so that the runs' keys match by identity.
TEST(BodyNotation, OutputSymbolsShareOneStr) {
  const PyResult a = sample_body(Term(5.0));
  const PyResult b = sample_body(Term(2.0));
  ASSERT_TRUE(a.ok() && b.ok());
  const auto& x = a.value().dict_items();
  const auto& y = b.value().dict_items();
  ASSERT_EQ(x.size(), 2u);
  ASSERT_EQ(y.size(), 2u);
  EXPECT_EQ(x[0].first.as_str(), "r");
  EXPECT_EQ(x[1].first.as_str(), "twice");
  EXPECT_TRUE(x[0].first.same_payload(y[0].first));
  EXPECT_TRUE(x[1].first.same_payload(y[1].first));
}

// exact_sum rounds once: a Q of 1 between masses of 1e16 stays, which a
// running sum of doubles loses; the bounds of the terms weigh against the
// sum, no step's rounding does; a unit of work per addition, as the running
// sum charges.
TEST(BodyNotation, ExactSumRoundsOnce) {
  Body body;
  const std::uint64_t before = ov::WORK_COUNT;
  const Term q = exact_sum({Term(1e16 + 2), -Term(1e16), Term(-1.0)});
  EXPECT_EQ(ov::WORK_COUNT - before, 2u);
  EXPECT_EQ(q.value().as_float(), 1.0);
  EXPECT_EQ(q.bound(), 1.0);  // its own rounding
  const Term rounded = exact_sum({Term(Value::from_float(1.0), 1.0), Term(-0.75)});
  EXPECT_EQ(rounded.value().as_float(), 0.25);
  EXPECT_EQ(rounded.bound(), 5.0);  // a unit of 1 against 0.25, and its own rounding
  {
    const Route::Run run(true, 128);
    const ov::PrecisionScope precision;
    ov::set_precision(128);
    const Term wide = exact_sum({Term(ov::mpf_value(ov::mpf_from_decimal("1e400", 128)), 0.0), Term(-1.0)});
    ASSERT_TRUE(wide.value().is_mpf());
    EXPECT_EQ(wide.bound(), 1.0);
  }
}

// The rules beyond the doubles and below them: a comparison of numbers
// beyond the doubles is decided, a small term with a large share of error
// adds little to a sum, min keeps the bound of the operand it takes.
TEST(BodyNotation, BoundsHoldBeyondTheDoubles) {
  Body body;
  const Route::Run run(true, 128);
  const ov::PrecisionScope precision;
  ov::set_precision(128);
  const Term huge(ov::mpf_value(ov::mpf_from_decimal("1e400", 128)), 1.0);
  EXPECT_EQ(Term(huge < 1e300).bound(), 0.0);
  EXPECT_EQ(Term(Term(1e300) < huge).bound(), 0.0);
  EXPECT_LT(Term(huge * huge).bound(), 4.0);
  EXPECT_LT(Term(pow(huge, Term(2))).bound(), 8.0);
  const Term capped = min(huge, 1e6);
  EXPECT_EQ(capped.bound(), 0.0);
  const Term tiny(Value::from_float(1e-20), 1e10);
  EXPECT_LT(Term(Term(1.0) + tiny).bound(), 2.0);
  const Term below(ov::mpf_value(ov::mpf_from_decimal("1e-400", 128)), 1.0);
  EXPECT_EQ(Term(Term(0) / below).bound(), 0.0);
  EXPECT_TRUE(std::isfinite(Term(below - below).bound()));
}

// A list of doubles is bounded on doubles while its items' errors weigh
// normal doubles, and on radii otherwise: the same bound, within the radii's
// rounding up, as a list whose first item (a multiprecision number of the
// same value) keeps it on radii throughout.
TEST(BodyNotation, ListBoundsOfDoublesAreThoseReckonedOnRadii) {
  std::mt19937_64 draw(83);
  const auto pick = [&](std::initializer_list<double> xs) { return xs.begin()[draw() % xs.size()]; };
  for (int list = 0; list < 2000; ++list) {
    bound::ListBound on_doubles, on_mantissas;
    const int n = 1 + static_cast<int>(draw() % 5);
    for (int i = 0; i < n; ++i) {
      const double x = pick({0.0, -0.0, 1.0, -3.5, 1e-310, 5e-324, 1e300, -1e-300, 0x1p-1000, 7e22}) *
                       pick({1.0, 0.75, 1e-8, 1e8});
      const double e = pick({0.0, 1.0, 2.5, 1e-20, 1e-300, 1e300, 4e-320, bound::kUnknown});
      on_doubles.add(Value::from_float(x), e);
      on_mantissas.add(i == 0 ? ov::mpf_value(ov::MpFloat::from_double(x, 53)) : Value::from_float(x), e);
    }
    // The radii round up: within a few units of the doubles' last place.
    const double a = on_doubles.bound(), b = on_mantissas.bound();
    if (a == b || (std::isinf(a) && std::isinf(b))) continue;
    EXPECT_LE(std::fabs(a - b), std::max(a, b) * 0x1p-48) << "list " << list << ": " << a << " against " << b;
  }
}

// A list output with a bound for each item shows each item's digits by its
// own bound; without them, by the list's, weighed against its largest item.
// 1.03761173965499 lies 9.6e-15 of itself from a half unit of its 12th
// digit: 31 units of 2^-53 (3.4e-15) leave it certain, the list's bound
// weighed against 14.55 (14 times as much) and 200 units do not.
TEST(BodyNotation, AListOutputsItemsShowTheirDigitsByTheirOwnBounds) {
  const Value low = Value::from_float(1.03761173965499), high = Value::from_float(14.552641981425534);
  const auto doubted = [&](double low_bound, bool by_items) {
    const Route::Run run(false);
    Body body;
    bound::ListBound e;
    e.add(low, low_bound);
    e.add(high, 31.0);
    const bound::Radius items[] = {low_bound, 31.0};
    const Term list(ov::list_from_vec({low, high}), e.radius());
    const PyResult r = by_items ? outputs({{"E", list, items}}) : outputs({{"E", list}});
    EXPECT_TRUE(r.ok());
    return Route::shown_doubted();
  };
  EXPECT_FALSE(doubted(31.0, true));
  EXPECT_TRUE(doubted(31.0, false));
  EXPECT_TRUE(doubted(200.0, true));
}

}  // namespace
}  // namespace brellan

namespace brellan {
namespace {

// A run that keeps no bounds (the self-check's replay) and a stretch that
// only steers a run (a search's samples) compute values of unknown error:
// none of them is exact, however exact its operands, so that none decides
// a digit of an answer.
TEST(BodyNotation, ValuesOfRunsWithoutBoundsAreOfUnknownError) {
  const auto steps = [] {
    const Term x(Value::from_float(2.0), 0.0), y(ov::mpf_value(ov::MpFloat::from_double(3.0, 128)), 0.0);
    return std::array<Term, 4>{x * x + x, sqrt(x), y * y - y, cos(y)};
  };
  {
    const Route::Run replay(true, 128, true);
    for (const Term& t : steps()) EXPECT_FALSE(t.radius().finite()) << show(t);
  }
  for (const bool exact : {false, true}) {
    const Route::Run run(exact, exact ? 128 : 53);
    const Route::Steering steering;
    for (const Term& t : steps()) EXPECT_FALSE(t.radius().finite()) << show(t) << (exact ? " on 128 bits" : "");
  }
  // The same steps on a run that keeps bounds are bounded.
  const Route::Run run(true, 128);
  for (const Term& t : steps()) EXPECT_TRUE(t.radius().finite()) << show(t);
}

}  // namespace
}  // namespace brellan
