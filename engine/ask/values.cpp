/*
 * Reads the unit that follows a number and the numbers inside a bracketed text. read_unit_tokens()
 * joins tokens one by one and keeps the last joined text that read_unit() accepts.
 * read_list_value() tries the JSON parser first and read_list_chars() second, then holds either
 * result to the same limits with the help of is_number_tree().
 */
#include "engine/ask/values.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/num.h"
#include "engine/base/unicode.h"

namespace ov::ask {
namespace {

constexpr std::size_t kMaxUnitTokens = 7;
constexpr std::size_t kMaxListItems = 2000;
constexpr std::size_t kMaxCharDepth = 3;

// The symbols a unit expression may hold.
bool is_unit_symbol(std::string_view s) {
  return s == "/" || s == "^" || s == "*" || s == "(" || s == ")" || s == "\u00B0" || s == "%" || s == "-";
}

bool incomplete_unit(std::string_view s) {
  if (s.empty()) return true;
  switch (s.back()) {
    case '(': case '*': case '-': case '/': case '^':
      return true;
    default:
      return false;
  }
}

bool is_list_number_char(char32_t c) {
  return (c >= U'0' && c <= U'9') || c == U'+' || c == U'-' || c == U'.' || c == U'e' || c == U'E';
}

void skip_space(std::u32string_view chars, std::size_t& pos) {
  while (pos < chars.size() && uni::is_white_space(chars[pos])) ++pos;
}

}  // namespace

std::optional<UnitReading> read_unit_tokens(std::span<const WordToken> tokens, std::size_t number_index) {
  std::optional<UnitReading> best;
  std::string text;
  for (std::size_t i = 1; i <= kMaxUnitTokens && number_index + i < tokens.size(); ++i) {
    const WordToken& t = tokens[number_index + i];
    // Only the first token may stand apart from the number: "4 m/s" reads whole, but in "4 m s"
    // the unit ends at "m".
    if (i > 1 && t.spaced) break;
    if (t.is_group()) break;
    if (t.is_symbol() && !is_unit_symbol(t.text)) break;
    if (i == 1 && !(t.is_word() || (t.is_symbol() && (t.text == "%" || t.text == "\u00B0")))) break;
    text += t.text;
    if (incomplete_unit(text)) continue;
    auto unit = read_unit(text);
    // A text that does not read leaves the search going, and a later success replaces an earlier
    // one: for "9.8 m/s^2" best goes from "m" to "m/s" to "m/s^2", with a count of 5.
    if (unit.ok()) best = UnitReading{text, i, *unit};
  }
  return best;
}

bool is_number_tree(const Json& value, std::size_t depth) {
  const std::size_t d = depth + 1;
  if (value.is_number()) return true;
  // read_list_value() passes its items in with depth 0, so lists are admitted at depths 0 and 1,
  // which with the outer list makes three levels.
  if (!value.is_array() || d > 2 || value.items().size() > kMaxListItems) return false;
  for (const Json& item : value.items())
    if (!is_number_tree(item, d)) return false;
  return true;
}

std::optional<Json> read_list_chars(std::u32string_view chars, std::size_t& position, std::size_t depth) {
  if (depth > kMaxCharDepth || position >= chars.size() || chars[position] != U'[') return std::nullopt;
  // Works on a copy, so a failed read leaves the caller's position as it was.
  std::size_t pos = position + 1;
  std::vector<Json> items;
  while (true) {
    skip_space(chars, pos);
    if (pos >= chars.size()) return std::nullopt;
    // Tested before an item is read, so "[]" gives an empty list and "[1, 2, ]" gives two items.
    if (chars[pos] == U']') break;
    if (chars[pos] == U'[') {
      auto nested = read_list_chars(chars, pos, depth + 1);
      if (!nested) return std::nullopt;
      items.push_back(std::move(*nested));
    } else {
      std::string run;
      while (pos < chars.size() && is_list_number_char(chars[pos])) run += static_cast<char>(chars[pos++]);
      const auto v = parse_decimal(run);
      if (!v || !std::isfinite(*v)) return std::nullopt;
      items.push_back(Json::number(*v));
    }
    if (items.size() > kMaxListItems) return std::nullopt;
    skip_space(chars, pos);
    if (pos >= chars.size()) return std::nullopt;
    if (chars[pos] == U',') {
      ++pos;
      continue;
    }
    if (chars[pos] == U']') break;
    return std::nullopt;
  }
  position = pos + 1;
  return Json::array(std::move(items));
}

std::string bracketed(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '[';
  out += text;
  out += ']';
  return out;
}

std::optional<Json> read_list_value(std::string_view text) {
  std::string_view trimmed = uni::trim(text);
  // Declared outside the branch because trimmed becomes a view of it and is still read by both
  // parsers below.
  std::string rewritten;
  if (trimmed.size() >= 2 && trimmed.front() == '(' && trimmed.back() == ')') {
    rewritten.reserve(trimmed.size());
    rewritten += '[';
    rewritten += trimmed.substr(1, trimmed.size() - 2);
    rewritten += ']';
    trimmed = rewritten;
  }
  std::optional<Json> candidate;
  if (JsonParse parsed = parse_json(trimmed); parsed.ok()) {
    candidate = std::move(parsed.value);
  } else {
    const std::u32string chars = uni::to_u32(trimmed);
    std::size_t pos = 0;
    auto list = read_list_chars(chars, pos, 0);
    // The list must take up the whole text: "[1] [2]" stops after the first "]" and gives nothing.
    if (list && pos == chars.size()) candidate = std::move(list);
  }
  if (!candidate || !candidate->is_array() || candidate->items().size() > kMaxListItems) return std::nullopt;
  for (const Json& item : candidate->items())
    if (!is_number_tree(item, 0)) return std::nullopt;
  return candidate;
}

std::size_t list_depth(const Json& value) {
  std::size_t depth = 0;
  const Json* v = &value;
  while (v->is_array()) {
    ++depth;
    // An empty list has no front() to follow, so the walk ends here: "[[]]" gives 2. Only first
    // items count, so "[1, [2]]" gives 1.
    if (v->items().empty()) break;
    v = &v->items().front();
  }
  return depth;
}

}  // namespace ov::ask
