// Accents, delimiters and matrices.
#include "fixture.h"

#include <cmath>

namespace mtest {
namespace {

// The hat's peak moves 0.08 em right of the letter's middle because the base is a bare italic
// letter. Wrapping the same letter in a group drops that shift, so the second tree expects the
// peak at half the width.
TEST_F(MathLayout, HatCentresOverItalicLettersFurtherRight) {
  const float n = run_width("n", "math-it");
  MathBox letter = lay(R"j(["a", "hat", ["i", "n"]])j");
  auto hat = items_of<PolylineItem>(letter);
  ASSERT_EQ(hat.size(), 1u);
  ASSERT_EQ(hat[0]->points.size(), 3u);
  EXPECT_NEAR(hat[0]->points[1].x, 0.5f * n + 0.08f * S, kTol);
  // Heights come out negative because y grows downward from the baseline. The feet stand 0.1 em
  // above the letter's 0.54 em top, 13.44 at a size of 21, and the peak 0.16 em higher, at 16.8.
  const float o = 0.1f * S + 0.54f * S;
  EXPECT_NEAR(hat[0]->points[0].y, -o, kTol);
  EXPECT_NEAR(hat[0]->points[1].y, -o - 0.16f * S, kTol);
  EXPECT_NEAR(hat[0]->stroke, 0.05f * S, kTol);
  // The accent adds height but no width, and the result no longer counts as an italic letter.
  EXPECT_FLOAT_EQ(letter.width, n);
  EXPECT_NEAR(letter.height, o + 0.22f * S, kTol);
  EXPECT_FALSE(letter.italic_letter);
  MathBox group = lay(R"j(["a", "hat", ["g", [["i", "n"]]]])j");
  EXPECT_NEAR(items_of<PolylineItem>(group)[0]->points[1].x, 0.5f * n, kTol);
}

// Bare spaces serve as bases since their width is set directly. A base of 0.01 em is 0.21 wide yet
// gets a bar of 0.36 em (7.56); one of 20 em is 420 wide and its bar stops at 4 em (84).
TEST_F(MathLayout, AccentWidthIsClamped) {
  MathBox narrow = lay(R"j(["a", "bar", ["s", 0.01]])j");
  auto bar = items_of<RuleItem>(narrow);
  ASSERT_EQ(bar.size(), 1u);
  EXPECT_NEAR(bar[0]->max.x - bar[0]->min.x, 0.36f * S, kTol);
  EXPECT_NEAR(bar[0]->max.y - bar[0]->min.y, 0.05f * S, kTol);
  MathBox wide = lay(R"j(["a", "bar", ["s", 20]])j");
  EXPECT_NEAR(items_of<RuleItem>(wide)[0]->max.x - items_of<RuleItem>(wide)[0]->min.x, 4 * S,
              kTol);
}

TEST_F(MathLayout, AccentShapesByName) {
  // How many items of each kind an accent may add; the letter below it is text and is not counted.
  struct Case {
    const char* name;
    std::size_t lines, rules, dots, rings;
  } cases[] = {
      {"hat", 1, 0, 0, 0}, {"bar", 0, 1, 0, 0},  {"vec", 2, 0, 0, 0},
      {"dot", 0, 0, 1, 0}, {"ddot", 0, 0, 2, 0}, {"ring", 0, 0, 0, 1},
      {"tilde", 1, 0, 0, 0}, {"", 1, 0, 0, 0},
  };
  for (const Case& c : cases) {
    std::string tree = std::string(R"j(["a", ")j") + c.name + R"j(", ["i", "v"]])j";
    MathBox b = lay(tree);
    EXPECT_EQ(items_of<PolylineItem>(b).size(), c.lines) << c.name;
    EXPECT_EQ(items_of<RuleItem>(b).size(), c.rules) << c.name;
    EXPECT_EQ(items_of<DotItem>(b).size(), c.dots) << c.name;
    EXPECT_EQ(items_of<RingItem>(b).size(), c.rings) << c.name;
    // The lower bound is 0.86 em, which equals the hat's 0.64 em line plus its 0.22 em of room.
    EXPECT_GE(b.height, 0.54f * S + 0.32f * S - kTol) << c.name;
  }
  // Any other name draws a 13-point wave of amplitude 0.06 em.
  MathBox wave = lay(R"j(["a", "tilde", ["g", [["i", "v"]]]])j");
  auto w = items_of<PolylineItem>(wave);
  ASSERT_EQ(w[0]->points.size(), 13u);
  const float o = 0.1f * S + 0.54f * S, t = 0.08f * S;
  // The 12 steps between 13 points make one full wave, so point 3 is the crest and point 9 the
  // trough. The wave's midline lies 0.08 em above the accent line, which keeps even the trough
  // 0.02 em clear of it.
  EXPECT_NEAR(w[0]->points[0].y, -o - t, kTol);
  EXPECT_NEAR(w[0]->points[3].y, -o - t - 0.06f * S, kTol);
  EXPECT_NEAR(w[0]->points[9].y, -o - t + 0.06f * S, kTol);
  // Two dots 0.12 em either side of the centre, 0.06 em above the accent line.
  MathBox dd = lay(R"j(["a", "ddot", ["g", [["i", "v"]]]])j");
  auto dots = items_of<DotItem>(dd);
  // The base is a group, so the centre is plainly half the width, without the italic shift.
  const float u = 0.5f * run_width("v", "math-it");
  EXPECT_NEAR(dots[0]->centre.x, u - 0.12f * S, kTol);
  EXPECT_NEAR(dots[1]->centre.x, u + 0.12f * S, kTol);
  EXPECT_NEAR(dots[0]->centre.y, -0.06f * S - o, kTol);
  EXPECT_NEAR(dots[0]->radius, 0.055f * S, kTol);
}

// An x is far shorter than the bodies that stretch their delimiters, so both parentheses remain
// text runs and no polyline appears. The gap to the body is 0.04 em on each side, hence 0.08 em in
// the total.
TEST_F(MathLayout, ShortBodiesTakeTextDelimiters) {
  const float open = run_width("("), x = run_width("x", "math-it");
  MathBox b = lay(R"j(["d", "(", ")", ["i", "x"]])j");
  ASSERT_EQ(texts(b).size(), 3u);
  EXPECT_TRUE(items_of<PolylineItem>(b).empty());
  EXPECT_EQ(text_item(b, "(")->pos.x, 0.0f);
  EXPECT_NEAR(text_item(b, "x")->pos.x, open + 0.04f * S, kTol);
  EXPECT_NEAR(text_item(b, ")")->pos.x, open + 0.04f * S + x + 0.04f * S, kTol);
  EXPECT_NEAR(b.width, open + x + run_width(")") + 0.08f * S, kTol);
  MathBox empty_left = lay(R"j(["d", "", ")", ["i", "x"]])j");
  // An empty delimiter adds no text item but still takes 0.05 em, so with the usual gap the x
  // starts at 0.09 em.
  EXPECT_NEAR(text_item(empty_left, "x")->pos.x, 0.05f * S + 0.04f * S, kTol);
  EXPECT_EQ(texts(empty_left).size(), 2u);
}

TEST_F(MathLayout, TallBodiesStretchTheirDelimiters) {
  const char* body = R"j(["f", ["n", "1"], ["n", "2"]])j";
  MathBox inner = lay(body);
  // A precondition for the rest: should the fraction become 1.15 em tall or less, the checks below
  // would no longer be sure to exercise stretching.
  ASSERT_GT(inner.height + inner.depth, 1.15f * S);
  MathBox b = lay(std::string(R"j(["d", "(", ")", )j") + body + "]");
  auto curves = items_of<PolylineItem>(b);
  ASSERT_EQ(curves.size(), 2u);
  const float w = 0.45f * S;
  // The span is the body's own, but at least 0.74 em up and 0.22 em down, with 0.08 em added at
  // each end.
  const float top = std::max(inner.height, 0.74f * S) + 0.08f * S;
  const float bottom = std::max(inner.depth, 0.22f * S) + 0.08f * S;
  for (const PolylineItem* c : curves) {
    ASSERT_EQ(c->points.size(), 17u);
    EXPECT_NEAR(c->points.front().y, -top, kTol);
    EXPECT_NEAR(c->points.back().y, bottom, kTol);
    // At a size of 21 the stroke is 1.575, so the 1.3 minimum does not come into play here.
    EXPECT_NEAR(c->stroke, std::max(0.075f * S, 1.3f), kTol);
  }
  EXPECT_NEAR(curves[0]->points[0].x, 0.7f * w, kTol);
  EXPECT_NEAR(curves[0]->points[8].x, 0.25f * w, kTol);  // the bulge at mid height
  // Left delimiter, 0.1 em gap, body, 0.1 em gap: a stretched pair stands further off than the
  // 0.04 em of a text pair. The closing curve mirrors the opening one, so its bulge is at 1 - 0.25
  // = 0.75 of its width.
  const float right_x = w + 0.1f * S + inner.width + 0.1f * S;
  EXPECT_NEAR(curves[1]->points[8].x, right_x + 0.75f * w, kTol);
  EXPECT_NEAR(b.width, right_x + w, kTol);
  EXPECT_NEAR(b.height, top, kTol);
  EXPECT_NEAR(b.depth, bottom, kTol);

  // Slashes stay text even around a tall body.
  MathBox slashes = lay(std::string(R"j(["d", "/", "/", )j") + body + "]");
  EXPECT_TRUE(items_of<PolylineItem>(slashes).empty());
  EXPECT_NE(text_item(slashes, "/"), nullptr);
  // Taking away the slash and a 0.1 em gap must give back the digit's place in the bare fraction.
  // The wider gap therefore follows the body's height, not the way the delimiter is drawn.
  EXPECT_NEAR(text_item(slashes, "1")->pos.x - run_width("/") - 0.1f * S,
              text_item(inner, "1")->pos.x, kTol);
}

// Calls draw_delimiter directly with a height of 30 and a depth of 10, so the shapes are tested
// apart from the choice between text and curves.
TEST(Delimiters, ShapesOfEachDelimiter) {
  const TextShaper& shaper = headless().shaper();
  const MathFonts fonts{shaper, 0xFFFFFFFFu, 0xFFFFFFFFu};
  struct Case {
    const char* text;
    std::vector<std::size_t> counts;  // points per polyline
  } cases[] = {
      {"(", {17}}, {")", {17}}, {"[", {4}},  {"]", {4}},  {"⌈", {3}}, {"⌉", {3}},
      {"⌊", {3}},  {"⌋", {3}},  {"⟨", {3}},  {"⟩", {3}},  {"‖", {2, 2}}, {"|", {2}},
      {"{", {49}}, {"}", {49}},
  };
  for (const Case& c : cases) {
    MathBox b = draw_delimiter(fonts, 0xFFFFFFFFu, c.text, 30, 10, S);
    // Must stop the test on a mismatch, because the loop indexes the items by the expected count.
    ASSERT_EQ(b.items.size(), c.counts.size()) << c.text;
    for (std::size_t i = 0; i < c.counts.size(); ++i)
      EXPECT_EQ(std::get<PolylineItem>(b.items[i]).points.size(), c.counts[i]) << c.text;
    EXPECT_NEAR(b.width, 0.45f * S, kTol);
    EXPECT_EQ(b.height, 30.0f);
    EXPECT_EQ(b.depth, 10.0f);
  }
  // The brace: straight at 0.45 w, curled to 0.82 w at the ends, a cusp at
  // 0.08 w half way between its ends.
  const float w = 0.45f * S;
  // Copied by value because the box that owns the item is a temporary; a reference into it would
  // dangle.
  auto brace = std::get<PolylineItem>(draw_delimiter(fonts, 0, "{", 30, 10, S).items[0]);
  EXPECT_NEAR(brace.points[0].x, 0.82f * w, kTol);
  EXPECT_NEAR(brace.points[48].x, 0.82f * w, kTol);
  EXPECT_NEAR(brace.points[24].x, 0.08f * w, kTol);
  // The brace runs from -30 to 10, so its middle point lies at -10.
  EXPECT_NEAR(brace.points[24].y, -10.0f, kTol);
  EXPECT_NEAR(brace.points[12].x, 0.45f * w, kTol);
  auto closing = std::get<PolylineItem>(draw_delimiter(fonts, 0, "}", 30, 10, S).items[0]);
  // The closing brace is the mirror image: 1 - 0.08 = 0.92.
  EXPECT_NEAR(closing.points[24].x, 0.92f * w, kTol);
  // Anything else is a run of text.
  MathBox other = draw_delimiter(fonts, 0, "//", 30, 10, S);
  ASSERT_EQ(other.items.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<TextItem>(other.items[0]));
}

// The row counts as 0.9 em (18.9) although the x is shorter. Half of that, 9.45, plus the axis
// height of 0.3 em, 6.3, gives the height 15.75 and leaves 3.15 as depth.
TEST_F(MathLayout, OneByOneMatrixSitsOnTheAxis) {
  MathBox m = lay(R"j(["m", [[["i", "x"]]], "", ""])j");
  EXPECT_NEAR(m.height, 15.75f, kTol);
  EXPECT_NEAR(m.depth, 3.15f, kTol);
  EXPECT_NEAR(m.height + m.depth, 0.9f * S, kTol);
  EXPECT_NEAR(m.width, run_width("x", "math-it"), kTol);
  // Matrix parentheses are always drawn, however short the matrix.
  MathBox p = lay(R"j(["m", [[["i", "x"]]], "(", ")"])j");
  EXPECT_EQ(items_of<PolylineItem>(p).size(), 2u);
  // Each parenthesis takes 0.45 em and keeps 0.18 em from the cells.
  EXPECT_NEAR(p.width, 2 * 0.45f * S + 2 * 0.18f * S + m.width, kTol);
  EXPECT_NEAR(p.height, 15.75f + 0.06f * S, kTol);
}

TEST_F(MathLayout, MatrixColumnsAndAlignment) {
  const char* cells = R"j([[["n", "1"], ["n", "22"]], [["n", "333"], ["n", "4"]]])j";
  const float w1 = run_width("1"), w22 = run_width("22"), w333 = run_width("333"),
              w4 = run_width("4");
  // A column is as wide as its widest cell, so "333" sets the first and "22" the second.
  const float c0 = std::max(w1, w333), c1 = std::max(w22, w4);

  MathBox centred = lay(std::string(R"j(["m", )j") + cells + R"j(, "", "", "c"])j");
  EXPECT_NEAR(centred.width, c0 + 0.8f * S + c1, kTol);
  EXPECT_NEAR(text_item(centred, "1")->pos.x, (c0 - w1) / 2, kTol);
  EXPECT_NEAR(text_item(centred, "4")->pos.x, c0 + 0.8f * S + (c1 - w4) / 2, kTol);
  // Rows 0.28 em apart, the whole centred on the axis.
  const float total = 2 * 0.94f * S + 0.28f * S;  // digits are 0.74 em tall
  // The total is 2.16 em, 45.36 at a size of 21. Half of it plus 6.3 for the axis puts the top at
  // 28.98, leaving a depth of 16.38.
  const float top = total / 2 + 0.3f * S;
  const TextItem* one = text_item(centred, "1");
  const TextItem* three = text_item(centred, "333");
  EXPECT_NEAR(one->pos.y + one->run->baseline, -top + 0.74f * S, kTol);
  // The second row starts a row height and a gap lower, so the two baselines are 0.94 + 0.28 =
  // 1.22 em apart.
  EXPECT_NEAR(three->pos.y + three->run->baseline, -top + 0.94f * S + 0.28f * S + 0.74f * S,
              kTol);
  EXPECT_NEAR(centred.height, top, kTol);
  EXPECT_NEAR(centred.depth, total - top, kTol);

  MathBox left = lay(std::string(R"j(["m", )j") + cells + R"j(, "", "", "l"])j");
  // Left alignment also widens the column gap, from 0.8 em to a full em.
  EXPECT_NEAR(left.width, c0 + S + c1, kTol);
  EXPECT_EQ(text_item(left, "1")->pos.x, 0.0f);
  EXPECT_NEAR(text_item(left, "4")->pos.x, c0 + S, kTol);

  // "rl": right-aligned then left-aligned, pairs an em apart.
  MathBox rl = lay(R"j(["m", [[["n", "1"], ["n", "22"], ["n", "333"], ["n", "4"]],
                             [["n", "55"], ["n", "6"], ["n", "7"], ["n", "88"]]], "", "", "rl"])j");
  const float k0 = std::max(w1, run_width("55")), k1 = std::max(w22, run_width("6")),
              k2 = std::max(w333, run_width("7"));
  // Within a pair the columns touch: "1" ends at k0, just where "22" and "6" begin.
  EXPECT_NEAR(text_item(rl, "1")->pos.x, k0 - w1, kTol);
  EXPECT_NEAR(text_item(rl, "22")->pos.x, k0, kTol);
  EXPECT_NEAR(text_item(rl, "6")->pos.x, k0, kTol);
  EXPECT_NEAR(text_item(rl, "333")->pos.x, k0 + k1 + S + (k2 - w333), kTol);
  EXPECT_NEAR(text_item(rl, "4")->pos.x, k0 + k1 + S + k2, kTol);

  // Short rows leave their columns empty; widths come from rows that have cells.
  MathBox ragged = lay(R"j(["m", [[["n", "1"]], [["n", "22"], ["n", "333"]], "x"], "[", "]"])j");
  // The third row is a string, not a list of cells. It adds nothing to the column widths but still
  // takes up 0.9 em of height, as the total below shows: 3.34 em, of which the two digit rows
  // contribute the extra 0.04 em each.
  EXPECT_NEAR(text_item(ragged, "333")->pos.x,
              0.45f * S + 0.18f * S + std::max(w1, w22) + 0.8f * S, kTol);
  EXPECT_EQ(items_of<PolylineItem>(ragged).size(), 2u);
  const float ragged_total = 3 * 0.9f * S + 2 * 0.28f * S + 2 * 0.04f * S;
  EXPECT_NEAR(ragged.height, ragged_total / 2 + 0.3f * S + 0.06f * S, kTol);
}

}  // namespace
}  // namespace mtest
