/*
 * Checks how the sweep of an entered input is laid out: the range around its value, the sample
 * points inside it, the thinning of a long list and the texts that name the input and its outputs.
 * The cases build a SweepCandidate through one helper from a small Shape, then compare ranges and
 * lists with numbers worked out by hand. Flags, step, bounds and fixed samples each change the
 * result, so a table row sets just the fields that matter to it. No state is shared between the
 * tests.
 */
#include "engine/figures/sweep.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace ov::fig {
namespace {

// Stands for an unusable bound or sample. As a bound it must change nothing, and in a fixed list
// it must be dropped.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Plain aggregate, so that a table row can use designated initialisers and leave the rest at their
// defaults. These initialisers must follow the declaration order, so moving a field breaks rows
// that name several. An empty optional means no step or no bound.
struct Shape {
  double value = 0;
  bool integer = false;
  bool symmetric = false;
  bool logarithmic = false;
  std::optional<double> step{};
  std::optional<double> lower{};
  std::optional<double> upper{};
};

// Gives each candidate the symbol "x"; the tests of texts overwrite it along with the fields that
// Shape lacks.
SweepCandidate candidate(const Shape& s) {
  SweepCandidate c;
  c.symbol = "x";
  c.value = s.value;
  c.integer = s.integer;
  c.symmetric = s.symmetric;
  c.logarithmic = s.logarithmic;
  c.step = s.step;
  c.lower = s.lower;
  c.upper = s.upper;
  return c;
}

// A real value reaches 0.75 of itself to each side: 2 gives 2 - 1.5 = 0.5 and 2 + 1.5 = 3.5. A
// symmetric one reaches twice its size, so -1 gives -3 and 1, and a step of 0.5 reaches eight
// steps, so 5 gives 1 and 9. Zero has no size to scale by and takes a fixed span. A bound that
// would empty the range does not do so: an upper bound of 0.2 below the low end 0.5 gives 0.5 to
// 1.5.
TEST(SweepRange, Table) {
  struct Case {
    const char* what;
    Shape shape;
    double lo, hi;
  };
  const Case cases[] = {
      {"real 2", {.value = 2}, 0.5, 3.5},
      {"real -2", {.value = -2}, -3.5, -0.5},
      {"real 0", {.value = 0}, -1, 1},
      {"lower bound", {.value = 2, .lower = 1.0}, 1, 3.5},
      {"upper bound below lo", {.value = 2, .upper = 0.2}, 0.5, 1.5},
      {"integer 0", {.value = 0, .integer = true}, 0, 4},
      {"integer 12", {.value = 12, .integer = true}, -8, 32},
      {"integer 12 from 1", {.value = 12, .integer = true, .lower = 1.0}, 1, 32},
      {"integer 3", {.value = 3, .integer = true}, 0, 7},
      {"integer 9", {.value = 9, .integer = true}, 2, 16},
      {"integer -5", {.value = -5, .integer = true}, -9, -1},
      {"integer 3 from 1", {.value = 3, .integer = true, .lower = 1.0}, 1, 7},
      {"integer empty", {.value = 3, .integer = true, .upper = -2.0}, 0, 4},
      {"logarithmic 3", {.value = 3, .logarithmic = true}, 0.3, 30},
      {"logarithmic 0", {.value = 0, .logarithmic = true}, -1, 1},
      {"symmetric -1", {.value = -1, .symmetric = true}, -3, 1},
      {"symmetric 0", {.value = 0, .symmetric = true}, -3, 3},
      {"step", {.value = 5, .step = 0.5}, 1, 9},
      {"NaN bounds", {.value = 2, .lower = kNaN, .upper = kNaN}, 0.5, 3.5},
  };
  for (const Case& c : cases) {
    const auto [lo, hi] = sweep_range(candidate(c.shape));
    EXPECT_DOUBLE_EQ(lo, c.lo) << c.what;
    EXPECT_DOUBLE_EQ(hi, c.hi) << c.what;
  }
}

// The count is a target, not an exact length. Four linear points from 0.5 to 3.5 miss the entered
// 2, which is put in as a fifth, and a step with count 1 still gets one neighbour on each side.
TEST(SweepValues, Table) {
  struct Case {
    const char* what;
    SweepCandidate candidate;
    std::size_t count;
    std::vector<double> values;
  };
  // The list already holds the entered 1, so it keeps its own order 3, 1 once the NaN is gone.
  // With 2 entered, the value is added and the result is in ascending order.
  SweepCandidate fixed1 = candidate({.value = 1});
  fixed1.fixed_samples = {3, kNaN, 1};
  SweepCandidate fixed2 = fixed1;
  fixed2.value = 2;
  const Case cases[] = {
      {"logarithmic", candidate({.value = 3, .logarithmic = true}), 3, {0.3, 3, 30}},
      {"logarithmic 0 is linear", candidate({.value = 0, .logarithmic = true}), 3, {-1, 0, 1}},
      {"step", candidate({.value = 5, .step = 0.5}), 9, {3, 3.5, 4, 4.5, 5, 5.5, 6, 6.5, 7}},
      {"step, one sample", candidate({.value = 5, .step = 1.0}), 1, {4, 5, 6}},
      {"linear 3", candidate({.value = 2}), 3, {0.5, 2, 3.5}},
      {"linear 4, value added", candidate({.value = 2}), 4, {0.5, 1.5, 2, 2.5, 3.5}},
      {"integer 0..7", candidate({.value = 3, .integer = true}), 3, {0, 3, 6}},
      {"fixed holding the value", fixed1, 9, {3, 1}},
      {"fixed, value added", fixed2, 9, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    const std::vector<double> got = sweep_values(c.candidate, c.count);
    // The size must match before the loop, since the loop indexes the expected list by the length
    // of the actual one.
    ASSERT_EQ(got.size(), c.values.size()) << c.what;
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.values[i], 1e-12) << c.what << " " << i;
  }
}

TEST(SweepValues, BoundsOfTheLists) {
  SweepCandidate many = candidate({.value = 1});
  // Equal samples are not merged, so the cap of 64 is reached with copies of 0.5.
  many.fixed_samples.assign(100, 0.5);
  many.fixed_samples.push_back(std::numeric_limits<double>::infinity());
  EXPECT_EQ(sweep_values(many, 9).size(), 65u);  // 64 fixed values and the entered one
  // Eight steps to each side of 0 and the value itself make 17, however many more the count asks
  // for.
  EXPECT_EQ(sweep_values(candidate({.value = 0, .step = 1.0}), 41).size(), 17u);
  // An integer range wider than the count is spaced out: 0..40 with d = 5.
  const std::vector<double> spread = sweep_values(candidate({.value = 20, .integer = true}), 9);
  EXPECT_EQ(spread.front(), 0);
  EXPECT_EQ(spread[1], 5);
  EXPECT_EQ(spread.back(), 40);
}

TEST(SweepValues, HugeValuesGiveNoCrashAndSortNaNLast) {
  // 1e308 + 2e308 overflows: the list holds infinities and a NaN (0 x inf).
  const std::vector<double> got = sweep_values(candidate({.value = 1e308, .symmetric = true}), 5);
  // Calling back() on an empty vector is undefined, so this check has to stop the test.
  ASSERT_FALSE(got.empty());
  EXPECT_TRUE(std::isnan(got.back()));
  // Plain less-than gives no consistent order once a NaN is present, hence the comparator that
  // places it last.
  EXPECT_TRUE(std::is_sorted(got.begin(), got.end(), ascending_nan_last));
}

// Ten values thinned to four take every third index, 0, 3, 6 and 9, so first and last both stay. A
// list no longer than the limit comes back whole.
TEST(ThinValues, EvenlyWithBothEnds) {
  std::vector<double> ten;
  for (int i = 0; i < 10; ++i) ten.push_back(i);
  EXPECT_EQ(thin_values(ten, 4), (std::vector<double>{0, 3, 6, 9}));
  EXPECT_EQ(thin_values({1, 2, 3}, 4), (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(thin_values(ten, 2), (std::vector<double>{0, 9}));
}

TEST(SweepTexts, ReferencesAndAxisLabels) {
  SweepCandidate matrix = candidate({.value = 1});
  matrix.symbol = "A";
  // Entries are stored row by row and counted from 0, while the reference counts from 1: entry 4
  // in rows of 3 is row 1, column 1, written as [2,2].
  matrix.entry = 4;
  matrix.row_length = 3;
  EXPECT_EQ(sweep_reference(matrix), "A[2,2]");
  SweepCandidate vec = candidate({.value = 1});
  vec.symbol = "E";
  vec.entry = 0;
  EXPECT_EQ(sweep_reference(vec), "E[1]");
  SweepCandidate text = candidate({.value = 4});
  text.symbol = "f";
  text.text_form = TextForm{"CH4", 2, 3};
  EXPECT_EQ(sweep_reference(text), "the number in f");
  EXPECT_EQ(sweep_reference(candidate({.value = 1})), "x");

  SweepCandidate width = candidate({.value = 1});
  width.label = "barrier width";
  width.display_unit = "nm";
  EXPECT_EQ(sweep_axis_label(width), "Barrier width (nm)");
  // The unit "1" marks a pure number and, like an empty unit, adds no parenthesis.
  width.display_unit = "1";
  EXPECT_EQ(sweep_axis_label(width), "Barrier width");
  width.display_unit = "";
  EXPECT_EQ(sweep_axis_label(width), "Barrier width");
  // Whole, with its notes: the axis fits the label to its room.
  width.label = std::string(60, 'a');
  EXPECT_EQ(sweep_axis_label(width), "A" + std::string(59, 'a'));
  width.label = "speed (may be written as a fraction of c)";
  width.display_unit = "m/s";
  EXPECT_EQ(sweep_axis_label(width), "Speed (may be written as a fraction of c) (m/s)");
  // A meaning that already ends with its unit names it once.
  width.label = "applied electric field (V/m)";
  width.display_unit = "V/m";
  EXPECT_EQ(sweep_axis_label(width), "Applied electric field (V/m)");
}

// The first entry of a name wins, so the later "ok" is ignored. An empty meaning or an unknown
// name falls back to the name itself, whereas the text value has no fallback and stays empty
// without a matching output.
TEST(SweepTexts, OutputMeaningAndTextValue) {
  const std::vector<OutputEntry> entries{{"ok", "", "whether it fits", Json::boolean(true)},
                                         {"s", "", "", Json::string("stable")},
                                         {"ok", "", "shadowed", Json::boolean(false)}};
  EXPECT_EQ(output_meaning(entries, "ok"), "whether it fits");
  EXPECT_EQ(output_meaning(entries, "s"), "s");
  EXPECT_EQ(output_meaning(entries, "q"), "q");
  SweepCandidate c = candidate({.value = 1});
  EXPECT_FALSE(text_output_value(entries, c));
  c.category_output = "ok";
  EXPECT_EQ(text_output_value(entries, c), "yes");
  c.category_output = "q";
  EXPECT_FALSE(text_output_value(entries, c));
}

}  // namespace
}  // namespace ov::fig
