// Text runs, the leaf kinds, rows, fractions and roots.
#include "fixture.h"

#include <imgui.h>

namespace mtest {
namespace {

// The flag needs both the "i" kind and exactly one code point. It describes the leaf alone, so a
// row wrapping a single italic letter does not pass it on.
TEST_F(MathLayout, ItalicLetterIsOneCharacterOfAnIdentifier) {
  EXPECT_TRUE(lay(R"j(["i", "x"])j").italic_letter);
  EXPECT_TRUE(lay(R"j(["i", "λ"])j").italic_letter);  // one character, two bytes
  EXPECT_FALSE(lay(R"j(["i", "xy"])j").italic_letter);
  EXPECT_FALSE(lay(R"j(["i", ""])j").italic_letter);
  EXPECT_FALSE(lay(R"j(["r", "x"])j").italic_letter);
  EXPECT_FALSE(lay(R"j(["g", [["i", "x"]]])j").italic_letter);
}

// Height and depth are each picked from two values, independently of one another: 0.54 or 0.74 em
// up, 0.02 or 0.22 em down. So "y" is short but deep, "Δ" tall but shallow, and "(" both tall and
// deep. At 21 pixels a digit gives 0.74 * 21 = 15.54 and 0.02 * 21 = 0.42.
TEST_F(MathLayout, HeightAndDepthComeFromCharacterClasses) {
  struct Case {
    const char* tree;
    float height, depth;  // in em
  } cases[] = {
      {R"j(["n", "10"])j", 0.74f, 0.02f},    // digits are tall
      {R"j(["i", "x"])j", 0.54f, 0.02f},
      {R"j(["i", "xxxx"])j", 0.54f, 0.02f},  // never from the font
      {R"j(["i", "y"])j", 0.54f, 0.22f},
      {R"j(["i", "λ"])j", 0.54f, 0.02f},
      {R"j(["i", "β"])j", 0.54f, 0.22f},
      {R"j(["r", "Δ"])j", 0.74f, 0.02f},     // Unicode uppercase
      {R"j(["r", "("])j", 0.74f, 0.22f},
      {R"j(["o", "∫"])j", 0.74f, 0.22f},
      {R"j(["p", ","])j", 0.54f, 0.22f},
      {R"j(["i", "ℓ"])j", 0.74f, 0.02f},
      {R"j(["k", "E"])j", 0.74f, 0.02f},
      {R"j(["i", ""])j", 0.54f, 0.02f},      // the empty text
      {R"j(["i"])j", 0.54f, 0.02f},          // a missing text reads as empty
  };
  for (const Case& c : cases) {
    MathBox b = lay(c.tree);
    EXPECT_NEAR(b.height, c.height * S, kTol) << c.tree;
    EXPECT_NEAR(b.depth, c.depth * S, kTol) << c.tree;
  }
  // An empty text takes no room across, yet keeps the height and depth of a short character,
  // unlike an empty row, which is zero in all three.
  EXPECT_EQ(lay(R"j(["i", ""])j").width, 0.0f);
}

// Fonts are compared by pointer, which works because the shaper and the book belong to the same
// fixture fonts, built once and kept for the whole run. Prose also differs in size and colour:
// 0.94 * 21 = 19.74, in the second colour given to MathFonts.
TEST_F(MathLayout, RunsSitOnTheBaselineInTheirFamily) {
  const HeadlessFormulaFonts& hf = headless();
  struct Case {
    const char* tree;
    const char* family;
    float size;
    std::uint32_t colour;
  } cases[] = {
      {R"j(["i", "x"])j", "math-it", S, 0xFF102030u},
      {R"j(["n", "2"])j", "math", S, 0xFF102030u},
      {R"j(["o", "="])j", "math", S, 0xFF102030u},
      {R"j(["k", "v"])j", "math-bf", S, 0xFF102030u},
      {R"j(["t", "each "])j", "prose", 0.94f * S, 0xFF405060u},
  };
  for (const Case& c : cases) {
    MathBox b = lay(c.tree);
    ASSERT_EQ(b.items.size(), 1u) << c.tree;
    const TextItem& t = std::get<TextItem>(b.items[0]);
    ImFont* font = hf.book().font(c.family, c.size);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(t.run->font, font) << c.tree;
    EXPECT_FLOAT_EQ(t.run->size, c.size) << c.tree;
    EXPECT_EQ(t.run->colour, c.colour) << c.tree;
    EXPECT_EQ(t.pos.x, 0.0f);
    // y grows downwards and a leaf's baseline is at y = 0, so the top of the run lies at minus the
    // ascent. The ascent is given for the font's own size and has to be scaled to the size asked
    // for, which matters for the 19.74 of prose.
    EXPECT_FLOAT_EQ(-t.pos.y, font->Ascent * c.size / font->FontSize) << c.tree;
    EXPECT_FLOAT_EQ(b.width, t.run->width);
    EXPECT_GT(b.width, 0.0f) << c.tree;
  }
  // The empty text puts its baseline at 0.93 em.
  MathBox empty = lay(R"j(["r", ""])j");
  // An empty text still yields one item, here with its top at -0.93 * 21 = -19.53. Code reading
  // items[0] of a leaf relies on that.
  EXPECT_NEAR(std::get<TextItem>(empty.items[0]).pos.y, -0.93f * S, kTol);
}

// A space is a width in em with no extent up or down, so it cannot make a row taller. Negative
// widths are kept, -0.5 giving -10.5 pixels, while a number too large for a double and a string
// both count as 0.
TEST_F(MathLayout, SpacesAreInkless) {
  MathBox thin = lay(R"j(["s", 0.17])j");
  EXPECT_NEAR(thin.width, 3.57f, kTol);
  EXPECT_TRUE(thin.items.empty());
  EXPECT_EQ(thin.height, 0.0f);
  EXPECT_EQ(thin.depth, 0.0f);
  EXPECT_FLOAT_EQ(lay(R"j(["s", 1.0])j").width, S);
  EXPECT_FLOAT_EQ(lay(R"j(["s", -0.5])j").width, -0.5f * S);
  EXPECT_EQ(lay(R"j(["s", 1e400])j").width, 0.0f);
  EXPECT_EQ(lay(R"j(["s", "1"])j").width, 0.0f);
}

// Each of these is valid JSON, since J fails the test on a parse error. It is the layout that
// turns them into a box of zero size instead of failing.
TEST_F(MathLayout, UnknownKindsAndNonNodesAreEmpty) {
  for (const char* tree : {R"j(["x", 1])j", R"j(["ab", 1])j", "7", "[]", "[3]", R"j(["", 1])j"}) {
    MathBox b = lay(tree);
    EXPECT_TRUE(b.items.empty()) << tree;
    EXPECT_EQ(b.width, 0.0f) << tree;
    EXPECT_EQ(b.height, 0.0f) << tree;
    EXPECT_EQ(b.depth, 0.0f) << tree;
  }
}

TEST(PlaceBox, GrowsHeightAndDepthNotWidth) {
  MathBox container;
  container.width = 7;
  container.height = 2;
  container.depth = 1;
  MathBox child;
  child.height = 10;
  child.depth = 3;
  child.items.push_back(RuleItem{{0, -10}, {4, 3}});
  child.items.push_back(PolylineItem{{{1, 1}, {2, 2}}, 1});
  child.items.push_back(DotItem{{1, 1}, 1});
  // The offset (5, -5) moves the child right and up. Height becomes max(2, 10 + 5) = 15, and the
  // rule's corners go from y -10 and 3 to -15 and -2. Width stays at 7, so a caller that sets
  // boxes side by side has to advance it separately.
  place_box(container, std::move(child), 5, -5);
  EXPECT_EQ(container.width, 7.0f);
  EXPECT_EQ(container.height, 15.0f);
  EXPECT_EQ(container.depth, 1.0f);  // 3 - 5 is below the 1 it had
  const auto& r = std::get<RuleItem>(container.items[0]);
  EXPECT_EQ(r.min.x, 5.0f);
  EXPECT_EQ(r.min.y, -15.0f);
  EXPECT_EQ(r.max.x, 9.0f);
  EXPECT_EQ(r.max.y, -2.0f);
  EXPECT_EQ(std::get<PolylineItem>(container.items[1]).points[1].y, -3.0f);
  EXPECT_EQ(std::get<DotItem>(container.items[2]).centre.x, 6.0f);

  // Comparisons with NaN are false, so the order of the operands decides whether the old extent
  // survives. The container must keep its 15 and 1, or one bad child would spoil the size of
  // everything around it.
  MathBox nan_child;
  nan_child.height = std::numeric_limits<float>::quiet_NaN();
  nan_child.depth = std::numeric_limits<float>::quiet_NaN();
  place_box(container, std::move(nan_child), 0, 0);
  EXPECT_EQ(container.height, 15.0f);
  EXPECT_EQ(container.depth, 1.0f);
}

// --- Rows -----------------------------------------------------------------

TEST_F(MathLayout, OperatorSpacingInRows) {
  // Each run is measured alone with the same fonts, so taking these widths from the row's leaves
  // only the spacing, whatever the glyph widths are.
  const float a = run_width("a", "math-it");
  const float b = run_width("b", "math-it");
  const float x = run_width("x", "math-it");
  const float minus = run_width("−");
  const float eq = run_width("=");
  const float one = run_width("1");
  const float open = run_width("(");
  const float close = run_width(")");
  // A binary minus has 0.22 em on both sides, 0.44 in all, and a relation 0.28 on both sides, 0.56
  // in all. A minus is unary, with no space, at the start of a row and after an opening bracket, a
  // relation or punctuation; after a closing bracket it is binary. Relations keep both spaces even
  // at the start, and so does an operator with empty text.
  struct Case {
    const char* tree;
    float ink;    // widths of the children
    float space;  // expected spacing, in em of the row's size
  } cases[] = {
      {R"j(["g", [["i", "a"], ["o", "−"], ["i", "b"]]])j", a + minus + b, 0.44f},
      {R"j(["g", [["o", "−"], ["i", "b"]]])j", minus + b, 0.0f},  // unary at the start
      {R"j(["g", [["r", "("], ["o", "−"], ["i", "b"]]])j", open + minus + b, 0.0f},
      {R"j(["g", [["r", ")"], ["o", "−"], ["i", "b"]]])j", close + minus + b, 0.44f},
      {R"j(["g", [["o", "="], ["o", "−"], ["i", "b"]]])j", eq + minus + b, 0.56f},
      {R"j(["g", [["p", ","], ["o", "−"], ["i", "b"]]])j", run_width(",") + minus + b,
       0.17f},  // only the comma's thin space
      {R"j(["g", [["i", "x"], ["o", "="], ["n", "1"]]])j", x + eq + one, 0.56f},
      {R"j(["g", [["o", "→"], ["i", "x"]]])j", run_width("→") + x, 0.56f},  // never unary
      {R"j(["g", [["o", ":="], ["i", "x"]]])j", run_width(":=") + x, 0.56f},
      {R"j(["g", [["o", ""], ["i", "x"]]])j", x, 0.56f},
      {R"j(["g", [5, ["o", "−"], ["i", "b"]]])j", minus + b, 0.0f},  // non-nodes are skipped
  };
  for (const Case& c : cases) {
    MathBox row = lay(c.tree);
    EXPECT_NEAR(row.width - c.ink, c.space * S, 2e-3) << c.tree;
    EXPECT_FALSE(row.italic_letter);
  }
  // The binary minus sits 0.22 em after a.
  MathBox row = lay(R"j(["g", [["i", "a"], ["o", "−"], ["i", "b"]]])j");
  EXPECT_NEAR(text_item(row, "−")->pos.x, a + 0.22f * S, kTol);
}

// Both conditions count: the size must be below the base size and the style must not be display.
// The spaces then shrink to 0.6 of their usual em, 0.22 to 0.132 and 0.28 to 0.168. At 0.71 * 21 =
// 14.91 pixels the two around "=" come to about 5.01 instead of 8.35.
TEST_F(MathLayout, ScriptSizedRowsNarrowOperatorSpacing) {
  const float s = 0.71f * S;  // a script-sized row: below 0.99 of the base size
  const MathStyle style{s, S, false};
  auto w = [&](const char* text, const char* family = "math") {
    return layout_text_run(fonts(), text, family, s, 0xFFFFFFFFu).width;
  };
  MathBox minus = lay(R"j(["g", [["i", "a"], ["o", "−"], ["i", "b"]]])j", style);
  EXPECT_NEAR(minus.width - (w("a", "math-it") + w("−") + w("b", "math-it")), 2 * 0.132f * s,
              2e-3);
  MathBox eq = lay(R"j(["g", [["i", "x"], ["o", "="], ["n", "1"]]])j", style);
  EXPECT_NEAR(eq.width - (w("x", "math-it") + w("=") + w("1")), 2 * 0.168f * s, 2e-3);
  // A smaller row in display style keeps the full spacing.
  MathBox disp = lay(R"j(["g", [["i", "x"], ["o", "="], ["n", "1"]]])j", MathStyle{s, S, true});
  EXPECT_NEAR(disp.width - (w("x", "math-it") + w("=") + w("1")), 2 * 0.28f * s, 2e-3);
}

TEST_F(MathLayout, FunctionNamesAndPunctuation) {
  const float two = run_width("2");
  const float sin = run_width("sin");
  const float x = run_width("x", "math-it");
  MathBox a = lay(R"j(["g", [["n", "2"], ["r", "sin"], ["i", "x"]]])j");
  EXPECT_NEAR(a.width - (two + sin + x), 0.4f * S, 2e-3);
  EXPECT_NEAR(text_item(a, "sin")->pos.x, two + 0.2f * S, kTol);
  // No space goes before a word that starts the row, nor between a word and the opening bracket
  // after it, so a function call stays tight.
  MathBox b = lay(R"j(["g", [["r", "sin"], ["r", "("], ["i", "x"], ["r", ")"]]])j");
  EXPECT_NEAR(b.width - (sin + run_width("(") + x + run_width(")")), 0.0f, 2e-3);
  // Greek letters make a word; a digit or a space does not.
  MathBox greek = lay(R"j(["g", [["n", "2"], ["r", "αβ"], ["i", "x"]]])j");
  EXPECT_NEAR(greek.width - (two + run_width("αβ") + x), 0.4f * S, 2e-3);
  MathBox digit = lay(R"j(["g", [["n", "2"], ["r", "a1"], ["i", "x"]]])j");
  EXPECT_NEAR(digit.width - (two + run_width("a1") + x), 0.0f, 2e-3);
  MathBox spaced = lay(R"j(["g", [["n", "2"], ["r", "a b"], ["i", "x"]]])j");
  EXPECT_NEAR(spaced.width - (two + run_width("a b") + x), 0.0f, 2e-3);
  // A word after a closing bracket is set off too.
  MathBox after_close = lay(R"j(["g", [["r", ")"], ["r", "ln"]]])j");
  // Only one 0.2 em appears because the word ends the row: the space lies between neighbours and
  // is not added at the edge.
  EXPECT_NEAR(after_close.width - (run_width(")") + run_width("ln")), 0.2f * S, 2e-3);
  // Punctuation: a thin space after, none before.
  MathBox comma = lay(R"j(["g", [["i", "a"], ["p", ","], ["i", "b"]]])j");
  EXPECT_NEAR(text_item(comma, ",")->pos.x, run_width("a", "math-it"), kTol);
  EXPECT_NEAR(comma.width - (run_width("a", "math-it") + run_width(",") +
                             run_width("b", "math-it")),
              0.17f * S, 2e-3);
}

TEST_F(MathLayout, RowsOfNothingAreEmpty) {
  for (const char* tree : {R"j(["g", []])j", R"j(["g", [1, "x", null, []]])j", R"j(["g", "x"])j"}) {
    MathBox b = lay(tree);
    EXPECT_EQ(b.width, 0.0f) << tree;
    EXPECT_EQ(b.height, 0.0f) << tree;
    EXPECT_EQ(b.depth, 0.0f) << tree;
  }
  // A row takes the largest height and the largest depth among its children; here the depth comes
  // from "y" alone.
  MathBox row = lay(R"j(["g", [["i", "x"], ["i", "y"]]])j");
  EXPECT_NEAR(row.height, 0.54f * S, kTol);
  EXPECT_NEAR(row.depth, 0.22f * S, kTol);
}

// --- Fractions and roots ----------------------------------------------------

TEST_F(MathLayout, FractionBarAndParts) {
  const char* tree = R"j(["f", ["n", "1"], ["i", "x"]])j";
  MathBox f = lay(tree);
  const float one = run_width("1");
  const float x = run_width("x", "math-it");
  const float h = 0.12f * S;
  // The wider part sets the width, with 0.12 em (2.52 pixels) on either side. The bar reaches half
  // way into those margins, so it sticks out 1.26 pixels past the wider part at each end.
  const float W = 2 * h + std::max(one, x);
  EXPECT_NEAR(f.width, W, kTol);
  auto rules = items_of<RuleItem>(f);
  ASSERT_EQ(rules.size(), 1u);
  const float t = 0.055f * S;  // 1.155 at 21
  EXPECT_NEAR(rules[0]->max.y - rules[0]->min.y, t, kTol);
  EXPECT_NEAR(rules[0]->min.x, 0.5f * h, kTol);
  EXPECT_NEAR(rules[0]->max.x, W - 0.5f * h, kTol);
  EXPECT_NEAR((rules[0]->min.y + rules[0]->max.y) / 2, -0.3f * S, kTol);
  // Display style: parts at full size, centred, 0.16 em from the bar.
  const TextItem* num = text_item(f, "1");
  const TextItem* den = text_item(f, "x");
  EXPECT_FLOAT_EQ(num->run->size, S);
  EXPECT_NEAR(num->pos.x, (W - one) / 2, kTol);
  EXPECT_NEAR(den->pos.x, (W - x) / 2, kTol);
  // pos.y is the top of the run and run->baseline the distance down from there, so their sum is
  // where the baseline lies in the fraction's box.
  const float num_baseline = num->pos.y + num->run->baseline;
  // The 0.16 em gap is measured from the part's depth, not its baseline, hence the extra 0.02 em.
  // At 21 pixels: 6.3 + 0.5775 + 3.36 + 0.42 = 10.6575 above the fraction's baseline.
  EXPECT_NEAR(num_baseline, -(0.3f * S + t / 2 + 0.16f * S + 0.02f * S), kTol);
  const float den_baseline = den->pos.y + den->run->baseline;
  // Below the bar the gap runs to the top of the denominator, so its height of 0.54 em is added:
  // -6.3 + 0.5775 + 3.36 + 11.34 = 8.9775.
  EXPECT_NEAR(den_baseline, -0.3f * S + t / 2 + 0.16f * S + 0.54f * S, kTol);
  EXPECT_NEAR(f.height, 0.3f * S + t / 2 + 0.16f * S + 0.02f * S + 0.74f * S, kTol);

  // Only the integer 0 removes the bar, keeping every position.
  MathBox nobar = lay(R"j(["f", ["n", "1"], ["i", "x"], 0])j");
  EXPECT_TRUE(items_of<RuleItem>(nobar).empty());
  EXPECT_FLOAT_EQ(nobar.width, f.width);
  EXPECT_FLOAT_EQ(text_item(nobar, "1")->pos.y, num->pos.y);
  EXPECT_FLOAT_EQ(text_item(nobar, "x")->pos.x, den->pos.x);
  // The test is on the kind of JSON number, not its value: 0.0 and 0e0 equal zero and still keep
  // the bar. The parser has to keep integers apart from other numbers for this to hold.
  for (const char* keeps : {R"j(["f", ["n", "1"], ["i", "x"], 0.0])j",
                            R"j(["f", ["n", "1"], ["i", "x"], 1])j",
                            R"j(["f", ["n", "1"], ["i", "x"], "0"])j",
                            R"j(["f", ["n", "1"], ["i", "x"], 0e0])j"})
    EXPECT_EQ(items_of<RuleItem>(lay(keeps)).size(), 1u) << keeps;
}

// The parts of a display fraction keep its size but are no longer in display style, so a fraction
// inside one shrinks its own parts to 0.71. That is why "3" stays at 21 while the nested "1" drops
// to 14.91.
TEST_F(MathLayout, FractionsShrinkWhenNested) {
  MathBox inline_f = lay(R"j(["f", ["n", "1"], ["n", "2"]])j", S, false);
  EXPECT_NEAR(text_item(inline_f, "1")->run->size, 0.71f * S, kTol);
  MathBox nested = lay(R"j(["f", ["f", ["n", "1"], ["n", "2"]], ["n", "3"]])j");
  EXPECT_FLOAT_EQ(text_item(nested, "3")->run->size, S);
  EXPECT_NEAR(text_item(nested, "1")->run->size, 0.71f * S, kTol);
  // A thin bar never goes below one pixel.
  MathBox small = lay(R"j(["f", ["n", "1"], ["n", "2"]])j", 10.0f, true);
  auto rules = items_of<RuleItem>(small);
  ASSERT_EQ(rules.size(), 1u);
  // 0.055 * 10 would be 0.55, so the minimum of one pixel applies.
  EXPECT_NEAR(rules[0]->max.y - rules[0]->min.y, 1.0f, kTol);
}

TEST_F(MathLayout, RootSignAndIndex) {
  MathBox r = lay(R"j(["q", ["i", "x"]])j");
  const float x = run_width("x", "math-it");
  // v is the width of the sign, 13.02 pixels. E is how far its bar lies above the baseline: the
  // radicand's height plus a 0.16 em gap, 14.7 pixels.
  const float v = 0.62f * S;
  const float E = 0.54f * S + 0.16f * S;
  auto lines = items_of<PolylineItem>(r);
  ASSERT_EQ(lines.size(), 1u);
  // The sign and its bar are a single stroke: from the left tip, down to the lowest point 0.04 em
  // below the radicand's depth, up to the bar at -E, then right to 0.1 em past the radicand's
  // width.
  ASSERT_EQ(lines[0]->points.size(), 5u);
  EXPECT_EQ(lines[0]->points[0].x, 0.0f);
  EXPECT_NEAR(lines[0]->points[0].y, -0.3f * E, kTol);
  EXPECT_NEAR(lines[0]->points[2].y, 0.02f * S + 0.04f * S, kTol);
  EXPECT_NEAR(lines[0]->points[3].y, -E, kTol);
  EXPECT_NEAR(lines[0]->points[4].x, v + x + 0.1f * S, kTol);
  EXPECT_NEAR(lines[0]->stroke, 0.06f * S, kTol);
  EXPECT_NEAR(r.width, v + x + 0.16f * S, kTol);
  // The stroke's full thickness is added above the line: 14.7 + 1.26 = 15.96.
  EXPECT_NEAR(r.height, E + 0.06f * S, kTol);
  EXPECT_NEAR(text_item(r, "x")->pos.x, v + 0.05f * S, kTol);
  // The sign comes before the radicand in painting order.
  EXPECT_TRUE(std::holds_alternative<PolylineItem>(r.items[0]));

  // An index moves the sign right by its width less 0.35 of the sign's.
  MathBox cube = lay(R"j(["q", ["i", "x"], ["n", "3"]])j");
  const TextItem* three = text_item(cube, "3");
  ASSERT_NE(three, nullptr);
  // The index shrinks by 0.71 twice, but not below half the base size. Here 0.5041 * 21 = 10.586
  // just exceeds the floor of 10.5.
  const float index_size = std::max(0.71f * (0.71f * S), 0.5f * S);
  EXPECT_NEAR(three->run->size, index_size, kTol);
  const float H = std::max(run_width("3", "math", index_size) - 0.35f * v, 0.0f);
  // The shift is clamped at zero, so an index narrower than 0.35 * 13.02 = 4.557 would not move
  // the sign. This makes sure the "3" is wide enough for the checks below to see a shift.
  EXPECT_GT(H, 0.0f);
  auto cube_lines = items_of<PolylineItem>(cube);
  EXPECT_NEAR(cube_lines[0]->points[0].x, H, kTol);
  EXPECT_NEAR(cube.width, H + v + x + 0.16f * S, kTol);
  EXPECT_TRUE(std::holds_alternative<TextItem>(cube.items[0]));  // the index first
  // The bottom of the index, not its baseline, sits 0.1 em plus 0.15 of E above the root's
  // baseline: 2.1 + 2.205 pixels, and its own depth of about 0.21 is added to reach its baseline.
  EXPECT_NEAR(three->pos.y + three->run->baseline, -(0.1f * S + 0.15f * E + 0.02f * index_size),
              kTol);
}

}  // namespace
}  // namespace mtest
