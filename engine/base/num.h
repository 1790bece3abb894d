// Number text: every double the system turns into text goes through here.
// Never printf or iostreams: those follow the locale.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ov {

// Python's repr() of a float: shortest round-trip digits, positional when the
// decimal exponent lies in -4..15 ("1000000000000000.0", "0.0001"),
// scientific otherwise ("1e+16", "1.5e-07").
std::string float_repr(double x);
// float_repr(x) appended to out.
void append_float_repr(std::string& out, double x);
// The most characters float_repr gives ("-1.2345678901234567e-308" and the
// like), with room to spare.
inline constexpr std::size_t kMaxFloatReprSize = 32;
// float_repr(x) written at out, which has room for kMaxFloatReprSize
// characters; returns the end of the text.
char* write_float_repr(char* out, double x);

// n in decimal with "," between groups of three digits from the right:
// 63,232.
std::string group_digits(std::uint64_t n);

// C's "%g" with `digits` significant digits (0 behaves as 1; at most 65536),
// rounded from the exact binary value, ties to even.
std::string format_number(double x, unsigned digits);

// A finite, non-zero x rounded to `digits` significant decimal digits (1 to
// 17) and read back: the value of parse_float_text(format_number(x, digits)),
// without the text.
double round_to_digits(double x, unsigned digits);

// Whether every number within relative_error * |x| of x rounds to the same
// `digits` significant digits as x, read back as the same double (x finite
// and not zero).
bool digits_stable(double x, double relative_error, unsigned digits);

// round_to_digits(x, digits) where digits_stable(x, relative_error, digits)
// holds, from one scaling of x, for the common x (a normal double from about
// 1e-44 to 1e33); none where the digits may not be stable, and for the rare
// x, where the two calls decide.
std::optional<double> round_to_stable_digits(double x, double relative_error, unsigned digits);

// One part of a complex number's repr: float_repr without a final ".0".
std::string complex_part_repr(double x);

// Python's float() reading of a text: white space trimmed, one sign,
// "inf"/"infinity"/"nan" in any case, single underscores between digits.
// Overflow gives +-inf and underflow +-0.0; an unreadable text gives none.
std::optional<double> parse_float_text(std::string_view text);

// A plain decimal number (optional sign, digits with an optional point and an
// optional exponent; nothing else, no white space), correctly rounded:
// +-inf on overflow, +-0.0 on underflow. The shared core of every reader.
std::optional<double> parse_decimal(std::string_view text);
// The same, and whether the double is the decimal exactly (told from the
// digits, a no for more than 19 significant ones).
std::optional<double> parse_decimal(std::string_view text, bool& exact);

}  // namespace ov
