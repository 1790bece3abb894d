// The choice sweep and the category grid of the special-relativity
// capabilities, through solve_json and then figures_request on one thread,
// with a frozen clock.
#include <gtest/gtest.h>

#include <string>

#include "brellan/model.h"
#include "engine/core/solve_json.h"
#include "engine/figures/entry.h"
#include "tests/engine/figures/render_check.h"

namespace {

// Gives the same instant on every call, so a time span measured with it is zero and the figures
// cannot depend on how fast the machine runs.
class StillClock final : public ov::fig::FigureClock {
 public:
  std::chrono::nanoseconds now() const override { return std::chrono::seconds(1); }
};

// The figure titled `title` among the figures of the request, or null JSON.
ov::Json figure_titled(const std::string& request, const std::string& title) {
  const ov::Package& package = brellan::get_model().package;
  // The answer itself is dropped; the call is made so that the request is solved before its
  // figures are asked for.
  ov::solve_json(package, request);
  const StillClock clock;
  const std::string text = ov::fig::figures_request(package, request, clock);
  const ov::JsonParse p = ov::parse_json(text);
  // Records no failure itself; the callers' `is_object` assertion catches the null value.
  if (!p.ok()) return ov::Json();
  // Returned by value, as the parsed document ends with this function.
  for (const ov::Json& figure : p.value->items())
    if (figure.find("title")->as_string() == title) return figure;
  // `ADD_FAILURE` works in a function that returns a value, where a fatal assertion would not
  // compile. The text is cut to keep whole drawings out of the log.
  ADD_FAILURE() << "no figure titled " << title << " in " << text.substr(0, 2000);
  return ov::Json();
}

TEST(ModelFigureKinds, DopplerChoiceOfMotion) {
  const ov::Json figure = figure_titled(
      R"({"key":"relativistic_doppler","inputs":{"f":"1e14 Hz","v":"0.6 c","motion":"approaching"}})",
      "Observed frequency for each choice of whether source and observer approach or recede");
  ASSERT_TRUE(figure.is_object());
  // At 0.6 c the Doppler factor is sqrt(1.6 / 0.4) = 2, so 1e14 Hz becomes 2e14 approaching and
  // 5e13 receding.
  EXPECT_EQ(figure.find("caption")->as_string(),
            "Observed frequency for every choice of motion, every other input as you entered it (highlighted: your "
            "choice). approaching: 2e+14; receding: 5e+13. Your inputs: f = 1e14\u00A0Hz, v = 0.6\u00A0c, "
            "motion = approaching.");
  const auto r = ov::fig::testing::render_svg(figure.find("svg")->as_string());
  EXPECT_TRUE(r.parsed && r.rendered) << r.error;
}

TEST(ModelFigureKinds, IntervalNatureOverTimeAndDistance) {
  // In 5 s light covers 1498962290 m, more than the 899377374 m given (3 light-seconds), hence
  // timelike.
  const ov::Json figure = figure_titled(R"({"key":"spacetime_interval","inputs":{"dt":"5 s","dx":"899377374 m"}})",
                                        "Timelike, spacelike or lightlike over dt and dx");
  ASSERT_TRUE(figure.is_object());
  // Only this part of the caption is fixed; the rest may change freely.
  EXPECT_NE(figure.find("caption")->as_string().find(
                "the ring marks your inputs, which give timelike. Blank cells admit no answer."),
            std::string::npos);
  const auto r = ov::fig::testing::render_svg(figure.find("svg")->as_string());
  EXPECT_TRUE(r.parsed && r.rendered) << r.error;
}

}  // namespace
