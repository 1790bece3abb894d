#include "desktop/look/text_wrap.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace tamsel {
namespace {

// One unit per character, as a monospaced font measures.
float characters(std::string_view text) {
  float n = 0.0f;
  for (char c : text) n += (static_cast<unsigned char>(c) & 0xC0) == 0x80 ? 0.0f : 1.0f;
  return n;
}

std::vector<std::string> wrap(std::string_view text, float width) {
  std::vector<std::string> lines;
  for (std::string_view line : wrap_lines(text, width, characters)) lines.emplace_back(line);
  return lines;
}

using Lines = std::vector<std::string>;

struct Case {
  std::string text;
  float width;
  Lines lines;
};

TEST(TextWrap, NeverBreaksInsideANumberNorAtANoBreakSpace) {
  const std::string nbsp = "\u00A0";
  const Case cases[] = {
      // The toolkit broke these after the '.' of the number.
      {"gamma = 1.25", 10.0f, Lines{"gamma =", "1.25"}},
      {"v = 2.945e+08 m/s", 11.0f, Lines{"v =", "2.945e+08", "m/s"}},
      {"so a,b,c=1,000,000 here", 14.0f, Lines{"so", "a,b,c=", "1,000,000 here"}},
      // A number and its unit joined by a no-break space stay on one line.
      {"E = 4.3" + nbsp + "eV today", 8.0f, Lines{"E =", "4.3" + nbsp + "eV", "today"}},
      {"t = 1.25" + nbsp + "s at v = 1.799e+08" + nbsp + "m/s", 16.0f,
       Lines{"t = 1.25" + nbsp + "s at v", "= 1.799e+08" + nbsp + "m/s"}},
  };
  for (const Case& c : cases) EXPECT_EQ(wrap(c.text, c.width), c.lines) << c.text << " at " << c.width;
  // The lines as drawn: joined by newlines.
  EXPECT_EQ(wrap_text("gamma = 1.25 here", 10.0f, characters), "gamma =\n1.25 here");
  EXPECT_EQ(wrap_text("", 10.0f, characters), "");
}

TEST(TextWrap, BreaksAtSpacesAndKeepsNewlines) {
  const Case cases[] = {
      {"", 10.0f, Lines{""}},
      {"fits on one line", 16.0f, Lines{"fits on one line"}},
      {"fits on one line", 15.0f, Lines{"fits on one", "line"}},
      {"two   spaces  drop", 6.0f, Lines{"two", "spaces", "drop"}},
      {"first\n\nthird line", 20.0f, Lines{"first", "", "third line"}},
      {"  indented start", 12.0f, Lines{"  indented", "start"}},
      {"ends with space ", 20.0f, Lines{"ends with space"}},
  };
  for (const Case& c : cases) EXPECT_EQ(wrap(c.text, c.width), c.lines) << c.text << " at " << c.width;
}

TEST(TextWrap, CutsAWordWiderThanTheLineOutsideItsNumbers) {
  const Case cases[] = {
      // No number: cut where the line is full.
      {"abcdefghij", 4.0f, Lines{"abcd", "efgh", "ij"}},
      // The cut would split 12.5: the number moves to the next line whole.
      {"H0CNOT12.5", 9.0f, Lines{"H0CNOT", "12.5"}},
      // A number wider than the line is cut only after it ends.
      {"123.456789x", 4.0f, Lines{"123.456789", "x"}},
      // Multibyte characters are never split.
      {"\u03b1\u03b2\u03b3\u03b4", 3.0f, Lines{"\u03b1\u03b2\u03b3", "\u03b4"}},
  };
  for (const Case& c : cases) EXPECT_EQ(wrap(c.text, c.width), c.lines) << c.text << " at " << c.width;
}

}  // namespace
}  // namespace tamsel
