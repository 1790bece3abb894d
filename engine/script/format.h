// Python's format(value, format_text): the format-text reader, the formatting of
// integers, floats, complex numbers and fractions, padding and alignment.
//
// Number text goes through engine/base/num.h and std::to_chars (correctly
// rounded from the exact binary value, ties to even); nothing here depends
// on the locale.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/script/value.h"

namespace ov {

// The widest width a format may hold; a wider one makes the format invalid.
inline constexpr std::uint64_t kMaxFormatWidth = 1048576;
// The largest precision with the types "e", "E", "f", "F" and "%" (and the
// exact Fraction form); with "g", "G" or no type one more is allowed. A
// larger precision fails with Value "format precision {} is too large".
inline constexpr std::uint64_t kMaxFixedPrecision = 65535;
inline constexpr std::uint64_t kMaxGeneralPrecision = 65536;

struct FormatSpec {
  bool has_precision = false;
  std::uint64_t precision = 0;
  std::u32string type;        // empty or one character
  std::uint64_t width = 0;    // 0 when none was written
  char32_t fill = U' ';
  char32_t sign = U'-';       // '+', '-' or ' '
  char32_t align = 0;         // '<', '=', '>', '^', or 0 for none
  char32_t grouping = 0;      // ',', '_', or 0 for none
  bool alternate = false;     // '#'
  bool zero = false;          // '0' before the width
};

// The format read left to right; none when it is invalid.
std::optional<FormatSpec> parse_format_spec(std::string_view fmt);

// format(v, format_text) as a Str.
PyResult format_value(const Value& v, std::string_view fmt);

// An integer (any size) under a format: the text, a Value error, or none when
// the format is not an integer format (the caller then formats a double).
std::optional<PyResultOf<std::string>> format_int(const mpz_class& n, std::string_view fmt);

// A double under any format. Fails only for a precision beyond the limits
// above.
PyResultOf<std::string> format_float(double x, std::string_view fmt);

// sign + prefix + body padded to the format's width with its fill, placed by
// its alignment (or `default_align` when none was written).
std::string pad_formatted(const FormatSpec& fmt, std::string_view sign, std::string_view prefix,
                          std::string_view body, char32_t default_align);

// x correctly rounded to `precision` digits after the point ("-" for
// negatives, -0.0 included), grouped by thousands when asked; a non-finite
// x gives "nan", "inf" or "-inf". The precision must not exceed
// kMaxFixedPrecision.
std::string format_fixed(double x, std::uint64_t precision, bool grouping);

// "," before every third digit from the right of the leading digit run.
std::string group_thousands(std::string_view text);

// count copies of c.
std::string repeat_char(char32_t c, std::uint64_t count);

// The decimal text of an integer of any size, "-" in front when negative.
std::string bigint_decimal_text(const mpz_class& n);

}  // namespace ov
