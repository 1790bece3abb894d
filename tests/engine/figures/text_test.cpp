/*
 * Checks the string helpers that build captions and labels of figures: shortening, changing the
 * case of the first letter, removing a unit in parentheses, and the phrases composed from these.
 * The inputs are UTF-8, and lengths are counted in characters. The later tests cover the composed
 * texts, where the order of the steps shows: a meaning is shortened first, and the entry number
 * and unit follow it uncut.
 */
#include "engine/figures/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ov::fig {
namespace {

// The three dots count towards the limit, so a text over it keeps at most m - 3 characters: nine
// letters at limit 8 leave five and the dots. White space left at the cut is removed, which can
// make the result shorter than the limit. At limit 3 just the dots remain.
TEST(Shorten, CountsCharactersNotBytes) {
  const struct {
    std::string in;
    std::size_t m;
    std::string out;
  } cases[] = {
      {"abcdefgh", 8, "abcdefgh"},
      {"abcdefghi", 8, "abcde..."},
      {"abcd efgh", 8, "abcd..."},  // the blank before the cut goes
      {"", 3, ""},
      {"abcd", 3, "..."},
      // Ten Greek letters (20 bytes) cut at 9 characters.
      {"\u03b1\u03b2\u03b3\u03b4\u03b5\u03b6\u03b7\u03b8\u03b9\u03ba", 9,
       "\u03b1\u03b2\u03b3\u03b4\u03b5\u03b6..."},
      {"\u03b1\u03b2\u03b3\u03b4\u03b5\u03b6\u03b7\u03b8\u03b9", 9,
       "\u03b1\u03b2\u03b3\u03b4\u03b5\u03b6\u03b7\u03b8\u03b9"},
      {"ab\u3000\u00a0cdefgh", 7, "ab..."},  // Unicode white space is trimmed too
  };
  for (const auto& c : cases) EXPECT_EQ(shorten(c.in, c.m), c.out) << c.in << " " << c.m;
}

// Two dots replace the front here, so limit 6 keeps the last four characters of "resonance". The
// accented case would split a letter if bytes were counted.
TEST(ShortenLeft, KeepsTheEnd) {
  EXPECT_EQ(shorten_left("resonance", 6), "..ance");
  EXPECT_EQ(shorten_left("abcdef", 6), "abcdef");
  EXPECT_EQ(shorten_left("\u00e9t\u00e9\u00e9t\u00e9", 4), "..t\u00e9");
  EXPECT_EQ(shorten_left("abc", 2), "..");
}

// One character may become two, as the sharp s does, so the result can be longer than the input.
// The rest of the text is left as it is.
TEST(CaseOfFirstCharacter, FullMappings) {
  EXPECT_EQ(upper_first("\u00dfeta"), "SSeta");
  EXPECT_EQ(upper_first("energy"), "Energy");
  EXPECT_EQ(upper_first("\u00e5ngstr\u00f6m"), "\u00c5ngstr\u00f6m");
  EXPECT_EQ(upper_first(""), "");
  EXPECT_EQ(lower_first(""), "");
  EXPECT_EQ(lower_first("DNA"), "dNA");
  EXPECT_EQ(lower_first("\u00c5X"), "\u00e5X");
}

// The first word is lowered only when a capital is followed by small letters. Symbols and
// abbreviations such as "X", "DNA" and "Z2" would change their meaning, and a second capital as in
// "McGraw" also blocks the change.
TEST(Decapitalise, LeadingCapitalisedWordOnly) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"Kinetic energy of the electron", "kinetic energy of the electron"},
      {"\u00c5ngstr\u00f6m length", "\u00e5ngstr\u00f6m length"},
      {"X", "X"},
      {"X ray", "X ray"},
      {"pH value", "pH value"},
      {"DNA content", "DNA content"},
      {"McGraw", "McGraw"},
      {"Z2", "Z2"},
      {"", ""},
      {"   ", "   "},
      {" Kinetic", " Kinetic"},  // the first character is the blank, which does not change
  };
  for (const auto& c : cases) EXPECT_EQ(decapitalise(c.in), c.out) << c.in;
}

// The parenthesis has to follow a blank and close the text: "f(x)" is kept as a function call, and
// a trailing blank keeps "Energy (eV) " whole. One group is removed at most.
TEST(StripParenSuffix, LastParenthesisAtTheEnd) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"Kinetic energy (J)", "Kinetic energy"},
      {"a (b) (c)", "a (b)"},
      {"f(x)", "f(x)"},
      {"speed (fast) now", "speed (fast) now"},
      {"Energy (eV) ", "Energy (eV) "},
  };
  for (const auto& c : cases) EXPECT_EQ(strip_paren_suffix(c.in), c.out) << c.in;
}

// The article counts only as a whole word with something after it, in either case, so "Theory
// value" and a lone "the" take the other phrase. The long name is cut to 70 characters, 67 letters
// and the dots.
TEST(ComputedCaption, TwoPhrases) {
  EXPECT_EQ(computed_caption("the speed of light"), "The speed of light, as computed");
  EXPECT_EQ(computed_caption("THE speed"), "THE speed, as computed");
  EXPECT_EQ(computed_caption("Kinetic energy"), "The computed kinetic energy");
  EXPECT_EQ(computed_caption("DNA content"), "The computed DNA content");
  EXPECT_EQ(computed_caption("Theory value"), "The computed theory value");
  EXPECT_EQ(computed_caption("the"), "The computed the");
  EXPECT_EQ(computed_caption(std::string(80, 'a')), "The computed " + std::string(67, 'a') + "...");
}

// The first entry named K supplies both meaning and unit. Selector indices start at 0 and the
// label at 1, so index 2 reads "entry 3". The unit "1" is left out, and an unknown name stands for
// itself. The cut at 48 characters, 45 letters and the dots, applies to the meaning alone.
TEST(OutputLabel, MeaningEntryAndUnit) {
  const std::vector<OutputEntry> entries = {
      {"K", "J", "kinetic energy", Json::number(std::int64_t{1})},
      {"E", "eV", "energy level", Json::null()},
      {"n", "1", "refractive index", Json::null()},
      {"s", "m", "", Json::null()},
      {"K", "eV", "second K", Json::null()},
      {"L", "", std::string(60, 'l'), Json::null()},
  };
  EXPECT_EQ(output_label(entries, OutputSelector::whole("K")), "Kinetic energy (J)");
  EXPECT_EQ(output_label(entries, OutputSelector::entry("E", 2)), "Energy level, entry 3 (eV)");
  EXPECT_EQ(output_label(entries, OutputSelector::whole("n")), "Refractive index");
  EXPECT_EQ(output_label(entries, OutputSelector::whole("q")), "Q");
  EXPECT_EQ(output_label(entries, OutputSelector::whole("s")), "S (m)");
  EXPECT_EQ(output_label(entries, OutputSelector::entry("L", 0)), "L" + std::string(44, 'l') + "..., entry 1");
}

// The third name has no value and is dropped. A missing value still gets a label, so the reader
// sees that the case was tried.
TEST(ValueLabels, PairsUpToTheShorterList) {
  EXPECT_EQ(value_labels({"up", "down", "x"}, {std::nullopt, 0.123456}),
            (std::vector<std::string>{"up: no answer", "down: 0.1235"}));
  EXPECT_TRUE(value_labels({}, {1.0}).empty());
}

}  // namespace
}  // namespace ov::fig
