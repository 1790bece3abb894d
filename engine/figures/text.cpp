/*
 * Shortens, recases and assembles the words shown in labels and captions. Lengths and cuts are
 * counted in characters and turned into byte offsets through the uni helpers, so a multi-byte
 * character is not split. Output labels are built from three separate parts, which lets
 * output_label shorten the meaning alone, while computed_caption shortens first and then fits the
 * wording around the result.
 */
#include "engine/figures/text.h"

#include <algorithm>

#include "engine/base/num.h"
#include "engine/base/unicode.h"

namespace ov::fig {

std::string shorten(std::string_view text, std::size_t m) {
  if (uni::count_chars(text) <= m) return std::string(text);
  const std::size_t keep = m >= 3 ? m - 3 : 0;
  // Trailing space is trimmed before the dots, so a cut after a word does not leave "word ...".
  // With m = 6, "abcdefgh" becomes "abc...".
  std::string out(uni::trim_end(text.substr(0, uni::byte_offset(text, keep))));
  out += "...";
  return out;
}

// Keeps the end of the text instead of its start: with m = 6, "abcdefgh" becomes "..efgh".
std::string shorten_left(std::string_view text, std::size_t m) {
  const std::size_t count = uni::count_chars(text);
  if (count <= m) return std::string(text);
  const std::size_t keep = m >= 2 ? m - 2 : 0;
  std::string out = "..";
  out += text.substr(uni::byte_offset(text, count - keep));
  return out;
}

namespace {

// The first character mapped by `map`, the rest copied.
template <typename Map>
std::string map_first(std::string_view text, Map map) {
  if (text.empty()) return {};
  std::size_t pos = 0;
  uni::next_char(text, pos);
  // The mapped character is a string of its own because a change of case can change its length in
  // bytes.
  std::string out = map(text.substr(0, pos));
  out += text.substr(pos);
  return out;
}

}  // namespace

std::string upper_first(std::string_view text) {
  return map_first(text, [](std::string_view c) { return uni::to_upper(c); });
}

std::string lower_first(std::string_view text) {
  return map_first(text, [](std::string_view c) { return uni::to_lower(c); });
}

// Lowers the capital just when the first word is one uppercase letter followed by lowercase
// letters alone. "Barrier width" becomes "barrier width", while "DNA length", "X position" and
// "Schwarzschild-like" stay as they are, so symbols and acronyms keep their case.
std::string decapitalise(std::string_view text) {
  // The first word: the first run of characters between white space.
  std::size_t pos = 0;
  std::size_t word_start = text.size();
  while (pos < text.size()) {
    std::size_t next = pos;
    if (!uni::is_white_space(uni::next_char(text, next))) {
      word_start = pos;
      break;
    }
    pos = next;
  }
  if (word_start == text.size()) return std::string(text);
  pos = word_start;
  if (!uni::is_uppercase(uni::next_char(text, pos))) return std::string(text);
  std::size_t further = 0;
  while (pos < text.size()) {
    const char32_t c = uni::next_char(text, pos);
    if (uni::is_white_space(c)) break;
    if (!uni::is_lowercase(c)) return std::string(text);
    ++further;
  }
  // A single capital is more likely a symbol than a word, so it is kept.
  if (further == 0) return std::string(text);
  return lower_first(text);
}

std::string strip_paren_suffix(std::string_view text) {
  if (!text.ends_with(')')) return std::string(text);
  // The last " (" is taken, so "Energy (total) (eV)" loses just "(eV)".
  const std::size_t open = text.rfind(" (");
  if (open == std::string_view::npos) return std::string(text);
  return std::string(text.substr(0, open));
}

std::string computed_caption(std::string_view meaning) {
  const std::string m = shorten(meaning, 70);
  const std::string lower = uni::to_lower(m);
  // The test ignores case and avoids "The computed the ...": "the energy" becomes "The energy, as
  // computed", and "Barrier width" becomes "The computed barrier width".
  if (lower.size() >= 4 && lower.starts_with("the ")) return upper_first(m) + ", as computed";
  return "The computed " + decapitalise(m);
}

namespace {

// An output label's three parts: the meaning (or the symbol), ", entry n" and
// " (unit)".
struct LabelParts {
  std::string text;
  std::string entry_part;
  std::string unit_part;
};

LabelParts label_parts(const std::vector<OutputEntry>& entries, const OutputSelector& selector) {
  const std::string& s = selector.symbol;
  // The symbol stands in until an entry with a meaning is found, so a label has text even for an
  // unknown output.
  LabelParts parts{s, {}, {}};
  // Indices count from 0, shown entries from 1.
  if (selector.is_entry()) parts.entry_part = ", entry " + std::to_string(selector.index + 1);
  if (const OutputEntry* e = find_output(entries, s)) {
    if (!e->meaning.empty()) parts.text = e->meaning;
    if (!e->unit.empty() && e->unit != "1") parts.unit_part = " (" + e->unit + ")";
  }
  return parts;
}

}  // namespace

std::string output_label(const std::vector<OutputEntry>& entries, const OutputSelector& selector) {
  const LabelParts parts = label_parts(entries, selector);
  // Just the meaning is cut to 48 characters; the entry number and unit stay whole, as they tell
  // similar labels apart.
  return shorten(upper_first(parts.text), 48) + parts.entry_part + parts.unit_part;
}

std::string whole_output_label(const std::vector<OutputEntry>& entries, const OutputSelector& selector) {
  const LabelParts parts = label_parts(entries, selector);
  return upper_first(parts.text) + parts.entry_part + parts.unit_part;
}

std::vector<std::string> value_labels(const std::vector<std::string>& names,
                                      const std::vector<std::optional<double>>& values) {
  std::vector<std::string> out;
  // Pairs names with values up to the shorter list, so a surplus on either side is dropped.
  const std::size_t n = std::min(names.size(), values.size());
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    // A missing value keeps its place as "no answer", so the labels stay in step with the names.
    out.push_back(names[i] + ": " + (values[i] ? format_number(*values[i], 4) : "no answer"));
  }
  return out;
}

}  // namespace ov::fig
