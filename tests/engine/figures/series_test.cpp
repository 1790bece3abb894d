/*
 * Checks which figure a set of list outputs turns into: curves against a position-like list, bars
 * per entry for a short list, or a line for a long one. Each test builds its outputs in a
 * HandContext, passes the context to series_figure and looks for exact pieces of the returned
 * title, caption and SVG body. The helpers make long lists and count marks in the body. Companions
 * tests one level lower, calling answer_series and companion_series to see which lists may share a
 * chart.
 */
#include "engine/figures/series.h"

#include <gtest/gtest.h>

#include <iterator>
#include <regex>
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

// Vertical grey lines that start off the plot frame's left edge: the stems.
std::size_t stem_count(const std::string& body) {
  // The back reference \1 demands equal x1 and x2, and the circle must follow at once, which keeps
  // plain grid lines out of the count. The re delimiter is needed because the pattern itself
  // contains a bracket followed by a quote, which would end an ordinary raw string.
  static const std::regex stem(R"re(<line class="ovp-g" x1="([0-9.]+)" y1="[0-9.]+" x2="\1" y2="[0-9.]+"/><circle)re");
  return static_cast<std::size_t>(std::distance(std::sregex_iterator(body.begin(), body.end(), stem), std::sregex_iterator()));
}

// "[f(1), f(2), ..., f(n)]"
template <class F>
std::string list_of(int n, F f) {
  // f must return a std::string, since the separator in front of it is a plain C string. With n =
  // 3 and whole the result is "[1, 2, 3]"; with n = 0 it is "[]".
  std::string text = "[";
  for (int i = 1; i <= n; ++i) text += (i > 1 ? ", " : "") + f(i);
  return text + "]";
}
std::string whole(int i) { return std::to_string(i); }
// Halves keep a list from being whole-numbered, so it cannot pass as a companion of a
// whole-numbered x list and is plotted against it instead.
std::string halves(int i) { return std::to_string(i) + ".5"; }

// Both axes are padded by 6 percent of their span: x runs 0..3, so 0.18 is added at each end, and
// y runs from zero to 0.8, so 0.048 is added. Zero belongs to the y range because the stems stand
// on it.
TEST(Series, AgainstForm) {
  HandContext h;
  h.output("x", "[0, 1, 2, 3]", "m", "position").output("psi", "[0.5, 0.8, 0.8, 0.5]", "", "wave function");
  const auto f = series_figure(h.context());
  ASSERT_TRUE(f);
  EXPECT_EQ(f->title, "Wave function against position");
  EXPECT_EQ(f->caption, "The computed psi plotted against x (4 points, from your inputs).");
  // x -0.18..3.18 and y -0.048..0.848 on the plot area: zero at y 265.5.
  EXPECT_TRUE(has(f->body, "<line class=\"ovp-g\" x1=\"117.9\" y1=\"265.5\" x2=\"117.9\" y2=\"134.9\"/>"
                           "<circle class=\"ovp-d\" cx=\"117.9\" cy=\"134.9\" r=\"3.5\"/>"));
  // The last point, x = 3 and psi = 0.5. The plot area starts at 96 and is 408 wide, so cx is 96 +
  // 3.18 / 3.36 * 408 = 482.1.
  EXPECT_TRUE(has(f->body, "cx=\"482.1\" cy=\"134.9\""));
  EXPECT_EQ(stem_count(f->body), 4u);
  EXPECT_EQ(count(f->body, "<circle class=\"ovp-d\""), 4u);
  EXPECT_EQ(count(f->body, "<path class=\"ovp-c\""), 1u);
  EXPECT_FALSE(has(f->body, "<rect class=\"ovp-b\""));  // no legend
  EXPECT_TRUE(has(f->body, ">Position (m)<"));
  EXPECT_TRUE(testing::renders(f->body));
}

