/*
 * Checks how a matrix in the answer becomes a grid of shaded cells. json_number_matrix turns a
 * JSON value into rows of numbers or refuses it as a whole, and output_matrix_figure picks the
 * output to draw. The figure is stricter than the reader: it also passes over single cells and
 * some outputs by name.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/figures/kinds.h"
#include "engine/figures/plane.h"
#include "tests/engine/figures/hand_context.h"
#include "tests/engine/figures/occurrences.h"
#include "tests/engine/figures/render_check.h"

namespace ov::fig {
namespace {

using testing::HandContext;
using testing::json_of;
using testing::has;

TEST(JsonNumberMatrix, Shapes) {
  using Rows = std::vector<std::vector<double>>;
  EXPECT_EQ(json_number_matrix(json_of("[[1, 2], [3, 4.5]]")), (Rows{{1, 2}, {3, 4.5}}));
  EXPECT_EQ(json_number_matrix(json_of("[[7]]")), (Rows{{7}}));
  // Rows must be of equal length and not empty, and their entries finite numbers; 1e999 overflows
  // a double.
  const char* refused[] = {"[]", "[[]]", "[[1, 2], [3]]", "[[1], [2, 3]]", "[[1, \"2\"]]", "[[1, 1e999]]",
                           "[1, 2]", "{\"a\": [1]}", "[[1], 2]"};
  for (const char* text : refused) EXPECT_FALSE(json_number_matrix(json_of(text))) << text;

  // The outer bracket is left open so that the same text can be closed at 40 rows, which is the
  // limit, or take a 41st.
  std::string rows40 = "[[1]";
  for (int i = 1; i < 40; ++i) rows40 += ", [1]";
  EXPECT_TRUE(json_number_matrix(json_of(rows40 + "]")));
  EXPECT_FALSE(json_number_matrix(json_of(rows40 + ", [1]]")));
  std::string cols41 = "[[0";
  for (int i = 1; i < 41; ++i) cols41 += ", 0";
  EXPECT_FALSE(json_number_matrix(json_of(cols41 + "]]")));
}

TEST(OutputMatrix, DensityMatrix) {
  HandContext h;
  h.output("rho", "[[0.5, 0.5], [0.5, 0.5]]", "", "Density matrix");
  const auto f = output_matrix_figure(h.context());
  ASSERT_TRUE(f);
  EXPECT_EQ(f->title, "The computed density matrix (2 x 2)");
  EXPECT_EQ(f->caption, "Each cell is one entry of rho for your inputs (row by row; shade by size and sign).");
  EXPECT_TRUE(has(f->body, "class=\"ovp-hp\""));
  EXPECT_TRUE(has(f->body, ">0.5</text>"));
  EXPECT_TRUE(testing::renders(f->body));
}

TEST(OutputMatrix, EntriesPassedOver) {
  std::string rows41 = "[[1, 2]";
  for (int i = 1; i < 41; ++i) rows41 += ", [1, 2]";
  HandContext h;
  h.output("edges", "[[1, 2], [3, 4]]")
      .output("ragged", "[[1, 2], [3]]")
      .output("tall", rows41 + "]")
      .output("single", "[[5]]")
      .output("T", "[[1, 2, 3]]");
  // T is the last output and the only one left; a single row is enough as long as it has more than
  // one cell.
  const auto f = output_matrix_figure(h.context());
  ASSERT_TRUE(f);
  EXPECT_EQ(f->title, "The computed T (1 x 3)");  // no meaning: the symbol
  EXPECT_TRUE(testing::renders(f->body));

  HandContext none;
  // These weights form a proper 2 x 2 matrix, so it is the name that keeps them from being drawn.
  none.output("my_edge_weights", "[[1, 2], [3, 4]]").output("single", "[[5]]");
  EXPECT_FALSE(output_matrix_figure(none.context()));
}

}  // namespace
}  // namespace ov::fig
