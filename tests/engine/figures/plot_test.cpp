/*
 * Checks the shared drawing helpers for plots: ticks and positions of an AxisScale, the frame with
 * its labels, the headline, the legend and the path of a curve. The helpers append SVG text to a
 * string, so the cases compare either the exact text or boxes measured back from it. An AxisScale
 * holds the value range, the pixel range and a flag for logarithmic scaling, and the numbers
 * 96..504 and 278..44 used throughout are the frame's edges. Pixel y grows downwards, which is why
 * y scales run from 278 to 44.
 */
#include "engine/figures/plot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <regex>
#include <string>
#include <vector>

#include "engine/base/num.h"
#include "engine/figures/measure.h"
#include "tests/engine/figures/render_check.h"
#include "tests/engine/figures/text_boxes.h"

namespace ov::fig {
namespace {

// Formatting to four digits hides rounding noise in the tick values, so the tables below can be
// written as plain labels.
std::vector<std::string> tick_labels(const AxisScale& s) {
  std::vector<std::string> out;
  for (double t : axis_ticks(s)) out.push_back(format_number(t, 4));
  return out;
}

using Labels = std::vector<std::string>;

// A logarithmic scale with no power of ten inside falls back to one tick at the geometric mean:
// for 2..8 that is sqrt(16) = 4. Wide ranges skip decades evenly, every third one over the twelve
// decades of 1e-3..1e9 and every second one over the six of 1..1e6.
TEST(AxisTicks, LinearAndLogarithmic) {
  const struct {
    double lo, hi;
    bool log;
    Labels labels;
  } cases[] = {
      {0, 1, false, {"0", "0.2", "0.4", "0.6", "0.8", "1"}},
      {0.5, 9.5, false, {"2", "4", "6", "8"}},
      {-0.3, 0.3, false, {"-0.2", "-0.1", "0", "0.1", "0.2", "0.3"}},
      {0, 7, false, {"0", "1", "2", "3", "4", "5", "6", "7"}},
      {3, 3, false, {"3"}},
      {2, 8, true, {"4"}},
      {2, 50, true, {"10"}},
      {1e-3, 1e9, true, {"0.001", "1", "1000", "1e+06", "1e+09"}},
      {1, 1e6, true, {"1", "100", "1e+04", "1e+06"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(tick_labels(AxisScale{c.lo, c.hi, 96, 504, c.log}), c.labels) << c.lo << ".." << c.hi;
  }
}

// Multiples of 0.1 are not exact in doubles, so a middle tick could come out as a tiny number or
// as -0 and be labelled "-0" or with an exponent. The tick must be a true positive zero.
TEST(AxisTicks, ZeroTickIsExactlyZero) {
  const std::vector<double> ticks = axis_ticks(AxisScale{-0.3, 0.3, 96, 504, false});
  ASSERT_EQ(ticks.size(), 6u);
  EXPECT_EQ(ticks[2], 0.0);
  EXPECT_FALSE(std::signbit(ticks[2]));
  EXPECT_GT(ticks[5], 0.3);  // taken through the tolerance
}

// A tick loop that adds a step may never end when the range is infinite or NaN, or when the step
// is smaller than the gap between neighbouring doubles, as near 1e300. These cases require a short
// list, and a logarithmic scale starting at 0, whose logarithm is not finite, gives a single tick.
TEST(AxisTicks, BoundedForDegenerateScales) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(axis_ticks(AxisScale{0, inf, 0, 1, false}).size(), 1u);
  EXPECT_EQ(axis_ticks(AxisScale{nan, 1, 0, 1, false}).size(), 1u);
  EXPECT_LE(axis_ticks(AxisScale{1e300, 1e300 * (1 + 1e-15), 0, 1, false}).size(), 12u);
  EXPECT_EQ(axis_ticks(AxisScale{0, 10, 0, 1, true}).size(), 1u);
}

// The mapping is linear between the two pixel ends: 3 on 0..2 gives 278 - 3 * 117 = -73. On the
// logarithmic scale 10 is halfway between 1 and 100, thus (96 + 504) / 2 = 300.
TEST(AxisScale, Positions) {
  const AxisScale y{0, 2, 278, 44, false};
  EXPECT_EQ(y.position(0), 278);
  EXPECT_EQ(y.position(1), 161);
  EXPECT_EQ(y.position(3), -73);  // not clamped
  const AxisScale x{1, 100, 96, 504, true};
  EXPECT_DOUBLE_EQ(x.position(10), 300);
}

// Either scale may be absent, which drops its grid and ticks but keeps the frame. Labels are
// centred on the frame, at x = 300 and y = 161, and markup characters in them are escaped. An
// empty label or headline writes no element at all.
TEST(DrawAxes, NoScaleStillWritesFrameLabelsHeadline) {
  std::string body;
  draw_axes(body, std::nullopt, std::nullopt, "Mass & more", "Energy", "E = 2 J");
  EXPECT_EQ(body,
            "<rect class=\"ovp-f\" x=\"96\" y=\"44\" width=\"408\" height=\"234\"/>"
            "<text class=\"ovp-l\" x=\"300.0\" y=\"326\" text-anchor=\"middle\">Mass &amp; more</text>"
            "<text class=\"ovp-l\" transform=\"translate(16,161.0) rotate(-90)\" text-anchor=\"middle\">Energy</text>"
            "<text class=\"ovp-mt\" x=\"96\" y=\"20\">E = 2 J</text>");
  std::string empty;
  draw_axes(empty, std::nullopt, std::nullopt, "", "", "");
  EXPECT_EQ(empty, "<rect class=\"ovp-f\" x=\"96\" y=\"44\" width=\"408\" height=\"234\"/>");
}

// Each tick writes its grid line and then its label, and 0.2 lies at 96 + 0.2 * 408 = 177.6. The
// frame comes last because SVG paints in document order, so it covers the ends of the grid lines.
TEST(DrawAxes, GridAndTickLabels) {
  std::string body;
  draw_axes(body, AxisScale{0, 1, 96, 504, false}, AxisScale{0, 2, 278, 44, false}, "", "", "");
  EXPECT_TRUE(body.starts_with(
      "<line class=\"ovp-g\" x1=\"96.0\" y1=\"44\" x2=\"96.0\" y2=\"278\"/>"
      "<text class=\"ovp-t\" x=\"96.0\" y=\"298\" text-anchor=\"middle\">0</text>"
      "<line class=\"ovp-g\" x1=\"177.6\" y1=\"44\" x2=\"177.6\" y2=\"278\"/>"
      "<text class=\"ovp-t\" x=\"177.6\" y=\"298\" text-anchor=\"middle\">0.2</text>"));
  EXPECT_NE(body.find("<line class=\"ovp-g\" x1=\"96\" y1=\"161.0\" x2=\"504\" y2=\"161.0\"/>"
                      "<text class=\"ovp-t\" x=\"90\" y=\"166.0\" text-anchor=\"end\">1</text>"),
            std::string::npos);
  EXPECT_TRUE(body.ends_with("<rect class=\"ovp-f\" x=\"96\" y=\"44\" width=\"408\" height=\"234\"/>"));
  EXPECT_TRUE(testing::renders(body));
}

// The x tick labels drawn: their boxes, left to right, and the positions of
// the grid lines.
struct XLabels {
  // Boxes can be fewer than grid lines, since thinning drops labels but no lines.
  std::vector<testing::TextBox> boxes;
  std::vector<double> grid;
};

// No y scale is passed, so every grid line and every tick label found in the body belongs to the x
// axis.
XLabels x_labels(const AxisScale& x) {
  std::string body;
  draw_axes(body, x, std::nullopt, "", "", "");
  XLabels out;
  for (testing::TextBox& box : testing::text_boxes(body))
    if (box.css_class == "ovp-t") out.boxes.push_back(std::move(box));
  static const std::regex kGrid(R"re(<line class="ovp-g" x1="([-0-9.]+)")re");
  for (auto it = std::sregex_iterator(body.begin(), body.end(), kGrid); it != std::sregex_iterator(); ++it)
    out.grid.push_back(testing::number_of((*it)[1]));
  return out;
}

// Tick labels too close to be read apart are thinned evenly: every k-th
// tick is labelled, k the least that leaves each label a blank of its font
// clear of the next ("1.2e-30" and "1.4e-30" of a mass axis ran together as
// "1.2e-301.4e-30"); every tick keeps its grid line, and a label at the
// right end, moved in to stay on the figure, is one of those kept or left
// out with them.
TEST(DrawAxes, TickLabelsStandApart) {
  // The least gap demanded between labels is the width of a space in the tick label style,
  // measured with the same text_width as other labels.
  const double blank = text_width(" ", class_style("ovp-t"));
  std::size_t thinned = 0;
  // Eight starts and thirteen spans, 0.9 growing by 1.37 up to about 39, cover short labels, long
  // ones with exponents and negative ones.
  for (const double lo : {0.0, 2e-19, 4.55e-31, 5e-31, 1.0, 0.37, -3.3e-9, 123.0}) {
    for (double span = 0.9; span < 40; span *= 1.37) {
      // The span is relative to the start, so that tiny starts such as 4.55e-31 get ranges of
      // their own size; a start of 0 has no size and takes 1.
      const double unit = lo == 0 ? 1 : std::fabs(lo);
      const AxisScale x{lo, lo + span * unit, 96, 504, false};
      const std::vector<double> ticks = axis_ticks(x);
      const XLabels drawn = x_labels(x);
      ASSERT_EQ(drawn.grid.size(), ticks.size());
      // This is ticks divided by labels, rounded up: 7 ticks and 4 labels give (7 + 4 - 1) / 4 =
      // 2, so label i belongs to tick 2i.
      ASSERT_FALSE(drawn.boxes.empty());
      // Every k-th tick from the first, k the same throughout.
      const std::size_t k = (ticks.size() + drawn.boxes.size() - 1) / drawn.boxes.size();
      if (k > 1) ++thinned;
      for (std::size_t i = 0; i < drawn.boxes.size(); ++i)
        EXPECT_EQ(drawn.boxes[i].text, format_number(ticks[i * k], 4)) << lo << " + " << span;
      // Coordinates are written with one decimal, so each of the two edges may be off by 0.05; the
      // 0.1 allows for that.
      for (std::size_t i = 0; i + 1 < drawn.boxes.size(); ++i)
        EXPECT_GE(drawn.boxes[i + 1].left - drawn.boxes[i].right, blank - 0.1)
            << drawn.boxes[i].text << " " << drawn.boxes[i + 1].text << " (" << lo << " + " << span << ")";
      for (const testing::TextBox& box : drawn.boxes) {
        EXPECT_GE(box.left, 0) << box.text;
        EXPECT_LE(box.right, 520) << box.text;
      }
    }
  }
  // Guards the loop itself: if no axis had been thinned, the checks above would have shown nothing
  // about thinning.
  EXPECT_GT(thinned, 0u);

  // A mass sweep: 6e-31 ... 1.8e-30, every other one labelled.
  const XLabels mass = x_labels(AxisScale{5e-31, 1.8e-30, 96, 504, false});
  std::vector<std::string> texts;
  for (const testing::TextBox& box : mass.boxes) texts.push_back(box.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"6e-31", "1e-30", "1.4e-30", "1.8e-30"}));
  EXPECT_EQ(mass.grid.size(), 7u);
  // An energy axis whose last label is moved in: thinned, it has room.
  const XLabels energy = x_labels(AxisScale{2e-19, 1.4e-18, 96, 504, false});
  EXPECT_EQ(energy.boxes.back().text, "1.4e-18");
  EXPECT_EQ(energy.grid.back(), 504.0);
  // Labels with room keep their places, the last one moved in.
  EXPECT_EQ(x_labels(AxisScale{0, 1, 96, 504, false}).boxes.size(), 6u);
}

// Shortening has two stages: first the text in parentheses is dropped, apart from a unit at the
// end, and only text that is still too long is cut at a word.
TEST(DrawAxes, LongLabelsFitTheirRoom) {
  const TextStyle label = class_style("ovp-l");
  // A meaning in parentheses goes first; the unit stays.
  std::string speed;
  draw_axes(speed, std::nullopt, std::nullopt, "Speed (may be written as a fraction of c, e.g. 0.8 c) (m/s)",
            "Lorentz factor", "");
  EXPECT_NE(speed.find(">Speed (m/s)</text>"), std::string::npos) << speed;
  EXPECT_NE(speed.find(">Lorentz factor</text>"), std::string::npos);
  // Longer text ends at a word with an ellipsis, within the room.
  std::string body;
  const std::string words = "Kinetic energy of the incident particle on the low side of the step and beyond it";
  draw_axes(body, std::nullopt, std::nullopt, words, words, "");
  // The x label is written before the y label, so the first ellipsis ends the x label and the next
  // one the y label. Searching back for '>' finds where each text begins.
  const std::size_t x_end = body.find("\u2026</text>");
  ASSERT_NE(x_end, std::string::npos) << body;
  const std::size_t x_start = body.rfind('>', x_end) + 1;
  const std::string x_label = body.substr(x_start, x_end - x_start);
  // The added space proves that the cut is at the end of a word: a cut inside "Kinetic" would not
  // be followed by a space in the original words.
  EXPECT_TRUE(words.starts_with(x_label + " ")) << x_label;
  EXPECT_LE(text_width(x_label + "\u2026", label), kXLabelWidth);
  const std::size_t y_end = body.find("\u2026</text>", x_end + 1);
  ASSERT_NE(y_end, std::string::npos);
  const std::string y_label = body.substr(body.rfind('>', y_end) + 1, y_end - body.rfind('>', y_end) - 1);
  EXPECT_TRUE(words.starts_with(y_label + " ")) << y_label;
  EXPECT_LE(text_width(y_label + "\u2026", label), kYLabelWidth);
  // The y label runs along the frame's height, which is shorter than its width, so the same words
  // must be cut earlier.
  EXPECT_LT(y_label.size(), x_label.size());
}

// Items are separated by semicolons. When the whole line is too long, items are dropped from the
// end and an ellipsis stands for them, so that no number is cut in the middle; a line that fits is
// returned unchanged.
TEST(DrawHeadline, WholeItemsFirst) {
  std::string body;
  draw_headline(body, "lambda_prime_pm = 73.43 pm;  lambda_prime = 7.343e-11 m;  shift = 2.426 pm");
  EXPECT_EQ(body, "<text class=\"ovp-mt\" x=\"96\" y=\"20\">lambda_prime_pm = 73.43 pm; \u2026</text>");
  EXPECT_EQ(fit_headline("E = 2 J"), "E = 2 J");
}

// The legend's entries take the width of their own texts, 16 for the swatch
// and 12 between entries.
TEST(DrawLegend, RightAlignedLastFourLabelled) {
  const TextStyle lt = class_style("ovp-lt");
  std::string one;
  const std::vector<Box> rows = draw_legend(one, {{"a<b", "ovp-b"}});
  // The entry ends at the frame's right edge, 504. The width is measured on "a<b" as it is read,
  // not on the escaped "a&lt;b" that is written.
  const double x = 504 - 16 - text_width("a<b", lt);
  EXPECT_EQ(one, "<rect class=\"ovp-b\" x=\"" + dec1(x) + "\" y=\"28\" width=\"12\" height=\"10\"/>" +
                     "<text class=\"ovp-lt\" x=\"" + dec1(x + 16) + "\" y=\"37\">a&lt;b</text>");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_DOUBLE_EQ(rows[0].left, x);
  EXPECT_DOUBLE_EQ(rows[0].right, 504);

  // With six series only the last four get an entry. The leftmost of these, s3, starts four entry
  // widths and three gaps of 12 before the edge, hence the 36.
  std::string body;
  draw_legend(body, {{"s1", "ovp-b"}, {"s2", "ovp-b2"}, {"s3", "ovp-b3"}, {"s4", "ovp-b4"},
                     {"s5", "ovp-b"}, {"s6", "ovp-b2"}});
  EXPECT_EQ(body.find(">s1<"), std::string::npos);
  EXPECT_EQ(body.find(">s2<"), std::string::npos);
  const double s = 16 + text_width("s6", lt);  // every label as wide
  EXPECT_NE(body.find("<rect class=\"ovp-b2\" x=\"" + dec1(504 - s) + "\""), std::string::npos);  // s6 rightmost
  EXPECT_NE(body.find("<rect class=\"ovp-b3\" x=\"" + dec1(504 - 4 * s - 36) + "\""), std::string::npos);

  // An empty label means no entry and leaves no hole. Entries are written from the right, so b
  // comes before a in the text although it stands to the right of a.
  std::string gap;
  draw_legend(gap, {{"a", "ovp-b"}, {"", "ovp-b2"}, {"b", "ovp-b3"}});
  EXPECT_EQ(gap.find("ovp-b2"), std::string::npos);
  EXPECT_LT(gap.find(">b<"), gap.find(">a<"));
}

// Entries that do not fit beside each other go on in a row below, each row
// right-aligned; no two entries cover each other.
TEST(DrawLegend, RowsOfTheirOwnWidths) {
  std::string body;
  const std::vector<Box> rows =
      draw_legend(body, {{"the first energy of the well", "ovp-b"}, {"the second energy of the well", "ovp-b2"},
                         {"the third energy of the well", "ovp-b3"}, {"the fourth energy of the well", "ovp-b4"}});
  // One box is returned for each row, for callers that have to keep clear of the legend. The
  // second row lies 16 lower: swatches go from y = 28 to 44 and text from 37 to 53.
  ASSERT_GE(rows.size(), 2u);
  EXPECT_NE(body.find("y=\"44\" width=\"12\""), std::string::npos) << body;
  EXPECT_NE(body.find("y=\"53\">"), std::string::npos);
  for (const Box& r : rows) {
    EXPECT_GE(r.left, kPlotLeft);
    EXPECT_LE(r.right, kPlotRight);
  }
  // Each pair is compared once, swatches included, since a text may also run into the swatch of
  // the entry beside it.
  const auto boxes = testing::text_and_swatch_boxes(testing::document_of(body));
  for (std::size_t i = 0; i < boxes.size(); ++i)
    for (std::size_t j = i + 1; j < boxes.size(); ++j)
      EXPECT_FALSE(boxes[i].overlaps(boxes[j])) << boxes[i].text << " / " << boxes[j].text;
}

// "M" starts a new piece and "L" joins to the point before. A missing point ends the piece, so the
// next one starts with "M", and a list with no points gives an empty path.
TEST(PathData, LinesGapsAndPoles) {
  const AxisScale x{0, 2, 96, 504, false};
  const AxisScale y{0, 2, 278, 44, false};
  const std::vector<PlotPoint> three{XY{0, 0}, XY{1, 1}, XY{2, 2}};
  EXPECT_EQ(path_data(three, x, y), "M96.0,278.0 L300.0,161.0 L504.0,44.0");

  const std::vector<PlotPoint> gap{XY{1, 0.5}, std::nullopt, XY{2, 0.6}};
  EXPECT_EQ(path_data(gap, x, y), "M300.0,219.5 M504.0,207.8");
  EXPECT_EQ(path_data(std::vector<PlotPoint>{std::nullopt}, x, y), "");
  EXPECT_EQ(path_data({}, x, y), "");

  // Going from 90 to -90 crosses 180 of the 200 units shown and is taken as a pole, so the pieces
  // are not joined; a near-vertical stroke would look like part of the curve. The step from 90 to
  // 10 in the next case is joined.
  const AxisScale wide{-100, 100, 278, 44, false};
  const std::vector<PlotPoint> pole{XY{0, 90}, XY{1, -90}, XY{2, -80}};
  EXPECT_EQ(path_data(pole, x, wide), "M96.0,55.7 M300.0,266.3 L504.0,254.6");
  const std::vector<PlotPoint> smooth{XY{0, 90}, XY{1, 10}};
  EXPECT_EQ(path_data(smooth, x, wide), "M96.0,55.7 L300.0,149.3");

  // A NaN acts like a missing point and must not reach the text, where it would make the path data
  // invalid.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<PlotPoint> bad{XY{0, 1}, XY{1, nan}, XY{2, 1}};
  EXPECT_EQ(path_data(bad, x, y), "M96.0,161.0 M504.0,161.0");
}

// Zero and negative values have no logarithm, in x as in y. Both bad points here break the line
// after the first point, and the curve goes on from (10, 10).
TEST(PathData, LogarithmicScalesSkipNonPositiveValues) {
  const AxisScale x{1, 100, 96, 504, true};
  const AxisScale y{1, 100, 278, 44, true};
  const std::vector<PlotPoint> pts{XY{1, 1}, XY{0, 5}, XY{10, -1}, XY{10, 10}, XY{100, 100}};
  EXPECT_EQ(path_data(pts, x, y), "M96.0,278.0 M300.0,161.0 L504.0,44.0");
}

}  // namespace
}  // namespace ov::fig
