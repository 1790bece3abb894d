#include "engine/figures/measure.h"

#include <algorithm>
#include <vector>

#include "engine/base/unicode.h"
#include "engine/figures/font_widths.h"

namespace ov::fig {

namespace {

constexpr double kUnitsPerEm = 2048;
constexpr std::string_view kEllipsis = "\u2026";

// Widths of a character missing from the table: a whole em, as wide as the
// widest letters, so that a text with unknown characters is never measured
// short.
constexpr GlyphAdvance kUnknown{0, 2048, 2048, 2048};

const GlyphAdvance& advance_of(char32_t c) {
  // The table begins with Basic Latin, one entry per character from the blank.
  if (c >= 0x20 && c < 0x7F) return kGlyphAdvances[c - 0x20];
  const auto it = std::lower_bound(kGlyphAdvances.begin(), kGlyphAdvances.end(), c,
                                   [](const GlyphAdvance& g, char32_t v) { return g.c < v; });
  return it != kGlyphAdvances.end() && it->c == c ? *it : kUnknown;
}

std::uint16_t face_width(const GlyphAdvance& g, FigureFace face) {
  switch (face) {
    case FigureFace::Sans: return g.sans;
    case FigureFace::Bold: return g.bold;
    case FigureFace::Mono: return g.mono;
  }
  return g.sans;
}

struct ClassStyle {
  std::string_view css_class;
  TextStyle style;
};

// The text classes of the stylesheet. Weight 600 is drawn with the bold face;
// the monospace face has one width for every weight.
constexpr ClassStyle kClassStyles[] = {
    {"ovp-t", {FigureFace::Mono, 14}},  {"ovp-l", {FigureFace::Bold, 15}},  {"ovp-mt", {FigureFace::Mono, 15}},
    {"ovp-bt", {FigureFace::Bold, 13}}, {"ovp-lt", {FigureFace::Sans, 13}}, {"ovp-vt", {FigureFace::Mono, 13}},
    {"ovp-ht", {FigureFace::Mono, 12}},
};

// A blank where a text may be cut; a no-break space holds a number to its
// unit and is none.
bool blank(char32_t c) { return c == U' '; }

// The start of the text up to byte `end`, without the blanks and the
// separating punctuation at its end.
std::string_view trimmed_start(std::string_view text, std::size_t end) {
  std::string_view s = text.substr(0, end);
  while (!s.empty()) {
    const char c = s.back();
    if (c == ' ' || c == ',' || c == ';' || c == ':') {
      s.remove_suffix(1);
    } else if (s.size() >= 2 && s.substr(s.size() - 2) == "\u00A0") {
      s.remove_suffix(2);
    } else {
      break;
    }
  }
  return s;
}

// The byte offsets where a word ends (before a blank) and after each
// character, in order.
struct Cuts {
  std::vector<std::size_t> words;
  std::vector<std::size_t> chars;
};

Cuts cuts_of(std::string_view text) {
  Cuts cuts;
  std::size_t pos = 0;
  char32_t previous = U' ';
  while (pos < text.size()) {
    const std::size_t at = pos;
    const char32_t c = uni::next_char(text, pos);
    if (blank(c) && !blank(previous)) cuts.words.push_back(at);
    cuts.chars.push_back(pos);
    previous = c;
  }
  return cuts;
}

// The longest start of the text that ends at one of `ends` (in order), is
// not empty once trimmed and fits, with "…" after it; none when no start
// does.
template <class Fits>
std::optional<std::string> shortened_at(std::string_view text, const std::vector<std::size_t>& ends, Fits&& fits) {
  for (auto it = ends.rbegin(); it != ends.rend(); ++it) {
    const std::string_view start = trimmed_start(text, *it);
    if (!start.empty() && fits(start)) return std::string(start) + std::string(kEllipsis);
  }
  return std::nullopt;
}

// The index of the bracket that closes the one at `open`, or npos.
std::size_t closing_bracket(std::string_view text, std::size_t open) {
  int depth = 0;
  for (std::size_t i = open; i < text.size(); ++i) {
    if (text[i] == '(') ++depth;
    if (text[i] == ')' && --depth == 0) return i;
  }
  return std::string_view::npos;
}

// The text without its notes: the bracketed groups that stand apart, opened
// after a blank and closed before a comma, a semicolon or the end, each
// removed with its blank ("Momentum (px, py, pz in GeV/c), entry 1" ->
// "Momentum, entry 1"). A group that belongs to a formula, "(c dt)^2" or
// "1/(e^x - 1)", stays.
std::string without_notes(std::string_view text) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ' ' && i + 1 < text.size() && text[i + 1] == '(') {
      const std::size_t close = closing_bracket(text, i + 1);
      const std::size_t after = close + 1;
      if (close != std::string_view::npos &&
          (after == text.size() || text[after] == ',' || text[after] == ';')) {
        i = after;
        continue;
      }
    }
    out += text[i++];
  }
  return out;
}

}  // namespace

