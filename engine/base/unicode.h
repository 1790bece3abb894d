// Unicode helpers on ICU with the root locale. Everything that speaks of
// characters, white space or case goes through here; nothing uses the C
// library's locale-dependent classification.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ov::uni {

// --- UTF-8 ---------------------------------------------------------------
bool valid_utf8(std::string_view s);
// Decodes the code point at byte offset pos and advances pos past it. An
// invalid sequence gives U+FFFD and advances one byte.
char32_t next_char(std::string_view s, std::size_t& pos);
void append_utf8(std::string& out, char32_t c);
std::string to_utf8(std::u32string_view s);
std::u32string to_u32(std::string_view s);
// Number of code points.
std::size_t count_chars(std::string_view s);
// Byte offset of the n-th code point (s.size() when n >= the count).
std::size_t byte_offset(std::string_view s, std::size_t n);
// True when pos is 0, s.size(), or the first byte of a UTF-8 sequence.
bool is_char_boundary(std::string_view s, std::size_t pos);

// --- Properties ------------------------------------------------------------
bool is_alphabetic(char32_t c);   // Alphabetic
bool is_uppercase(char32_t c);    // Uppercase
bool is_lowercase(char32_t c);    // Lowercase
bool is_numeric(char32_t c);      // general category N (Nd, Nl, No)
bool is_decimal_digit(char32_t c);  // general category Nd
// The White_Space list: U+0009..U+000D, U+0020, U+0085, U+00A0, U+1680,
// U+2000..U+200A, U+2028, U+2029, U+202F, U+205F, U+3000. U+001C..U+001F are
// not white space.
bool is_white_space(char32_t c);

// --- Case (full mappings, final sigma, root locale) -------------------------
std::string to_upper(std::string_view s);
std::string to_lower(std::string_view s);

// --- White space ------------------------------------------------------------
std::string_view trim(std::string_view s);
std::string_view trim_start(std::string_view s);
std::string_view trim_end(std::string_view s);
bool is_blank(std::string_view s);  // empty or white space only

}  // namespace ov::uni
