/*
 * Checks the Unicode helpers of ov::uni against fixed tables: case mapping, character properties,
 * UTF-8 counting, decoding and validation, and white space trimming. String helpers are fed UTF-8
 * bytes, while the property predicates take single code points. The tests share no state and can
 * run in any order; only the decoding test carries a position from one call to the next.
 */
#include "engine/base/unicode.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace ov::uni;

// One character may map to several: "ﬁ" becomes "FI", and "İ" lowers to two code points. Capital
// sigma depends on its neighbours: in "ΣΑΣ" the first gives σ and the last ς, and a following
// space or full stop still counts as the end of the word.
TEST(UnicodeCase, FullMappingsAndFinalSigma) {
  struct Case {
    const char* in;
    const char* upper;
    const char* lower;
  } cases[] = {
      {"straße", "STRASSE", "straße"},
      {"ΟΔΟΣ", "ΟΔΟΣ", "οδος"},
      {"ΣΑΣ", "ΣΑΣ", "σας"},
      {"ΣΑΣ ΟΔΟΣ.", "ΣΑΣ ΟΔΟΣ.", "σας οδος."},
      {"Σ", "Σ", "σ"},  // a lone capital sigma is not final
      {"ﬁ", "FI", "ﬁ"},
      {"İ", "İ", "i̇"},  // root locale: i with combining dot above
      {"ı", "I", "ı"},
      {"Hello, World 1", "HELLO, WORLD 1", "hello, world 1"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(to_upper(c.in), c.upper) << c.in;
    EXPECT_EQ(to_lower(c.in), c.lower) << c.in;
  }
  EXPECT_EQ(to_upper("ß"), "SS");
}

// The properties overlap, so each row pins all six: 'Ⅷ' is alphabetic, uppercase and numeric at
// once, '²' is numeric without being a decimal digit, and '中' is alphabetic with no case.
TEST(UnicodeProperties, Table) {
  struct Case {
    char32_t c;
    bool alpha, upper, lower, numeric, digit, space;
  } cases[] = {
      {U'a', true, false, true, false, false, false},
      {U'Z', true, true, false, false, false, false},
      {U'é', true, false, true, false, false, false},
      {U'Σ', true, true, false, false, false, false},
      {U'中', true, false, false, false, false, false},
      {U'5', false, false, false, true, true, false},
      {U'٣', false, false, false, true, true, false},   // Arabic-Indic three (Nd)
      {U'²', false, false, false, true, false, false},  // No
      {U'½', false, false, false, true, false, false},  // No
      {U'Ⅷ', true, true, false, true, false, false},    // Nl, Other_Uppercase
      {U'ª', true, false, true, false, false, false},
      {U'_', false, false, false, false, false, false},
      {U' ', false, false, false, false, false, true},
      {0x1C, false, false, false, false, false, false},
      {0x85, false, false, false, false, false, true},
      {0x3000, false, false, false, false, false, true},
  };
  for (const Case& c : cases) {
    // Failure messages show the code point as a number, since C++20 streams reject char32_t.
    const auto n = static_cast<unsigned>(c.c);
    EXPECT_EQ(is_alphabetic(c.c), c.alpha) << n;
    EXPECT_EQ(is_uppercase(c.c), c.upper) << n;
    EXPECT_EQ(is_lowercase(c.c), c.lower) << n;
    EXPECT_EQ(is_numeric(c.c), c.numeric) << n;
    EXPECT_EQ(is_decimal_digit(c.c), c.digit) << n;
    EXPECT_EQ(is_white_space(c.c), c.space) << n;
  }
}

TEST(UnicodeProperties, WhiteSpaceListIsExact) {
  std::u32string expected = U"\t\n\v\f\r \u0085\u00a0\u1680\u2028\u2029\u202f\u205f\u3000";
  for (char32_t c = 0x2000; c <= 0x200A; ++c) expected.push_back(c);
  // The list holds 25 distinct characters. Every hit must be in it and the number of hits must
  // equal its size, so together the two checks rule out both extra and absent characters.
  std::size_t found = 0;
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    if (!is_white_space(c)) continue;
    ++found;
    EXPECT_NE(expected.find(c), std::u32string::npos) << static_cast<unsigned>(c);
  }
  EXPECT_EQ(found, expected.size());
}