// Three points are one too few for a plot against x, so the first list is drawn as bars. psi has
// another unit than x and is left out.
TEST(Series, ShortListsGiveEntries) {
  HandContext h;
  h.output("x", "[0, 1, 2]", "m", "position").output("psi", "[0.5, 0.8, 0.5]", "", "wave function");
  const auto f = series_figure(h.context());
  ASSERT_TRUE(f);
  EXPECT_EQ(f->title, "The computed position");
  EXPECT_EQ(f->caption, "Every entry of x as computed for your inputs (3 entries: 0, 1, 2).");
  EXPECT_EQ(count(f->body, "<rect class=\"ovp-b\""), 3u);
  // Entries are numbered from 1, so the values 0, 1, 2 stand over the labels 1, 2, 3.
  for (const char* label : {">1</text>", ">2</text>", ">3</text>", ">Entry<"}) EXPECT_TRUE(has(f->body, label));
  EXPECT_TRUE(testing::renders(f->body));
}

TEST(Series, GroupOfCompanions) {
  HandContext h;
  h.output("n", "[1, 2, 3, 4]").output("E", "[1, 4, 9, 16]");
  const auto f = series_figure(h.context());
  ASSERT_TRUE(f);
  // With more than one list in the chart the title names symbols, and the caption spells out the
  // values of the first list alone.
  EXPECT_EQ(f->title, "The computed n, E");
  EXPECT_EQ(f->caption, "Every entry of n, E as computed for your inputs (4 entries, n first: 1, 2, 3, 4).");
  EXPECT_TRUE(has(f->body, ">Value<"));
  EXPECT_EQ(count(f->body, "<rect class=\"ovp-b2\""), 5u);  // four bars and the legend's key
  EXPECT_TRUE(testing::renders(f->body));

  HandContext units;
  units.output("E1", "[1, 2]", "eV").output("E2", "[3, 4]", "eV");
  EXPECT_TRUE(has(series_figure(units.context())->body, ">Value (eV)<"));
}

// Shared text must be long enough: psi at either end will do, but the single E of E_n and E_m will
// not. ab and cd pass with nothing in common, while ψ1 and ψ2, also two characters but three bytes
// each, do not.
TEST(Series, Companions) {
  struct Case {
    const char* a;
    const char* b;
    bool resembles;
  } cases[] = {
      {"E_n", "E_m", false}, {"E_up", "E_down", false}, {"psi_a", "psi_b", true},
      {"a_psi", "b_psi", true}, {"ab", "cd", true},     {"ab", "abc", false},
      {"E_n", "E_n", true},    {"ψψ_a", "ψψ_b", true}, {"ψ_a", "ψ_b", false},    {"ψ1", "ψ2", false},  // ψ is two bytes
  };
  for (const Case& c : cases) {
    HandContext h;
    h.output(c.a, "[1, 2]").output(c.b, "[3, 4]");
    const std::vector<OutputEntry>& outputs = h.context().outputs;
    const std::vector<Series> series = answer_series(outputs);
    ASSERT_EQ(series.size(), 2u);
    // The group includes the series it was asked for, so a size of 1 means that no companion was
    // found.
    EXPECT_EQ(companion_series(series, series[0]).size(), c.resembles ? 2u : 1u) << c.a << " " << c.b;
  }
  HandContext other;
  other.output("psi_a", "[1, 2]", "m").output("psi_b", "[1, 2]", "s").output("psi_c", "[1, 2, 3]", "m")
      .output("psi_d", "[1.5, 2]", "m").output("psi_e", "[5, 6]", "m").output("psi_f", "[7, 8]", "m")
      .output("psi_g", "[9, 10]", "m");
  const std::vector<Series> series = answer_series(other.context().outputs);
  // The group points into series, which must stay alive and unchanged while the group is read.
  // Here psi_b fails on its unit, psi_c on its length and psi_d on 1.5 not being whole; psi_g
  // would fit but comes fourth.
  const std::vector<const Series*> group = companion_series(series, series[0]);
  ASSERT_EQ(group.size(), 3u);  // unit, length and wholeness must agree; at most three
  EXPECT_EQ(group[1]->entry->symbol, "psi_e");
  EXPECT_EQ(group[2]->entry->symbol, "psi_f");
}

