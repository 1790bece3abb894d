// The pre-pass of the expression reader: everyday notation («2x^2 + 3x»,
// «sin²(x)», «e^(−x)») rewritten into the syntax the parser reads: powers
// as "**", an explicit "*" between juxtaposed factors, parentheses as the
// only brackets. It never fails; a step whose search fails leaves its input
// as it was.
//
// The patterns run on the runtime's re module (Python's syntax, Unicode-aware
// classes) and come from its per-thread cache. They are fixed texts: one that
// does not compile is a fault of this program, thrown as std::logic_error
// "a fixed pattern", never a script error.
#pragma once

#include <string>
#include <string_view>

namespace ov {

// A function name of the reader's table at a word boundary, "**", digits and
// "(": group 1 the name, group 2 the digits.
const std::string& function_power_pattern();
// A run of ASCII letters and underscores.
inline constexpr const char* kLetterRunPattern = "[A-Za-z_]+";
// A digit, then (blanks dropped) a letter or "(" that starts no exponent.
inline constexpr const char* kDigitProductPattern = "(\\d)\\s*(?![eE][-+]?\\d)([A-Za-z(])";
// ")" then (blanks dropped) a letter, a digit or "(".
inline constexpr const char* kBracketProductPattern = "\\)\\s*([A-Za-z0-9(])";

// Every match of the fixed pattern replaced by `replacement` ("\1", "\2" name
// groups); the text unchanged when the substitution fails.
std::string regex_replace_all(std::string_view pattern, std::string_view replacement, const std::string& text);

// The pre-pass on an already trimmed text.
std::string rewrite_notation(std::string_view text);

}  // namespace ov
