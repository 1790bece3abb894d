/*
 * Checks the bar chart that puts answers of one unit next to each other. The tests build outputs
 * with numeric, wrap them with context_of and call values_side_by_side with the least number of
 * bars they accept. The function picks the unit with the most usable numbers, and returns nothing
 * when that group is smaller than asked. The last test compares single_series_bars with the
 * bar_chart call it must be equal to.
 */
#include "engine/figures/side_by_side.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/figures/occurrences.h"
#include "tests/engine/figures/render_check.h"

namespace ov::fig {
namespace {

using testing::count;
using testing::has;

// The value is kept as its text and not as a double, so a case can carry a number such as 1e999
// that no double holds.
OutputEntry numeric(std::string symbol, std::string unit, std::string meaning, std::string value) {
  return OutputEntry{std::move(symbol), std::move(unit), std::move(meaning), Json::number_text(std::move(value))};
}

// The headline is the same whatever the outputs are, so expectations must not depend on it.
FigureContext context_of(std::vector<OutputEntry> outputs) {
  FigureContext c;
  c.outputs = std::move(outputs);
  c.headline = "E = 2.5 eV";
  return c;
}

TEST(ValuesSideBySide, WorkedExample) {
  const FigureContext c = context_of({numeric("E", "eV", "photon energy", "2.5"),
                                      numeric("p", "kg m/s", "momentum", "1.3e-27"),
                                      numeric("W", "eV", "work function", "4.1")});
  // eV has two answers, E and W, against one for kg m/s, so p is left out although it stands
  // between them.
  const auto f = values_side_by_side(c, 2);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->title, "The computed values side by side");
  EXPECT_EQ(f->caption,
            "Every answer of one unit for your inputs: E (photon energy) = 2.5; W (work function) = 4.1.");
  EXPECT_TRUE(has(f->body, "Value (eV)"));
  EXPECT_TRUE(has(f->body, ">E<"));
  EXPECT_TRUE(has(f->body, ">W<"));
  EXPECT_FALSE(has(f->body, ">p<"));
  EXPECT_TRUE(testing::renders(f->body));
}

TEST(ValuesSideBySide, FirstUnitWinsATie) {
  const FigureContext c = context_of({numeric("a", "m", "", "1"), numeric("b", "s", "", "2"),
                                      numeric("c", "m", "", "3"), numeric("d", "s", "", "4")});
  const auto f = values_side_by_side(c, 2);
  ASSERT_TRUE(f);
  // m and s have two answers each and m comes first. An empty meaning is replaced by the symbol,
  // hence "a (a)".
  EXPECT_EQ(f->caption, "Every answer of one unit for your inputs: a (a) = 1; c (c) = 3.");
  EXPECT_TRUE(has(f->body, "Value (m)"));
}

TEST(ValuesSideBySide, LeastCount) {
  const FigureContext c = context_of({OutputEntry{"ok", "", "", Json::boolean(true)},
                                      numeric("K", "J", "kinetic energy", "3"), numeric("v", "m/s", "speed", "2"),
                                      numeric("big", "J", "", "1e999")});
  // J seems to have two answers, but 1e999 overflows a double to infinity and does not count, and
  // neither does the boolean. That leaves one bar for J and one for m/s.
  EXPECT_FALSE(values_side_by_side(c, 2));
  // With a least count of 1 the tie goes to J, the first unit, and the title names the single
  // value by its meaning.
  const auto f = values_side_by_side(c, 1);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->title, "The computed kinetic energy");
  EXPECT_EQ(f->caption, "The answer for your inputs: K (kinetic energy) = 3.");
  EXPECT_TRUE(testing::renders(f->body));
  EXPECT_FALSE(values_side_by_side(context_of({OutputEntry{"ok", "", "", Json::boolean(true)}}), 1));
}

TEST(ValuesSideBySide, AtMostTwelveBarsAndLongSymbols) {
  std::vector<OutputEntry> outputs;
  for (int i = 0; i < 15; ++i) outputs.push_back(numeric("x" + std::to_string(i), "1", "", std::to_string(i + 1)));
  const auto f = values_side_by_side(context_of(outputs), 2);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->title, "The computed values side by side");
  // Each bar adds one " = " to the caption, so this counts the bars: x0 to x11 with the values 1
  // to 12.
  EXPECT_EQ(count(f->caption, " = "), 12u);
  EXPECT_TRUE(has(f->caption, "x11 (x11) = 12."));
  EXPECT_FALSE(has(f->caption, "x12"));
  // The unit "1" marks a pure number and is not written on the axis.
  EXPECT_TRUE(has(f->body, ">Value<"));
  EXPECT_TRUE(testing::renders(f->body));

  const std::string symbol(20, 'q');
  const auto g = values_side_by_side(context_of({numeric(symbol, "", "", "1"), numeric("b", "", "", "2")}), 2);
  ASSERT_TRUE(g);
  // The label under the bar is cut to nine letters and three dots, twelve characters in all, while
  // the caption keeps the whole symbol.
  EXPECT_TRUE(has(g->body, ">" + std::string(9, 'q') + "...<"));
  EXPECT_TRUE(has(g->caption, symbol + " (" + symbol + ") = 1"));
}

TEST(SingleSeriesBars, HighlightOnlyWhenGiven) {
  // The missing third value keeps its label, so labels and values stay the same length.
  const BarSeries series{"", {1.0, 2.0, std::nullopt}};
  const std::vector<std::string> labels{"a", "b", "c"};
  const std::string plain = single_series_bars(labels, series, std::nullopt, "Choice", "Value", "");
  EXPECT_EQ(plain, bar_chart(labels, {series}, {}, "Choice", "Value", ""));
  const std::string marked = single_series_bars(labels, series, 1, "Choice", "Value", "");
  EXPECT_EQ(marked, bar_chart(labels, {series}, {1}, "Choice", "Value", ""));
  EXPECT_NE(plain, marked);
  EXPECT_TRUE(testing::renders(marked));
}

}  // namespace
}  // namespace ov::fig
