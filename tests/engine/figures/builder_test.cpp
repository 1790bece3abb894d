#include "engine/figures/builder.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/solve_json.h"
#include "engine/script/worklimit.h"
#include "tests/engine/figures/fixture.h"
#include "tests/engine/figures/json_numbers.h"
#include "tests/engine/figures/render_check.h"
#include "tests/engine/figures/stand_in.h"

namespace ov::fig {
namespace {

using testing::candidate;
using testing::StandInKinds;
using testing::num;

// The third field stays empty, as the functions tested with these entries are checked on symbol,
// unit and value.
OutputEntry entry(std::string symbol, std::string unit, Json value) {
  return OutputEntry{std::move(symbol), std::move(unit), "", std::move(value)};
}

// The control block outlives a single test, so it is reset on both sides. Scripted outputs,
// refusals and charges would otherwise reach the next test, even after an ASSERT that ended a test
// early.
class Builder : public ::testing::Test {
 protected:
  void SetUp() override { figfix::reset(); }
  void TearDown() override { figfix::reset(); }

  // make_figures of "scripted" with the given outputs, its own answer at hand.
  std::vector<SvgFigure> figures(std::vector<std::pair<std::string, Json>> outputs, std::string key = "scripted",
                                 const RequestInputs& inputs = {}) {
    figfix::control().outputs = std::move(outputs);
    // Solved up front and handed over below as the SolvedRequest, so make_figures starts from a
    // finished answer.
    Answer own = solve(figfix::package(), key, inputs, std::nullopt);
    // Drops what the solve above may have recorded, so counts and caps read later belong to
    // make_figures.
    figfix::control().calls = 0;
    figfix::control().caps.clear();
    return make_figures(figfix::package(), key, inputs, std::nullopt, std::nullopt, std::nullopt,
                        SolvedRequest{std::move(own), 10}, clock);
  }

  static std::vector<std::string> titles(const std::vector<SvgFigure>& list) {
    std::vector<std::string> out;
    for (const SvgFigure& f : list) out.push_back(f.title);
    return out;
  }

