// The figures of the special-relativity capabilities, through solve_json and
// then figures_request on one thread, with a frozen clock.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "brellan/model.h"
#include "engine/core/solve_json.h"
#include "engine/figures/entry.h"
#include "tests/engine/figures/render_check.h"

namespace {

// Checks the figures drawn for special-relativity requests by running them through the real model
// and reading the JSON list that comes back. Requests go through figures_after_solve, which solves
// first and then asks for figures with a clock that stands still, so elapsed time cannot change
// the result. The tests then look at slugs, captions, titles and SVG text, and render the SVG of
// the worked examples. The shared request table feeds the single-example tests by index, the
// render test and the thread test.
class FrozenClock final : public ov::fig::FigureClock {
 public:
  std::chrono::nanoseconds now() const override { return std::chrono::seconds(1); }
};

// LorentzFactor and TimeDilation tests pick entries 0 and 1 by position, so new requests belong at
// the end. The inputs are chosen to give round answers: 0.6 c gives gamma = 1/sqrt(1 - 0.36) =
// 1.25, the momentum 224844343.5 is 0.75 c for 1 kg, and dx = 899377374 m is 3 light-seconds
// against dt = 5 s.
const char* const kWorkedExamples[] = {
    R"({"key":"lorentz_factor","inputs":{"v":"0.6 c"}})",
    R"({"key":"time_dilation","inputs":{"t0":"1 s","v":"0.6 c"}})",
    R"({"key":"length_contraction","inputs":{"L0":"100 m","v":"0.6 c"}})",
    R"({"key":"rest_energy","inputs":{"m":"9.1093837139e-31 kg"}})",
    R"({"key":"relativistic_momentum_energy","inputs":{"m":"9.1093837139e-31 kg","v":"0.6 c"}})",
    R"({"key":"relativistic_energy_from_momentum","inputs":{"m":"1 kg","p":"224844343.5 kg*m/s"}})",
    R"({"key":"relativistic_speed_from_kinetic_energy","inputs":{"m":"1 kg","K":"2.246887946842044e16 J"}})",
    R"({"key":"relativistic_velocity_addition","inputs":{"u_prime":"0.5 c","v":"0.5 c"}})",
    R"({"key":"relativistic_doppler","inputs":{"f":"1e14 Hz","v":"0.6 c","motion":"approaching"}})",
    R"({"key":"relativistic_aberration","inputs":{"theta":"90 deg","v":"0.6 c"}})",
    R"({"key":"spacetime_interval","inputs":{"dt":"5 s","dx":"899377374 m"}})",
    R"({"key":"invariant_mass","inputs":{"E1":50,"p1":"30, 0, 40","E2":50,"p2":"-30, 0, -40"}})",
    R"({"key":"fixed_target_cm_energy","inputs":{"m1":1,"E1":7,"m2":1}})",
};

// solve_json, then figures_request of the same text on this thread.
std::string figures_after_solve(const std::string& request) {
  const ov::Package& package = brellan::get_model().package;
  // The answer is dropped; the call is here to run ahead of figures_request on the same thread,
  // with the same text.
  ov::solve_json(package, request);
  const FrozenClock clock;
  return ov::fig::figures_request(package, request, clock);
}

// With dt and dx both zero the interval is zero too, and the expected result is an empty JSON
// array rather than an error or an empty string.
TEST(ModelFigures, ZeroIntervalHasNone) {
  EXPECT_EQ(figures_after_solve(R"({"key":"spacetime_interval","inputs":{"dt":"0 s","dx":"0 m"}})"), "[]");
}

TEST(ModelFigures, LorentzFactor) {
  const std::string text = figures_after_solve(kWorkedExamples[0]);
  const ov::JsonParse p = ov::parse_json(text);
  ASSERT_TRUE(p.ok()) << text;
  // Without this an empty list would skip the loop below and pass.
  ASSERT_FALSE(p.value->items().empty());
  std::size_t n = 0;
  for (const ov::Json& figure : p.value->items()) {
    // The counter rises before it is used, so slugs must be numbered from 1 in list order, without
    // gaps.
    EXPECT_EQ(figure.find("slug")->as_string(), "lorentz-factor-live-" + std::to_string(++n));
    // A number and its unit never break apart.
    EXPECT_TRUE(figure.find("caption")->as_string().ends_with(" Your inputs: v = 0.6\u00A0c."))
        << figure.find("caption")->as_string();
    const auto r = ov::fig::testing::render_svg(figure.find("svg")->as_string());
    EXPECT_TRUE(r.parsed && r.rendered) << r.error;
  }
}

TEST(ModelFigures, LorentzFactorOverARangeOfV) {
  const ov::JsonParse p = ov::parse_json(figures_after_solve(kWorkedExamples[0]));
  ASSERT_TRUE(p.ok());
  ASSERT_FALSE(p.value->items().empty());
  const ov::Json& first = p.value->items().front();
  EXPECT_EQ(first.find("slug")->as_string(), "lorentz-factor-live-1");
  EXPECT_NE(first.find("caption")->as_string().find(" as v runs from "), std::string::npos)
      << first.find("caption")->as_string();
}

// The marked point names both numbers with their units, in its label and in
// the caption.
TEST(ModelFigures, TimeDilationMarkedWithUnits) {
  const ov::JsonParse p = ov::parse_json(figures_after_solve(kWorkedExamples[1]));
  ASSERT_TRUE(p.ok());
  ASSERT_FALSE(p.value->items().empty());
  const ov::Json& first = p.value->items().front();
  // The input's label whole, shortened at a word.
  EXPECT_EQ(first.find("title")->as_string(),
            "Dilated time measured in the frame where the clock moves as speed of the clock (may be written as a "
            "fraction\u2026 varies");
  // The closing bracket and the end tag pin the label as the whole content of its text element.
  // The numbers follow from gamma = 1.25 at 0.6 c, times t0 = 1 s.
  EXPECT_NE(first.find("svg")->as_string().find(">t = 1.25\u00A0s at v = 0.6\u00A0c</text>"), std::string::npos)
      << first.find("svg")->as_string();
  EXPECT_NE(first.find("caption")->as_string().find(" Marked: your v = 0.6\u00A0c gives t = 1.25\u00A0s."),
            std::string::npos)
      << first.find("caption")->as_string();
}

// A speed typed just below c, or one whose double is 0, is marked as it was
// typed, never as c or as no speed; the answer's values beside it keep the
// digits that tell them from 1.
TEST(ModelFigures, MarkedAsTypedNearTheSpeedOfLightAndZero) {
  // At 0.9999999 c, gamma is about 1/sqrt(2e-7) = 2236. 1e-400 lies below the smallest double and
  // turns into 0, yet its caption must keep the typed text. In the last case the label is cut with
  // an ellipsis, so the typed speed is checked in the caption alone.
  const struct {
    const char *request, *caption, *label, *headline;
  } cases[] = {
      {R"({"key":"lorentz_factor","inputs":{"v":"0.9999999 c"}})",
       " as v runs from 0.25 to 0.9999999\u00A0c, every other input as you entered it (21 solutions). Marked: "
       "your v = 0.9999999\u00A0c gives gamma = 2236.",
       ">gamma = 2236 at v = 0.9999999\u00A0c</text>", ">gamma = 2236;  beta = 0.9999999</text>"},
      {R"({"key":"time_dilation","inputs":{"t0":"2 s","v":"0.999999991 c"}})",
       " Marked: your v = 0.999999991\u00A0c gives t = 1.491e+04\u00A0s.",
       ">t = 1.491e+04\u00A0s at v = 0.999999991\u00A0c</text>", ">t = 1.491e+04\u00A0s;  gamma = 7454</text>"},
      {R"({"key":"lorentz_factor","inputs":{"v":"1e-400 m/s"}})",
       " Marked: your v = 1e-400\u00A0m/s gives gamma_minus_1 = 0.",
       ">gamma_minus_1 = 0 at v = 1e-400\u00A0m/s</text>", ">gamma = 1;  beta = 0</text>"},
      {R"({"key":"relativistic_velocity_addition","inputs":{"u_prime":"-0.9999999 c","v":"0.5 c"}})",
       " Marked: your u_prime = -0.9999999\u00A0c gives u = -2.997924e+08\u00A0m/s.",
       ">u = -2.997924e+08\u00A0m/s at u_prime =\u2026</text>",
       ">u = -2.997924e+08\u00A0m/s;  beta = -0.9999997</text>"},
  };
  for (const auto& c : cases) {
    const ov::JsonParse p = ov::parse_json(figures_after_solve(c.request));
    // The parse is tested first, so a failed one is never dereferenced. A failure here ends the
    // whole test, leaving later cases unrun.
    ASSERT_TRUE(p.ok() && !p.value->items().empty()) << c.request;
    const ov::Json& first = p.value->items().front();
    const std::string& caption = first.find("caption")->as_string();
    const std::string& svg = first.find("svg")->as_string();
    EXPECT_NE(caption.find(c.caption), std::string::npos) << caption;
    EXPECT_NE(svg.find(c.label), std::string::npos) << svg;
    EXPECT_NE(svg.find(c.headline), std::string::npos) << svg;
  }
}

TEST(ModelFigures, EveryWorkedExampleRenders) {
  for (const char* request : kWorkedExamples) {
    const ov::JsonParse p = ov::parse_json(figures_after_solve(request));
    ASSERT_TRUE(p.ok()) << request;
    EXPECT_FALSE(p.value->items().empty()) << request;
    for (const ov::Json& figure : p.value->items()) {
      const auto r = ov::fig::testing::render_svg(figure.find("svg")->as_string());
      EXPECT_TRUE(r.parsed && r.rendered) << request << ": " << r.error;
    }
  }
}

// The expected texts are made on this thread before any other starts, then eight threads repeat
// the same requests at once.
TEST(ModelFigures, ThreadsGiveTheSingleThreadedTexts) {
  std::vector<std::string> expected;
  for (const char* request : kWorkedExamples) expected.push_back(figures_after_solve(request));
  // Sized up front and never grown, so the reference each thread holds to its own element stays
  // valid and no two threads write to the same vector.
  std::vector<std::vector<std::string>> results(8);
  std::vector<std::thread> threads;
  for (auto& out : results) {
    threads.emplace_back([&out] {
      for (const char* request : kWorkedExamples) out.push_back(figures_after_solve(request));
    });
  }
  // Every thread must finish before the results are read; destroying a thread still joinable would
  // also terminate the program.
  for (std::thread& t : threads) t.join();
  for (const auto& out : results) EXPECT_EQ(out, expected);
}

}  // namespace
