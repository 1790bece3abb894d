/*
 * Converts between UTF-8 and code points and answers questions about text on top of that. One
 * strict decoder underlies the validity check and the stepping function, and that stepping
 * function drives conversion, counting, offsets and trimming, so they all agree on where a
 * character ends. An ill-formed byte counts as one replacement character and moves the position by
 * one, which keeps every scan finishing on bad input. Character properties and non-ASCII case
 * mapping come from ICU, while white space is a fixed list here.
 */
#include "engine/base/unicode.h"

#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/stringpiece.h>
#include <unicode/uchar.h>

namespace ov::uni {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one well-formed UTF-8 sequence at pos (pos < s.size()). On success
// stores the code point and its length; fails on any ill-formed sequence
// (overlong forms, surrogates, code points above U+10FFFF, truncation).
bool decode(std::string_view s, std::size_t pos, char32_t& c, std::size_t& len) {
  const auto b0 = static_cast<unsigned char>(s[pos]);
  if (b0 < 0x80) {
    c = b0;
    len = 1;
    return true;
  }
  std::size_t n;
  char32_t cp;
  char32_t min;
  // C0 and C1 are left out because they could only begin overlong forms of ASCII; F5 and above
  // would pass U+10FFFF. Here n counts the continuation bytes, not the whole sequence.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    n = 1, cp = b0 & 0x1F, min = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    n = 2, cp = b0 & 0x0F, min = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    n = 3, cp = b0 & 0x07, min = 0x10000;
  } else {
    return false;
  }
  // Must precede the loop, which reads s[pos + n]. The subtraction cannot wrap because pos <
  // s.size().
  if (s.size() - pos <= n) return false;
  for (std::size_t i = 1; i <= n; ++i) {
    const auto b = static_cast<unsigned char>(s[pos + i]);
    if ((b & 0xC0) != 0x80) return false;
    cp = (cp << 6) | (b & 0x3F);
  }
  // The lead byte alone does not rule out every bad form: E0 80 80 decodes to 0, below its min of
  // 0x800, and ED A0 80 gives the surrogate D800.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
  c = cp;
  len = n + 1;
  return true;
}

bool all_ascii(std::string_view s) {
  for (char ch : s)
    if (static_cast<unsigned char>(ch) >= 0x80) return false;
  return true;
}

}  // namespace

bool valid_utf8(std::string_view s) {
  std::size_t pos = 0;
  while (pos < s.size()) {
    if (static_cast<unsigned char>(s[pos]) < 0x80) {
      ++pos;
      continue;
    }
    char32_t c;
    std::size_t len;
    if (!decode(s, pos, c, len)) return false;
    pos += len;
  }
  return true;
}

// At or past the end it returns U+FFFD without moving pos, so a loop must test pos itself. A real
// U+FFFD in the text looks the same as an error.
char32_t next_char(std::string_view s, std::size_t& pos) {
  if (pos >= s.size()) return kReplacement;
  char32_t c;
  std::size_t len;
  if (decode(s, pos, c, len)) {
    pos += len;
    return c;
  }
  // Skips one byte, not the whole broken sequence, so a valid character right after a truncated
  // one is still found: E2 41 yields U+FFFD, then 'A'.
  ++pos;
  return kReplacement;
}

void append_utf8(std::string& out, char32_t c) {
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = kReplacement;
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    // For U+20AC the three bytes are E2 (0x20AC >> 12 is 2), 82 and AC.
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

std::string to_utf8(std::u32string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char32_t c : s) append_utf8(out, c);
  return out;
}

std::u32string to_u32(std::string_view s) {
  std::u32string out;
  // The byte count is an upper bound, since each code point uses at least one byte.
  out.reserve(s.size());
  std::size_t pos = 0;
  while (pos < s.size()) out.push_back(next_char(s, pos));
  return out;
}

std::size_t count_chars(std::string_view s) {
  std::size_t n = 0;
  std::size_t pos = 0;
  while (pos < s.size()) {
    if (static_cast<unsigned char>(s[pos]) < 0x80)
      ++pos;
    else
      next_char(s, pos);
    ++n;
  }
  return n;
}

