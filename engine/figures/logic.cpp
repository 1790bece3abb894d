/*
 * Finds where truth values and variable names stand in a short text, then rebuilds the text with
 * other values in those places. Two reader and writer pairs do this: read_assignment_list with
 * rewrite_assignment for lists, scan_formula with substitute_variables for formulas. The readers
 * hand over byte spans, which mean something only together with the very text they were read from.
 * The writers copy the stretches between spans unchanged, so the spans have to be in ascending
 * order. No state is kept between calls.
 */
#include "engine/figures/logic.h"

#include <algorithm>
#include <array>

#include "engine/base/unicode.h"

namespace ov::fig {

namespace {

bool ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool ascii_digit(char c) { return c >= '0' && c <= '9'; }
bool ascii_upper(char c) { return c >= 'A' && c <= 'Z'; }
bool name_start(char c) { return ascii_letter(c) || c == '_'; }
bool name_char(char c) { return ascii_letter(c) || ascii_digit(c) || c == '_'; }
// Space, tab, line feed, form feed, carriage return (not the vertical tab).
bool ascii_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }
// Runs of separators count as one, so "A=1 B=0" and "A=1,; B=0" read alike.
bool separator(char c) { return ascii_space(c) || c == ',' || c == ';'; }

// The bytes of non-ASCII characters pass through unchanged, so the length and the offsets stay the
// same.
std::string ascii_lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (ascii_upper(c)) c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string ascii_upper_text(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

// The word must already be lower-cased; "True" as written would not match.
bool is_truth_word(std::string_view lowered) {
  return lowered == "true" || lowered == "false" || lowered == "t" || lowered == "f" || lowered == "1" ||
         lowered == "0";
}

// The new value in the form of the old one.
std::string rewritten_value(std::string_view old, bool value) {
  if (old.size() == 1 && (old[0] == '0' || old[0] == '1')) return value ? "1" : "0";
  const bool letter = old.size() == 1 && (old[0] == 't' || old[0] == 'f' || old[0] == 'T' || old[0] == 'F');
  std::string word = letter ? (value ? "t" : "f") : (value ? "true" : "false");
  // "TRUE" becomes "FALSE" and "T" becomes "F" here. "True" fails this test and gets only its
  // first letter raised below, and any other mix, such as "tRUE", ends up in lower case.
  const bool all_capitals = !old.empty() && std::all_of(old.begin(), old.end(), ascii_upper);
  if (all_capitals) return ascii_upper_text(word);
  if (!old.empty() && ascii_upper(old[0])) word[0] = static_cast<char>(word[0] - 'a' + 'A');
  return word;
}

// Covers operators of a single character. Arrows spelled with several ASCII characters, such as
// "->", are matched in scan_formula.
bool operator_char(char32_t c) {
  switch (c) {
    case U'!': case U'&': case U'^': case U'|': case U'~':
    case U'\u00AC': case U'\u2192': case U'\u2194': case U'\u21D2': case U'\u21D4':
    case U'\u2227': case U'\u2228': case U'\u2295':
      return true;
    default:
      return false;
  }
}

bool operator_word(std::string_view lowered) {
  static constexpr std::array<std::string_view, 9> kWords{"and", "or",  "not",  "xor",    "iff",
                                                          "nor", "nand", "xnor", "implies"};
  return std::find(kWords.begin(), kWords.end(), lowered) != kWords.end();
}

}  // namespace

// Each round reads one name, a sign and a value, and any misfit rejects the whole text. "A=1, B=0"
// gives A with the span 2 to 3 and B with 7 to 8.
std::optional<std::vector<AssignmentEntry>> read_assignment_list(std::string_view text) {
  if (text.empty() || text.size() > kMaxLogicText) return std::nullopt;
  std::vector<AssignmentEntry> entries;
  std::size_t pos = 0;
  const std::size_t n = text.size();
  while (true) {
    while (pos < n && separator(text[pos])) ++pos;
    // Trailing separators are fine, but a text of nothing but separators holds no entry and is
    // refused.
    if (pos == n) {
      if (entries.empty()) return std::nullopt;
      return entries;
    }
    if (!name_start(text[pos])) return std::nullopt;
    const std::size_t name_begin = pos;
    while (pos < n && name_char(text[pos])) ++pos;
    const std::string_view name = text.substr(name_begin, pos - name_begin);
    while (pos < n && ascii_space(text[pos])) ++pos;
    if (pos == n || (text[pos] != '=' && text[pos] != ':')) return std::nullopt;
    ++pos;
    while (pos < n && ascii_space(text[pos])) ++pos;
    const std::size_t value_begin = pos;
    while (pos < n && (ascii_letter(text[pos]) || ascii_digit(text[pos]))) ++pos;
    if (pos == value_begin) return std::nullopt;
    // The run of letters and digits is judged whole, so "10" and "truex" are refused instead of
    // being read as a truth value with something after it.
    if (!is_truth_word(ascii_lower(text.substr(value_begin, pos - value_begin)))) return std::nullopt;
    // Names are compared with their case, so "A=1, a=0" holds two variables, while a repeated "A"
    // rejects the list.
    for (const AssignmentEntry& e : entries) {
      if (e.name == name) return std::nullopt;
    }
    // A seventh entry rejects the text; the list is never cut short.
    if (entries.size() >= kMaxLogicVariables) return std::nullopt;
    entries.push_back(AssignmentEntry{std::string(name), value_begin, pos});
    if (pos == n) return entries;
  }
}

// Anything but the three true forms counts as false, so the result means something only for a
// value the reader accepted.
bool assignment_value(std::string_view value) {
  const std::string lowered = ascii_lower(value);
  return lowered == "true" || lowered == "t" || lowered == "1";
}

std::string rewrite_assignment(std::string_view text, const std::vector<AssignmentEntry>& entries,
                               const std::vector<bool>& values) {
  std::string out;
  out.reserve(text.size() + 8 * entries.size());
  std::size_t copied = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const AssignmentEntry& e = entries[i];
    // A span that overlaps an earlier one or leaves the text is skipped. As copied does not move,
    // the old value is carried over with the next stretch.
    if (e.value_start < copied || e.value_end < e.value_start || e.value_end > text.size()) continue;
    out += text.substr(copied, e.value_start - copied);
    const bool v = i < values.size() && values[i];
    out += rewritten_value(text.substr(e.value_start, e.value_end - e.value_start), v);
    copied = e.value_end;
  }
  out += text.substr(copied);
  return out;
}

