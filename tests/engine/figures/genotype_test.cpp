/*
 * Checks the genotype figures at three levels: the text helpers alone, genotype_figures with a
 * sampler, and the whole run through make_figures. The Genotype fixture first solves the user's
 * request, then lets the figures re-solve it with changed genotypes. The fixture procedure records
 * those calls, so the tests can check both the drawn SVG and which solves were spent on it.
 * Controls and record belong to the thread, hence the reset around each fixture test.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "engine/figures/genotype.h"
#include "engine/figures/kinds.h"
#include "tests/engine/figures/fixture.h"
#include "tests/engine/figures/kinds_fixture.h"
#include "tests/engine/figures/occurrences.h"
#include "tests/engine/figures/render_check.h"

namespace ov::fig {
namespace {

using figfix::recorded_inputs;
using figfix::solve_kinds;
using figfix::text_input;
using testing::has;
using Strings = std::vector<std::string>;
using Variants = std::array<std::string, 3>;

// The capital pair comes first and the small pair last; the mixed one keeps the order it was
// written in, so aA stays aA. A pair of equal letters has no such order and gets the capital
// first. The gene index counts from 0: replacing gene 1 of AabB by bb gives Aabb.
TEST(GenotypeTexts, VariantsLettersAndReplacedGenes) {
  EXPECT_EQ(genotype_variants('A', 'a'), (Variants{"AA", "Aa", "aa"}));
  EXPECT_EQ(genotype_variants('a', 'A'), (Variants{"AA", "aA", "aa"}));
  EXPECT_EQ(genotype_variants('A', 'A'), (Variants{"AA", "Aa", "aa"}));
  EXPECT_EQ(genotype_variants('a', 'a'), (Variants{"AA", "Aa", "aa"}));
  EXPECT_EQ(gene_letters({{'A', 'a'}, {'B', 'b'}}), "ab");
  EXPECT_EQ(replace_gene({{'A', 'a'}, {'b', 'B'}}, 1, "bb"), "Aabb");
}

// Eight genes are the most accepted here. The refused texts have an odd length, a digit, two
// different letters in one pair, or a blank inside; blanks around the text are trimmed.
TEST(GenotypeTexts, WhichTextInputsAreGenotypes) {
  const struct {
    std::string text;
    bool genotype;
  } cases[] = {
      {"AaBbCcDdEeFfGgHhIi", false},  // 9 genes
      {"AaBbCcDdEeFfGgHh", true},    {"Aab", false}, {"A1", false}, {"Ab", false}, {"A a", false},
      {"  AaBb ", true},
  };
  for (const auto& c : cases) {
    const RequestInputs inputs{text_input("p1", c.text)};
    FigureContext context;
    context.inputs = {figfix::descriptor("p1", "text")};
    context.request_inputs = inputs;
    const std::vector<GenotypeInput> found = genotype_inputs(context);
    ASSERT_EQ(found.size(), c.genotype ? 1u : 0u) << c.text;
    if (c.genotype && c.text == "  AaBb ") {
      EXPECT_EQ(found[0].text, "AaBb");
    }
  }
}

// Both inputs hold the same text, so only the declared type can tell them apart.
TEST(GenotypeTexts, ChoiceInputIsNeverAGenotype) {
  const RequestInputs inputs{text_input("q", "AaBb"), text_input("p1", "AaBb")};
  FigureContext context;
  context.inputs = {figfix::descriptor("q", "choice"), figfix::descriptor("p1", "text")};
  context.request_inputs = inputs;
  const std::vector<GenotypeInput> found = genotype_inputs(context);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].symbol, "p1");
}

class Genotype : public ::testing::Test {
 protected:
  void SetUp() override { figfix::reset(); }
  void TearDown() override { figfix::reset(); }

  // Keeps the request in the fixture because its context borrows the inputs. As solve_kinds clears
  // the record, control().calls afterwards counts only what the figures solved.
  std::vector<DrawnFigure> draw(RequestInputs inputs, std::optional<std::uint64_t> budget = std::nullopt) {
    request_ = solve_kinds("genotypes", std::move(inputs));
    SamplerState s = figfix::kinds_sampler(request_, clock_, budget);
    std::vector<DrawnFigure> figures = genotype_figures(s, request_.context);
    for (const DrawnFigure& f : figures) EXPECT_TRUE(testing::renders(f.body)) << f.caption;
    return figures;
  }

  // No test hands this clock to the controls, so it stands still while figures are drawn.
  figfix::ManualClock clock_;
  figfix::KindsRequest request_;
};

TEST_F(Genotype, DisagreeingOrSingleParentsGiveNone) {
  EXPECT_TRUE(draw({text_input("p1", "Aa"), text_input("p2", "AaBb")}).empty());
  EXPECT_TRUE(draw({text_input("p1", "Aa")}).empty());
  EXPECT_TRUE(draw({text_input("q", "AaBb"), text_input("p1", "AaBb")}).empty());
  // Counts the solves of the draw just above, since each solve_kinds sets the count back to 0.
  EXPECT_EQ(figfix::control().calls, 0);

  // These parents do agree, with one gene each, so the missing plot selectors alone leave nothing
  // to draw.
  request_ = solve_kinds("genotypes", {text_input("p1", "Aa"), text_input("p2", "aa")});
  request_.context.plot_selectors.clear();
  SamplerState s = figfix::kinds_sampler(request_, clock_);
  EXPECT_TRUE(genotype_figures(s, request_.context).empty());
}

// The user's own answer is y = 1 + 10 x 2 = 21. It is reused for its bar and its cell, which
// leaves 3 - 1 bars and 9 - 1 cells to solve.
TEST_F(Genotype, BarsOfTheSecondParentAndTheGridOfTheFirstGene) {
  const std::vector<DrawnFigure> figures = draw({text_input("p1", "aA"), text_input("p2", "AA")});
  ASSERT_EQ(figures.size(), 2u);
  EXPECT_EQ(figfix::control().calls, 10);  // 2 bars and 8 cells

  const DrawnFigure& bars = figures[0];
  EXPECT_EQ(bars.title, "The number of capitals for each genotype of each gene of p2");
  EXPECT_EQ(bars.caption,
            "Each bar: the number of capitals with one gene of p2 changed to the genotype under it, every other gene "
            "and input as you entered them. Highlighted: your p2 = AA, which gives y = 21.");
  for (const char* label : {">AA</text>", ">Aa</text>", ">aa</text>"}) EXPECT_TRUE(has(bars.body, label));
  // AA (the user's) is the highlighted first bar; the others are grey.
  EXPECT_LT(bars.body.find("class=\"ovp-b\""), bars.body.find("class=\"ovp-b4\""));

  const DrawnFigure& grid = figures[1];
  EXPECT_EQ(grid.title, "The number of capitals for every genotype of the first gene of p1 and p2");
  EXPECT_TRUE(grid.caption.ends_with("(your p1 = aA, p2 = AA; y = 21)."));
  for (const char* label : {">p1 AA<", ">p1 aA<", ">p1 aa<", ">p2 AA<", ">p2 Aa<", ">p2 aa<"})
    EXPECT_TRUE(has(grid.body, label)) << label;
  // The grid solves every cell but row aA, column AA.
  const Strings p1 = recorded_inputs("p1"), p2 = recorded_inputs("p2");
  // The bars are solved first, so records 0 and 1 are theirs and the grid's eight start at 2.
  ASSERT_EQ(p1.size(), 10u);
  for (std::size_t i = 2; i < 10; ++i) EXPECT_FALSE(p1[i] == "aA" && p2[i] == "AA") << i;
}

// One less than the 10 solves both figures take: after two bars 7 remain, and the grid is left out
// whole instead of being drawn in part.
TEST_F(Genotype, GridNeedsEightSolvesAfterTheBars) {
  const std::vector<DrawnFigure> figures = draw({text_input("p1", "aA"), text_input("p2", "AA")}, 9);
  ASSERT_EQ(figures.size(), 1u);
  EXPECT_EQ(figfix::control().calls, 2);
}

TEST_F(Genotype, RowLabelsNameTheParent) {
  const std::vector<DrawnFigure> figures = draw({text_input("p1", "Aa"), text_input("p2", "aa")});
  ASSERT_EQ(figures.size(), 2u);
  EXPECT_TRUE(has(figures[1].body, ">p1 Aa<"));
}

// Goes through make_figures, where other kinds compete for a place; the genotype figures must come
// first and in this order, and more may follow.
TEST_F(Genotype, TakesItsPlaceInTheFigures) {
  const figfix::KindsRequest request = solve_kinds("genotypes", {text_input("p1", "aA"), text_input("p2", "AA")});
  const std::vector<SvgFigure> figures = figfix::kinds_figures(request, clock_);
  ASSERT_GE(figures.size(), 2u);
  EXPECT_EQ(figures[0].title, "The number of capitals for each genotype of each gene of p2");
  EXPECT_EQ(figures[1].title, "The number of capitals for every genotype of the first gene of p1 and p2");
}

}  // namespace
}  // namespace ov::fig
