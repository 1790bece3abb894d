// The probe, line breaking of the formula block, condition rows, the "eq"
// text, and every formula of the built-in description.
#include "desktop/math/widgets.h"

#include "data/embedded.h"
#include "desktop/math/tree.h"
#include "fixture.h"

namespace mtest {
namespace {

// A group with no spaces at its top level, hence nowhere to break. It yields six text runs: E, 0,
// =, m, c and 2.
const char* kRestEnergy =
    R"j(["g", [["_", ["i", "E"], ["g", [["n", "0"]]]], ["o", "="], ["i", "m"],
               ["^", ["i", "c"], ["g", [["n", "2"]]]]]])j";

// Turns a successful probe into an empty string, so comparing with "" asserts that metrics came
// back.
std::string probe_message(const ov::Json& tree, float size) {
  auto r = typeset_probe(headless().shaper(), tree, size);
  return std::holds_alternative<std::string>(r) ? std::get<std::string>(r) : "";
}

TEST_F(MathLayout, ProbeMeasuresCheckedTrees) {
  auto r = typeset_probe(shaper(), J(R"j(["i", "x"])j"), 21.0f);
  ASSERT_TRUE(std::holds_alternative<ProbeMetrics>(r));
  const ProbeMetrics m = std::get<ProbeMetrics>(r);
  EXPECT_GT(m.width, 0.0f);
  // At a size of 21 the x rises 0.54 em (11.34) and drops 0.02 em (0.42).
  EXPECT_NEAR(m.height, 11.34f, kTol);
  EXPECT_NEAR(m.depth, 0.42f, kTol);
  // Display style: a sum's limits are stacked.
  auto sum = typeset_probe(shaper(), J(R"j(["L", "∑", ["i", "n"], null])j"), 21.0f);
  ASSERT_TRUE(std::holds_alternative<ProbeMetrics>(sum));
  // Laying out the same tree with the display flag set gives the reference width; limits placed
  // beside the sign would make it different.
  EXPECT_FLOAT_EQ(std::get<ProbeMetrics>(sum).width,
                  lay(R"j(["L", "∑", ["i", "n"], null])j", S, true).width);

  // The message reads as width x height+depth.
  EXPECT_EQ(probe_message(J(R"j(["s", 0])j"), 21.0f), "empty or not finite: 0 x 0+0");
  EXPECT_EQ(probe_message(J(R"j(["g", []])j"), 21.0f), "empty or not finite: 0 x 0+0");
  // A negative space gets through the tree check and is refused on its measured width, here -1 em
  // at a size of 10.
  EXPECT_EQ(probe_message(J(R"j(["s", -1])j"), 10.0f), "empty or not finite: -10 x 0+0");
  // A space has neither height nor depth, yet a positive width is enough. The empty run at the end
  // of this test is the reverse: it has height but no width, and is refused.
  EXPECT_EQ(probe_message(J(R"j(["g", [["s", 0.25]]])j"), 21.0f), "");
  // Malformed trees give the tree check's own message, not one about measurements.
  EXPECT_EQ(probe_message(J(R"j(["i"])j"), 21.0f), "i: text");
  EXPECT_EQ(probe_message(J(R"j(["s", 1e400])j"), 21.0f), "s: em");
  // Sizes print in their shortest form.
  EXPECT_EQ(probe_message(J(R"j(["r", ""])j"), 21.0f), "empty or not finite: 0 x 11.34+0.42");
}

TEST_F(MathLayout, FormulaThatFitsIsOneLine) {
  const ov::Json tree = J(kRestEnergy);
  auto lines = formula_lines(shaper(), tree, 0xFFFFFFFFu, 1000);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_FLOAT_EQ(lines[0].width, lay(kRestEnergy).width);
  EXPECT_EQ(texts(lines[0]).size(), 6u);
}

TEST_F(MathLayout, WideFormulasBreakAtWideTopLevelSpaces) {
  const float w = run_width("aaaa", "math-it");
  // Each piece alone on a line of an 80-pixel area.
  auto narrow = formula_lines(
      shaper(), J(R"j(["g", [["i", "aaaa"], ["s", 1.0], ["i", "aaaa"], ["s", 0.5], ["i", "aaaa"]]])j"),
      0, 80);
  ASSERT_EQ(narrow.size(), 2u);
  EXPECT_NEAR(narrow[0].width, w, kTol);
  // The second line holds two pieces and the 0.5 em between them. The min covers the case where
  // they come out wider than the area and are shrunk to 80.
  EXPECT_NEAR(narrow[1].width, std::min(2 * w + 0.5f * S, 80.0f), kTol);  // 0.5 em does not break
  // Pieces sharing a line stand one em apart, whatever the tree had.
  auto packed = formula_lines(
      shaper(), J(R"j(["g", [["i", "aaaa"], ["s", 3.0], ["i", "aaaa"], ["s", 3], ["i", "aaaa"]]])j"),
      0, 3 * w + 2 * S + 1);
  ASSERT_EQ(packed.size(), 1u);
  // The area has one pixel to spare with 1 em gaps. Had the 3 em spaces been kept, the three
  // pieces would need 3w + 6 em and could not share a line at full size.
  EXPECT_NEAR(packed[0].width, 3 * w + 2 * S, kTol);
  // Of two adjacent wide spaces, the second starts the next piece.
  auto twice = formula_lines(
      shaper(), J(R"j(["g", [["i", "aaaa"], ["s", 1.0], ["s", 1.0], ["i", "aaaa"]]])j"), 0, 80);
  ASSERT_EQ(twice.size(), 2u);
  // The first space is used up by the break; the second stays and indents the line by 1 em.
  EXPECT_NEAR(twice[1].width, S + w, kTol);
  // An area narrower than 80 pixels counts as 80.
  EXPECT_EQ(formula_lines(shaper(), J(R"j(["g", [["i", "aaaa"], ["s", 1.0], ["i", "aaaa"]]])j"), 0, 10)
                .size(),
            2u);
}

