// Text measured as the figure renderer lays it out: the advance widths of the
// figure font (DejaVu Sans, its bold face, DejaVu Sans Mono) at the size of
// the stylesheet class, and texts shortened to a width at a word boundary.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ov::fig {

enum class FigureFace : std::uint8_t { Sans, Bold, Mono };

struct TextStyle {
  FigureFace face = FigureFace::Sans;
  double size = 12;  // the font size in document units
};

// The style of a text drawn with one of the stylesheet's text classes
// ("ovp-t", "ovp-l", ...), or with the document's own font for any other
// class; an element's font-size attribute, when given, replaces the size.
TextStyle class_style(std::string_view css_class, std::optional<double> font_size = std::nullopt);

// How far the text advances, in document units.
double text_width(std::string_view text, const TextStyle& style);

// The height a line of text covers above its baseline and below it: the
// figure font's capitals and descenders, with a little air.
double text_ascent(const TextStyle& style);
double text_descent(const TextStyle& style);

// The text whole when it is at most `width` wide; else its longest start that
// ends at a word boundary and still fits with "…" after it ("Speed of the
// source…"); a first word too wide for that is cut between characters.
std::string fit_text(std::string_view text, const TextStyle& style, double width);

// At most m characters: a longer text ends at its last word boundary that
// leaves room for "…" ("Dilated time measured in the frame where…"), or
// between characters when its first word is longer.
std::string shorten_at_word(std::string_view text, std::size_t m);

// An axis label made to fit: whole if it fits; else the notes in brackets
// that stand apart in its meaning (before a comma, a semicolon or the end)
// are dropped and the unit (a last group without blanks) is kept, "Speed (may
// be written as a fraction of c) (m/s)" -> "Speed (m/s)", while a bracket of
// a formula, "(c dt)^2", stays; what is still too wide is shortened by
// fit_text, the unit kept whole when there is room for it.
std::string fit_axis_label(std::string_view text, const TextStyle& style, double width);

}  // namespace ov::fig
