/*
 * Checks the drawing of truth tables and Karnaugh maps as SVG text, apart from any solving. Rows
 * are numbered by reading the variables as binary digits, the first one highest, and a cell's
 * place in the table or map follows from that number. Each cell says whether it was computed and
 * what it holds, which decides its fill and text. The tests compare exact coordinates or count
 * class names, so a change of layout or styling shows up here.
 */
#include "engine/figures/truth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tests/engine/figures/occurrences.h"
#include "tests/engine/figures/render_check.h"

namespace ov::fig {
namespace {

using testing::count;

// Writes the bits from the second argument, exclusive, down to the third, inclusive, with leading
// zeros: 26 is 11010, and its bits 4 and 3 give "11". An empty span gives an empty text.
TEST(BitText, HighToLow) {
  EXPECT_EQ(bit_text(0b11010, 5, 0), "11010");
  EXPECT_EQ(bit_text(0b11010, 5, 3), "11");
  EXPECT_EQ(bit_text(2, 3, 0), "010");
  EXPECT_EQ(bit_text(5, 0, 0), "");
}

// The smallest table, compared whole so that the order of the elements is fixed too. Three lines
// of 24 from y = 148 hold the header and two rows. Row 0 is computed and nonzero, so it is filled
// and bold; row 1 was not computed and shows a dash whatever value it carries. The ring around row
// 1 comes last, on top of the rest, and reaches 2 beyond the table on each side.
TEST(TruthTable, OneVariableOneColumnWhole) {
  const std::string body =
      draw_truth_table({"A"}, {TruthColumn{"out", {{true, 1}, {false, 0}}}}, std::size_t{1}, "");
  EXPECT_EQ(body,
            "<text class=\"ovp-bt\" x=\"224.0\" y=\"165.3\" text-anchor=\"middle\" font-size=\"14\">A</text>"
            "<text class=\"ovp-bt\" x=\"296.0\" y=\"165.3\" text-anchor=\"middle\" font-size=\"14\">out</text>"
            "<line class=\"ovp-g\" x1=\"260.0\" y1=\"148.0\" x2=\"260.0\" y2=\"220.0\"/>"
            "<line class=\"ovp-g\" x1=\"188.0\" y1=\"172.0\" x2=\"332.0\" y2=\"172.0\"/>"
            "<text class=\"ovp-t\" x=\"224.0\" y=\"189.3\" text-anchor=\"middle\" font-size=\"14\">0</text>"
            "<rect class=\"ovp-b\" x=\"263.0\" y=\"173.0\" width=\"66.0\" height=\"22.0\"/>"
            "<text class=\"ovp-bt\" x=\"296.0\" y=\"189.3\" text-anchor=\"middle\" font-size=\"14\">1</text>"
            "<text class=\"ovp-t\" x=\"224.0\" y=\"213.3\" text-anchor=\"middle\" font-size=\"14\">1</text>"
            "<text class=\"ovp-t\" x=\"296.0\" y=\"213.3\" text-anchor=\"middle\" font-size=\"14\">-</text>"
            "<rect class=\"ovp-k\" x=\"186.0\" y=\"196.0\" width=\"148.0\" height=\"24.0\"/>");
  EXPECT_TRUE(testing::renders(body));
}

// The room for a header depends on the column width. Eight columns share 440, which gives 55 each
// and room for 8 characters: "column12" just fits and "column123" is cut to "colum...".
TEST(TruthTable, HeadersShortenedToTheCellWidth) {
  const std::string one = draw_truth_table({"Alphabetical"}, {TruthColumn{"c", {}}}, std::nullopt, "");
  EXPECT_NE(one.find(">Alphabe...</text>"), std::string::npos);  // 10 characters at width 72
  const std::vector<std::string> vars{"a", "b", "c", "d"};
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::vector<TruthColumn> cols;
  for (const char* name : {"column1", "column12", "column123", "<&>"}) {
    cols.push_back(TruthColumn{name, std::vector<TruthCell>(16, TruthCell{true, 0})});
  }
  cols[0].cells[3] = {true, -2.5};
  // NaN is not zero, so this cell is filled like a true one and shows its value.
  cols[0].cells[4] = {true, nan};
  cols[0].cells[5] = {false, 1};
  // The number of rows follows from the variables, four of them giving 16, and not from the length
  // of a column.
  cols[1].cells.resize(10);  // rows 10..15 show "-"
  const std::string body = draw_truth_table(vars, cols, std::nullopt, "head & line");
  EXPECT_TRUE(body.starts_with("<text class=\"ovp-mt\" x=\"96\" y=\"20\">head &amp; line</text>"));
  // Seventeen lines, the header and 16 rows, share a height of 300, and the font is 0.72 of the
  // line height: 300 / 17 x 0.72 = 12.7058...
  EXPECT_NE(body.find("font-size=\"12.705882352941178\">a</text>"), std::string::npos);
  EXPECT_NE(body.find(">column1</text>"), std::string::npos);
  EXPECT_NE(body.find(">column12</text>"), std::string::npos);
  EXPECT_NE(body.find(">colum...</text>"), std::string::npos);
  EXPECT_NE(body.find(">&lt;&amp;&gt;</text>"), std::string::npos);
  EXPECT_NE(body.find(">-2.5</text>"), std::string::npos);
  EXPECT_NE(body.find(">nan</text>"), std::string::npos);
  EXPECT_EQ(count(body, ">-</text>"), 7u);  // one cell not computed, six rows missing
  // The closing quote in the search text keeps out longer class names such as ovp-bt.
  EXPECT_EQ(count(body, "class=\"ovp-b\""), 2u);  // -2.5 and NaN
  EXPECT_EQ(count(body, "ovp-k"), 0u);
  // Top y0 = 34, header baseline 34 + 0.72 h.
  EXPECT_NE(body.find("<line class=\"ovp-g\" x1=\"40.0\" y1=\"51.6\" x2=\"480.0\" y2=\"51.6\"/>"), std::string::npos);
  EXPECT_TRUE(testing::renders(body));
}

// Two variables label the rows and three the columns. In Gray code neighbouring labels differ in
// one bit, so cells side by side differ in one variable. Each cell holds its own row number, which
// makes a misplaced cell visible in the drawing.
TEST(KarnaughMap, FiveVariables) {
  const std::vector<std::string> vars{"a", "b", "c", "d", "e"};
  std::vector<TruthCell> cells(32);
  for (std::size_t i = 0; i < 32; ++i) cells[i] = {true, static_cast<double>(i)};
  cells[7].computed = false;
  const std::string body = draw_karnaugh_map(vars, cells, std::size_t{26}, "");
  // Column labels in Gray code, centred in cells of 47.5 from x0 = 120.
  const char* labels[] = {"000", "001", "011", "010", "110", "111", "101", "100"};
  // The eight labels are joined and searched for as one text, so they must follow each other
  // directly and in this order.
  std::string expected;
  for (int c = 0; c < 8; ++c) {
    expected += "<text class=\"ovp-lt\" x=\"" + dec1((c + 0.5) * 47.5 + 120) +
                "\" y=\"68.0\" text-anchor=\"middle\">" + labels[c] + "</text>";
  }
  EXPECT_NE(body.find(expected), std::string::npos);
  EXPECT_TRUE(body.starts_with("<text class=\"ovp-l\" x=\"310.0\" y=\"48\" text-anchor=\"middle\">c d e</text>"
                               "<text class=\"ovp-l\" x=\"80.0\" y=\"68.0\" text-anchor=\"end\">a b</text>"));
  for (const char* row : {">00<", ">01<", ">11<", ">10<"}) EXPECT_NE(body.find(row), std::string::npos);
  // Row label 11 is row k = 2 (top 169), column label 010 is column c = 3 (x 262.5): row 26.
  EXPECT_NE(body.find("<rect class=\"ovp-b\" x=\"262.5\" y=\"169.0\" width=\"45.5\" height=\"45.5\"/>"
                      "<text class=\"ovp-bt\" x=\"285.2\" y=\"197.7\" text-anchor=\"middle\" font-size=\"14\">26</text>"
                      "<rect class=\"ovp-k\" x=\"260.5\" y=\"167.0\" width=\"49.5\" height=\"49.5\"/>"),
            std::string::npos);
  EXPECT_EQ(count(body, "class=\"ovp-f\""), 1u);  // row 7 was not computed
  // A computed zero has a class of its own and is not confused with a cell that was never
  // computed.
  EXPECT_EQ(count(body, "class=\"ovp-b4\""), 1u);  // row 0 holds 0
  EXPECT_TRUE(testing::renders(body));
}

// Six variables split three and three into 64 cells, so the spacing drops from 47.5 to 30 and the
// font to 12. The column supplies ten cells and the other 54 are drawn as empty frames.
TEST(KarnaughMap, SixVariablesAndShortColumn) {
  const std::vector<std::string> vars{"a", "b", "c", "d", "e", "f"};
  const std::string body = draw_karnaugh_map(vars, std::vector<TruthCell>(10, TruthCell{true, 1}), std::nullopt, "");
  EXPECT_NE(body.find("<text class=\"ovp-l\" x=\"310.0\" y=\"48\" text-anchor=\"middle\">d e f</text>"),
            std::string::npos);
  EXPECT_NE(body.find("<rect class=\"ovp-b\" x=\"190.0\" y=\"74.0\" width=\"28.0\" height=\"28.0\"/>"),
            std::string::npos);
  EXPECT_NE(body.find("font-size=\"12\""), std::string::npos);
  EXPECT_EQ(count(body, "class=\"ovp-f\""), 54u);  // cells beyond the column are empty frames
  EXPECT_EQ(count(body, "ovp-k"), 0u);
  // An empty heading leaves out its text element altogether.
  EXPECT_EQ(body.find("ovp-mt"), std::string::npos);
  EXPECT_TRUE(testing::renders(body));
}

}  // namespace
}  // namespace ov::fig
