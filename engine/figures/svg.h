// The SVG document of a figure: a fixed 520 x 340 shell with one embedded
// stylesheet, its ids, XML escaping, and the number texts that drawing
// routines write into element attributes.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/figures/records.h"

namespace ov::fig {

// The 30 rules of the figures' stylesheet, one after another without white
// space. Every class begins "ovp".
extern const std::string_view kStylesheet;

// The most figures one answer carries.
inline constexpr std::size_t kMaxFigures = 4;

// Escapes & < > and the double quote for element text and attribute values.
// Characters that XML 1.0 does not allow in a document (the C0 controls other
// than tab, line feed and carriage return, U+FFFE and U+FFFF) and bytes that
// are not UTF-8 become U+FFFD, so that a stray control character in a user's
// text cannot make a whole document unreadable.
std::string xml_escape(std::string_view text);

// Wraps a drawn figure into its document and appends it to `list`: nothing
// happens for a none figure or when the list already holds four. The caption
// tail is appended to the caption; the figure's id, clip id and slug follow
// its position n in the list ("ovr-B-n", "ovr-B-n-k", "B-live-n").
void push_figure(std::string_view caption_tail, std::string_view slug_base,
                 std::vector<SvgFigure>& list, std::optional<DrawnFigure> figure);

// --- Number texts of drawing routines ------------------------------------
// A double with exactly `decimals` digits after the point, rounded from its
// exact binary value with ties to even; a negative value keeps its sign even
// when it rounds to zero ("-0.0").
void append_fixed(std::string& out, double x, int decimals);
// "{:.1}" and "{:.2}".
std::string dec1(double x);
std::string dec2(double x);
// The shortest decimal text that reads back to the same double, positional
// and without a trailing ".0" (14, 9.6, 12.705882352941178): font sizes.
std::string plain_decimal(double x);

}  // namespace ov::fig