  figfix::ManualClock clock;
};

TEST(PlotSelectors, CompanionsWithinAFactorOfThirty) {
  const std::vector<OutputEntry> outputs{entry("E", "J", num("2")), entry("E_kin", "J", num("60")),
                                         entry("v", "m/s", num("3")), entry("E_big", "J", num("62"))};
  // The bound is inclusive: 60 / 2 is exactly 30 and E_kin stays, while 62 / 2 is 31 and E_big
  // goes. v is near enough in value but has another unit.
  EXPECT_EQ(plot_selectors(outputs, "E"),
            (std::vector<OutputSelector>{OutputSelector::whole("E"), OutputSelector::whole("E_kin")}));
  // The primary symbol chooses the main output; no companions without a unit.
  const std::vector<OutputEntry> plain{entry("a", "1", num("2")), entry("b", "1", num("3"))};
  // The unit "1" counts as no unit here, so a is not taken as a companion of b although the values
  // are close.
  EXPECT_EQ(plot_selectors(plain, "b"), (std::vector<OutputSelector>{OutputSelector::whole("b")}));
  // Zero has no ratio.
  const std::vector<OutputEntry> zero{entry("a", "J", num("0")), entry("b", "J", num("3"))};
  EXPECT_EQ(plot_selectors(zero, "a").size(), 1u);
}

TEST(PlotSelectors, ShortLists) {
  std::vector<Json> seven, five;
  for (int i = 1; i <= 7; ++i) seven.push_back(Json::number(std::int64_t{i}));
  for (int i = 1; i <= 5; ++i) five.push_back(Json::number(std::int64_t{i}));
  // Seven entries are too many to plot as separate curves, so nothing is selected. Five are
  // accepted, but just the first four are taken; the boolean before the list is passed over.
  EXPECT_TRUE(plot_selectors({entry("L", "m", Json::array(seven))}, "L").empty());
  EXPECT_EQ(plot_selectors({entry("ok", "", Json::boolean(true)), entry("L", "m", Json::array(five))}, "L"),
            (std::vector<OutputSelector>{OutputSelector::entry("L", 0), OutputSelector::entry("L", 1),
                                         OutputSelector::entry("L", 2), OutputSelector::entry("L", 3)}));
}

TEST(TextOutput, SkipsExactAndFormOutputs) {
  // x_exact, formula and platform hold strings but are passed over, and n is no string, so the
  // last entry is chosen. Without such an entry the result is empty.
  EXPECT_EQ(text_output({entry("x_exact", "", Json::string("1/2")), entry("formula", "", Json::string("H2O")),
                         entry("platform", "", Json::string("a")), entry("n", "", num("2")),
                         entry("kind", "", Json::string("stable"))}),
            "kind");
  EXPECT_FALSE(text_output({entry("x_exact", "", Json::string("1/2"))}));
}

TEST(Headline, Cases) {
  const std::vector<OutputEntry> verdict{entry("ok", "", Json::boolean(true)), entry("E", "J", num("2"))};
  // A verdict cannot be plotted, so the primary symbol comes first as yes and the plotted number
  // follows. The space before the unit is a no-break space, which a plain space in the expected
  // text would not match.
  EXPECT_EQ(figure_headline(verdict, "ok", plot_selectors(verdict, "ok")), "ok = yes;  E = 2\u00A0J");
  const std::vector<OutputEntry> numbers{entry("E", "J", num("2")), entry("v", "m/s", num("3"))};
  // v is not a plot selector because its unit differs, yet it still fills the second place of the
  // headline.
  EXPECT_EQ(figure_headline(numbers, "E", plot_selectors(numbers, "E")), "E = 2\u00A0J;  v = 3\u00A0m/s");
  // A long text first puts the number first.
  const std::string long_text(48, 's');
  const std::vector<OutputEntry> wordy{entry("status", "", Json::string(long_text)), entry("E", "J", num("2"))};
  // "status = " and 48 characters make 57, which is too long to lead, so the number goes first and
  // the text is cut to 42 characters plus dots.
  EXPECT_EQ(figure_headline(wordy, "status", plot_selectors(wordy, "status")),
            "E = 2\u00A0J;  status = " + long_text.substr(0, 42) + "...");
  const std::vector<OutputEntry> brief{entry("s", "", Json::string(long_text)), entry("E", "J", num("2"))};
  // Same text under a shorter symbol: "s = " and 48 characters make 52, and the text stays whole
  // and in front. The limit therefore takes the symbol into account.
  EXPECT_EQ(figure_headline(brief, "s", plot_selectors(brief, "s")), "s = " + long_text + ";  E = 2\u00A0J");
}

TEST(CaptionTail, FirstEightInputsAndShortValues) {
  RequestInputs inputs;
  for (int i = 0; i < 9; ++i) inputs.emplace_back("i" + std::to_string(i), EngineValue::integer(i));
  inputs.emplace_back("t", EngineValue::text(std::string(40, 'a')));
  // Of eleven inputs the first eight are named; i8 and the text are dropped without a mark.
  EXPECT_EQ(caption_tail(inputs),
            " Your inputs: i0 = 0, i1 = 1, i2 = 2, i3 = 3, i4 = 4, i5 = 5, i6 = 6, i7 = 7.");
  const RequestInputs other{{"t", EngineValue::text(std::string(40, 'a'))},
                            {"l", EngineValue::json(Json::array({}))}};
  // A text of 40 characters is cut to 25 plus dots, and a list is named instead of written out.
  EXPECT_EQ(caption_tail(other), " Your inputs: t = " + std::string(25, 'a') + "..., l = (list).");
  EXPECT_EQ(caption_tail({}), "");
}

TEST_F(Builder, NoFiguresWithoutASolvedAnswer) {
  StandInKinds kinds;
  // This kind would draw if it were asked, so the empty log at the end shows that the builder
  // stopped before reaching it.
  kinds.draw["side_by_side 1"] = true;
  Answer refused = solve(figfix::package(), "square", {}, std::nullopt);  // NEEDS_INPUT
  EXPECT_TRUE(make_figures(figfix::package(), "square", {}, std::nullopt, std::nullopt, std::nullopt,
                           SolvedRequest{refused, 10}, clock)
                  .empty());
  // The second way to have no answer: no SolvedRequest is passed, so make_figures solves by itself
  // and is refused. The count of 1 below is that solve; no sample follows it.
  figfix::control().refuse = true;
  const RequestInputs inputs{{"x", EngineValue::text("2 m")}};
  EXPECT_TRUE(make_figures(figfix::package(), "square", inputs, std::nullopt, std::nullopt, std::nullopt,
                           std::nullopt, clock)
                  .empty());
  EXPECT_EQ(figfix::control().calls, 1);
  EXPECT_TRUE(kinds.log.empty());
}

TEST_F(Builder, OwnSolveThroughTheSamplerRunsUnlimited) {
  const RequestInputs inputs{{"x", EngineValue::text("3 m")}};
  const auto list = make_figures(figfix::package(), "square", inputs, std::nullopt, std::nullopt, std::nullopt,
                                 std::nullopt, clock);
  ASSERT_GE(figfix::control().caps.size(), 1u);
  // The first cap belongs to the builder's own solve. It is compared with half of WORK_UNLIMITED,
  // so it may lie somewhat below the full value but not near a sampling limit.
  EXPECT_GT(figfix::control().caps[0], WORK_UNLIMITED / 2);
  // The real kinds: the answer over a range of x (the answer itself needs
  // two values once a figure exists).
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].slug, "square-live-1");
  EXPECT_EQ(list[0].title, "The square of the side as the side varies");
  EXPECT_TRUE(list[0].caption.ends_with(" Marked: your x = 3\u00A0m gives y = 9\u00A0m^2. Your inputs: x = 3\u00A0m."))
      << list[0].caption;
  const auto r = testing::render_svg(list[0].svg);
  EXPECT_TRUE(r.parsed && r.rendered) << r.error;
}