TEST(Utf8, CountingAndOffsets) {
  const std::string s = "héllo";
  EXPECT_EQ(s.size(), 6u);
  EXPECT_EQ(count_chars(s), 5u);
  // "é" fills bytes 1 and 2, so character 2 starts at byte 3. An index past the last character
  // gives the size, 6.
  EXPECT_EQ(byte_offset(s, 0), 0u);
  EXPECT_EQ(byte_offset(s, 1), 1u);
  EXPECT_EQ(byte_offset(s, 2), 3u);
  EXPECT_EQ(byte_offset(s, 5), 6u);
  EXPECT_EQ(byte_offset(s, 99), 6u);
  EXPECT_TRUE(is_char_boundary(s, 1));
  EXPECT_FALSE(is_char_boundary(s, 2));
  EXPECT_TRUE(is_char_boundary(s, 3));
  EXPECT_TRUE(is_char_boundary(s, 6));
  EXPECT_FALSE(is_char_boundary(s, 7));
  EXPECT_EQ(count_chars("a😀b"), 3u);
  EXPECT_EQ(to_u32("a😀é"), U"a😀é");
  EXPECT_EQ(to_utf8(U"a😀é"), "a😀é");
}

TEST(Utf8, Validation) {
  struct Case {
    std::string bytes;
    bool valid;
  } cases[] = {
      {"", true},
      {"plain", true},
      {"\xC3\xA9", true},
      {"\xF0\x9F\x98\x80", true},
      {"\xEF\xBF\xBD", true},
      {"\xF4\x8F\xBF\xBF", true},  // U+10FFFF
      {"\xC3", false},             // truncated
      {"\xC0\xAF", false},         // overlong
      {"\xE0\x80\xAF", false},     // overlong
      {"\xED\xA0\x80", false},     // surrogate
      {"\xF4\x90\x80\x80", false},  // above U+10FFFF
      {"\x80", false},
      {"a\xFF", false},
  };
  for (const Case& c : cases) EXPECT_EQ(valid_utf8(c.bytes), c.valid) << c.bytes;
}

TEST(Utf8, IllFormedBytesDecodeAsReplacementOneByteAtATime) {
  const std::string s = "a\xE2\x82z\xC3\xA9";
  // next_char moves pos forward itself, so the calls below must stay in this order.
  std::size_t pos = 0;
  EXPECT_EQ(next_char(s, pos), U'a');
  EXPECT_EQ(next_char(s, pos), 0xFFFDu);
  // Only E2 has been consumed; 82 gives a second replacement character of its own.
  EXPECT_EQ(pos, 2u);
  EXPECT_EQ(next_char(s, pos), 0xFFFDu);
  EXPECT_EQ(next_char(s, pos), U'z');
  EXPECT_EQ(next_char(s, pos), U'é');
  EXPECT_EQ(pos, s.size());
  EXPECT_EQ(count_chars(s), 5u);
  std::string out;
  append_utf8(out, 0xD800);
  append_utf8(out, 0x110000);
  EXPECT_EQ(out, "\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(WhiteSpace, Trimming) {
  EXPECT_EQ(trim("  a b \t"), "a b");
  EXPECT_EQ(trim("\u3000\u0085x\u00a0\u2029"), "x");
  EXPECT_EQ(trim_start("\u2000 x "), "x ");
  EXPECT_EQ(trim_end(" x\u202f\n"), " x");
  EXPECT_EQ(trim("\x1c" "x\x1f"), "\x1c" "x\x1f");
  EXPECT_EQ(trim("é\u3000"), "é");
  // A0 is also the last byte of U+00A0 (C2 A0), so trimming from the end has to look at whole
  // characters, not single bytes.
  EXPECT_EQ(trim_end("x\xA0"), "x\xA0");  // a stray byte is not white space
  EXPECT_EQ(trim(""), "");
  EXPECT_TRUE(is_blank(""));
  EXPECT_TRUE(is_blank(" \u3000\n"));
  EXPECT_FALSE(is_blank(" . "));
}

}  // namespace
