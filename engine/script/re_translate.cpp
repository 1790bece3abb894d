// Python's pattern syntax rewritten into the engine's where the two differ.
#include <algorithm>
#include <charconv>
#include <optional>
#include <utility>
#include <vector>

#include "engine/base/unicode.h"
#include "engine/script/re_engine.h"

namespace ov {
namespace re_detail {
namespace {

// The repetition test at a "{" outside a class: the text to write for a valid
// repetition and the number of bytes it consumes, or none.
std::optional<std::pair<std::string, std::size_t>> repetition_at(std::string_view text, std::size_t brace) {
  std::size_t close = text.find('}', brace + 1);
  if (close == std::string_view::npos) return std::nullopt;
  std::string_view inner = text.substr(brace + 1, close - brace - 1);
  std::size_t comma = inner.find(',');
  bool valid;
  if (comma == std::string_view::npos) {
    valid = !inner.empty() && is_ascii_digits(inner);
  } else {
    std::string_view lo = inner.substr(0, comma);
    std::string_view hi = inner.substr(comma + 1);
    valid = is_ascii_digits(lo) && is_ascii_digits(hi) && !(lo.empty() && hi.empty());
  }
  if (!valid) return std::nullopt;
  std::string out = "{";
  if (!inner.empty() && inner.front() == ',') out += '0';
  out += inner;
  out += '}';
  return std::make_pair(std::move(out), close - brace + 1);
}

bool is_octal(char c) { return c >= '0' && c <= '7'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The flag bit of an inline flag letter that the pattern's start may set;
// 0 for "u" (Unicode, already the meaning of every text pattern); none for
// any other character.
std::optional<std::int64_t> inline_flag_bit(char c) {
  switch (c) {
    case 'i': return kReIgnoreCase;
    case 'm': return kReMultiline;
    case 's': return kReDotAll;
    case 'x': return kReVerbose;
    case 'u': return 0;
    default: return std::nullopt;
  }
}

// The inline flag groups at the very start of a pattern ("(?m)", "(?su)",
// one after another), read as Python reads them: their bits, the text the
// engine gets for them ("u" dropped) and the bytes they take.
struct LeadingFlags {
  std::int64_t bits = 0;
  std::string engine_text;
  std::size_t length = 0;
};

LeadingFlags leading_flags(std::string_view text) {
  LeadingFlags out;
  while (text.substr(out.length, 2) == "(?") {
    std::size_t i = out.length + 2;
    std::int64_t bits = 0;
    std::string letters;
    for (; i < text.size(); ++i) {
      auto bit = inline_flag_bit(text[i]);
      if (!bit) break;
      bits |= *bit;
      if (text[i] != 'u') letters += text[i];
    }
    if (i == out.length + 2 || i >= text.size() || text[i] != ')') break;
    out.bits |= bits;
    if (!letters.empty()) out.engine_text += "(?" + letters + ")";
    out.length = i + 1;
  }
  return out;
}

// The engine's escape for a character code given in octal.
std::string code_escape(unsigned code) {
  char buf[16];
  auto r = std::to_chars(buf, buf + sizeof buf, code, 16);
  return "\\x{" + std::string(buf, r.ptr) + "}";
}

PyError octal_out_of_range(std::string_view escape) {
  return re_error("octal escape value " + std::string(escape) + " outside of range 0-0o377");
}

// The capturing groups met so far, and which of them are still open.
struct GroupState {
  unsigned opened = 0;
  std::vector<unsigned> open;  // for every "(" still open: its group number, 0 when it captures nothing

  bool is_open(unsigned group) const { return std::find(open.begin(), open.end(), group) != open.end(); }
};

// Whether the group that opens at text[i] ("(") captures: a plain "(", or
// Python's "(?P<name>" and the engine's "(?<name>" and "(?'name'".
bool opens_capture(std::string_view text, std::size_t i) {
  if (i + 1 >= text.size() || text[i + 1] != '?') return i + 1 >= text.size() || text[i + 1] != '*';
  std::string_view rest = text.substr(i + 2);
  if (rest.starts_with("P<") || rest.starts_with("'")) return true;
  return rest.starts_with("<") && !rest.starts_with("<=") && !rest.starts_with("<!");
}

// A numeric escape outside a class, at text[i] == '\\' with a digit after it,
// read by Python's rule: "\0" and three octal digits are octal escapes;
// otherwise one or two digits name a group, which must exist and be closed.
// The engine's text for it and the bytes it takes.
PyResultOf<std::pair<std::string, std::size_t>> numeric_escape(std::string_view text, std::size_t i,
                                                                 const GroupState& groups) {
  auto at = [&](std::size_t k) { return k < text.size() ? text[k] : '\0'; };
  if (at(i + 1) == '0') {
    std::size_t end = i + 2;
    while (end < i + 4 && is_octal(at(end))) ++end;
    unsigned code = 0;
    for (std::size_t k = i + 1; k < end; ++k) code = code * 8 + static_cast<unsigned>(text[k] - '0');
    return std::pair{code_escape(code), end - i};
  }
  if (is_digit(at(i + 2))) {
    if (is_octal(at(i + 1)) && is_octal(at(i + 2)) && is_octal(at(i + 3))) {
      const unsigned code = static_cast<unsigned>((at(i + 1) - '0') * 64 + (at(i + 2) - '0') * 8 + (at(i + 3) - '0'));
      if (code > 0377) return octal_out_of_range(text.substr(i, 4));
      return std::pair{code_escape(code), std::size_t{4}};
    }
  }
  const std::size_t digits = is_digit(at(i + 2)) ? 2 : 1;
  unsigned group = 0;
  for (std::size_t k = i + 1; k <= i + digits; ++k) group = group * 10 + static_cast<unsigned>(text[k] - '0');
  if (group > groups.opened) return re_error("invalid group reference " + std::to_string(group));
  if (groups.is_open(group)) return re_error("cannot refer to an open group");
  return std::pair{"\\g{" + std::to_string(group) + "}", digits + 1};
}

// A numeric escape inside a class: up to three octal digits; "\8" and "\9"
// are bad escapes.
PyResultOf<std::pair<std::string, std::size_t>> class_numeric_escape(std::string_view text, std::size_t i) {
  if (!is_octal(text[i + 1])) return re_error("bad escape \\" + std::string(1, text[i + 1]));
  std::size_t end = i + 2;
  while (end < i + 4 && end < text.size() && is_octal(text[end])) ++end;
  unsigned code = 0;
  for (std::size_t k = i + 1; k < end; ++k) code = code * 8 + static_cast<unsigned>(text[k] - '0');
  if (code > 0377) return octal_out_of_range(text.substr(i, end - i));
  return std::pair{code_escape(code), end - i};
}

// One position of the pattern outside a class that opens or closes a group,
// or starts a verbose-mode comment: what to write and the bytes taken; none
// for any other character.
std::optional<std::size_t> group_or_comment(std::string_view text, std::size_t i, bool verbose,
                                            GroupState& groups, std::string& out) {
  const char c = text[i];
  if (c == '(' && text.substr(i, 3) == "(?#") {  // a comment group: copied, nothing counted
    std::size_t close = text.find(')', i);
    close = close == std::string_view::npos ? text.size() : close + 1;
    out.append(text.substr(i, close - i));
    return close - i;
  }
  if (c == '(') {
    groups.open.push_back(opens_capture(text, i) ? ++groups.opened : 0);
    out += c;
    return 1;
  }
  if (c == ')') {
    if (!groups.open.empty()) groups.open.pop_back();
    out += c;
    return 1;
  }
  if (c == '#' && verbose) {
    std::size_t end = text.find('\n', i);
    end = end == std::string_view::npos ? text.size() : end;
    out.append(text.substr(i, end - i));
    return end - i;
  }
  return std::nullopt;
}

}  // namespace

PyResultOf<TranslatedPattern> translate_with_flags(std::string_view text, std::int64_t flags) {
  const LeadingFlags leading = leading_flags(text);
  TranslatedPattern result;
  result.flags = flags | leading.bits;
  const bool verbose = result.flags & kReVerbose;
  std::string& out = result.body;
  out.reserve(text.size() + 8);
  out += leading.engine_text;
  GroupState groups;
  bool in_class = false;
  std::size_t i = leading.length;
  const std::size_t n = text.size();
  while (i < n) {
    char c = text[i];
    if (c == '\\') {
      if (i + 1 >= n) return re_error("bad escape (end of pattern)");
      if (is_digit(text[i + 1])) {
        OV_TRY(auto escape, in_class ? class_numeric_escape(text, i) : numeric_escape(text, i, groups));
        out += escape.first;
        i += escape.second;
        continue;
      }
      // Copy the backslash and the whole character after it.
      std::size_t next = i + 1;
      uni::next_char(text, next);
      if (!in_class && text[i + 1] == 'Z') {
        out += "\\z";
      } else {
        out.append(text.substr(i, next - i));
      }
      i = next;
      continue;
    }
    if (in_class) {
      if (c == '[') {
        out += "\\[";
      } else {
        out += c;
        if (c == ']') in_class = false;
      }
      ++i;
      continue;
    }
    if (auto taken = group_or_comment(text, i, verbose, groups, out)) {
      i += *taken;
      continue;
    }
    switch (c) {
      case '$':
        if (result.flags & kReMultiline) out += '$';
        else out += "(?:\\z|(?=\\n\\z))";
        ++i;
        break;
      case '[':
        out += '[';
        ++i;
        if (i < n && text[i] == '^') {
          out += '^';
          ++i;
        }
        if (i < n && text[i] == ']') {
          out += "\\]";
          ++i;
        }
        in_class = true;
        break;
      case '{': {
        auto rep = repetition_at(text, i);
        if (rep) {
          out += rep->first;
          i += rep->second;
        } else {
          out += "\\{";
          ++i;
        }
        break;
      }
      case '}':
        out += "\\}";
        ++i;
        break;
      default:
        out += c;
        ++i;
        break;
    }
  }
  return result;
}

}  // namespace re_detail

PyResultOf<std::string> translate_pattern(std::string_view text, std::int64_t flags) {
  OV_TRY(re_detail::TranslatedPattern t, re_detail::translate_with_flags(text, flags));
  return std::move(t.body);
}

}  // namespace ov
