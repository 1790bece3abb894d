// Patterns whose meaning differs between Python and the engine unless they
// are rewritten: numeric escapes, references to open groups, leading inline
// flags. Expected results are CPython's.
#include <gtest/gtest.h>

#include <string>

#include "engine/base/unicode.h"
#include "engine/script/notation.h"
#include "engine/script/re.h"

namespace ov {
namespace {

// The group texts of a search ("a|b|..."; "-" for a group that took no
// part), "None", or the error's message.
std::string search(std::string_view pattern, std::string_view text) {
  auto p = re_compile(pattern, 0);
  if (!p) return p.error().message;
  PyResult m = re_match(**p, "search", value_from_str(text), 0);
  if (!m) return m.error().message;
  if (m->is_none()) return "None";
  const MatchRecord& rec = m->match();
  std::string out;
  for (std::size_t g = 0; g < rec.spans.size(); ++g) {
    if (g) out += '|';
    const GroupSpan& s = rec.spans[g];
    out += s.matched ? rec.text.as_str().substr(s.start, s.end - s.start) : "-";
  }
  return out;
}

TEST(RePythonReading, NumericEscapesAndFlags) {
  const struct {
    const char* pattern;
    const char* text;
    const char* result;
  } table[] = {
      {"(?m)abc$", "jkl\nxyzabc\n123", "abc"},
      {"(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)(k)(l)\\119", "abcdefghijklk9", "abcdefghijklk9|a|b|c|d|e|f|g|h|i|j|k|l"},
      {"(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)(k)\\11", "abcdefghijkk", "abcdefghijkk|a|b|c|d|e|f|g|h|i|j|k"},
      {"((((((((((a))))))))))\\41", "aa", "re.error: invalid group reference 41"},
      {"((.)\\1+)", "aa", "re.error: cannot refer to an open group"},
      {"(a)\\2(b)", "ab", "re.error: invalid group reference 2"},
      {"(?u)\\w", "\u00c4", "\u00c4"},
      {"(?iu)\u00e4", "\u00c4", "\u00c4"},
      // Octal escapes: "\0", three octal digits, and inside a class.
      {"\\141", "xa", "a"},
      {"(a)\\1", "aa", "aa|a"},
      {"[\\141-\\143]+", "xabcd", "abc"},
      {"[\\8]", "8", "re.error: bad escape \\8"},
      {"\\777", "x", "re.error: octal escape value \\777 outside of range 0-0o377"},
      // Leading flags reach every rule that depends on them.
      {"(?s)a.b", "a\nb", "a\nb"},
      {"(?x) a b  # comment (with a bracket\n", "ab", "ab"},
      {"(?x)(a) \\1 # \\9 is no reference here", "aa", "aa|a"},
      {"(?#a comment (x)(a)\\1", "aa", "aa|a"},
  };
  for (const auto& c : table) {
    EXPECT_EQ(search(c.pattern, c.text), c.result) << c.pattern;
  }
  EXPECT_EQ(search("a\\0b", std::string("xa\0b", 4)), std::string("a\0b", 3));
  EXPECT_EQ(search("a\\00b", std::string("xa\0b", 4)), std::string("a\0b", 3));
}

// The model's own patterns reach the engine exactly as before.
TEST(RePythonReading, ModelPatternsAreUnchanged) {
  const char* const unchanged[] = {
      "[;,]\\s*",
      "\\s*([^\\s\\-\u2013]+)\\s*[-\u2013]\\s*([^\\s\\-\u2013]+)(?:\\s+([-+\u2212]?[\\d.]+(?:[eE][-+]?\\d+)?))?\\s*",
      "\\s*(\\S+)\\s+(\\S+)(?:\\s+([-+\u2212]?[\\d.]+(?:[eE][-+]?\\d+)?))?\\s*",
      "\\s*+([-+]?)\\s*+(\\d+(?:\\.\\d*)?|\\.\\d+)?\\s*+\\*?\\s*+(pi|\u03c0)?\\s*+(?:/\\s*+(\\d+(?:\\.\\d*)?))?\\s*+",
      kLetterRunPattern,
      kDigitProductPattern,
      kBracketProductPattern,
  };
  for (const char* p : unchanged) EXPECT_EQ(*translate_pattern(p, 0), p);
  EXPECT_EQ(*translate_pattern(function_power_pattern(), 0), function_power_pattern());
  EXPECT_EQ(*translate_pattern("\\s*(SDG|TDG|RX|RY|RZ|H|X|Y|Z|S|T|I|P)(?:\\s*\\(([^)]*)\\))?\\s*(?:,|\\s|$)", 2),
            "\\s*(SDG|TDG|RX|RY|RZ|H|X|Y|Z|S|T|I|P)(?:\\s*\\(([^)]*)\\))?\\s*(?:,|\\s|(?:\\z|(?=\\n\\z)))");
  EXPECT_EQ(*translate_pattern("\\s*(?:(CNOT|CX)(01|10)|(CZ)|(SWAP)|(SDG|TDG|RX|RY|RZ|H|X|Y|Z|S|T|I|P)([01])"
                               "(?:\\s*\\(([^)]*)\\))?)\\s*(?:,|\\s|$)",
                               2),
            "\\s*(?:(CNOT|CX)(01|10)|(CZ)|(SWAP)|(SDG|TDG|RX|RY|RZ|H|X|Y|Z|S|T|I|P)([01])"
            "(?:\\s*\\(([^)]*)\\))?)\\s*(?:,|\\s|(?:\\z|(?=\\n\\z)))");
}

}  // namespace
}  // namespace ov
