/*
 * Checks the text handling behind the logic figures: reading and rewriting lists of truth values,
 * and finding and replacing the variables of a formula. In both halves a scan first yields entries
 * with their positions in the text, and a second function uses these positions to replace only the
 * values or names, leaving the rest as written. The positions therefore hold only for the very
 * text that was scanned. A text that does not qualify gives an empty result.
 */
#include "engine/figures/logic.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ov::fig {
namespace {

std::vector<std::string> names_of(const std::vector<AssignmentEntry>& entries) {
  std::vector<std::string> out;
  for (const auto& e : entries) out.push_back(e.name);
  return out;
}

using Names = std::vector<std::string>;

// Names are case-sensitive, so a and A are two entries, and separators may lead or trail. An
// underscore may start a name right after a value: "A=1_b=0" reads as A and _b.
TEST(AssignmentList, Accepted) {
  const struct {
    std::string text;
    Names names;
  } cases[] = {
      {"A=1, B=0", {"A", "B"}},
      {"a : true ; b:F", {"a", "b"}},
      {"A = 1\tB = 0", {"A", "B"}},
      {"A=1_b=0", {"A", "_b"}},
      {"A=1,", {"A"}},
      {" ,;x=TRUE", {"x"}},
      {"a=1 b=0 c=1 d=0 e=1 f=0", {"a", "b", "c", "d", "e", "f"}},
      {"a=1, A=0", {"a", "A"}},
  };
  for (const auto& c : cases) {
    const auto entries = read_assignment_list(c.text);
    ASSERT_TRUE(entries) << c.text;
    EXPECT_EQ(names_of(*entries), c.names) << c.text;
  }
}

// One bad entry refuses the whole list, as do a repeated name, a seventh entry or a list with
// separators alone. Unlike the underscore case above, "A=1B=0" is not split.
TEST(AssignmentList, Rejected) {
  const std::string rejected[] = {
      "", "A=1, A=0", "a=1 b=0 c=1 d=0 e=1 f=0 g=1", "A=2", "A=yes", "A=", "A", "1=A", "A==1", "A=1.",
      "A=1B=0", ",;", "A=1\vB=0", "A=\xC3\xA9", std::string(401, ' ') + "A=1",
  };
  for (const auto& t : rejected) EXPECT_FALSE(read_assignment_list(t)) << t;
  // 397 spaces and the three characters of "A=1" make 400, the longest list accepted.
  std::string exactly = std::string(397, ' ') + "A=1";
  ASSERT_EQ(exactly.size(), 400u);
  EXPECT_TRUE(read_assignment_list(exactly));
}

TEST(AssignmentList, ValueSpansAndTruth) {
  const std::string text = "A = true, B:0";
  const auto entries = read_assignment_list(text);
  ASSERT_TRUE(entries);
  // The end is one past the last character: "true" fills positions 4 to 7, so its span is 4 to 8.
  EXPECT_EQ(text.substr((*entries)[0].value_start, (*entries)[0].value_end - (*entries)[0].value_start), "true");
  EXPECT_EQ(text.substr((*entries)[1].value_start, (*entries)[1].value_end - (*entries)[1].value_start), "0");
  for (const char* t : {"true", "TRUE", "t", "T", "1"}) EXPECT_TRUE(assignment_value(t)) << t;
  for (const char* f : {"false", "False", "f", "F", "0"}) EXPECT_FALSE(assignment_value(f)) << f;
}

// A new value copies the style of the old one: digit, single letter or word, with its capitals.
// Mixed capitals such as fALSE have no style to copy and become lower case.
TEST(AssignmentList, RewriteKeepsTheWrittenForm) {
  const struct {
    std::string text;
    bool value;
    std::string out;
  } cases[] = {
      {"A=1, B=True, C=f", false, "A=0, B=False, C=f"},
      {"A=1, B=True, C=f", true, "A=1, B=True, C=t"},
      {"X=TRUE", false, "X=FALSE"},
      {"x=T", false, "x=F"},
      {"x=t", true, "x=t"},
      {"x=fALSE", true, "x=true"},
      {"  p : 0 ;", true, "  p : 1 ;"},
  };
  for (const auto& c : cases) {
    const auto entries = read_assignment_list(c.text);
    ASSERT_TRUE(entries) << c.text;
    EXPECT_EQ(rewrite_assignment(c.text, *entries, std::vector<bool>(entries->size(), c.value)), c.out) << c.text;
  }
  const std::string text = "a=1 b=1";
  // The values are matched to the entries by position, not by name.
  EXPECT_EQ(rewrite_assignment(text, *read_assignment_list(text), {true, false}), "a=1 b=0");
}

// The scan looks at tokens, not grammar, so the unfinished "((a &" passes. Variables come out once
// each in character order, which puts x10 before x2, while occurrences count repeats; constants
// count as neither.
TEST(Formula, Accepted) {
  const struct {
    std::string text;
    Names variables;
    std::size_t occurrences;
  } cases[] = {
      {"(p and q) or not r", {"p", "q", "r"}, 3},
      {"p \u2227 \u00acq", {"p", "q"}, 2},
      {"p->q", {"p", "q"}, 2},
      {"p => q <-> r <=> s", {"p", "q", "r", "s"}, 4},
      {"p & 1", {"p"}, 1},
      {"A or a", {"A", "a"}, 2},
      {"x2 | x10 | x2", {"x10", "x2"}, 3},
      {"((a &", {"a"}, 1},
      {"a AND True\u3000XOR t", {"a", "t"}, 2},
      {"1_a & b", {"_a", "b"}, 2},
      {"p\u2192q\u2194r\u21d2s\u21d4t\u2228u\u2295v", {"p", "q", "r", "s", "t", "u"}, 0},
  };
  for (const auto& c : cases) {
    const auto scan = scan_formula(c.text);
    // A count of 0 marks a text that must be refused; the names in its row are not compared.
    if (c.occurrences == 0) {
      EXPECT_FALSE(scan) << c.text;  // seven variables
      continue;
    }
    ASSERT_TRUE(scan) << c.text;
    EXPECT_EQ(scan->variables, c.variables) << c.text;
    EXPECT_EQ(scan->occurrences.size(), c.occurrences) << c.text;
  }
}

// A formula needs both a variable and an operator, so "p" and "true" fail, and a single unknown
// token refuses the whole text.
TEST(Formula, Rejected) {
  const std::string rejected[] = {
      "p", "true", "(p)", "p q", "p & 10", "p & 0.5", "p + q", "p, q", "p -q", "p < q", "p = q",
      "p & 2", "p & \u00e9", "p &\x01q", "a&b&c&d&e&f&g", "", "p & 1a", "p & q >",
  };
  for (const auto& t : rejected) EXPECT_FALSE(scan_formula(t)) << t;
  std::string at_limit = "p &" + std::string(397, ' ');
  EXPECT_TRUE(scan_formula(at_limit));
  EXPECT_FALSE(scan_formula(at_limit + " "));
}

TEST(Formula, OccurrenceSpansAndSubstitution) {
  const std::string text = "a & !b | a";
  const auto scan = scan_formula(text);
  ASSERT_TRUE(scan);
  ASSERT_EQ(scan->occurrences.size(), 3u);
  EXPECT_EQ(scan->occurrences[1].start, 5u);
  EXPECT_EQ(scan->occurrences[1].end, 6u);
  EXPECT_EQ(scan->occurrences[1].name, "b");
  auto value = [](std::string_view name) { return name == "a"; };
  EXPECT_EQ(substitute_variables(text, scan->occurrences, value, "1", "0"), "1 & !0 | 1");
  EXPECT_EQ(substitute_variables(text, scan->occurrences, value, "true", "false"), "true & !false | true");
  // The operators here take two and three bytes in UTF-8, so this fails if the spans and the
  // replacement disagree on how to count positions.
  const std::string uni = "\u00acx\u2227y";
  const auto s2 = scan_formula(uni);
  ASSERT_TRUE(s2);
  EXPECT_EQ(substitute_variables(uni, s2->occurrences, value, "1", "0"), "\u00ac0\u22270");
}

}  // namespace
}  // namespace ov::fig