TEST_F(Builder, ContextFromTheAnswer) {
  StandInKinds kinds;
  figures({{"E", num("2")}, {"E_kin", num("60")}, {"vel", num("3")}, {"s", Json::string("stable")}});
  EXPECT_EQ(kinds.context.primary, "E");
  EXPECT_EQ(kinds.context.outputs.size(), 4u);
  EXPECT_EQ(kinds.context.outputs[1].meaning, "kinetic energy");
  // E and E_kin, as 60 / 2 is just within the factor of 30. They make up the headline, and vel
  // stays out of it.
  EXPECT_EQ(kinds.context.plot_selectors.size(), 2u);
  EXPECT_EQ(kinds.context.headline, "E = 2\u00A0J;  E_kin = 60\u00A0J");
  EXPECT_EQ(kinds.context.text_output, "s");
  // The request gave no inputs, so these ten do not come from the request.
  EXPECT_EQ(kinds.context.inputs.size(), 10u);
  EXPECT_EQ(kinds.context.inputs[2].choices, (std::vector<std::string>{"true", "false"}));
}

TEST_F(Builder, SlugsAndTheFourFigureCap) {
  StandInKinds kinds;
  // One more than the cap, so the fifth figure must be dropped while slugs and titles still count
  // from 1 without a gap. The slug is the key with its underscore turned into a hyphen.
  kinds.genotype_count = 5;
  const auto list = figures({{"E", num("2")}}, "kinetic_energy", {{"x", EngineValue::text("1 m")}});
  ASSERT_EQ(list.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(list[i].slug, "kinetic-energy-live-" + std::to_string(i + 1));
    EXPECT_EQ(list[i].title, "genotype " + std::to_string(i + 1));
    EXPECT_EQ(list[i].caption, "A stand-in figure. Your inputs: x = 1\u00A0m.");
    const auto r = testing::render_svg(list[i].svg);
    EXPECT_TRUE(r.parsed && r.rendered) << r.error;
  }
}

