// Requests at the ends of what the engine reads: numbers that did not read,
// units whose factor overflowed, numbers beyond or below the doubles (which
// reach the procedure as typed), and requests too large or too deep to read.
#include <gtest/gtest.h>

#include <string>

#include "engine/base/num.h"
#include "engine/core/bridge.h"
#include "engine/core/coerce.h"
#include "engine/core/last_solved.h"
#include "engine/core/solve_json.h"
#include "engine/mp/mpfloat.h"
#include "tests/engine/core/solve/fixture.h"

namespace ov {
namespace {

Json answer_of(std::string_view text) {
  std::string out = solve_json(fixture::package(), text);
  auto p = parse_json(out);
  EXPECT_TRUE(p.ok()) << out;
  return p.ok() ? *p.value : Json();
}

using fixture::request;

// The typed number of input `symbol` as the procedure last received it;
// empty when it had none.
std::string typed_text(std::string_view symbol) {
  auto it = fixture::last_typed.find(symbol);
  return it == fixture::last_typed.end() ? std::string() : it->second.text;
}

TEST(NonFiniteInputs, NaNAndInfinityNeverReachAProcedure) {
  fixture::last_args.clear();
  const std::pair<const char*, const char*> cases[] = {
      {R"({"q":"inf/2","E":1,"V0":1})", "q: 'inf/2' is not a finite number."},
      {R"({"q":"-1/0.0000","E":1,"V0":1})", "q='-1/0.0000' is not a number."},
      {R"({"E":1,"V0":1,"v":[1,"inf"]})", "v: 'inf' is not a finite number."},
      // A unit whose factor overflows is no unit.
      {R"({"x":"1 km^200/km^199","E":1,"V0":1})",
       "cannot read x='1 km^200/km^199': give a number and a unit of length (e.g. '3 m')."},
      {R"({"x":"1 fm^30/fm^29","E":1,"V0":1})",
       "cannot read x='1 fm^30/fm^29': give a number and a unit of length (e.g. '3 m')."},
  };
  for (auto [inputs, message] : cases) {
    Json a = answer_of(request("k", inputs));
    EXPECT_EQ(a.find("outcome")->as_string(), "INVALID_INPUT") << inputs;
    EXPECT_EQ(a.find("message")->as_string(), message) << inputs;
  }
  EXPECT_TRUE(fixture::last_args.empty());
}

TEST(NumbersBeyondTheDoubles, ReachTheProcedureAsTyped) {
  // A finite number beyond the doubles, typed or a JSON number, reaches a
  // native procedure with its typed number beside an infinite double; the
  // test procedure's y = 2 x is then beyond the doubles itself.
  const char* beyond = "N: the result is beyond the range of numbers this program computes with (about 1.8e308); "
                       "try less extreme inputs.";
  const struct {
    const char* inputs;
    const char* symbol;
    const char* typed;
    const char* message;  // null: solved
  } cases[] = {
      {R"({"x":1e400,"E":1,"V0":1})", "x", "1e400", beyond},
      {R"({"x":-1e400,"E":1,"V0":1})", "x", "-1e400", beyond},
      {R"({"x":"1e400 m","E":1,"V0":1})", "x", "1e400", beyond},
      {R"({"x":"1e306 km","E":1,"V0":1})", "x", "1e306", beyond},
      {R"({"q":1E+999,"E":1,"V0":1})", "q", "1E+999", nullptr},
      {R"({"w":1e400,"E":1,"V0":1})", "w", "1e400", nullptr},
      {R"({"q":"1e400","E":1,"V0":1})", "q", "1e400", nullptr},
  };
  for (const auto& c : cases) {
    fixture::last_args.clear();
    Json a = answer_of(request("k", c.inputs));
    EXPECT_EQ(a.find("outcome")->as_string(), c.message ? "INVALID_INPUT" : "SOLVED") << c.inputs;
    if (c.message) {
      EXPECT_EQ(a.find("message")->as_string(), c.message) << c.inputs;
    }
    EXPECT_EQ(typed_text(c.symbol), c.typed) << c.inputs;
  }
  // Beyond even the multiprecision numbers, and a formula procedure, which
  // computes on doubles: refused for the size. A list's number beyond the
  // doubles keeps its decimal.
  const std::pair<const char*, const char*> refused[] = {
      {R"({"q":"1e9999999999","E":1,"V0":1})",
       "q: '1e9999999999' is beyond the range of numbers this program computes with."},
      {R"({"E":1,"V0":1,"v":[1,1e9999999999]})",
       "v: 1e9999999999 is beyond the range of numbers this program computes with."},
  };
  for (auto [inputs, message] : refused)
    EXPECT_EQ(answer_of(request("k", inputs)).find("message")->as_string(), message) << inputs;
  Json f = answer_of(request("f", R"({"a":"1 m","b":1e400})"));
  EXPECT_EQ(f.find("message")->as_string(), "b: 1e400 is beyond the range of numbers this program computes with.");
  // A long text is cut as every quoted value is.
  const std::string long_text = "1e9999999999" + std::string(300, '0') + " m";
  Json cut = answer_of(request("k", R"({"x":")" + long_text + R"(","E":1,"V0":1})"));
  EXPECT_EQ(cut.find("outcome")->as_string(), "INVALID_INPUT");
  EXPECT_LT(cut.find("message")->as_string().size(), long_text.size());
}

// The SI value the answer shows for input `symbol`: its number, "null", or
// "absent" when the answer has no entry for it.
std::string shown_si(const Json& answer, std::string_view symbol) {
  const Json* si = answer.find("si");
  if (!si) return "absent";
  for (const Json& pair : si->items()) {
    if (pair.items()[0].as_string() != symbol) continue;
    const Json& v = pair.items()[1];
    if (v.is_null()) return "null";
    return float_repr(*v.to_double());
  }
  return "absent";
}

// A quotient "a/b" typed as plain text whose parts lie beyond the doubles or
// below the subnormals (their doubles inf/inf, 0/0) is the quotient of the
// parts as typed, rounded once: the procedure receives that double, the
// answer shows it; a quotient beyond the doubles itself is held as typed.
// A divisor typed as zero is refused, as ever.
TEST(QuotientsOfTypedParts, ReadAsTheTypedQuotient) {
  const struct {
    const char* q;
    const char* si;     // as the answer shows it
    bool replaced;      // the procedure receives the typed number, not the double
  } cases[] = {
      {"1e400/1e400", "1.0", false},
      {"1e-400/1e-400", "1.0", false},
      {"2e400/1e400", "2.0", false},
      {"-1e-400/3e-400", "-0.3333333333333333", false},
      {"1e-320/1e-320", "1.0", false},
      {"0/1e-400", "0.0", false},
      {"1/1e-400", "null", true},
      {"1e-400/1e400", "0.0", true},
  };
  for (const auto& c : cases) {
    fixture::last_args.clear();
    fixture::last_typed.clear();
    const std::string q = c.q;
    Json a = answer_of(request("k", R"({"q":")" + q + R"(","E":1,"V0":1})"));
    EXPECT_EQ(a.find("outcome")->as_string(), "SOLVED") << q;
    EXPECT_EQ(shown_si(a, "q"), c.si) << q;
    EXPECT_EQ(typed_text("q"), q);
    EXPECT_EQ(fixture::last_typed["q"].replaced, c.replaced) << q;
  }
  for (const char* q : {"0/0", "1/0", "1e-400/0", "1e400/0", "0/0e-400", "1e-400/-0.0"}) {
    Json a = answer_of(request("k", R"({"q":")" + std::string(q) + R"(","E":1,"V0":1})"));
    EXPECT_EQ(a.find("message")->as_string(), "q='" + std::string(q) + "' is not a number.") << q;
  }
}

TEST(TinyInputs, ReachTheProcedureAsTyped) {
  // A number whose double has lost typed digits (a subnormal, or zero for a
  // number below the subnormals) reaches a native procedure with its typed
  // number, as a quantity (its unit's factor kept) and as a plain number or
  // quotient; the bridge gives it as that number. A double the number typed
  // is not (a subnormal's shortest digits are not its value), a zero and a
  // JSON subnormal (a double) are given as doubles.
  const struct {
    const char* inputs;
    const char* symbol;
    const char* typed;
    bool replaced;
  } cases[] = {
      {R"({"x":"5e-324 m","E":1,"V0":1})", "x", "5e-324", true},
      {R"({"x":"1e-400 m","E":1,"V0":1})", "x", "1e-400", true},
      {R"({"x":"1e-307 nm","E":1,"V0":1})", "x", "1e-307", true},
      {R"({"x":"1e-315 m","E":1,"V0":1})", "x", "1e-315", true},
      {R"({"q":"5e-324","E":1,"V0":1})", "q", "5e-324", true},
      {R"({"q":"1e-300/1e10","E":1,"V0":1})", "q", "1e-300/1e10", true},
      {R"({"q":1e-400,"E":1,"V0":1})", "q", "1e-400", true},
      {R"({"x":"4.9406564584124654e-324 m","E":1,"V0":1})", "x", "4.9406564584124654e-324", true},
      {R"({"x":"4.940656458412465441765687928682213723651e-324 m","E":1,"V0":1})", "x",
       "4.940656458412465441765687928682213723651e-324", true},
      {R"({"x":"0 m","E":1,"V0":1})", "x", "0", false},
      {R"({"x":"2.2250738585072014e-308 m","E":1,"V0":1})", "x", "2.2250738585072014e-308", false},
      {R"({"x":5e-324,"E":1,"V0":1})", "x", "", false},
      // A number whose own double is subnormal, or beyond the doubles,
      // while its SI value is an ordinary double: that double, rounded once
      // from the typed number.
      {R"({"x":"5.36854e-314 Gm","E":1,"V0":1})", "x", "5.36854e-314", false},
      {R"({"x":"1e310 fm","E":1,"V0":1})", "x", "1e310", false},
  };
  for (const auto& c : cases) {
    fixture::last_args.clear();
    EXPECT_EQ(answer_of(request("k", c.inputs)).find("outcome")->as_string(), "SOLVED") << c.inputs;
    EXPECT_EQ(typed_text(c.symbol), c.typed) << c.inputs;
    ASSERT_NE(fixture::last_args.find(c.symbol), fixture::last_args.end()) << c.inputs;
    EXPECT_EQ(fixture::last_typed[c.symbol].replaced, c.replaced) << c.inputs;
  }
  fixture::last_args.clear();
  answer_of(request("k", R"({"x":"5.36854e-314 Gm","E":1,"V0":1})"));
  EXPECT_EQ(fixture::last_args.find("x")->second.as_number(), 5.36854e-305);
  answer_of(request("k", R"({"x":"1e310 fm","E":1,"V0":1})"));
  EXPECT_DOUBLE_EQ(fixture::last_args.find("x")->second.as_number(), 1e295);  // 1e-15 is no double
  // The typed 5e-324 itself, not its double 4.94e-324.
  fixture::last_args.clear();
  answer_of(request("k", R"({"x":"5e-324 m","E":1,"V0":1})"));
  const MpFloat& exact = fixture::last_typed["x"].exact;
  EXPECT_EQ(mpfr_cmp(exact.raw(), mpf_from_decimal("5e-324", kTypedBits).raw()), 0);
  // A formula procedure computes on doubles alone: it refuses the number.
  Json f = answer_of(request("f", R"({"a":"1 m","b":"5e-324"})"));
  EXPECT_EQ(f.find("message")->as_string(),
            "b: '5e-324' is too close to zero for this program's numbers to hold it to 12 significant digits.");
}

// A request too large or nesting too deep is refused before it is read,
// whether or not its outer form is a plain request's; one just within the
// depth is read, and a refusal clears the last solved record.
TEST(RequestLimits, TooLargeOrTooDeepIsNotRead) {
  auto nested = [](std::size_t depth) { return std::string(depth, '[') + "1" + std::string(depth, ']'); };
  const std::string deep_message = "the request nests arrays and objects deeper than 64 levels and is not read.";
  const std::string texts[] = {nested(65), request("k", R"({"E":)" + nested(64) + "}")};
  for (const std::string& text : texts) {
    ASSERT_EQ(answer_of(request("k", R"({"E":1,"V0":1})")).find("outcome")->as_string(), "SOLVED");
    const Json a = answer_of(text);
    EXPECT_EQ(a.find("outcome")->as_string(), "INVALID_INPUT") << text;
    EXPECT_EQ(a.find("message")->as_string(), deep_message) << text;
    EXPECT_FALSE(last_solved().has_value());
  }
  // 64 levels are read (and are no request).
  EXPECT_NE(answer_of(nested(64)).find("message")->as_string(), deep_message);
  const Json large = answer_of(request("k", R"({"E":1,"V0":")" + std::string(1 << 20, '1') + R"("})"));
  EXPECT_EQ(large.find("message")->as_string(), "the request is larger than 1 MiB (1048576 bytes) and is not read.");
}

}  // namespace
}  // namespace ov