// Consumes one token per round, chosen by its first byte. In "(a and b) -> !c" it counts three
// operators and records a at 1 to 2, b at 7 to 8 and c at 14 to 15.
std::optional<FormulaScan> scan_formula(std::string_view text) {
  if (text.size() > kMaxLogicText) return std::nullopt;
  FormulaScan scan;
  std::size_t operators = 0;
  std::size_t pos = 0;
  const std::size_t n = text.size();
  while (pos < n) {
    const char b = text[pos];
    // Where char is signed, bytes from 0x80 up are negative and would pass this test without the
    // cast.
    if (static_cast<unsigned char>(b) < 0x80) {
      if (b == '(' || b == ')') {
        ++pos;
      } else if (b == '-' || b == '=') {
        // A lone minus or equals sign rejects the text, which keeps arithmetic and equations out.
        if (pos + 1 >= n || text[pos + 1] != '>') return std::nullopt;
        ++operators;
        pos += 2;
      } else if (b == '<') {
        // Near the end substr returns fewer than three bytes, which match neither arrow, so no
        // separate length check is needed.
        const std::string_view three = text.substr(pos, 3);
        if (three != "<->" && three != "<=>") return std::nullopt;
        ++operators;
        pos += 3;
      } else if (b == '0' || b == '1') {
        ++pos;
        // 0 and 1 are constants only when they stand alone; "10", "1.5" and "1a" are refused.
        if (pos < n && (text[pos] == '.' || ascii_letter(text[pos]) || ascii_digit(text[pos]))) {
          return std::nullopt;
        }
      } else if (name_start(b)) {
        const std::size_t start = pos;
        while (pos < n && name_char(text[pos])) ++pos;
        const std::string_view word = text.substr(start, pos - start);
        const std::string lowered = ascii_lower(word);
        // The name is read in full before this test, so "order" is a variable, not "or" with a
        // rest. Unlike in assignment lists, "t" and "f" are variables here, and only "true" and
        // "false" are constants.
        if (operator_word(lowered)) {
          ++operators;
        } else if (lowered != "true" && lowered != "false") {
          scan.occurrences.push_back(VariableOccurrence{start, pos, std::string(word)});
        }
      } else {
        std::size_t next = pos;
        const char32_t c = uni::next_char(text, next);
        if (operator_char(c)) {
          ++operators;
        } else if (!uni::is_white_space(c)) {
          return std::nullopt;
        }
        pos = next;
      }
      continue;
    }
    std::size_t next = pos;
    const char32_t c = uni::next_char(text, next);
    if (operator_char(c)) {
      ++operators;
    } else if (c == U'\uFFFD' || !uni::is_white_space(c)) {
      return std::nullopt;
    }
    pos = next;
  }
  for (const VariableOccurrence& o : scan.occurrences) scan.variables.push_back(o.name);
  // unique drops only neighbouring repeats, hence the sort. The occurrences themselves stay in
  // text order, as substitute_variables needs.
  std::sort(scan.variables.begin(), scan.variables.end());
  scan.variables.erase(std::unique(scan.variables.begin(), scan.variables.end()), scan.variables.end());
  if (operators == 0 || scan.variables.empty() || scan.variables.size() > kMaxLogicVariables) {
    return std::nullopt;
  }
  return scan;
}

// With a true, b false and the texts "1" and "0", "a and b" becomes "1 and 0". The callback runs
// for each occurrence, so it should give the same answer each time for one name.
std::string substitute_variables(std::string_view text, const std::vector<VariableOccurrence>& occurrences,
                                 const std::function<bool(std::string_view)>& value,
                                 std::string_view true_text, std::string_view false_text) {
  std::string out;
  out.reserve(text.size() + 4 * occurrences.size());
  std::size_t copied = 0;
  for (const VariableOccurrence& o : occurrences) {
    if (o.start < copied || o.end < o.start || o.end > text.size()) continue;
    out += text.substr(copied, o.start - copied);
    out += value(o.name) ? true_text : false_text;
    // Advances by the old name's end, not by the length of the replacement, because all offsets
    // refer to the original text.
    copied = o.end;
  }
  out += text.substr(copied);
  return out;
}

}  // namespace ov::fig
