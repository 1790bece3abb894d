/*
 * Tests the three chart writers, which turn plain numbers into SVG text: line charts, bar charts
 * and heat cells. The scale functions of the line chart are tested first, because the coordinates
 * expected later follow from them. The plot area spans x 96 to 504 and y 278 up to 44, so a larger
 * value has a smaller y. Most checks compare exact fragments of the output, which ties down the
 * drawing order, the class names and the rounding as well as the positions; a rendering check
 * follows in many tests.
 */
#include "engine/figures/charts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tests/engine/figures/occurrences.h"
#include "tests/engine/figures/render_check.h"
#include "tests/engine/figures/text_boxes.h"

namespace ov::fig {
namespace {

using testing::count;
using testing::has;

const double kNan = std::numeric_limits<double>::quiet_NaN();

// Places the values at x = 0, 1, 2 and so on, so the first point has no logarithm on a logarithmic
// x axis.
std::vector<PlotPoint> line(std::initializer_list<double> ys) {
  std::vector<PlotPoint> pts;
  double x = 0;
  for (double y : ys) pts.push_back(XY{x++, y});
  return pts;
}

// --- Line chart -----------------------------------------------------------

TEST(LineChartScales, XRange) {
  // Equal limits are widened before the margin: 1 becomes 0.9 .. 1.1 and then gains 0.06 * 0.2 =
  // 0.012 on both sides. A continuous range such as 2 .. 5 gets no margin. A lower limit of 0 has
  // no logarithm, so the request for a logarithmic axis is dropped. Limits in the wrong order are
  // moved by half a unit but stay reversed.
  const struct {
    double lo, hi;
    bool discrete, log;
    double out_lo, out_hi;
    bool out_log;
  } cases[] = {
      {1, 1, true, false, 0.888, 1.112, false},
      {0, 0, false, false, -1.12, 1.12, false},
      {0, 0, true, false, -1.12, 1.12, false},
      {2, 5, false, false, 2, 5, false},
      {0, 10, false, true, 0, 10, false},
      {1, 100, false, true, 1, 100, true},
      {1, 100, true, true, 1 / 1.3, 130, true},
      {5, 1, false, false, 4.5, 1.5, false},
  };
  for (const auto& c : cases) {
    const AxisScale s = line_chart_x_scale(c.lo, c.hi, c.discrete, c.log);
    EXPECT_NEAR(s.lo, c.out_lo, 1e-12) << c.lo << ".." << c.hi;
    EXPECT_NEAR(s.hi, c.out_hi, 1e-12) << c.lo << ".." << c.hi;
    EXPECT_EQ(s.logarithmic, c.out_log);
    EXPECT_EQ(s.start, 96);
    EXPECT_EQ(s.end, 504);
  }
}

TEST(LineChartScales, YRangeOutliersAndLogarithm) {
  // No finite value means no scale at all, which the caller must be ready for.
  EXPECT_FALSE(line_chart_y_scale({}, std::nullopt));
  EXPECT_FALSE(line_chart_y_scale({kNan, kNan}, std::nullopt));

  const auto logy = line_chart_y_scale({1, 2, 5000}, std::nullopt);
  ASSERT_TRUE(logy);
  EXPECT_TRUE(logy->logarithmic);
  // A logarithmic range gets its margin as a factor, 1 / 1.3 below and 5000 * 1.3 = 6500 above,
  // since a subtracted margin could reach zero.
  EXPECT_DOUBLE_EQ(logy->lo, 1 / 1.3);
  EXPECT_DOUBLE_EQ(logy->hi, 6500);
  EXPECT_EQ(logy->start, 278);
  EXPECT_EQ(logy->end, 44);

  const auto cut = line_chart_y_scale({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 1000}, std::nullopt);
  ASSERT_TRUE(cut);
  EXPECT_FALSE(cut->logarithmic);
  // The upper limit before the margin is 18, not 1000, so the span is 17 and the range runs from
  // -0.02 to 19.02. The outlier is left outside the axis so that the other ten values stay
  // readable.
  EXPECT_DOUBLE_EQ(cut->lo, 1 - 0.06 * 17);
  EXPECT_DOUBLE_EQ(cut->hi, 18 + 0.06 * 17);
  // The same 1000 as the marked point's y stretches the range back.
  const auto kept = line_chart_y_scale({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 1000}, 1000.0);
  EXPECT_DOUBLE_EQ(kept->lo, 1 - 0.06 * 999);
  EXPECT_DOUBLE_EQ(kept->hi, 1000 + 0.06 * 999);

  const auto flat = line_chart_y_scale({0}, std::nullopt);
  EXPECT_DOUBLE_EQ(flat->lo, -1.12);
  EXPECT_DOUBLE_EQ(flat->hi, 1.12);
}

TEST(LineChartScales, NotANumberAmongManyValues) {
  // The cut sorts the values; NaNs must not break the ordering.
  std::vector<double> values;
  // A third of the values are NaN and the last is an outlier, so the cut has work to do. NaN
  // compares false with everything, which breaks the strict ordering that std::sort requires.
  for (int i = 0; i < 300; ++i) values.push_back(i % 3 == 0 ? kNan : (i == 299 ? 1e6 : i));
  const auto s = line_chart_y_scale(values, std::nullopt);
  ASSERT_TRUE(s);
  EXPECT_TRUE(std::isfinite(s->lo));
  EXPECT_TRUE(std::isfinite(s->hi));
  EXPECT_LT(s->lo, s->hi);
  // The same values in the opposite order must give identical limits, so the result cannot depend
  // on where the NaNs stand.
  std::vector<double> reversed(values.rbegin(), values.rend());
  const auto r = line_chart_y_scale(reversed, std::nullopt);
  EXPECT_EQ(r->lo, s->lo);
  EXPECT_EQ(r->hi, s->hi);
}

TEST(LineChart, ShadedBandsAndTheirLegend) {
  // One unit of x is 408 / 4 = 102 wide. A band reaches halfway to the neighbouring sample: A runs
  // from 0 to 1.5, which is 153 wide, and B starts at 2.5, which is 96 + 255 = 351. The sample
  // without a text leaves the gap between them.
  std::vector<ShadeSample> shade{{0, "A"}, {1, "A"}, {2, std::nullopt}, {3, "B"}, {4, "B"}};
  const std::string body = line_chart({}, shade, 0, 4, "", "", std::nullopt, "", "", false, false);
  EXPECT_TRUE(body.starts_with(
      "<rect class=\"ovp-s\" x=\"96.0\" y=\"44\" width=\"153.0\" height=\"234\"/>"
      "<rect class=\"ovp-s2\" x=\"351.0\" y=\"44\" width=\"153.0\" height=\"234\"/>"
      "<rect class=\"ovp-s\" x=\"104\" y=\"245.0\" width=\"12\" height=\"10\"/>"
      "<text class=\"ovp-lt\" x=\"120\" y=\"254.0\">A</text>"
      "<rect class=\"ovp-s2\" x=\"104\" y=\"261.0\" width=\"12\" height=\"10\"/>"
      "<text class=\"ovp-lt\" x=\"120\" y=\"270.0\">B</text>"));
  EXPECT_FALSE(has(body, "clipPath"));  // no value: bands and axes only
  EXPECT_TRUE(body.ends_with("<rect class=\"ovp-f\" x=\"96\" y=\"44\" width=\"408\" height=\"234\"/>"));
  EXPECT_TRUE(testing::renders(body));
}

TEST(LineChart, BandOutsideTheRangeKeepsItsNumber) {
  std::vector<ShadeSample> shade{{-10, "out"}, {0, "in"}, {1, "in"}, {2, "last"}};
  const std::string body = line_chart({}, shade, 0.5, 2, "", "", std::nullopt, "", "", false, false);
  EXPECT_FALSE(has(body, "<rect class=\"ovp-s\" x=\"96.0\" y=\"44\""));  // "out" ends at -5, off the plot
  // "in" runs from -5 to 1.5 and is clipped to 0.5 .. 1.5, so it takes 408 * 1 / 1.5 = 272. Its
  // class stays the second one although the first band is not drawn; otherwise the colours would
  // disagree with the legend.
  EXPECT_TRUE(has(body, "<rect class=\"ovp-s2\" x=\"96.0\" y=\"44\" width=\"272.0\" height=\"234\"/>"));
  EXPECT_TRUE(has(body, "<rect class=\"ovp-s3\" x=\"368.0\" y=\"44\" width=\"136.0\" height=\"234\"/>"));
  EXPECT_TRUE(has(body, ">out</text>"));  // the legend still names it
}

TEST(LineChart, DotsCurvesAndLegend) {
  std::vector<PlotPoint> twenty;
  for (int i = 0; i < 20; ++i) twenty.push_back(XY{double(i), double(i * i)});
  const std::string plain = line_chart({{"only", twenty}}, {}, 0, 19, "x", "y", std::nullopt, "", "", false, false);
  EXPECT_EQ(count(plain, "<circle"), 0u);
  EXPECT_EQ(count(plain, "<path class=\"ovp-c\""), 1u);
  EXPECT_FALSE(has(plain, "ovp-lt"));  // one series: no legend
  const std::string discrete = line_chart({{"only", twenty}}, {}, 0, 19, "x", "y", std::nullopt, "", "", true, false);
  EXPECT_EQ(count(discrete, "<circle class=\"ovp-d\""), 20u);

  std::vector<PlotPoint> many;
  for (int i = 0; i < 100; ++i) many.push_back(XY{double(i), 1.0});
  const std::string capped = line_chart({{"", many}}, {}, 0, 99, "", "", std::nullopt, "", "", true, false);
  // Dots are capped at 64, so 100 discrete points do not all get one.
  EXPECT_EQ(count(capped, "<circle"), 64u);

  const std::vector<PlotSeries> five{{"a", line({1, 2})}, {"b", line({2, 3})}, {"c", line({3, 4})},
                                     {"d", line({4, 5})}, {"e", line({5, 6})}};
  const std::string body = line_chart(five, {}, 0, 1, "", "", std::nullopt, "", "", false, false);
  EXPECT_TRUE(has(body, "<path class=\"ovp-c\" d=\"M96.0,"));
  EXPECT_TRUE(has(body, "<path class=\"ovp-c4\""));
  EXPECT_EQ(count(body, "<path class=\"ovp-c\""), 2u);  // series 5 starts the cycle again
  // Two-point curves get dots even when the input is not discrete, unlike the twenty points above.
  // Series 1 and 5 share this class, which makes 2 + 2.
  EXPECT_EQ(count(body, "<circle class=\"ovp-d\""), 4u);
  // The legend has to come after the curves, because later SVG elements paint over earlier ones.
  EXPECT_TRUE(has(body, "</g><rect class=\"ovp-b\" x=\""));  // legend after the clipped group
  EXPECT_FALSE(has(body, ">a</text>"));  // only the last four labelled series
  EXPECT_TRUE(has(body, ">b</text>"));
  EXPECT_TRUE(testing::renders(body));
}

// Whole-number positions are drawn as points alone.
TEST(LineChart, PointsOnly) {
  const std::string body =
      line_chart({{"", line({1, 4, 9})}}, {}, 0, 2, "", "", std::nullopt, "", "", true, false, true);
  EXPECT_EQ(count(body, "<path"), 0u);
  EXPECT_EQ(count(body, "<circle class=\"ovp-d\""), 3u);
}

TEST(LineChart, MarkedPointLabelPlacement) {
  auto marked_text = [](double x, double y, const std::string& label) {
    const std::string body =
        line_chart({{"", line({0, 10})}}, {}, 0, 100, "", "", XY{x, y}, label, "", false, false);
    // If the marker is missing, find() returns npos and substr() throws, so the test fails instead
    // of comparing unrelated text.
    return body.substr(body.find("<circle class=\"ovp-m\""));
  };
  // x 0..100 maps to 96..504; y -0.6..10.6 (with margins) maps 5 to 161 and 10 to 56.5.
  EXPECT_EQ(marked_text(50, 5, "you"),
            "<circle class=\"ovp-m\" cx=\"300.0\" cy=\"161.0\" r=\"6\"/>"
            "<text class=\"ovp-mt\" x=\"310.0\" y=\"151.0\" text-anchor=\"start\">you</text>");
  EXPECT_TRUE(has(marked_text(99, 5, "you"), "x=\"489.9\" y=\"151.0\" text-anchor=\"end\">you</text>"));
  EXPECT_TRUE(has(marked_text(50, 5, std::string(30, 'w')), "x=\"300.0\" y=\"151.0\" text-anchor=\"middle\">"));
  // Near the top edge the label goes under the point.
  const std::string top = marked_text(50, 10, "a&b");
  EXPECT_TRUE(has(top, "cy=\"56.5\""));
  // Above the point the text would sit at 46.5, almost on the plot's top edge at 44, so it goes 22
  // below instead: 56.5 + 22 = 78.5.
  EXPECT_TRUE(has(top, "y=\"78.5\" text-anchor=\"start\">a&amp;b</text>"));
  // A label wider than the plot is cut to its width.
  const std::string wide = marked_text(50, 5, std::string(50, 'l'));
  EXPECT_TRUE(has(wide, std::string(43, 'l') + "\u2026</text>")) << wide;
  EXPECT_TRUE(has(wide, "x=\"300.0\""));
}

// The label of the marked point keeps off the legend and off the end of the
// curve, and stays in the plot area when it can.
TEST(LineChart, MarkedPointLabelKeepsOffLegendAndCurveEnd) {
  const std::vector<PlotSeries> two{{"transmission", line({0, 1, 2, 3, 4})}, {"reflection", line({4, 3, 2, 1, 0})}};
  // The point near the top right: right of it is no room, above it the legend.
  const std::string body =
      line_chart(two, {}, 0, 4, "", "", XY{3.6, 3.6}, "T = 0.9 at E = 3.6 eV", "", false, false);
  const auto boxes = testing::text_and_swatch_boxes(testing::document_of(body));
  const testing::TextBox* label = nullptr;
  // The pointer refers into boxes, so the vector must not change while label is in use. The loop
  // below tells the label from the other boxes by address, as a box would overlap itself.
  for (const auto& b : boxes)
    if (b.css_class == "ovp-mt") label = &b;
  ASSERT_NE(label, nullptr);
  for (const auto& b : boxes) {
    if (&b != label) {
      EXPECT_FALSE(label->overlaps(b)) << b.text;
    }
  }
  EXPECT_GE(label->left, kPlotLeft);
  EXPECT_LE(label->right, kPlotRight);
  // The curves end at (504, 44.8) and (504, 271.2) (y -0.24..4.24 with margins).
  for (const double end_y : {44.8, 271.2}) {
    EXPECT_FALSE(label->overlaps(testing::TextBox{"", "", 496, end_y - 8, 512, end_y + 8}));
  }
}

TEST(LineChart, MarkedPointAlone) {
  const std::string body = line_chart({}, {}, 2, 2, "Mass (kg)", "Energy (J)", XY{2, 7}, "your input", "E = 7 J",
                                      false, false);
  // The marked point alone is enough to set up both axes. Its circle is written after the clipped
  // group, which stays empty here, so the clip path cannot cut the marker.
  EXPECT_TRUE(has(body, "<g clip-path=\"url(#CLIPID)\"></g><circle class=\"ovp-m\""));
  EXPECT_TRUE(has(body, ">E = 7 J</text>"));
  EXPECT_TRUE(testing::renders(body));
}

TEST(LineChart, LogarithmicAxesRender) {
  std::vector<PlotPoint> pts;
  for (int i = -3; i <= 9; ++i) pts.push_back(XY{std::pow(10.0, i), std::pow(10.0, i) * 2});
  // Neither this point nor the next can be placed: -1 has no logarithm and the other has no y.
  // They must be dropped before formatting, or "nan" would end up in the path data.
  pts.push_back(XY{-1, 5});
  pts.push_back(XY{5, kNan});
  const std::string body = line_chart({{"a", pts}, {"b", line({1, 1e9})}}, {{1e-3, "low"}, {1, "high"}}, 1e-3, 1e9,
                                      "x", "y", XY{1e-3, 0.002}, "here", "", true, true);
  EXPECT_TRUE(has(body, ">1e+06</text>"));
  EXPECT_FALSE(has(body, "nan"));
  EXPECT_TRUE(testing::renders(body));
}

// --- Bar chart --------------------------------------------------------------

TEST(BarChart, ThreeValuesLinear) {
  const std::string body = bar_chart({"a", "b", "c"}, {{"s", {1.0, 2.0, 3.0}}}, {}, "", "Value", "");
  // ymin -0.18, ymax 3.18: the zero tick sits at 278 - 234 * 0.18 / 3.36.
  EXPECT_TRUE(has(body, "<line class=\"ovp-g\" x1=\"96\" y1=\"265.5\" x2=\"504\" y2=\"265.5\"/>"));
  // Three categories get 408 / 3 = 136 each, so the first is centred on 164. The bar for 1 is 234
  // * 1 / 3.36 = 69.6 high, and its number stands 4 above its top.
  EXPECT_TRUE(has(body, "<rect class=\"ovp-b\" x=\"134.0\" y=\"195.8\" width=\"59.0\" height=\"69.6\"/>"
                        "<text class=\"ovp-bt\" x=\"164.0\" y=\"191.8\" text-anchor=\"middle\">1</text>"
                        "<text class=\"ovp-t\" x=\"164.0\" y=\"298\" text-anchor=\"middle\">a</text>"));
  EXPECT_EQ(count(body, "width=\"59.0\""), 3u);
  EXPECT_FALSE(has(body, "ovp-lt"));
  EXPECT_TRUE(testing::renders(body));
}

TEST(BarChart, NothingToDraw) {
  // The writer answers with an empty string rather than empty axes when there is no category, no
  // present value or no series.
  EXPECT_EQ(bar_chart({}, {{"s", {1.0}}}, {}, "", "", ""), "");
  EXPECT_EQ(bar_chart({"a"}, {{"s", {std::nullopt}}}, {}, "", "", ""), "");
  EXPECT_EQ(bar_chart({"a"}, {}, {}, "", "", ""), "");
}

TEST(BarChart, LogarithmicZeroAndNegative) {
  const std::string log = bar_chart({"a", "b"}, {{"s", {0.001, 50.0}}}, {}, "", "", "");
  // ymin 0.001 / 1.3, ymax 65; both bars rise from the bottom of the plot.
  EXPECT_TRUE(has(log, "<rect class=\"ovp-b\" x=\"168.0\" y=\"272.6\" width=\"59.0\" height=\"5.4\"/>"));
  EXPECT_TRUE(has(log, "<rect class=\"ovp-b\" x=\"372.0\" y=\"49.4\" width=\"59.0\" height=\"228.6\"/>"));
  EXPECT_TRUE(has(log, ">0.001</text>"));
  EXPECT_TRUE(has(log, ">10</text>"));  // a decade tick of the log axis

  const std::string zero = bar_chart({"a", "b"}, {{"s", {0.0, 0.0}}}, {}, "", "", "");
  // A zero bar is given a height of 0.5, as a rectangle without height would not be visible.
  EXPECT_EQ(count(zero, "y=\"161.0\" width=\"59.0\" height=\"0.5\""), 2u);  // range -1.12..1.12

  const std::string neg = bar_chart({"a", "b"}, {{"s", {-1.0, 4.0}}}, {}, "", "", "");
  // The negative bar hangs from the baseline; its number stands 13 under it;
  // the tallest bar's number is held at y 55.
  EXPECT_TRUE(has(neg, "<text class=\"ovp-bt\" x=\"198.0\" y=\"278.5\" text-anchor=\"middle\">-1</text>"));
  EXPECT_TRUE(has(neg, "y=\"55.0\" text-anchor=\"middle\">4</text>"));
  EXPECT_TRUE(testing::renders(neg));
}

TEST(BarChart, ManyCategoriesAndHighlights) {
  std::vector<std::string> cats;
  std::vector<std::optional<double>> vals;
  for (int i = 0; i < 17; ++i) {
    cats.push_back("abcdefgh" + std::to_string(i));
    vals.push_back(i + 1.0);
  }
  const std::string seventeen = bar_chart(cats, {{"s", vals}}, {}, "", "", "");
  EXPECT_EQ(count(seventeen, "class=\"ovp-bt\""), 0u);  // no numbers over 17 bars
  EXPECT_EQ(count(seventeen, "y=\"298\""), 9u);  // every second label
  // Each label fits the room of two bars (42 units) in the 14-unit mono face.
  EXPECT_TRUE(has(seventeen, ">abc\u2026</text>")) << seventeen;

  std::vector<std::string> nine(cats.begin(), cats.begin() + 9);
  std::vector<std::optional<double>> nine_vals(vals.begin(), vals.begin() + 9);
  const std::string n9 = bar_chart(nine, {{"s", nine_vals}}, {}, "", "", "");
  // Nine labels again, but this time nothing is skipped: nine categories are few enough for a
  // label and a number under and over each bar.
  EXPECT_EQ(count(n9, "y=\"298\""), 9u);
  EXPECT_EQ(count(n9, "class=\"ovp-bt\""), 9u);

  const std::string lit = bar_chart({"a", "b", "c"}, {{"s", {1.0, 2.0, 3.0}}}, {1}, "", "", "");
  // With a single series the highlighted index keeps the main class and the other bars turn to the
  // muted one. The closing quote in the pattern keeps "ovp-b" from matching "ovp-b4".
  EXPECT_EQ(count(lit, "<rect class=\"ovp-b\""), 1u);
  EXPECT_EQ(count(lit, "<rect class=\"ovp-b4\""), 2u);
  EXPECT_TRUE(has(lit, "<rect class=\"ovp-b\" x=\"270.0\""));

  const std::string two = bar_chart({"a", "b"}, {{"first", {1.0, 2.0}}, {"second", {3.0, std::nullopt}}}, {1}, "",
                                    "", "");
  // Bars by series, and one legend swatch each.
  EXPECT_EQ(count(two, "<rect class=\"ovp-b\" x"), 3u);
  EXPECT_EQ(count(two, "<rect class=\"ovp-b2\" x"), 2u);
  EXPECT_EQ(count(two, "ovp-b4"), 0u);
  EXPECT_TRUE(has(two, ">first</text>"));
  EXPECT_TRUE(has(two, ">second</text>"));
  EXPECT_TRUE(testing::renders(two));
}

// --- Heat cells ---------------------------------------------------------------

TEST(HeatCells, ThreeByThree) {
  const std::string body = heat_cells({{-2, 1, 0}, {0, 0, 0}, {0, 0, kNan}}, {"r1", "row two", "row number three"},
                                      {"c1", "column-two", "c3"}, "");
  // The class carries the sign and the opacity the size, relative to the largest magnitude, here
  // 2. It runs from 0.12 to 0.90, so 1 gives 0.12 + 0.78 * 0.5 = 0.51. Cells are 70 apart and
  // drawn 69 wide, which leaves a thin gap.
  EXPECT_TRUE(body.starts_with(
      "<rect class=\"ovp-hn\" x=\"202.0\" y=\"52.0\" width=\"69.0\" height=\"69.0\" fill-opacity=\"0.90\"/>"
      "<text class=\"ovp-ht\" x=\"237.0\" y=\"91.9\" text-anchor=\"middle\" font-size=\"14\">-2</text>"
      "<rect class=\"ovp-hp\" x=\"272.0\" y=\"52.0\" width=\"69.0\" height=\"69.0\" fill-opacity=\"0.51\"/>"));
  EXPECT_TRUE(has(body, "fill-opacity=\"0.12\"/><text class=\"ovp-ht\" x=\"377.0\" y=\"91.9\" text-anchor=\"middle\" "
                        "font-size=\"14\">0</text>"));
  // NaN gets an outlined cell without a number, hence 8 numbers for 9 cells. It must also stay out
  // of the largest magnitude, or the other opacities would be lost.
  EXPECT_TRUE(has(body, "<rect class=\"ovp-f\" x=\"342.0\" y=\"192.0\" width=\"70.0\" height=\"70.0\"/>"
                        "<text class=\"ovp-lt\" x=\"197.0\" y=\"91.0\" text-anchor=\"end\" font-size=\"12\">r1</text>"));
  // Row labels that are too long keep their beginning, while column labels keep their end.
  EXPECT_TRUE(has(body, ">row num...</text>"));
  EXPECT_TRUE(has(body, "<text class=\"ovp-lt\" x=\"307.0\" y=\"277.0\" text-anchor=\"middle\" font-size=\"12\">"
                        "..mn-two</text>"));
  EXPECT_EQ(count(body, "class=\"ovp-ht\""), 8u);
  EXPECT_TRUE(testing::renders(body));
}

TEST(HeatCells, LargeAndOneRowMatrices) {
  std::vector<std::vector<double>> big(20, std::vector<double>(20, 1.0));
  std::vector<std::string> labels;
  for (int i = 0; i < 20; ++i) labels.push_back("label" + std::to_string(i));
  const std::string body = heat_cells(big, labels, labels, "Grid");
  EXPECT_TRUE(body.starts_with("<text class=\"ovp-mt\" x=\"96\" y=\"20\">Grid</text>"));
  EXPECT_EQ(count(body, "class=\"ovp-ht\""), 0u);
  EXPECT_TRUE(has(body, "width=\"11.7\" height=\"11.7\" fill-opacity=\"0.90\""));
  // Ten row labels and ten column labels; the skipped ones are those with an odd index, such as
  // label1.
  EXPECT_EQ(count(body, "class=\"ovp-lt\""), 20u);  // every second row and column label
  EXPECT_TRUE(has(body, "font-size=\"8\">..0</text>"));
  EXPECT_TRUE(has(body, "text-anchor=\"end\" font-size=\"8\">label0</text>"));
  EXPECT_FALSE(has(body, ">label1</text>"));

  const std::string row = heat_cells({{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}}, {}, {}, "");
  EXPECT_EQ(count(row, "class=\"ovp-ht\""), 12u);
  // The font size is written as the full double, unlike the coordinates, which are rounded to one
  // decimal.
  EXPECT_TRUE(has(row, "font-size=\"10.506666666666668\""));
  EXPECT_FALSE(has(row, "ovp-lt"));
  EXPECT_TRUE(testing::renders(row));

  // With all values zero there is no magnitude to divide by; the cells must fall back to the
  // lowest opacity instead of NaN. Zero counts as positive for the class.
  const std::string zeros = heat_cells({{0, 0}, {0, 0}}, {}, {}, "");
  EXPECT_EQ(count(zeros, "class=\"ovp-hp\""), 4u);
  EXPECT_EQ(count(zeros, "fill-opacity=\"0.12\""), 4u);
}

}  // namespace
}  // namespace ov::fig
