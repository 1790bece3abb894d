/*
 * Checks letter_shift_figure, which pairs the letters of a text input with those of a text output
 * and draws a bar for how far each one moved. shift_of builds the context for one such pair, and
 * texts_of reads the drawn labels and numbers back out of the SVG body. The last test fills its
 * contexts by hand to show which inputs and outputs are passed over.
 */
#include <gtest/gtest.h>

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

// The texts of the elements of one class, in order.
std::vector<std::string> texts_of(const std::string& body, const std::string& css) {
  std::vector<std::string> out;
  // The closing quote is part of the search, so asking for one class does not also find a longer
  // class name that begins with it.
  const std::string open = "<text class=\"" + css + "\"";
  for (std::size_t p = body.find(open); p != std::string::npos; p = body.find(open, p + 1)) {
    const std::size_t start = body.find('>', p) + 1;
    out.push_back(body.substr(start, body.find('<', start) - start));
  }
  return out;
}

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

// The output is given as JSON, so out is wrapped in quotes; nothing is escaped, so it must hold no
// quote or backslash.
std::optional<DrawnFigure> shift_of(const std::string& in, const std::string& out) {
  HandContext h;
  h.text("plain", "text", in).output("cipher", quoted(out));
  return letter_shift_figure(h.context());
}

TEST(LetterShift, HelloToKhoor) {
  // Labels keep each letter as written.
  ASSERT_TRUE(shift_of("Hello", "Khoor"));
  EXPECT_TRUE(has(shift_of("Hello", "Khoor")->body, ">HK<"));
  const auto f = shift_of("Hello", "khoor");
  ASSERT_TRUE(f);
  EXPECT_EQ(f->title, "How far each letter of plain moves");
  EXPECT_EQ(f->caption,
            "For each letter of plain and the same position of cipher: how many places along the alphabet "
            "(A to Z, wrapping round) it moved.");
  for (const char* label : {">Hk<", ">eh<", ">or<"}) EXPECT_EQ(count(f->body, label), 1u) << label;
  EXPECT_EQ(count(f->body, ">lo<"), 2u);
  EXPECT_EQ(texts_of(f->body, "ovp-bt"), std::vector<std::string>(5, "3"));  // the number over every bar
  EXPECT_TRUE(has(f->body, ">Letter (in, out)<"));
  EXPECT_TRUE(has(f->body, ">Shift in the alphabet<"));
  EXPECT_TRUE(testing::renders(f->body));
}

// Shifts are counted forward only: a to z is 25 places, and b to a is -1, which wraps to 25.
TEST(LetterShift, OneBackIsTwentyFiveForward) {
  const auto f = shift_of("abc", "zab");
  ASSERT_TRUE(f);
  EXPECT_EQ(texts_of(f->body, "ovp-bt"), std::vector<std::string>(3, "25"));
  EXPECT_TRUE(testing::renders(f->body));
}

// Both outputs are eight characters long, but the second has eight letters against the seven of
// "Hi there", so its letters cannot be paired.
TEST(LetterShift, OnlyLettersCount) {
  EXPECT_TRUE(shift_of("Hi there", "Lm xlivi"));
  EXPECT_FALSE(shift_of("Hi there", "Lmxlivix"));
}

// From 2 to 400 letters are accepted, but only the first 40 get a bar.
TEST(LetterShift, LengthLimits) {
  const std::string long_in(45, 'a');
  const auto f = shift_of(long_in, std::string(45, 'b'));
  ASSERT_TRUE(f);
  EXPECT_TRUE(f->caption.ends_with(" (first 40 letters)."));
  EXPECT_EQ(count(f->body, "<rect class=\"ovp-b\""), 40u);
  EXPECT_EQ(texts_of(f->body, "ovp-t").back(), "ab");
  EXPECT_TRUE(testing::renders(f->body));

  EXPECT_FALSE(shift_of("a", "b"));
  EXPECT_FALSE(shift_of(std::string(401, 'a'), std::string(401, 'b')));
  EXPECT_TRUE(shift_of(std::string(400, 'a'), std::string(400, 'b')));
}

TEST(LetterShift, InputsAndOutputsThatTakePart) {
  HandContext h;
  h.text("code", "choice", "abc")    // not a text input
      .text("empty", "text", "123")  // no letters
      .text("word", "text", "ab")
      .output("n", "2")
      .output("short", "\"x\"")
      .output("pair", "\"b-c\"");
  // The pair word and pair is left: "b-c" has three characters but two letters, as many as "ab".
  const auto f = letter_shift_figure(h.context());
  ASSERT_TRUE(f);
  EXPECT_EQ(f->title, "How far each letter of word moves");
  EXPECT_TRUE(has(f->caption, "same position of pair:"));

  HandContext undeclared;
  undeclared.value_only("word", EngineValue::text("ab")).output("pair", "\"bc\"");
  EXPECT_FALSE(letter_shift_figure(undeclared.context()));
}

}  // namespace
}  // namespace ov::fig
