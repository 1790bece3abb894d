/*
 * Cuts question text into tokens in two stages: rewrite() turns the UTF-8 text into a bounded run
 * of characters with plain punctuation, and tokenize_words() walks that run once from left to
 * right. At each position it tries a parenthesised number list, a square-bracket group, a number,
 * a word and last a single symbol. The first that fits sets where the next token begins. Nothing
 * is kept between calls.
 */
#include "engine/ask/tokens.h"

#include <cmath>
#include <limits>

#include "engine/base/num.h"
#include "engine/base/unicode.h"

namespace ov::ask {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The first characters of the text with typographic characters replaced by
// their plain forms.
std::u32string rewrite(std::string_view text) {
  std::u32string out;
  out.reserve(text.size() < kMaxTokenChars ? text.size() : kMaxTokenChars);
  std::size_t pos = 0;
  // The limit counts characters read, not written: "≤" is one read and two written, so the result
  // can grow past kMaxTokenChars.
  for (std::size_t count = 0; pos < text.size() && count < kMaxTokenChars; ++count) {
    const char32_t c = uni::next_char(text, pos);
    // The plain forms are the ones later steps test for: U+2212 becomes the "-" that scan_number
    // takes as a sign, and U+00B7 the "*" a unit may hold.
    switch (c) {
      case U'\u00A0': out += U' '; break;
      case U'\u00B7': case U'\u00D7': case U'\u22C5': out += U'*'; break;
      case U'\u2013': case U'\u2014': case U'\u2212': out += U'-'; break;
      case U'\u2018': case U'\u2019': out += U'\''; break;
      case U'\u201C': case U'\u201D': out += U'"'; break;
      case U'\u2264': out += U"<="; break;
      case U'\u2265': out += U">="; break;
      default: out += c;
    }
  }
  return out;
}

bool is_ascii_digit(char32_t c) { return c >= U'0' && c <= U'9'; }

bool is_letter(char32_t c) {
  if (c < 0x80) return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
  return uni::is_alphabetic(c);
}

bool is_space(char32_t c) { return uni::is_white_space(c); }

// The characters after which a sign may begin a number.
bool opens_number(char32_t c) {
  switch (c) {
    case U'(': case U'[': case U'{': case U',': case U'=': case U':': case U';': case U'<': case U'>':
      return true;
    default:
      return false;
  }
}

bool is_number_list_char(char32_t c) {
  return is_ascii_digit(c) || c == U'+' || c == U'-' || c == U'.' || c == U'e' || c == U'E';
}

std::u32string_view trim_chars(std::u32string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && is_space(s[b])) ++b;
  while (e > b && is_space(s[e - 1])) --e;
  return s.substr(b, e - b);
}

// A parenthesised list of at least two numbers starting at k: its token text
// "(a, b, ...)" and the position of the ")"; none when the list is not one.
bool number_list(const std::u32string& chars, std::size_t k, std::string& text, std::size_t& close) {
  const std::size_t n = chars.size();
  // Stopping at a second "(" leaves nested parentheses out: in "((1, 2), 3)" the first "(" becomes
  // a symbol and "(1, 2)" a group of its own.
  std::size_t j = k + 1;
  while (j < n && chars[j] != U'(' && chars[j] != U')') ++j;
  if (j >= n || chars[j] != U')') return false;
  const std::u32string_view inner(chars.data() + k + 1, j - k - 1);
  std::string out = "(";
  std::size_t parts = 0;
  std::size_t start = 0;
  while (true) {
    std::size_t comma = inner.find(U',', start);
    const std::u32string_view part =
        trim_chars(inner.substr(start, comma == std::u32string_view::npos ? std::u32string_view::npos : comma - start));
    if (++parts > kMaxTokenChars || part.empty()) return false;
    bool digit = false;
    std::string ascii;
    for (char32_t c : part) {
      if (!is_number_list_char(c)) return false;
      digit = digit || is_ascii_digit(c);
      ascii += static_cast<char>(c);
    }
    // The character test lets a run such as "1-2" through, so parse_decimal has the last word on
    // each part.
    if (!digit || !parse_decimal(ascii)) return false;
    // The parts are joined the same way whatever the spacing was, so "( 1,2 )" gives the text "(1,
    // 2)".
    if (parts > 1) out += ", ";
    out += ascii;
    if (comma == std::u32string_view::npos) break;
    start = comma + 1;
  }
  // One number in parentheses is not a list: for "(5)" the caller makes a symbol, a number and a
  // symbol.
  if (parts < 2) return false;
  out += ')';
  text = std::move(out);
  close = j;
  return true;
}