TEST_F(Builder, OrderAndTheFirstTwoOfStepFive) {
  StandInKinds kinds;
  // Seven kinds are willing to draw, but step five stops after two figures. The log ends with
  // plane, so roots and the later ones are not even asked.
  for (const char* k : {"network", "plane", "roots", "series", "output_matrix", "object_bars 2", "letter_shift"})
    kinds.draw[k] = true;
  const auto list = figures({{"E", num("2")}});
  EXPECT_EQ(titles(list), (std::vector<std::string>{"network", "plane"}));
  // The first three are asked and draw nothing, which is why they appear in the log but not in the
  // titles.
  EXPECT_EQ(kinds.log, (std::vector<std::string>{"choice_sweep", "truth_table", "genotype", "network", "plane"}));
}

TEST_F(Builder, StepFiveSkipsKindsThatDrawNothing) {
  StandInKinds kinds;
  kinds.draw["series"] = true;
  kinds.draw["letter_shift"] = true;
  const auto list = figures({{"E", num("2")}});
  // A kind that draws nothing uses up no place: the two places go to the first two that do draw,
  // however late they come.
  EXPECT_EQ(titles(list), (std::vector<std::string>{"series", "letter_shift"}));
}

TEST_F(Builder, RangeCountsAndTheRootsCandidate) {
  StandInKinds kinds;
  kinds.candidates = {candidate("a"), candidate("b"), candidate("c")};
  kinds.draw["range"] = true;
  const auto list = figures({{"E", num("2")}});
  EXPECT_EQ(titles(list), (std::vector<std::string>{"range", "range"}));
  // The best candidate is drawn ahead of the other kinds, with the count 41. Step seven uses 29
  // and goes on to b, since a has its figure. Two ranges are enough, so c is not tried.
  EXPECT_EQ(kinds.log.front(), "range a 41");
  EXPECT_EQ(kinds.roots_candidate, "a");
  EXPECT_NE(std::find(kinds.log.begin(), kinds.log.end(), "range b 29"), kinds.log.end());
  EXPECT_EQ(std::find(kinds.log.begin(), kinds.log.end(), "range c 29"), kinds.log.end());
}

TEST_F(Builder, StepSevenTriesTheNextCandidateWhenTheFirstDrawsNothing) {
  StandInKinds kinds;
  kinds.candidates = {candidate("a"), candidate("b"), candidate("c")};
  figures({{"E", num("2")}});
  EXPECT_EQ(kinds.log.front(), "range a 41");
  const std::vector<std::string> ranges(kinds.log.begin(), kinds.log.end());
  // The first attempt for a drew nothing, so step seven tries a again with the smaller count
  // before it moves on to b.
  EXPECT_NE(std::find(ranges.begin(), ranges.end(), "range a 29"), ranges.end());
  EXPECT_NE(std::find(ranges.begin(), ranges.end(), "range b 29"), ranges.end());
}

TEST_F(Builder, NoRootsCandidateWhenTheBudgetIsSpent) {
  StandInKinds kinds;
  kinds.candidates = {candidate("a")};
  // The stand-in candidates spend the only solve of "budget" 1.
  kinds.before_candidates = [](SamplerState& s) {
    // ASSERT_TRUE leaves the lambda with a plain return, so the hook has to return void.
    ASSERT_TRUE(sample_solve(s, {}));
  };
  figfix::control().outputs = {{"E", num("2")}};
  Answer own = solve(figfix::package(), "scripted", {}, std::nullopt);
  // Called directly because the figures helper passes no budget; the 1 is the budget the hook uses
  // up.
  make_figures(figfix::package(), "scripted", {}, std::nullopt, 1, std::nullopt, SolvedRequest{own, 10}, clock);
  // A candidate exists, but with no samples left it is neither offered to roots nor drawn as a
  // range.
  EXPECT_FALSE(kinds.roots_candidate);
  EXPECT_EQ(std::count_if(kinds.log.begin(), kinds.log.end(), [](const std::string& s) { return s.starts_with("range"); }), 0);
}

