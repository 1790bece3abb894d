// Requests that must be refused before any procedure sees them: numbers that
// did not read, units whose factor overflowed, and requests too large or too
// deep to read.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/coerce.h"
#include "engine/core/last_solved.h"
#include "engine/core/solve_json.h"
#include "tests/engine/core/solve/fixture.h"

namespace ov {
namespace {

Json answer_of(std::string_view text) {
  std::string out = solve_json(fixture::package(), text);
  auto p = parse_json(out);
  EXPECT_TRUE(p.ok()) << out;
  return p.ok() ? *p.value : Json();
}

std::string request(std::string_view key, std::string_view inputs) {
  return R"({"key":")" + std::string(key) + R"(","inputs":)" + std::string(inputs) + "}";
}

TEST(NonFiniteInputs, NaNNeverReachesAProcedure) {
  const std::pair<const char*, const char*> cases[] = {
      {R"({"x":1e400,"E":1,"V0":1})", "x: 1e400 is not a finite number."},
      {R"({"x":-1e400,"E":1,"V0":1})", "x: -1e400 is not a finite number."},
      {R"({"q":1E+999,"E":1,"V0":1})", "q: 1E+999 is not a finite number."},
      {R"({"w":1e400,"E":1,"V0":1})", "w: 1e400 is not a finite number."},
      {R"({"E":1,"V0":1,"v":[1,1e400]})", "v: 1e400 is not a finite number."},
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
  // Formula procedures too, and the relation path's reader is the same.
  Json f = answer_of(request("f", R"({"a":"1 m","b":1e400})"));
  EXPECT_EQ(f.find("message")->as_string(), "b: 1e400 is not a finite number.");
}

TEST(NonFiniteInputs, InfinitiesNeverReachAProcedure) {
  // Texts that read as infinite, or become infinite in SI, are refused as NaN
  // is, quoted as given; the procedure never runs.
  fixture::last_args.clear();
  const std::pair<const char*, const char*> cases[] = {
      {R"({"x":"1e400 m","E":1,"V0":1})", "x: '1e400 m' is not a finite number."},
      {R"({"x":"-1e400 m","E":1,"V0":1})", "x: '-1e400 m' is not a finite number."},
      {R"({"x":"1e306 km","E":1,"V0":1})", "x: '1e306 km' is not a finite number."},
      {R"({"q":"inf/2","E":1,"V0":1})", "q: 'inf/2' is not a finite number."},
      {R"({"q":"-1/0.0000","E":1,"V0":1})", "q='-1/0.0000' is not a number."},
  };
  for (auto [inputs, message] : cases) {
    Json a = answer_of(request("k", inputs));
    EXPECT_EQ(a.find("outcome")->as_string(), "INVALID_INPUT") << inputs;
    EXPECT_EQ(a.find("message")->as_string(), message) << inputs;
  }
  EXPECT_TRUE(fixture::last_args.empty());
  // A long text is cut as every quoted value is.
  const std::string long_text = "1e400" + std::string(300, '0') + " m";
  Json cut = answer_of(request("k", R"({"x":")" + long_text + R"(","E":1,"V0":1})"));
  EXPECT_EQ(cut.find("outcome")->as_string(), "INVALID_INPUT");
  EXPECT_LT(cut.find("message")->as_string().size(), long_text.size());
}

TEST(TinyInputs, ReadToTheDigitsAnAnswerShowsOrRefused) {
  // A typed number whose double has lost digits (a subnormal, or zero for a
  // number below the subnormals) is refused with that reason, as a quantity
  // (its unit's factor included) and as a plain number; one its double holds
  // to 12 digits, or a double given as a JSON number, reaches the procedure.
  const char* refused[][2] = {
      {R"({"x":"5e-324 m","E":1,"V0":1})", "x: '5e-324 m' is too close to zero"},
      {R"({"x":"1e-400 m","E":1,"V0":1})", "x: '1e-400 m' is too close to zero"},
      {R"({"x":"1e-307 nm","E":1,"V0":1})", "x: '1e-307 nm' is too close to zero"},
      {R"({"x":"1e-315 m","E":1,"V0":1})", "x: '1e-315 m' is too close to zero"},
      {R"({"q":"5e-324","E":1,"V0":1})", "q: '5e-324' is too close to zero"},
  };
  for (auto [inputs, message] : refused) {
    Json a = answer_of(request("k", inputs));
    EXPECT_EQ(a.find("outcome")->as_string(), "INVALID_INPUT") << inputs;
    EXPECT_EQ(a.find("message")->as_string().rfind(message, 0), 0u) << a.find("message")->as_string();
  }
  const char* held[] = {
      R"({"x":"4.9406564584124654e-324 m","E":1,"V0":1})",
      R"({"x":"1e-310 m","E":1,"V0":1})",
      R"({"x":"0 m","E":1,"V0":1})",
      R"({"x":"2.2250738585072014e-308 m","E":1,"V0":1})",
      R"({"x":5e-324,"E":1,"V0":1})",
  };
  for (const char* inputs : held)
    EXPECT_EQ(answer_of(request("k", inputs)).find("outcome")->as_string(), "SOLVED") << inputs;
}

TEST(RequestSize, TooLargeOrTooDeepIsRefusedUnread) {
  ASSERT_EQ(answer_of(request("k", R"({"E":1,"V0":1})")).find("outcome")->as_string(), "SOLVED");
  std::string deep = R"({"key":"k","inputs":{"x":)" + std::string(60000, '[') + std::string(60000, ']') + "}}";
  Json a = answer_of(deep);
  EXPECT_EQ(a.find("outcome")->as_string(), "INVALID_INPUT");
  EXPECT_EQ(a.find("message")->as_string(),
            "the request nests arrays and objects deeper than 64 levels and is not read.");
  EXPECT_FALSE(last_solved().has_value());
  // 64 levels are read; brackets inside strings do not count.
  std::string at_limit = R"({"key":"k","inputs":{"x":)" + std::string(62, '[') + std::string(62, ']') +
                         R"(,"label":"[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[\"["}})";
  EXPECT_EQ(answer_of(at_limit).find("message")->as_string().rfind("cannot read x=", 0), 0u);
  // One level more, with no other bracket, is refused.
  std::string past_limit = R"({"key":"k","inputs":{"x":)" + std::string(63, '[') + std::string(63, ']') + "}}";
  EXPECT_EQ(answer_of(past_limit).find("message")->as_string(),
            "the request nests arrays and objects deeper than 64 levels and is not read.");
  // A text of more than 1 MiB, not even JSON, is not read.
  Json big = answer_of(std::string(kMaxRequestBytes + 1, '{'));
  EXPECT_EQ(big.find("outcome")->as_string(), "INVALID_INPUT");
  EXPECT_EQ(big.find("message")->as_string(), "the request is larger than 1 MiB (1048576 bytes) and is not read.");
}

TEST(QuotedValues, LongValuesAreCut) {
  std::string items;
  for (int i = 0; i < 1000; ++i) items += (i ? "," : "") + std::to_string(i);
  Json a = answer_of(request("k", R"({"x":[)" + items + "]}"));
  const std::string message = a.find("message")->as_string();
  const std::string expected_start = "cannot read x=[0, 1, 2, 3,";
  EXPECT_EQ(message.rfind(expected_start, 0), 0u) << message;
  // "cannot read x=" + 200 characters + "…" + the rest of the sentence.
  EXPECT_EQ(message.substr(14 + 200, 3), "\u2026");
  EXPECT_EQ(message.substr(14 + 203, 8), ": give a");
  // Deep values are quoted without recursion, whatever their depth.
  Json deep = Json::array({});
  for (int i = 0; i < 200000; ++i) deep = Json::array({deep});
  EXPECT_EQ(json_value_text(deep), std::string(200, '[') + "\u2026");
  EXPECT_EQ(engine_value_text(EngineValue::text(std::string(300, 'a'))), "'" + std::string(199, 'a') + "\u2026");
  EXPECT_EQ(engine_value_text(EngineValue::text(std::string(198, 'a'))), "'" + std::string(198, 'a') + "'");
}

// Names a request makes up are echoed cut, as values are: a refusal never
// grows with what it quotes.
TEST(QuotedValues, LongNamesAreCut) {
  const std::string huge(1000000, 'q');
  for (const std::string& r : {request(huge, "{}"), request("k", R"({")" + huge + R"(":1})")}) {
    const std::string message = answer_of(r).find("message")->as_string();
    const std::size_t cut = message.find("q\u2026'");
    ASSERT_NE(cut, std::string::npos) << message.substr(0, 80);
    EXPECT_EQ(message.substr(cut - 199, 199), std::string(199, 'q'));
    EXPECT_LT(message.size(), 1200u);
  }
}

TEST(VectorText, StopsSplittingPastTheLongestAllowed) {
  InputSpec v;
  v.symbol = "v";
  v.type = InputType::Vector;
  v.max_length = 3;
  std::string text;
  for (int i = 0; i < 100000; ++i) text += "1 ";
  CoerceResult r = coerce_input(v, EngineValue::text(text));
  ASSERT_TRUE(r.is_message());
  EXPECT_EQ(r.message(), "v: allows at most 3 entries, got 100000");
  // An unreadable entry among the kept ones is still reported first.
  EXPECT_EQ(coerce_input(v, EngineValue::text("1 x 3 4 5")).message(), "v: 'x' is not a number");
  ASSERT_TRUE(coerce_input(v, EngineValue::text("1 2 3")).ok());
}

}  // namespace
}  // namespace ov