// Counts as count_chars does, ill-formed bytes included; when n exceeds the number of characters
// the result is s.size().
std::size_t byte_offset(std::string_view s, std::size_t n) {
  std::size_t pos = 0;
  while (n > 0 && pos < s.size()) {
    if (static_cast<unsigned char>(s[pos]) < 0x80)
      ++pos;
    else
      next_char(s, pos);
    --n;
  }
  return pos;
}

bool is_char_boundary(std::string_view s, std::size_t pos) {
  if (pos == 0 || pos == s.size()) return true;
  if (pos > s.size()) return false;
  // Tests only for a continuation byte and does not check that the sequence around pos is well
  // formed.
  return (static_cast<unsigned char>(s[pos]) & 0xC0) != 0x80;
}

bool is_alphabetic(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC); }
bool is_uppercase(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_UPPERCASE); }
bool is_lowercase(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_LOWERCASE); }

bool is_numeric(char32_t c) {
  const auto t = u_charType(static_cast<UChar32>(c));
  // Wider than is_decimal_digit: Roman numeral characters and fractions such as U+00BD count too.
  return t == U_DECIMAL_DIGIT_NUMBER || t == U_LETTER_NUMBER || t == U_OTHER_NUMBER;
}

bool is_decimal_digit(char32_t c) { return u_charType(static_cast<UChar32>(c)) == U_DECIMAL_DIGIT_NUMBER; }

bool is_white_space(char32_t c) {
  if (c <= 0x20) return c == 0x20 || (c >= 0x09 && c <= 0x0D);
  if (c < 0x85) return false;
  switch (c) {
    case 0x85: case 0xA0: case 0x1680: case 0x2028: case 0x2029:
    case 0x202F: case 0x205F: case 0x3000:
      return true;
    default:
      // Stops at U+200A, so the zero width space U+200B is not white space.
      return c >= 0x2000 && c <= 0x200A;
  }
}

namespace {

enum class Case { Upper, Lower };

// The result can differ in length from the input, as when U+00DF becomes "SS", so the general
// route builds a new string.
std::string map_case(std::string_view s, Case which) {
  if (all_ascii(s)) {
    std::string out(s);
    for (char& ch : out) {
      if (which == Case::Upper && ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
      if (which == Case::Lower && ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    }
    return out;
  }
  std::string out;
  out.reserve(s.size());
  icu::StringByteSink<std::string> sink(&out);
  UErrorCode err = U_ZERO_ERROR;
  // "" is the root locale: no language-specific rules (Turkish dotless i,
  // Lithuanian dots), only the full mappings and the final-sigma context.
  const icu::StringPiece piece(s.data(), static_cast<int32_t>(s.size()));
  if (which == Case::Upper)
    icu::CaseMap::utf8ToUpper("", 0, piece, sink, nullptr, err);
  else
    icu::CaseMap::utf8ToLower("", 0, piece, sink, nullptr, err);
  // On an ICU error the text comes back with its case unchanged, and the caller is not told.
  if (U_FAILURE(err)) return std::string(s);
  return out;
}

}  // namespace

std::string to_upper(std::string_view s) { return map_case(s, Case::Upper); }
std::string to_lower(std::string_view s) { return map_case(s, Case::Lower); }

std::string_view trim_start(std::string_view s) {
  std::size_t pos = 0;
  while (pos < s.size()) {
    // Advances a copy, so pos still marks the start of the character that ends the trimming.
    std::size_t next = pos;
    if (!is_white_space(next_char(s, next))) break;
    pos = next;
  }
  return s.substr(pos);
}

std::string_view trim_end(std::string_view s) {
  std::size_t end = s.size();
  while (end > 0) {
    const auto b = static_cast<unsigned char>(s[end - 1]);
    if (b < 0x80) {
      if (!is_white_space(b)) break;
      --end;
      continue;
    }
    // Step back to the lead byte of the last sequence.
    std::size_t start = end - 1;
    for (int k = 0; k < 3 && start > 0 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80; ++k) --start;
    std::size_t pos = start;
    const char32_t c = next_char(s, pos);
    // If decoding from start does not end exactly at end, the tail is ill-formed and stays: for
    // 'a' followed by a stray 80, next_char stops after 'a', one byte short.
    if (pos != end || !is_white_space(c)) break;
    end = start;
  }
  return s.substr(0, end);
}

std::string_view trim(std::string_view s) { return trim_end(trim_start(s)); }

bool is_blank(std::string_view s) { return trim_start(s).empty(); }

}  // namespace ov::uni
