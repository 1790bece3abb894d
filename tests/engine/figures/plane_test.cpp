/*
 * Checks plane_figure, which draws either the rows of a matrix as points or a set of two-component
 * vectors as lines from the origin. Each case fills a HandContext with input texts and outputs,
 * hands its context() to plane_figure, and then compares the title, the caption and counts of SVG
 * fragments in the body. CSS classes stand for colours and shapes, so counting a class counts the
 * marks of one kind. The last case and part of the ranges case call the helpers
 * equal_scale_ranges, number_labels and unit_matches directly.
 */
#include "engine/figures/plane.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/figures/kinds.h"
#include "tests/engine/figures/hand_context.h"
#include "tests/engine/figures/occurrences.h"
#include "tests/engine/figures/render_check.h"

namespace ov::fig {
namespace {

using testing::HandContext;
using testing::count;
using testing::has;

// "0 0; 1 1; ..." with n rows of `columns` numbers.
std::string rows(int n, int columns = 2) {
  // Entry j of row i is i + j, so rows(3) is "0 1; 1 2; 2 3": distinct points on a slope of 1,
  // whose ranges are easy to work out by hand.
  std::string text;
  for (int i = 0; i < n; ++i) {
    text += i ? "; " : "";
    for (int j = 0; j < columns; ++j) text += (j ? " " : "") + std::to_string(i + j);
  }
  return text;
}

// The larger extent, 2 in x, gets a margin factor of 1.16, which makes the y span 2.32 around 0.5.
// So y = 1 lies at 278 - 234 * 1.66 / 2.32 = 110.6.
TEST(PlanePoints, PointSet) {
  HandContext h;
  h.text("pts", "matrix", "0 0; 1 1; 2 0");
  const auto f = plane_figure(h.context());
  ASSERT_TRUE(f);
  EXPECT_EQ(f->title, "The points of pts in the plane");
  EXPECT_EQ(f->caption, "The 3 rows of pts as points (first column across, second up).");
  EXPECT_EQ(count(f->body, "<circle class=\"ovp-d\""), 3u);
  // The clip rectangle is the plot frame itself, so a mark near the edge cannot spill over the
  // tick labels.
  EXPECT_TRUE(has(f->body, "<clipPath id=\"CLIPID\"><rect x=\"96\" y=\"44\" width=\"408\" height=\"234\"/>"
                           "</clipPath><g clip-path=\"url(#CLIPID)\">"));
  EXPECT_TRUE(has(f->body, "cx=\"300.0\" cy=\"110.6\" r=\"5\""));  // (1, 1): y -0.66..1.66
  EXPECT_TRUE(has(f->body, ">First column<"));
  EXPECT_TRUE(testing::renders(f->body));
}

// Two rows are too few, 401 too many and three columns too wide to be a point set. The two outputs
// are there so that the fall back to vectors shows up as a title, not as a missing figure.
TEST(PlanePoints, WhatIsAPointSet) {
  for (const std::string& m : {rows(2), rows(401), rows(3, 3)}) {
    HandContext h;
    h.text("pts", "matrix", m).output("v", "[1, 2]").output("u", "[2, 1]");
    const auto f = plane_figure(h.context());
    ASSERT_TRUE(f);
    EXPECT_EQ(f->title, "The vectors in the plane");  // the vectors variant is tried
  }
  // 400 rows is the largest count accepted; together with 401 above it pins the limit from both
  // sides.
  HandContext most;
  most.text("pts", "matrix", rows(400));
  EXPECT_TRUE(has(plane_figure(most.context())->title, "points"));
}

// The first matrix gives the circles. Outputs of pairs and further matrices become squares as long
// as they are small: b with 20 rows is taken, c with 21 is left out, hence 2 + 20 = 22 squares.
// The caption names centres before b although the inputs were added first.
TEST(PlanePoints, SecondMatrixGivesSquares) {
  HandContext h;
  h.text("a", "matrix", rows(3)).text("b", "matrix", rows(20)).text("c", "matrix", rows(21));
  h.output("centres", "[[0, 1], [1, 1]]");
  const auto f = plane_figure(h.context());
  ASSERT_TRUE(f);
  EXPECT_EQ(f->caption,
            "The 3 rows of a as points (first column across, second up). Squares: centres (2 points). "
            "Squares: b (20 points).");
  EXPECT_EQ(count(f->body, "<rect class=\"ovp-k\""), 22u);
  EXPECT_TRUE(testing::renders(f->body));
}

// The mere presence of an edges input decides, not its content: in the second half the text is no
// edge list at all and the vectors are still not drawn.
TEST(Plane, AnEdgesInputSuppressesBothVariants) {
  HandContext points;
  points.text("pts", "matrix", rows(3)).text("g", "edges", "A-B");
  EXPECT_FALSE(plane_figure(points.context()));
  HandContext vectors;
  vectors.output("v", "[1, 2]").output("u", "[2, 1]").text("g", "edges", "not an edge list");
  EXPECT_FALSE(plane_figure(vectors.context()));
}

// Coinciding points have no extent, so a range has to be made up around them; otherwise the scale
// would divide by zero. The common point then falls on the middle of the frame, (300, 161).
TEST(PlanePoints, Ranges) {
  HandContext equal;
  equal.text("pts", "matrix", "2 3; 2 3; 2 3");
  const auto f = plane_figure(equal.context());
  ASSERT_TRUE(f);
  EXPECT_TRUE(has(f->body, "cx=\"300.0\" cy=\"161.0\""));
  for (const char* tick : {">1.8<", ">2.2<", ">2.7<", ">3.3<"}) EXPECT_TRUE(has(f->body, tick)) << tick;
  EXPECT_TRUE(testing::renders(f->body));

  // At the origin even a range relative to the coordinates would be zero, so an extent of 1e-300
  // is used: half of it times 1.16 is 0.58e-300 in y, and x is wider by 408 / 234, about
  // 1.01e-300.
  const auto [xs, ys] = equal_scale_ranges({0, 0, 0}, {0, 0, 0});
  EXPECT_LT(xs.hi, 1e-299);
  EXPECT_GT(xs.hi, 0);
  EXPECT_EQ(ys.hi, 0.58e-300);
  EXPECT_EQ(ys.lo, -0.58e-300);
  // The NaN is passed over and the extent is taken from 1 and 3. Both axes must show a unit at the
  // same length in pixels, so the x span is the y span times 408 / 234, the frame's width over its
  // height.
  const auto [nx, ny] = equal_scale_ranges({1, std::nan(""), 3}, {0, 0, 0});
  EXPECT_DOUBLE_EQ(nx.hi - nx.lo, 2 * 1.16 * 408 / 234);
  EXPECT_DOUBLE_EQ(ny.hi - ny.lo, 2 * 1.16);
}

// An output or input vector with one entry per row colours the points. There are four point
// classes, so a fifth distinct label starts again at the first class, and with that many labels no
// legend is written since two of them would look alike.
TEST(PlanePoints, Labels) {
  HandContext five;
  five.text("pts", "matrix", rows(5)).output("cls", R"(["a", "b", "c", "d", "e"])");
  const auto f = plane_figure(five.context());
  ASSERT_TRUE(f);
  EXPECT_EQ(count(f->body, "<circle class=\"ovp-d\""), 2u);  // the first and fifth labels
  EXPECT_EQ(count(f->body, "<circle class=\"ovp-d4\""), 1u);
  EXPECT_FALSE(has(f->body, "<rect class=\"ovp-d"));  // no legend
  EXPECT_EQ(f->caption, "The 5 rows of pts as points (first column across, second up), coloured by cls.");

  // 1e999 is beyond the range of a double. The figure must still be drawn, with the second point
  // in a class of its own and both labels in the legend.
  HandContext numbers;
  numbers.text("pts", "matrix", rows(3)).output("k", "[1, 1e999, 1]");
  const auto g = plane_figure(numbers.context());
  ASSERT_TRUE(g);
  EXPECT_TRUE(has(g->body, ">k 0<"));  // the legend of the two labels
  EXPECT_TRUE(has(g->body, ">k 1<"));
  EXPECT_EQ(count(g->body, "<circle class=\"ovp-d2\""), 1u);
  EXPECT_TRUE(testing::renders(g->body));

  HandContext from_input;
  from_input.text("pts", "matrix", rows(3)).text("grp", "vector", "7, 8, 7");
  EXPECT_TRUE(has(plane_figure(from_input.context())->caption, ", coloured by grp."));
}

// w and b describe the line w.x + b = 0. The line needs a nonzero w and a readable b; w itself is
// not drawn as a star, while another two-component vector such as s is.
TEST(PlanePoints, LineAndStars) {
  HandContext zero;
  zero.text("pts", "matrix", rows(3)).text("w", "vector", "0, 0").value_only("b", EngineValue::integer(1));
  const auto f = plane_figure(zero.context());
  ASSERT_TRUE(f);
  EXPECT_FALSE(has(f->body, "stroke-dasharray"));
  EXPECT_TRUE(f->caption.ends_with(" Line: where w.x + b = 0."));
  EXPECT_FALSE(has(f->caption, "Star"));

  // 2x + 4 = 0 gives x = -2. With the star, both extents are 4, so the y span is 4.64 and the x
  // span 4.64 * 408 / 234 = 8.09, centred on 0. Then x = -2 lies at 96 + 408 * (-2 + 4.045) / 8.09
  // = 199.1, and the line runs the full height of the frame.
  HandContext vertical;  // x = -2 on the x range of the points 0..2 and the star at (-2, 5)
  vertical.text("pts", "matrix", rows(3)).text("w", "vector", "2, 0").text("b", "text", "4 m");  // the unit is ignored
  vertical.text("s", "vector", "-2, 5");
  const auto v = plane_figure(vertical.context());
  ASSERT_TRUE(v);
  EXPECT_TRUE(has(v->body, "<line class=\"ovp-c4\" stroke-dasharray=\"6 4\" x1=\"199.1\" y1=\"278.0\" x2=\"199.1\" y2=\"44.0\"/>"));
  EXPECT_TRUE(has(v->caption, " Star: s = (-2, 5). Line: where w.x + b = 0."));
  EXPECT_EQ(count(v->body, "<path class=\"ovp-m\""), 1u);
  EXPECT_TRUE(testing::renders(v->body));

  // x + y = 2 passes through (0, 2), inside the ranges of the points, so a general slope gets its
  // line too.
  HandContext sloped;
  sloped.text("pts", "matrix", rows(3)).text("w", "vector", "1, 1").value_only("b", EngineValue::integer(-2));
  EXPECT_TRUE(has(plane_figure(sloped.context())->body, "stroke-dasharray"));

  // "two" is no number, so there is no line, and w must not turn into a star for want of its
  // partner.
  HandContext unread;
  unread.text("pts", "matrix", rows(3)).text("w", "vector", "2, 0").text("b", "text", "two");
  const auto u = plane_figure(unread.context());
  ASSERT_TRUE(u);
  EXPECT_FALSE(has(u->body, "stroke-dasharray"));
  EXPECT_FALSE(has(u->caption, "Line"));
  EXPECT_FALSE(has(u->caption, "Star"));
}

// Vectors share one pair of axes, so only those in the answer's unit can be drawn together. Here a
// and b are lengths and v is a velocity, which leaves v alone.
TEST(PlaneVectors, UnitFilterAndZeros) {
  HandContext metres;
  metres.text("a", "vector", "1, 2", "length").text("b", "vector", "2, 1", "length").output("v", "[1, 1]", "m/s");
  EXPECT_FALSE(plane_figure(metres.context()));

  // A zero vector has no direction and does not count towards the vectors needed; a alone is not
  // enough.
  HandContext zero;
  zero.text("a", "vector", "1, 2", "speed").output("v", "[0, 0]", "m/s");
  EXPECT_FALSE(plane_figure(zero.context()));

  // Without an answer among them, two input vectors give no figure.
  HandContext inputs_only;
  inputs_only.text("a", "vector", "1, 2").text("b", "vector", "2, 1");
  EXPECT_FALSE(plane_figure(inputs_only.context()));

  // m is dropped silently because its unit differs, while z has the right unit and is named in the
  // caption as zero.
  HandContext kept;
  kept.text("a", "vector", "1, 2", "speed").text("m", "vector", "5, 5", "length");
  kept.output("v", "[3, -1]", "m/s").output("z", "[0, 0]", "m/s");
  const auto f = plane_figure(kept.context());
  ASSERT_TRUE(f);
  EXPECT_EQ(f->caption, "Each vector drawn from the origin: a = (1, 2), v = (3, -1) (answers drawn bold). "
                        "Zero (not drawn): z.");
  EXPECT_TRUE(testing::renders(f->body));
}

// Seven vectors are offered and the first five kept, in the order input, then outputs. The input
// at position 0 has class c4; from position 1 on the classes run c2, c3, c and then c2 again.
TEST(PlaneVectors, FiveAtMostAndClasses) {
  HandContext seven;
  seven.text("a", "vector", "1, 2");
  for (int i = 1; i <= 6; ++i) seven.output("v" + std::to_string(i), "[" + std::to_string(i) + ", 1]");
  const auto f = plane_figure(seven.context());
  ASSERT_TRUE(f);
  EXPECT_EQ(f->title, "The vectors in the plane");
  EXPECT_EQ(f->caption, "Each vector drawn from the origin: a = (1, 2), v1 = (1, 1), v2 = (2, 1), v3 = (3, 1), "
                        "v4 = (4, 1) (answers drawn bold).");
  EXPECT_FALSE(has(f->body, "v5"));
  EXPECT_EQ(count(f->body, "<line class=\"ovp-c4\""), 1u);
  EXPECT_EQ(count(f->body, "<circle class=\"ovp-d4\""), 1u);
  EXPECT_EQ(count(f->body, "<line class=\"ovp-c2\""), 2u);  // positions 1 and 4
  EXPECT_EQ(count(f->body, "<line class=\"ovp-c3\""), 1u);
  EXPECT_EQ(count(f->body, "<line class=\"ovp-c\""), 1u);   // position 3
  EXPECT_TRUE(has(f->body, "<text class=\"ovp-bt\""));
  EXPECT_TRUE(testing::renders(f->body));
}

TEST(PlaneVectors, ListInputAnswerAnswer) {
  HandContext h;
  h.text("a", "vector", "1, 2").output("u", "[2, 1]").output("v", "[1, 1]");
  const auto f = plane_figure(h.context());
  ASSERT_TRUE(f);
  EXPECT_TRUE(has(f->body, "<line class=\"ovp-c2\""));
  EXPECT_TRUE(has(f->body, "<line class=\"ovp-c3\""));
  EXPECT_FALSE(has(f->body, "<line class=\"ovp-c\""));
  EXPECT_TRUE(has(f->body, ">u (2, 1)</text>"));
}

// Labels keep four significant digits. The last field of PlaneVector tells whether the unit is
// looked up among the outputs or the inputs, so the same symbol a matches "m" as an input but not
// as an output.
TEST(PlaneValues, NumberLabelsAndUnits) {
  EXPECT_EQ(number_labels({1, 0.123456, -2e-7}), (std::vector<std::string>{"1", "0.1235", "-2e-07"}));
  HandContext h;
  h.declare("a", "vector", "length").output("v", "[1, 2]", "m").output("v", "[1, 2]", "s");
  const FigureContext& c = h.context();
  EXPECT_TRUE(unit_matches(c, "m", PlaneVector{"v", 1, 2, true}));
  EXPECT_TRUE(unit_matches(c, "m", PlaneVector{"a", 1, 2, false}));
  EXPECT_FALSE(unit_matches(c, "m", PlaneVector{"a", 1, 2, true}));  // no output a: the empty unit
  EXPECT_TRUE(unit_matches(c, "", PlaneVector{"b", 1, 2, false}));
}

}  // namespace
}  // namespace ov::fig