// The end of a number starting at k (after the sign test); k itself when no
// number begins there.
std::size_t scan_number(const std::u32string& chars, std::size_t k) {
  const std::size_t n = chars.size();
  auto digit_at = [&](std::size_t i) { return i < n && is_ascii_digit(chars[i]); };
  std::size_t i = k;
  bool signed_start = false;
  if (chars[i] == U'+' || chars[i] == U'-') {
    const bool follows = digit_at(i + 1) || (i + 1 < n && chars[i + 1] == U'.' && digit_at(i + 2));
    // A sign after anything else is an operator: "5-3" gives 5, "-" and 3, while "x = -3" ends in
    // the number -3. Without this test the second number of a difference would turn negative.
    const bool context = i == 0 || is_space(chars[i - 1]) || opens_number(chars[i - 1]);
    if (!follows || !context) return k;
    signed_start = true;
    ++i;
  }
  if (!signed_start && !digit_at(i) && !(chars[i] == U'.' && digit_at(i + 1))) return k;
  while (digit_at(i)) ++i;
  // A point counts only with a digit after it, so "5." ends before the full stop.
  if (i < n && chars[i] == U'.' && digit_at(i + 1)) {
    ++i;
    while (digit_at(i)) ++i;
  }
  if (i < n && (chars[i] == U'e' || chars[i] == U'E')) {
    std::size_t e = i + 1;
    if (e < n && (chars[e] == U'+' || chars[e] == U'-')) ++e;
    if (digit_at(e)) {
      while (digit_at(e)) ++e;
      // An exponent that runs into a letter is left out: "2e3" is one number, but "2e3m" gives the
      // number 2 and the word "e3m".
      if (!(e < n && is_letter(chars[e]))) i = e;
    }
  }
  return i;
}

std::size_t scan_word(const std::u32string& chars, std::size_t k) {
  const std::size_t n = chars.size();
  std::size_t i = k + 1;
  while (i < n) {
    const char32_t c = chars[i];
    if (is_letter(c) || is_ascii_digit(c) || c == U'_' || (c >= 0x80 && uni::is_numeric(c))) {
      ++i;
    } else if ((c == U'-' || c == U'\'') && i + 1 < n && is_letter(chars[i + 1])) {
      // A hyphen or apostrophe stays inside a word only before a letter, and both are taken at
      // once: "x-ray" is one word, while "x-3" gives "x", "-" and 3.
      i += 2;
    } else {
      break;
    }
  }
  return i;
}

std::string utf8(const std::u32string& chars, std::size_t from, std::size_t to) {
  std::string out;
  out.reserve(to - from);
  for (std::size_t i = from; i < to; ++i) uni::append_utf8(out, chars[i]);
  return out;
}

}  // namespace

std::vector<WordToken> tokenize_words(std::string_view text) {
  const std::u32string chars = rewrite(text);
  const std::size_t n = chars.size();
  std::vector<WordToken> tokens;
  std::size_t k = 0;
  while (k < n && tokens.size() < kMaxTokens) {
    const char32_t c = chars[k];
    if (is_space(c)) {
      ++k;
      continue;
    }
    WordToken t;
    t.value = kNaN;
    t.spaced = k == 0 || is_space(chars[k - 1]);
    // One character is the default, right for a symbol. Each other branch also sets an end past k,
    // which is what keeps the loop moving.
    std::size_t end = k + 1;
    bool lower_is_copy = false;
    std::size_t close = 0;
    if (c == U'(' && k + 1 < n && number_list(chars, k, t.text, close)) {
      t.kind = TokenKind::Group;
      lower_is_copy = true;
      end = close + 1;
    } else if (c == U'[') {
      // The depth count finds the "]" that matches the first "[", so "[[1, 0], [0, 1]]" is one
      // group. When there is none, only the "[" is taken, as a symbol.
      std::size_t depth = 0, j = k;
      for (; j < n; ++j) {
        if (chars[j] == U'[') {
          ++depth;
        } else if (chars[j] == U']') {
          if (--depth == 0) break;
        }
      }
      if (j < n) {
        t.kind = TokenKind::Group;
        end = j + 1;
      } else {
        t.kind = TokenKind::Symbol;
      }
      t.text = utf8(chars, k, end);
    } else if (std::size_t num_end = scan_number(chars, k); num_end > k) {
      t.kind = TokenKind::Number;
      t.text = utf8(chars, k, num_end);
      const auto v = parse_decimal(t.text);
      t.value = v ? *v : kNaN;
      end = num_end;
    } else if (is_letter(c) || c == U'_') {
      t.kind = TokenKind::Word;
      end = scan_word(chars, k);
      t.text = utf8(chars, k, end);
    } else {
      t.kind = TokenKind::Symbol;
      t.text = utf8(chars, k, end);
    }
    t.lower = lower_is_copy ? t.text : uni::to_lower(t.text);
    tokens.push_back(std::move(t));
    k = end;
  }
  return tokens;
}

}  // namespace ov::ask