TEST(Series, CaptionValuesAndLabels) {
  HandContext nine;
  nine.output("n", list_of(9, whole));
  // The caption spells out eight values at most; the dots appear from the ninth entry on.
  EXPECT_TRUE(series_figure(nine.context())->caption.ends_with("(9 entries: 1, 2, 3, 4, 5, 6, 7, 8, ...)."));
  HandContext eight;
  eight.output("n", list_of(8, whole));
  EXPECT_TRUE(series_figure(eight.context())->caption.ends_with("(8 entries: 1, 2, 3, 4, 5, 6, 7, 8)."));

  HandContext labelled;
  labelled.output("names", R"(["abcdefghijkl", "abcdefghij"])").output("n", "[3, 4]");
  const auto f = series_figure(labelled.context());
  ASSERT_TRUE(f);
  // A twelve-letter label is cut to seven letters and three dots, ten characters in all, and a
  // label of exactly ten stays whole. The labels come from the text list that goes with the
  // numbers.
  EXPECT_TRUE(has(f->body, ">abcdefg...<"));
  EXPECT_TRUE(has(f->body, ">abcdefghij<"));
  EXPECT_TRUE(testing::renders(f->body));
}

TEST(Series, BarsOrLines) {
  HandContext forty;
  forty.output("n", list_of(40, whole));
  const auto bars = series_figure(forty.context());
  ASSERT_TRUE(bars);
  EXPECT_EQ(count(bars->body, "<rect class=\"ovp-b\""), 40u);

  // One entry more than the 40 that still get bars.
  HandContext forty_one;
  forty_one.output("n", list_of(41, whole));
  const auto lines = series_figure(forty_one.context());
  ASSERT_TRUE(lines);
  EXPECT_FALSE(has(lines->body, "<rect class=\"ovp-b\""));
  EXPECT_TRUE(has(lines->body, "<path class=\"ovp-c\""));
  EXPECT_TRUE(testing::renders(lines->body));
}

TEST(Series, StemsDotsAndFourCandidates) {
  HandContext stems;
  stems.output("x", list_of(41, whole)).output("y", list_of(41, halves));
  const auto f41 = series_figure(stems.context());
  ASSERT_TRUE(f41);
  EXPECT_EQ(count(f41->body, "<circle class=\"ovp-d\""), 41u);
  // With 41 points the dots remain but the stems are dropped.
  EXPECT_EQ(stem_count(f41->body), 0u);
  EXPECT_EQ(f41->caption, "The computed y plotted against x (41 points, from your inputs).");

  HandContext dots;
  dots.output("x", list_of(250, whole)).output("y", list_of(250, halves));
  // Dots stop at 200, though the list has 250 points.
  EXPECT_EQ(count(series_figure(dots.context())->body, "<circle class=\"ovp-d\""), 200u);

  HandContext four;
  four.output("x", "[1, 2, 3, 4]");
  for (const char* y : {"a", "b", "c", "d"}) four.output(y, "[0.5, 1, 1, 1]");
  const auto f = series_figure(four.context());
  ASSERT_TRUE(f);
  EXPECT_EQ(f->caption, "The computed a and b and c plotted against x (4 points, from your inputs).");
  EXPECT_EQ(f->title, "Value against X");
  // The closing quote is part of the search text, so ovp-c does not also match ovp-c2 and ovp-c3.
  for (const char* css : {"ovp-c\"", "ovp-c2\"", "ovp-c3\""}) EXPECT_EQ(count(f->body, css), 1u) << css;
  for (const char* css : {"<circle class=\"ovp-d\"", "<circle class=\"ovp-d2\"", "<circle class=\"ovp-d3\""})
    EXPECT_EQ(count(f->body, css), 4u) << css;
  EXPECT_EQ(count(f->body, "<rect class=\"ovp-b"), 3u);  // the legend
  // Three curves are the most that one plot takes, so the fourth candidate is missing from the
  // caption and the legend alike.
  EXPECT_FALSE(has(f->body, ">d<"));
  EXPECT_TRUE(testing::renders(f->body));
}

TEST(Series, NotSeries) {
  // One usable list would be enough for a figure, so each output must fail by itself: 401 entries
  // are too many, one entry is too few, text has no numbers to draw and 3 is no list.
  HandContext h;
  h.output("big", list_of(401, whole)).output("one", "[2]").output("text", R"(["a", "b"])").output("v", "3");
  EXPECT_FALSE(series_figure(h.context()));
}

}  // namespace
}  // namespace ov::fig
