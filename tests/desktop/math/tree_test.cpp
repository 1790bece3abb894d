/*
 * Runs a table of small JSON trees through check_math_node and compares the message it returns
 * with the expected one, no message meaning that the tree passes. The trees are kept as text and
 * parsed first, so a row has to be valid JSON even when it is a malformed formula. Together the
 * rows also settle which fault is reported when a tree could have several.
 */
#include "desktop/math/tree.h"

#include <gtest/gtest.h>

namespace {

// Uses EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value.
// After a failed parse the caller gets a default Json instead of a dereferenced empty value, and
// the test carries on.
ov::Json J(std::string_view text) {
  ov::JsonParse p = ov::parse_json(text);
  EXPECT_TRUE(p.ok()) << text;
  return p.ok() ? *p.value : ov::Json();
}

struct Case {
  const char* tree;
  const char* message;  // null: the tree is well formed
};

// Argument counts in the messages leave out the tag. Surplus arguments pass for some nodes, such
// as a 7 after "i" or a 42 after the matrix delimiters. Matrix cells are checked before
// delimiters: a bad cell beside the delimiter 1 gives "i: text", while an empty row there gives
// "m: text".
TEST(CheckMathNode, ValidationMessages) {
  const Case cases[] = {
      {"5", "not a node: 5"},
      {"[]", "not a node: []"},
      {"[1, 2]", "not a node: [1,2]"},
      {"\"x\"", "not a node: \"x\""},
      {"null", "not a node: null"},
      {"[\"i\"]", "i: text"},
      {"[\"i\", 3]", "i: text"},
      {"[\"i\", \"x\", 7]", nullptr},
      {"[\"k\", null]", "k: text"},
      {"[\"t\", \"each \"]", nullptr},
      {"[\"g\"]", "g: row"},
      {"[\"g\", \"x\"]", "g: row"},
      {"[\"g\", []]", nullptr},
      {"[\"g\", [[\"i\"]]]", "i: text"},
      {"[\"g\", [[\"i\"], [\"n\"]]]", "i: text"},
      {"[\"g\", [[\"n\", \"1\"], 7]]", "not a node: 7"},
      {"[\"s\"]", "s: em"},
      {"[\"s\", \"1\"]", "s: em"},
      {"[\"s\", 0.17]", nullptr},
      {"[\"s\", 0]", nullptr},
      {"[\"s\", 1e400]", "s: em"},
      {"[\"s\", -1e400]", "s: em"},
      {"[\"^\", [\"i\", \"x\"]]", "unknown node ^ with 1 arguments"},
      {"[\"^\", [\"i\", \"x\"], [\"n\", \"2\"]]", nullptr},
      {"[\"_\", [\"i\", \"x\"], [\"n\", \"2\"], [\"n\", \"3\"]]", "unknown node _ with 3 arguments"},
      {"[\"^_\", [\"i\", \"x\"], [\"n\", \"2\"]]", "unknown node ^_ with 2 arguments"},
      {"[\"^_\", [\"i\", \"x\"], [\"n\", \"2\"], [\"r\"]]", "r: text"},
      {"[\"f\", [\"n\", \"1\"]]", "unknown node f with 1 arguments"},
      {"[\"f\", [\"n\", \"1\"], [\"n\", \"2\"], \"x\"]", nullptr},
      {"[\"f\", [\"n\", \"1\"], [\"o\"]]", "o: text"},
      {"[\"q\"]", "unknown node q with 0 arguments"},
      {"[\"q\", [\"i\", \"x\"], [\"p\"]]", "p: text"},
      {"[\"a\", 3, [\"i\", \"x\"]]", "a: text"},
      {"[\"a\", \"hat\"]", "unknown node a with 1 arguments"},
      {"[\"d\", \"(\", 1, [\"i\", \"x\"]]", "d: text"},
      {"[\"d\", \"(\", \")\", [\"i\", \"x\"]]", nullptr},
      {"[\"L\", \"∑\", null, null]", nullptr},
      {"[\"L\", 5, null, null]", "L: text"},
      {"[\"L\", \"∑\", [\"i\"], null]", "i: text"},
      {"[\"L\", \"∑\", null, 4]", "not a node: 4"},
      {"[\"m\", [[[\"n\", \"1\"]]], \"(\", \")\"]", nullptr},
      {"[\"m\", [[[\"n\", \"1\"]]]]", "unknown node m with 1 arguments"},
      {"[\"m\", \"x\", \"(\", \")\"]", "m: rows"},
      {"[\"m\", [\"x\"], \"(\", \")\"]", "m: row"},
      {"[\"m\", [[]], 1, \")\"]", "m: text"},
      {"[\"m\", [[[\"i\"]]], 1, \")\"]", "i: text"},
      {"[\"m\", [[]], \"\", \"\", 42]", nullptr},
      {"[\"x\", 1]", "unknown node x with 1 arguments"},
      {"[\"l\", \"lim\", null, null]", "unknown node l with 3 arguments"},
      {"[\"G\", []]", "unknown node G with 1 arguments"},
  };
  for (const Case& c : cases) {
    std::optional<std::string> got = tamsel::math::check_math_node(J(c.tree));
    // The text "(passes)" matches no expected message, so a tree that wrongly passes fails with a
    // readable result.
    if (c.message == nullptr)
      EXPECT_FALSE(got) << c.tree << " -> " << got.value_or("");
    else
      EXPECT_EQ(got.value_or("(passes)"), c.message) << c.tree;
  }
}

}  // namespace
