/*
 * Tests the way from request text to figure JSON: first how the fields of a request are read, then
 * what figures_request returns and how often it solves. The Entry tests watch the fixture's
 * control record, which notes each procedure call and the work allowance it started with. That
 * record is thread-local, so the solves must run on the test's own thread to be seen. Where a
 * stored answer matters, solve_json has to run before figures_request.
 */
#include "engine/figures/entry.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/solve_json.h"
#include "engine/figures/builder.h"
#include "engine/script/worklimit.h"
#include "tests/engine/figures/fixture.h"
#include "tests/engine/figures/render_check.h"
#include "tests/engine/figures/stand_in.h"

namespace ov::fig {
namespace {

// A parse failure is reported but does not stop the test, and the value is then dereferenced, so
// pass valid JSON.
FigureRequest read(std::string_view text) {
  const JsonParse p = parse_json(text);
  EXPECT_TRUE(p.ok()) << text;
  return read_figure_request(*p.value);
}

TEST(ReadFigureRequest, InputsKeyAndTarget) {
  std::string many = R"({"key":"k","inputs":{)";
  // Writes 70 inputs, i0 to i69, with a comma before each but the first. Reading keeps the first
  // 64, so the last one left is i63.
  for (int i = 0; i < 70; ++i) many += (i ? ",\"i" : "\"i") + std::to_string(i) + "\":" + std::to_string(i);
  many += "}}";
  const FigureRequest r = read(many);
  ASSERT_EQ(r.request.inputs.size(), 64u);
  EXPECT_EQ(r.request.inputs.back().first, "i63");
  EXPECT_EQ(r.request.key, "k");
  EXPECT_FALSE(r.request.target);

  // A key or target of the wrong type reads as absent, while inputs given as a list of pairs are
  // accepted like an object.
  const FigureRequest odd = read(R"({"key":3,"target":["x"],"inputs":[["a",1]]})");
  EXPECT_EQ(odd.request.key, "");
  EXPECT_FALSE(odd.request.target);
  ASSERT_EQ(odd.request.inputs.size(), 1u);
}

TEST(ReadFigureRequest, BudgetAndMs) {
  const struct {
    const char* text;
    std::optional<std::uint64_t> budget;
  } budgets[] = {
      {R"({"budget":5000})", 5000},
      {R"({"budget":1.5})", std::nullopt},
      {R"({"budget":-3})", std::nullopt},
      {R"({"budget":18446744073709551616})", std::nullopt},
      {R"({"budget":18446744073709551615})", 18446744073709551615u},
      {R"({"budget":"5"})", std::nullopt},
  };
  for (const auto& c : budgets) EXPECT_EQ(read(c.text).budget, c.budget) << c.text;
  // The largest 64-bit budget still gives a solve limit of 400, so the conversion must not
  // overflow.
  EXPECT_EQ(solve_limit_of(18446744073709551615u), 400u);

  const struct {
    const char* text;
    std::optional<double> ms;
  } times[] = {
      {R"({"ms":2.5})", 2.5},  {R"({"ms":0})", std::nullopt},     {R"({"ms":-1})", std::nullopt},
      {R"({"ms":1e999})", std::nullopt}, {R"({"ms":"3"})", std::nullopt},
  };
  for (const auto& c : times) EXPECT_EQ(read(c.text).ms, c.ms) << c.text;
}

class Entry : public ::testing::Test {
 protected:
  void SetUp() override { figfix::reset(); }
  void TearDown() override { figfix::reset(); }
  figfix::ManualClock clock;
};

TEST_F(Entry, TextThatIsNotARequestObject) {
  for (const char* text : {"not json", "[]", "3", ""}) EXPECT_EQ(figures_request(figfix::package(), text, clock), "[]");
  // No procedure ran: such text is turned away before any solve.
  EXPECT_EQ(figfix::control().calls, 0);
}

TEST_F(Entry, ListKeysAndBadInputText) {
  figfix::control().outputs = {{"E", Json::number(std::int64_t{2})}};
  // The JSON escape becomes the control character U+0001, and the 60 letters are long enough for
  // the caption to cut them.
  const std::string request =
      R"({"key":"scripted","inputs":{"label":"a\u0001b","a1":")" + std::string(60, 'w') + R"("}})";
  solve_json(figfix::package(), request);
  const std::string text = figures_request(figfix::package(), request, clock);
  const JsonParse p = parse_json(text);
  ASSERT_TRUE(p.ok()) << text;
  ASSERT_EQ(p.value->items().size(), 1u);
  const Json& figure = p.value->items()[0];
  std::vector<std::string> keys;
  for (const auto& [k, v] : figure.members()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"slug", "title", "svg", "caption"}));
  const std::string caption = figure.find("caption")->as_string();
  // The cut value shows 25 letters and three dots; the fourth dot ends the sentence.
  EXPECT_TRUE(caption.ends_with(" Your inputs: label = a\u0001b, a1 = " + std::string(25, 'w') + "...."));

  // The same inputs given directly, with no stored answer, must lead to the same caption.
  const RequestInputs inputs{{"label", EngineValue::text("a\u0001b")}, {"a1", EngineValue::text(std::string(60, 'w'))}};
  const auto direct = make_figures(figfix::package(), "scripted", inputs, std::nullopt, std::nullopt, std::nullopt,
                                   std::nullopt, clock);
  ASSERT_EQ(direct.size(), 1u);
  EXPECT_EQ(caption, direct[0].caption);
  const std::string svg = figure.find("svg")->as_string();
  // XML does not allow U+0001, so the drawing carries U+FFFD in its place while the caption keeps
  // the character.
  EXPECT_NE(svg.find("a\uFFFDb"), std::string::npos);
  const auto r = testing::render_svg(svg);
  EXPECT_TRUE(r.parsed && r.rendered) << r.error;
}

TEST_F(Entry, StoredAnswerOnlyForTheSameSolvedRequest) {
  const std::string request = R"({"key":"square","inputs":{"x":"2 m"}})";
  testing::StandInKinds kinds;
  // Solves one sample at 3 m, which adds one recorded call to whatever the figure's own answer
  // needs.
  kinds.choice_sweep_action = [](SamplerState& s) { sample_solve(s, {{"x", EngineValue::text("3 m")}}); };

  // Last solve_json was another request, or was not SOLVED: the first solve is unlimited.
  for (const char* previous : {R"({"key":"square","inputs":{"x":"5 m"}})", R"({"key":"square","inputs":{}})"}) {
    figfix::reset();
    solve_json(figfix::package(), previous);
    // Drops what solve_json recorded, so that caps holds the solves of figures_request alone.
    figfix::control().caps.clear();
    figures_request(figfix::package(), request, clock);
    ASSERT_EQ(figfix::control().caps.size(), 2u) << previous;
    // Two calls: the figure's own solve, without a real limit, and then the sample, which is
    // limited.
    EXPECT_GT(figfix::control().caps[0], WORK_UNLIMITED / 2);
    EXPECT_LT(figfix::control().caps[1], WORK_UNLIMITED / 2);
  }
  figfix::reset();
  solve_json(figfix::package(), request);
  figfix::control().caps.clear();
  figures_request(figfix::package(), request, clock);
  // The stored answer replaces the first solve, so only the sample is left.
  ASSERT_EQ(figfix::control().caps.size(), 1u);
  EXPECT_EQ(figfix::control().caps[0], 150'000u);  // the estimate of a solve that charged nothing
}

}  // namespace
}  // namespace ov::fig