TEST_F(MathLayout, WideLinesShrinkButNotBelowSeventyPercent) {
  const char* tree = R"j(["i", "abcdefghijklmnopqrstuvwxyz"])j";
  const float w = run_width("abcdefghijklmnopqrstuvwxyz", "math-it");
  // Makes sure the 80-pixel case needs a factor below 0.7. The size then stops at 0.7 * 21 = 14.7
  // and the line stays wider than its area.
  ASSERT_GT(w, 80 / 0.7f);
  auto tiny = formula_lines(shaper(), J(tree), 0, 80);
  ASSERT_EQ(tiny.size(), 1u);
  EXPECT_NEAR(texts(tiny[0])[0]->run->size, 14.7f, kTol);
  // Here the needed factor is 0.9, above the floor, so the size follows it to 18.9 and the line
  // fits.
  const float avail = 0.9f * w;
  auto slight = formula_lines(shaper(), J(tree), 0, avail);
  EXPECT_NEAR(texts(slight[0])[0]->run->size, avail / w * S, kTol);
  EXPECT_LE(slight[0].width, avail + 0.01f);
}

TEST_F(MathLayout, ConditionsShrinkButNotBelowSeventyFivePercent) {
  const char* tree = R"j(["g", [["i", "m"], ["o", ">"], ["n", "0"]]])j";
  MathBox fits = condition_box(shaper(), J(tree), 0, 500);
  // Conditions start at 15.5 and are laid out outside display style, as the false in the next
  // check shows.
  EXPECT_FLOAT_EQ(texts(fits)[0]->run->size, 15.5f);
  EXPECT_FLOAT_EQ(fits.width, lay(tree, 15.5f, false).width);
  const float w = fits.width;
  // The next case depends on this: the formula must fit 80 pixels for an area of 10 to leave it at
  // full size.
  ASSERT_LT(w, 80.0f);
  MathBox narrow = condition_box(shaper(), J(tree), 0, 10);  // counts as 80: fits
  EXPECT_FLOAT_EQ(texts(narrow)[0]->run->size, 15.5f);
  const char* long_tree = R"j(["t", "each of the many particles in the box and whole or half-whole"])j";
  const float lw = lay(long_tree, 15.5f, false).width;
  MathBox floor = condition_box(shaper(), J(long_tree), 0, 100);
  // The floor is 0.75 * 15.5 = 11.625. The extra 0.94 is the scale of a "t" run against the size
  // around it, and it applies to the shrunken size in the next case too.
  EXPECT_NEAR(texts(floor)[0]->run->size, 0.94f * 11.625f, kTol);
  MathBox some = condition_box(shaper(), J(long_tree), 0, 0.9f * lw);
  EXPECT_NEAR(texts(some)[0]->run->size, 0.94f * 15.5f * 0.9f, kTol);
}

TEST_F(MathLayout, EqTextRaisesAndLowersItsScripts) {
  // The number after each text sets its level: 0 is normal, 1 raised and 2 lowered.
  const EqRun runs[] = {{"E", 0}, {"0", 2}, {" = m c", 0}, {"2", 1}};
  EqText t = layout_eq_text(shaper(), runs, 0xFF00FF00u, 1000);
  ASSERT_EQ(t.items.size(), 4u);
  EXPECT_EQ(t.lines, 1);
  EXPECT_FLOAT_EQ(t.height, 20.0f);
  // Returns a copy, and std::get throws if the item is not text.
  auto item = [&](std::size_t i) { return std::get<TextItem>(t.items[i]); };
  EXPECT_EQ(item(0).run->size, 20.0f);
  EXPECT_EQ(item(1).run->size, 13.2f);
  EXPECT_EQ(item(0).pos.y, 0.0f);
  // Scripts are 0.66 of the 20-pixel size, 13.2, so a lowered one starts 6.8 down and its bottom
  // meets the line's.
  EXPECT_NEAR(item(1).pos.y, 20.0f - 13.2f, kTol);  // at the bottom of the line
  EXPECT_EQ(item(3).pos.y, 0.0f);                    // at its top
  EXPECT_EQ(item(0).run->colour, 0xFF00FF00u);
  EXPECT_EQ(item(0).run->font, headless().book().font("prose", 20.0f));
  const float e = run_width("E", "prose", 20.0f);
  // Runs follow one another with no gap, each starting where the one before it ends.
  EXPECT_NEAR(item(1).pos.x, e, kTol);
  EXPECT_NEAR(item(2).pos.x, e + run_width("0", "prose", 13.2f), kTol);
  EXPECT_NEAR(t.width, item(3).pos.x + run_width("2", "prose", 13.2f), kTol);

  // A line is as tall as its largest run.
  const EqRun alone[] = {{"x", 1}};
  EXPECT_FLOAT_EQ(layout_eq_text(shaper(), alone, 0, 1000).height, 13.2f);
}