TEST_F(Builder, ThreeFiguresAfterStepSixEndTheDispatch) {
  StandInKinds kinds;
  kinds.candidates = {candidate("a"), candidate("b")};
  // Three figures before step five do not keep its kinds from being asked. They draw nothing, and
  // the log then ends with letter_shift, the last kind of that step, so the later range attempts
  // do not happen.
  kinds.genotype_count = 3;
  const auto list = figures({{"E", num("2")}});
  EXPECT_EQ(list.size(), 3u);
  EXPECT_EQ(kinds.log.front(), "range a 41");
  EXPECT_EQ(kinds.log.back(), "letter_shift");
}

TEST_F(Builder, CategoryGridNeedsACategoryAndPlainCandidates) {
  StandInKinds kinds;
  kinds.candidates = {candidate("a"), candidate("b")};
  kinds.candidates[0].category_output = "s";
  figures({{"E", num("2")}});
  EXPECT_NE(std::find(kinds.log.begin(), kinds.log.end(), "category_grid ab"), kinds.log.end());

  StandInKinds entries;
  entries.candidates = {candidate("a"), candidate("b")};
  entries.candidates[0].category_output = "s";
  // Marks b as a single entry of a list. The grid needs two whole inputs, so it is not asked
  // although a still has its category.
  entries.candidates[1].entry = 0;
  figures({{"E", num("2")}});
  EXPECT_EQ(std::find(entries.log.begin(), entries.log.end(), "category_grid ab"), entries.log.end());
}

TEST_F(Builder, TheAnswerItselfComesLast) {
  {
    StandInKinds kinds;
    figures({{"E", num("2")}});
    // With nothing drawn the builder goes through to the end, so the log is long enough to take
    // four entries from its back.
    const std::vector<std::string> tail(kinds.log.end() - 4, kinds.log.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"prefix", "side_by_side 2", "object_bars 1", "side_by_side 1"}));
  }
  {
    StandInKinds kinds;
    kinds.draw["truth_table"] = true;
    figures({{"E", num("2")}});
    // One figure is enough to leave out the answer itself, so object_bars 1 and side_by_side 1 are
    // not asked.
    EXPECT_EQ(kinds.log.back(), "side_by_side 2");
  }
  {
    StandInKinds kinds;
    kinds.draw["object_bars 1"] = true;
    const auto list = figures({{"ok", Json::boolean(true)}});
    EXPECT_EQ(titles(list), (std::vector<std::string>{"object_bars 1"}));
    EXPECT_EQ(kinds.log.back(), "object_bars 1");  // no plot selector: no prefix figure
  }
}

TEST_F(Builder, AThrowingSampleLeavesNoLimitBehind) {
  // The sample throws once with no work charged and once with 200'000 units charged, so the limit
  // is checked in both states.
  for (const std::uint64_t charge : {0u, 200'000u}) {
    // SetUp runs once per test, not once per pass, so the second pass needs its own reset.
    figfix::reset();
    {
      StandInKinds kinds;
      kinds.choice_sweep_action = [charge](SamplerState& s) {
        figfix::control().throws = true;
        figfix::control().charge = charge;
        sample_solve(s, {});
      };
      EXPECT_THROW(figures({{"E", num("2")}}), std::runtime_error);
    }
    // The limit set for the sample must be put back while the exception unwinds. If it stayed in
    // place, the solves below would run under a sample's cap.
    EXPECT_EQ(WORK_LIMIT, WORK_UNLIMITED);
    figfix::control().charge = 0;
    const std::string answer = solve_json(figfix::package(), R"({"key":"square","inputs":{"x":"2 m"}})");
    EXPECT_TRUE(answer.starts_with(R"({"outcome":"SOLVED")")) << answer;
    const auto list = make_figures(figfix::package(), "square", {{"x", EngineValue::text("2 m")}}, std::nullopt,
                                   std::nullopt, std::nullopt, std::nullopt, clock);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].title, "The square of the side as the side varies");
  }
}

}  // namespace
}  // namespace ov::fig
