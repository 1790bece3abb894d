#include "desktop/look/text_wrap.h"

#include <cstddef>

namespace tamsel {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A character a number is written with: its digits, the decimal point and
// group separator, and an exponent with its sign.
bool in_number(char c) { return is_digit(c) || c == '.' || c == ',' || c == 'e' || c == 'E' || c == '+' || c == '-'; }

bool continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The next character boundary after position i.
std::size_t next_char(std::string_view s, std::size_t i) {
  ++i;
  while (i < s.size() && continuation_byte(s[i])) ++i;
  return i;
}

// The start and end of the number around a cut at position cut (between
// s[cut - 1] and s[cut]); start == end when the cut is not inside one.
struct Span {
  std::size_t start = 0;
  std::size_t end = 0;
};

Span number_around(std::string_view word, std::size_t cut) {
  std::size_t start = cut;
  while (start > 0 && in_number(word[start - 1])) --start;
  std::size_t end = cut;
  while (end < word.size() && in_number(word[end])) ++end;
  bool digit_before = false;
  bool digit_after = false;
  for (std::size_t i = start; i < cut; ++i) digit_before = digit_before || is_digit(word[i]);
  for (std::size_t i = cut; i < end; ++i) digit_after = digit_after || is_digit(word[i]);
  if (!digit_before || !digit_after) return Span{cut, cut};
  return Span{start, end};
}

// The length of the first piece of a word wider than the line: as many
// characters as fit (at least one), moved out of a number it would split.
std::size_t cut_word(std::string_view word, float width, const TextWidth& measure) {
  std::size_t cut = next_char(word, 0);
  for (std::size_t next = next_char(word, cut); cut < word.size(); next = next_char(word, next)) {
    if (measure(word.substr(0, next)) > width) break;
    cut = next;
  }
  if (cut >= word.size()) return word.size();
  const Span number = number_around(word, cut);
  if (number.start == number.end) return cut;
  if (number.start > 0) return number.start;
  return number.end;
}

// Fills lines word by word. The toolkit's widths add up (it has no
// kerning), so a line's width grows by the width of each word with the
// spaces before it, and the text is measured about once.
void wrap_paragraph(std::string_view text, float width, const TextWidth& measure, std::vector<std::string_view>& lines) {
  std::size_t line_start = std::string_view::npos;
  std::size_t line_end = 0;
  float line_width = 0.0f;
  std::size_t pos = 0;
  bool first_line = true;
  while (true) {
    while (pos < text.size() && text[pos] == ' ') ++pos;
    if (pos >= text.size()) break;
    std::size_t word_end = text.find(' ', pos);
    if (word_end == std::string_view::npos) word_end = text.size();
    if (line_start != std::string_view::npos) {
      const float grown = line_width + measure(text.substr(line_end, word_end - line_end));
      if (grown <= width) {
        line_width = grown;
        line_end = word_end;
        pos = word_end;
        continue;
      }
      lines.push_back(text.substr(line_start, line_end - line_start));
    }
    // The word starts a line; cut it while it is wider than one.
    std::string_view word = text.substr(pos, word_end - pos);
    float word_width = measure(word);
    while (word_width > width) {
      const std::size_t piece = cut_word(word, width, measure);
      if (piece >= word.size()) break;
      lines.push_back(word.substr(0, piece));
      word.remove_prefix(piece);
      word_width = measure(word);
      first_line = false;
    }
    // A paragraph's first line keeps its indentation.
    line_start = first_line ? 0 : static_cast<std::size_t>(word.data() - text.data());
    line_width = first_line ? measure(text.substr(0, word_end)) : word_width;
    first_line = false;
    line_end = word_end;
    pos = word_end;
  }
  if (line_start == std::string_view::npos) {
    lines.push_back(text.substr(0, 0));
  } else {
    lines.push_back(text.substr(line_start, line_end - line_start));
  }
}

}  // namespace

std::vector<std::string_view> wrap_lines(std::string_view text, float width, const TextWidth& measure) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (true) {
    const std::size_t newline = text.find('\n', start);
    const std::size_t end = newline == std::string_view::npos ? text.size() : newline;
    wrap_paragraph(text.substr(start, end - start), width, measure, lines);
    if (newline == std::string_view::npos) break;
    start = newline + 1;
  }
  return lines;
}

std::string wrap_text(std::string_view text, float width, const TextWidth& measure) {
  std::string joined;
  joined.reserve(text.size());
  for (std::string_view line : wrap_lines(text, width, measure)) {
    joined += line;
    joined += '\n';
  }
  joined.pop_back();  // wrap_lines gives at least one line
  return joined;
}

}  // namespace tamsel
