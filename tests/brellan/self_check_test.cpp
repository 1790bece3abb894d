// The self-check's second run: a run on doubles, without bounds, whatever
// run the answer stood on; compared with the answer where that stood on the
// doubles, and with the first run on doubles where it stood on more bits.
// Where no run on doubles could agree with a second one (none was made, it
// failed, or it gave a NaN), the run on more bits is computed again.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "brellan/dispatch.h"
#include "brellan/residual.h"
#include "brellan/route.h"
#include "brellan/shared/procedure.h"
#include "brellan/shared/run_state.h"
#include "engine/core/typed_number.h"
#include "engine/script/value.h"
#include "engine/script/worklimit.h"
#include "tests/brellan/doubles.h"
#include "tests/brellan/values.h"

namespace brellan::self_check_test {
namespace {

using testing_doubles::kInf;
using testing_doubles::kNaN;
using testing_values::F;

// How a body ran: on doubles or on how many bits, with bounds or without.
struct Mode {
  bool exact;
  std::uint64_t bits;
  bool bounded;
  bool operator==(const Mode&) const = default;
};
void PrintTo(const Mode& m, std::ostream* os) {
  *os << (m.exact ? std::to_string(m.bits) + " bits" : std::string("doubles")) << (m.bounded ? "" : " again");
}
constexpr Mode kDoubles{false, 53, true};
constexpr Mode kDoublesAgain{false, 53, false};
constexpr Mode k128{true, 128, true};
constexpr Mode k128Again{true, 128, false};

thread_local std::vector<Mode> runs;

void note_run() { runs.push_back({Route::exact(), Route::bits(), Route::bounded()}); }

// x^2 / y, noting each run.
ov::PyResult square_over_body(Term x, Term y) {
  note_run();
  Body body;
  return outputs({{"q", x * x / y}});
}

// x^2 / y, refused unless x^2 is positive.
ov::PyResult refusing_body(Term x, Term y) {
  note_run();
  Body body;
  Term square = x * x;
  refuse_unless(0 < square, "the square must be positive");
  return outputs({{"q", square / y}});
}

// x^2 / x^2 times y: NaN on doubles where x^2 overflows (inf / inf).
ov::PyResult ratio_body(Term x, Term y) {
  note_run();
  Body body;
  return outputs({{"q", x * x / (x * x) * y}});
}

constexpr ProcedureEntry kSquareOver = procedure<&square_over_body>("square_over", {"x", "y"});
constexpr ProcedureEntry kRefusing = procedure<&refusing_body>("refusing", {"x", "y"});
constexpr ProcedureEntry kRatio = procedure<&ratio_body>("ratio", {"x", "y"});

ov::ArgMap numbers(ov::CoercedInput x, ov::CoercedInput y) {
  ov::ArgMap args;
  args.emplace("x", std::move(x));
  args.emplace("y", std::move(y));
  return args;
}
ov::ArgMap numbers(double x, double y) { return numbers(ov::CoercedInput::number(x), ov::CoercedInput::number(y)); }

// 1e-400 and 1e-790, which no double holds.
ov::ArgMap beyond_doubles() {
  return numbers(ov::CoercedInput::number(0.0, ov::TypedNumber::plain("1e-400"), ov::kNotHeldError),
                 ov::CoercedInput::number(0.0, ov::TypedNumber::plain("1e-790"), ov::kNotHeldError));
}

double q_of(const ov::NativeOutcome& o) {
  for (const ov::OutputValue& v : o.outputs)
    if (v.symbol == "q" && v.value.is_number()) return v.value.to_double().value_or(kNaN);
  return kNaN;
}

TEST(SelfCheck, TheSecondRunIsOnDoublesWhereTheirRunCanAgree) {
  struct Case {
    const ProcedureEntry& proc;
    ov::ArgMap args;
    double q;
    std::vector<Mode> runs;
    const char* why;
  };
  const Case cases[] = {
      {kSquareOver, numbers(3.0, 2.0), 4.5, {kDoubles, kDoublesAgain}, "the answer stood on the doubles"},
      {kSquareOver, numbers(1e200, 1e300), 1e100, {kDoubles, k128, kDoublesAgain},
       "the square overflows the doubles: their runs give infinity alike"},
      {kRefusing, numbers(1e-200, 1e-300), 1e-100, {kDoubles, k128, k128Again},
       "the doubles refuse what more bits answer: no run on doubles can agree with the answer's"},
      {kRatio, numbers(1e200, 2.0), 2.0, {kDoubles, k128, k128Again},
       "the doubles give NaN, which no second run agrees with"},
      {kSquareOver, beyond_doubles(), 1e-10, {k128, k128Again}, "no double holds the inputs"},
  };
  for (const Case& c : cases) {
    runs.clear();
    const ov::NativeOutcome o = dispatch_row(c.proc, c.args);
    ASSERT_EQ(o.kind, ov::NativeOutcome::Kind::Computed) << c.why << ": " << o.message;
    EXPECT_EQ(q_of(o), c.q) << c.why;
    EXPECT_EQ(o.residual, 0.0) << c.why;
    EXPECT_EQ(runs, c.runs) << c.why;
  }
}

// Work of a call, counted by the thread's work counter.
template <class F>
std::uint64_t work_of(F&& f) {
  const std::uint64_t before = ov::WORK_COUNT;
  f();
  return ov::WORK_COUNT - before;
}

TEST(SelfCheck, TheSecondRunChargesWhatARunOnDoublesCharges) {
  const ov::ArgMap args = numbers(1e200, 1e300);
  const std::vector<Term> doubles{Term(F(1e200), 0.0), Term(F(1e300), 0.0)};
  const std::uint64_t on_doubles = work_of([&] { (void)kSquareOver.body(doubles); });
  ASSERT_GT(on_doubles, 0u);
  ASSERT_TRUE(run_on_route(kSquareOver, args));
  EXPECT_FALSE(last_route_report().on_doubles);
  EXPECT_EQ(work_of([&] { (void)run_again_on_route(kSquareOver, args); }), on_doubles);
}

TEST(SelfCheck, TheWorkLimitEndsTheCheckWhereItRunsOutInTheSecondRun) {
  for (const ov::ArgMap& args : {numbers(3.0, 2.0), numbers(1e200, 1e300)}) {
    const std::uint64_t first = work_of([&] { (void)run_on_route(kSquareOver, args); });
    const std::uint64_t whole = work_of([&] { (void)dispatch_row(kSquareOver, args); });
    ASSERT_GT(whole, first + 1);
    for (const std::uint64_t budget : {first, whole - 1, whole}) {
      ov::NativeOutcome o;
      {
        ov::WorkBudget limit(budget);
        o = dispatch_row(kSquareOver, args);
      }
      ASSERT_EQ(o.kind, ov::NativeOutcome::Kind::Computed) << budget;
      if (budget < whole)
        EXPECT_TRUE(std::isnan(o.residual)) << budget;
      else
        EXPECT_EQ(o.residual, 0.0) << budget;
    }
  }
}

// Whether a value agrees with itself is what the residual of it against a
// copy says: nothing (0.0, or NaN, which the check's maximum leaves out).
ov::Value L(std::vector<ov::Value> v) { return ov::list_from_vec(std::move(v)); }
ov::Value T(std::vector<ov::Value> v) { return ov::tuple_from_vec(std::move(v)); }

TEST(SelfCheck, AValueAgreesWithItselfAsItsResidualSays) {
  using testing_values::I;
  using testing_values::S;
  const struct {
    ov::Value v;
    bool agrees;
  } rows[] = {
      {F(1.5), true},
      {F(0.0), true},
      {F(kInf), true},
      {F(-kInf), true},
      {F(kNaN), false},
      {I(7), true},
      {ov::Value::from_bool(true), true},
      {S("timelike"), true},
      {ov::Value::from_complex(1, -2), true},
      {ov::Value::from_complex(kInf, 0), true},
      {ov::Value::from_complex(0, kNaN), false},
      {L({F(1.0), T({F(2.0), S("a")})}), true},
      {L({F(1.0), F(kNaN)}), false},
      {L({}), true},
      {ov::Value::none(), false},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(agrees_with_itself(row.v), row.agrees) << ov::value_repr(row.v);
    const ov::PyResult r = value_residual(row.v, row.v);
    ASSERT_TRUE(r.ok());
    const double residual = r.value().as_float();
    EXPECT_EQ(residual == 0.0 || std::isnan(residual), row.agrees) << ov::value_repr(row.v) << " " << residual;
  }
}

}  // namespace
}  // namespace brellan::self_check_test