std::string shorten_at_word(std::string_view text, std::size_t m) {
  if (uni::count_chars(text) <= m) return std::string(text);
  const Cuts cuts = cuts_of(text);
  const std::size_t room = m > 0 ? m - 1 : 0;
  const auto fits = [room](std::string_view start) { return uni::count_chars(start) <= room; };
  if (std::optional<std::string> at_word = shortened_at(text, cuts.words, fits)) return *at_word;
  const std::size_t end = room == 0 ? 0 : cuts.chars[room - 1];
  return std::string(trimmed_start(text, end)) + std::string(kEllipsis);
}

TextStyle class_style(std::string_view css_class, std::optional<double> font_size) {
  TextStyle style;
  for (const ClassStyle& s : kClassStyles)
    if (s.css_class == css_class) style = s.style;
  if (font_size) style.size = *font_size;
  return style;
}

double text_width(std::string_view text, const TextStyle& style) {
  std::uint32_t units = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const auto byte = static_cast<unsigned char>(text[pos]);
    const char32_t c = byte < 0x80 ? (++pos, char32_t{byte}) : uni::next_char(text, pos);
    units += face_width(advance_of(c), style.face);
  }
  return static_cast<double>(units) / kUnitsPerEm * style.size;
}

double text_ascent(const TextStyle& style) { return 0.8 * style.size; }
double text_descent(const TextStyle& style) { return 0.25 * style.size; }

std::string fit_text(std::string_view text, const TextStyle& style, double width) {
  if (text_width(text, style) <= width) return std::string(text);
  const double room = width - text_width(kEllipsis, style);
  const Cuts cuts = cuts_of(text);
  const auto fits = [&style, room](std::string_view start) { return text_width(start, style) <= room; };
  if (std::optional<std::string> at_word = shortened_at(text, cuts.words, fits)) return *at_word;
  if (std::optional<std::string> at_char = shortened_at(text, cuts.chars, fits)) return *at_char;
  return std::string(kEllipsis);
}

std::string fit_axis_label(std::string_view text, const TextStyle& style, double width) {
  if (text_width(text, style) <= width) return std::string(text);
  std::string_view head = text;
  std::string unit;
  const std::size_t open = text.rfind(" (");
  if (!text.empty() && text.back() == ')' && open != std::string_view::npos) {
    const std::string_view group = text.substr(open);
    if (group.find(' ', 1) == std::string_view::npos) {
      unit = std::string(group);
      head = text.substr(0, open);
    }
  }
  const std::string bare = without_notes(head);
  if (text_width(bare + unit, style) <= width) return bare + unit;
  const double unit_width = text_width(unit, style);
  if (!unit.empty() && unit_width < 0.5 * width) return fit_text(bare, style, width - unit_width) + unit;
  return fit_text(bare + unit, style, width);
}

}  // namespace ov::fig