TEST_F(MathLayout, EqTextWrapsBetweenWords) {
  const EqRun runs[] = {{"alpha beta gamma,    delta", 0}};
  const float alpha = run_width("alpha ", "prose", 20.0f);
  const float beta = run_width("beta", "prose", 20.0f);
  // The limit has room for "alpha beta" and one pixel more. Spaces at a break stay with the line
  // they end, so the second line keeps all four after the comma and the next word does not start
  // with them.
  EqText t = layout_eq_text(shaper(), runs, 0, alpha + beta + 1);
  EXPECT_EQ(t.lines, 3);
  EXPECT_FLOAT_EQ(t.height, 60.0f);
  ASSERT_EQ(t.items.size(), 3u);
  EXPECT_EQ(std::get<TextItem>(t.items[0]).run->text, "alpha beta ");
  EXPECT_EQ(std::get<TextItem>(t.items[1]).run->text, "gamma,    ");
  EXPECT_EQ(std::get<TextItem>(t.items[1]).pos.y, 20.0f);
  EXPECT_EQ(std::get<TextItem>(t.items[1]).pos.x, 0.0f);
  // A word longer than the line is cut between characters.
  const EqRun long_word[] = {{"ααααααααααααααααααα", 0}};
  EqText cut = layout_eq_text(shaper(), long_word, 0, 40);
  EXPECT_GT(cut.lines, 2);
  for (const MathItem& i : cut.items) {
    // The word has no spaces to break at, so each piece must fit the 40 pixels by itself, and no
    // cut may leave an empty run.
    EXPECT_LE(std::get<TextItem>(i).run->width, 40.0f);
    EXPECT_FALSE(std::get<TextItem>(i).run->text.empty());
  }
  EXPECT_EQ(layout_eq_text(shaper(), {}, 0, 100).lines, 0);
  const EqRun breaks[] = {{"a\n\nb", 0}};
  // Each newline ends a line, so two in a row leave an empty one between a and b.
  EXPECT_EQ(layout_eq_text(shaper(), breaks, 0, 100).lines, 3);
}

// Every formula of the built-in description passes the check and lays out
// to a finite, non-empty box at the sizes the capability page uses.
TEST(BuiltInDescription, EveryFormulaTypesets) {
  // Reads the embedded file instead of a sample. Without a "caps" object the test ends early and
  // has nothing to lay out.
  const std::string_view doc = ov::data::file("description.json");
  if (doc.empty()) return;  // a build without a description has no formulas
  ov::JsonParse parsed = ov::parse_json(doc);
  ASSERT_TRUE(parsed.ok()) << parsed.error.description;
  const ov::Json* caps = parsed.value->find("caps");
  if (caps == nullptr || !caps->is_object()) return;
  const TextShaper& shaper = headless().shaper();
  int formulas = 0;
  for (const auto& [key, cap] : caps->members()) {
    // Checks the tree first, then probes it at the size given. The EXPECT macros do not stop the
    // test, so one run reports every failing formula, and the where text tells which one it is.
    auto expect_typesets = [&](const ov::Json& tree, float size, const std::string& where) {
      std::optional<std::string> error = check_math_node(tree);
      EXPECT_FALSE(error) << where << ": " << error.value_or("");
      auto r = typeset_probe(shaper, tree, size);
      EXPECT_TRUE(std::holds_alternative<ProbeMetrics>(r))
          << where << ": "
          << (std::holds_alternative<std::string>(r) ? std::get<std::string>(r) : "");
      ++formulas;
    };
    // A null "math" counts as no formula, just like a missing one.
    if (const ov::Json* math = cap.find("math"); math != nullptr && !math->is_null())
      expect_typesets(*math, kFormulaSize, key + " math");
    if (const ov::Json* cond = cap.find("cond_math"); cond != nullptr && cond->is_array()) {
      // Null entries are skipped but still counted in the index, so the reported position matches
      // the array.
      for (std::size_t i = 0; i < cond->items().size(); ++i)
        if (!cond->items()[i].is_null())
          expect_typesets(cond->items()[i], kConditionSize,
                          key + " cond_math[" + std::to_string(i) + "]");
    }
  }
  // Puts the number of formulas tried, failures included, into the test report; the number itself
  // is not checked.
  RecordProperty("formulas", formulas);
}

}  // namespace
}  // namespace mtest
