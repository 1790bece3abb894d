/*
 * Turns a request value into the typed input its declaration asks for. coerce_input picks one
 * coerce_ function by declared type; each accepts a few shapes (a text, a JSON value, a list),
 * brings them to one form and checks the declared limits that apply. Vectors first try a fast
 * reader for plain ASCII rows and fall back to a general one, which also supplies the error
 * messages. read_number is the shared reader of single numbers, while read_component also keeps
 * the decimal text where the double is not the number written. Failures are returned as messages
 * starting with the input's symbol, or as a wrong shape, not thrown.
 */
#include "engine/core/coerce.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "engine/base/join.h"
#include "engine/base/num.h"
#include "engine/core/pack.h"
#include "engine/base/unicode.h"
#include "engine/script/re.h"
#include "engine/script/value.h"

namespace ov {
namespace {

std::string decimal(std::uint64_t v) {
  // The largest 64-bit value has 20 digits, so to_chars cannot run out of room. It writes no
  // terminator; r.ptr marks the end.
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// Optional "+" or "-" followed by ASCII digits only, in the signed 64-bit range.
std::optional<std::int64_t> parse_i64(std::string_view s) {
  // from_chars accepts "-" but not "+", so the plus has to go first.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty() || s == "-") return std::nullopt;
  for (std::size_t i = (s.front() == '-') ? 1 : 0; i < s.size(); ++i)
    if (s[i] < '0' || s[i] > '9') return std::nullopt;
  std::int64_t v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  // from_chars reports a value out of range through ec: 9223372036854775808, one past the maximum,
  // gives none.
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
  return v;
}

// The minus sign U+2212 replaced by "-".
std::string ascii_minus(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    // U+2212 takes three bytes in UTF-8. Two are skipped here and the loop's own step skips the
    // third.
    if (s.compare(i, 3, "\u2212") == 0) {
      out += '-';
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

std::string prefixed(std::string_view symbol, std::string_view rest) {
  std::string out(symbol);
  out += ": ";
  out += rest;
  return out;
}

bool is_json_bool(const EngineValue& v) {
  return v.kind() == EngineValue::Kind::Json && v.as_json().is_bool();
}

// The length-limit message, if any, for a length n.
std::optional<std::string> length_message(const InputSpec& decl, std::uint64_t n) {
  // Both limits are inclusive and either may be absent.
  if (decl.min_length && n < *decl.min_length)
    return prefixed(decl.symbol, "needs at least " + decimal(*decl.min_length) + " entries, got " + decimal(n));
  if (decl.max_length && n > *decl.max_length)
    return prefixed(decl.symbol, "allows at most " + decimal(*decl.max_length) + " entries, got " + decimal(n));
  return std::nullopt;
}

// A text split at white space, "," and ";" after one enclosing "[...]" pair
// is removed. Only the first `keep` pieces are kept; `count` is the number of
// all of them.
std::vector<EngineValue> split_row(std::string_view text, std::size_t keep, std::size_t& count) {
  std::string_view t = uni::trim(text);
  if (t.size() > 1 && t.front() == '[' && t.back() == ']') t = t.substr(1, t.size() - 2);
  std::vector<EngineValue> out;
  count = 0;
  auto piece = [&](std::size_t from, std::size_t to) {
    // Adjacent separators enclose an empty piece, which is not counted: "1, 2" and "1,,2" both
    // have two pieces.
    if (to <= from) return;
    // count goes up for each piece, stored or not. With keep 4 and ten pieces, four are stored and
    // count ends at 10.
    if (count++ < keep) out.push_back(EngineValue::text(std::string(t.substr(from, to - from))));
  };
  std::size_t pos = 0, start = 0;
  while (pos < t.size()) {
    // next_char moves pos past the whole character, so at keeps where it began. The piece ends at
    // at and the next starts at pos, which drops a multi-byte space completely.
    std::size_t at = pos;
    char32_t c = uni::next_char(t, pos);
    if (c == U',' || c == U';' || uni::is_white_space(c)) {
      piece(start, at);
      start = pos;
    }
  }
  // The last piece has no separator after it and is closed here.
  piece(start, t.size());
  return out;
}

std::vector<EngineValue> split_row(std::string_view text) {
  std::size_t count = 0;
  return split_row(text, std::numeric_limits<std::size_t>::max(), count);
}

// A text's characters, each a one-character Text.
std::vector<EngineValue> split_chars(std::string_view text) {
  std::vector<EngineValue> out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t at = pos;
    // Steps by whole UTF-8 characters, so a node name or digit beyond ASCII is not cut apart.
    uni::next_char(text, pos);
    out.push_back(EngineValue::text(std::string(text.substr(at, pos - at))));
  }
  return out;
}

// --- By type ------------------------------------------------------------------------

CoerceResult coerce_text(const InputSpec& decl, const EngineValue& v) {
  if (v.kind() == EngineValue::Kind::Text) {
    // The limits count characters, not bytes.
    if (auto m = length_message(decl, uni::count_chars(v.as_text()))) return CoerceResult::message(*m);
    return CoerceResult::ok(CoercedInput::text(v.as_text()));
  }
  if (v.kind() == EngineValue::Kind::Json && v.as_json().is_string())
    return CoerceResult::ok(CoercedInput::text(v.as_json().as_string()));
  return CoerceResult::message(prefixed(decl.symbol, "expected text, got " + engine_value_plain_text(v)));
}

CoerceResult coerce_choice(const InputSpec& decl, const EngineValue& v) {
  // Case is ignored on both sides, but the result is the choice as declared, so later code can
  // compare it exactly: "  RED " gives "red" if that is the declared spelling.
  std::string s = uni::to_lower(uni::trim(engine_value_plain_text(v)));
  for (const std::string& choice : decl.choices)
    if (uni::to_lower(choice) == s) return CoerceResult::ok(CoercedInput::text(choice));
  return CoerceResult::message(
      prefixed(decl.symbol, "one of " + join(decl.choices, ", ") + "; got " + engine_value_text(v)));
}

CoerceResult coerce_boolean(const InputSpec& decl, const EngineValue& v) {
  // A JSON boolean is taken as it is; anything else is judged by its plain text, so " Yes " is
  // true.
  if (is_json_bool(v)) return CoerceResult::ok(CoercedInput::boolean(v.as_json().as_bool()));
  std::string s = uni::to_lower(uni::trim(engine_value_plain_text(v)));
  if (s == "1" || s == "yes" || s == "true") return CoerceResult::ok(CoercedInput::boolean(true));
  if (s == "0" || s == "no" || s == "false") return CoerceResult::ok(CoercedInput::boolean(false));
  return CoerceResult::message(prefixed(decl.symbol, "expected true or false, got " + engine_value_text(v)));
}

// After trimming: an optional sign (+, - or U+2212), an ASCII digit, then only
// ASCII digits, "," and "_".
bool looks_like_integer(std::string_view text) {
  // Only the shape is tested, not the range. "1,000" and "-5" pass; "5.0" and "1e3" do not and are
  // read as doubles by coerce_integer.
  std::string_view t = uni::trim(text);
  if (!t.empty() && (t.front() == '+' || t.front() == '-'))
    t.remove_prefix(1);
  else if (t.substr(0, 3) == "\u2212")
    t.remove_prefix(3);
  if (t.empty() || t.front() < '0' || t.front() > '9') return false;
  for (char c : t)
    if (!((c >= '0' && c <= '9') || c == ',' || c == '_')) return false;
  return true;
}

// Declared ahead for coerce_integer; it is defined further down, in the same unnamed namespace.
std::string written_decimal(const EngineValue& v);

// Tries the exact routes first: an Int, a JSON number that gives an int64, or a text shaped like
// an integer. What is left goes through a double and must prove to be whole. The limits are
// checked last, for both routes.
CoerceResult coerce_integer(const InputSpec& decl, const EngineValue& v) {
  auto not_exact = [&] {
    return CoerceResult::message(
        prefixed(decl.symbol, "expected a whole number written exactly, got " + engine_value_text(v)));
  };
  if (is_json_bool(v))
    return CoerceResult::message(prefixed(decl.symbol, "expected a whole number, got " + engine_value_plain_text(v)));
  std::optional<std::int64_t> n;
  if (v.kind() == EngineValue::Kind::Int) {
    n = v.as_int();
  } else if (v.kind() == EngineValue::Kind::Json && v.as_json().is_number()) {
    // May give no value; the number then takes the route through the double below.
    n = v.as_json().to_int64();
  } else if (v.kind() == EngineValue::Kind::Text && looks_like_integer(v.as_text())) {
    std::string digits;
    // Drops the grouping marks, so "1,000" and "1_000" both become "1000" before parsing.
    for (char c : ascii_minus(uni::trim(v.as_text())))
      if (c != ',' && c != '_') digits += c;
    n = parse_i64(digits);
    // Digits beyond the 64-bit range stop here with the message about exactness, rather than being
    // rounded to a double.
    if (!n) return not_exact();
  }
  if (!n) {
    auto x = read_number(v, decl.symbol);
    if (!x) return CoerceResult::message(x.error());
    // The bound is 2^53. Above it doubles are at least 2 apart, so a whole double no longer tells
    // which whole number was written. It also keeps the cast to int64 below in range.
    if (*x != std::trunc(*x) || std::fabs(*x) > 9007199254740992.0) return not_exact();
    // A decimal whose double is whole is not always whole itself ("1e-400").
    if (const std::string written = written_decimal(v); !written.empty() && !decimal_is_whole(written))
      return not_exact();
    n = static_cast<std::int64_t>(*x);
  }
  // The double serves the comparison and the message; the result carries n itself.
  double d = static_cast<double>(*n);
  if (decl.min && decl.min->value > d)
    return CoerceResult::message(
        prefixed(decl.symbol, "must be at least " + decl.min->text + ", got " + format_number(d, 6)));
  if (decl.max && d > decl.max->value)
    return CoerceResult::message(
        prefixed(decl.symbol, "must be at most " + decl.max->text + ", got " + format_number(d, 6)));
  return CoerceResult::ok(CoercedInput::integer(*n));
}

// A text of ASCII digits, points, signs and exponent letters read as
// read_number reads it, and whether the double is the decimal; none when it
// does not read as a finite number.
std::optional<double> read_plain_decimal(std::string_view t, bool& exact) {
  // The sign is taken off first and put back at the end. Rounding is symmetric, so exact holds for
  // the signed number as well.
  double sign = 1.0;
  if (!t.empty() && (t.front() == '+' || t.front() == '-')) {
    if (t.front() == '-') sign = -1.0;
    t.remove_prefix(1);
  }
  // Refuses a second sign, as in "--5", and an exponent without a number before it, as in "e5".
  if (t.empty() || t.front() == 'e' || t.front() == 'E' || t.front() == '+' || t.front() == '-') return std::nullopt;
  // Text such as "." passes the byte test of the row reader but has no digit.
  if (t.find_first_of("0123456789") == std::string_view::npos) return std::nullopt;
  const std::optional<double> v = parse_decimal(t, exact);
  // An infinite result is declined so that read_component can handle "1e400" and keep its text.
  if (!v || !std::isfinite(*v)) return std::nullopt;
  return sign * *v;
}

// Leaves out letters such as those of "inf" and the bytes of U+2212; a row containing them is left
// to the general reader.
bool plain_decimal_byte(char c) {
  return (c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-';
}

// Notes the decimal of component `at` where its double is not the decimal
// (`is_double` false): the list of such texts starts (with an empty text for
// each exact component before it) at the first one, with room for `room`
// components, so that it grows once.
void keep_typed(std::vector<std::string>& typed, std::size_t at, std::string_view decimal, bool is_double,
                std::size_t room) {
  // typed is either empty or has one entry per component so far, and this keeps it so. For 1, 0.1,
  // 2 it stays empty, becomes {"", "0.1"}, then {"", "0.1", ""}.
  if (is_double) {
    if (!typed.empty()) typed.emplace_back();
    return;
  }
  if (typed.empty()) typed.reserve(std::max(room, at + 1));
  // Pads with empty texts for the exact components before the first inexact one. Later calls find
  // the size already equal to at.
  typed.resize(at);
  typed.emplace_back(decimal);
}

// The common vector text, ASCII numbers apart by commas, semicolons or
// white space, read without making a text of each number; none for any other
// text (split_row and read_number then read it, with their messages).
std::optional<std::vector<double>> read_plain_row(std::string_view text, std::size_t keep, std::size_t& count,
                                                  std::vector<std::string>& typed) {
  std::string_view t = uni::trim(text);
  if (t.size() > 1 && t.front() == '[' && t.back() == ']') t = t.substr(1, t.size() - 2);
  std::vector<double> out;
  // Each number takes a byte and a separator: room for all of them at once.
  out.reserve(std::min(t.size() / 2 + 1, keep));
  count = 0;
  std::size_t start = 0;
  for (std::size_t pos = 0; pos <= t.size(); ++pos) {
    // One step past the end counts as a comma, so the last number is closed by the same code as
    // the others.
    const char c = pos < t.size() ? t[pos] : ',';
    if (plain_decimal_byte(c)) continue;
    // Any byte from 0x80 up declines the row, since white space beyond ASCII takes several bytes
    // and needs split_row.
    if (c != ',' && c != ';' && !(static_cast<unsigned char>(c) < 0x80 && uni::is_white_space(static_cast<unsigned char>(c))))
      return std::nullopt;
    // An empty stretch between separators is not counted. Numbers past keep are counted but no
    // longer parsed.
    if (pos > start && count++ < keep) {
      const std::string_view item = t.substr(start, pos - start);
      bool exact = false;
      const std::optional<double> x = read_plain_decimal(item, exact);
      if (!x) return std::nullopt;
      // Must come before the push_back: out.size() is still this component's index.
      keep_typed(typed, out.size(), item, exact, out.capacity());
      out.push_back(*x);
    }
    start = pos + 1;
  }
  return out;
}

// One component of a vector: its double, and the decimal it was written as
// (empty for a number not written as one). A decimal beyond the doubles or
// below the subnormals is kept with its text: its double is then infinite or
// zero.
struct Component {
  double x = 0;
  std::string decimal;
};
// Declared ahead for coerce_vector; the definition needs helpers that come later.
Fallible<Component> read_component(const EngineValue& v, std::string_view symbol);

// A text gets the fast reader first and is split into pieces only if that declines. A list goes
// straight to the component loop.
CoerceResult coerce_vector(const InputSpec& decl, const EngineValue& v) {
  constexpr std::uint64_t kAll = std::numeric_limits<std::size_t>::max();
  if (v.kind() == EngineValue::Kind::Text) {
    // Reads at most one number more than allowed, while the count runs on: with a limit of 3, a
    // row of ten parses four and is reported as 10. The test against kAll keeps the + 1 from
    // wrapping to zero.
    const std::size_t keep = decl.max_length && *decl.max_length < kAll ? *decl.max_length + 1 : kAll;
    std::size_t count = 0;
    // Local to this attempt, because a declined row may leave entries behind; the general route
    // starts its own list.
    std::vector<std::string> typed;
    if (auto row = read_plain_row(v.as_text(), keep, count, typed)) {
      if (auto m = length_message(decl, count)) return CoerceResult::message(*m);
      return CoerceResult::ok(CoercedInput::vector(std::move(*row), std::move(typed)));
    }
  }
  std::vector<EngineValue> items;
  std::size_t count = 0;
  if (v.kind() == EngineValue::Kind::Text) {
    // A text far beyond the allowed length is counted, not split whole.
    const std::size_t keep = decl.max_length && *decl.max_length < kAll ? *decl.max_length + 1 : kAll;
    items = split_row(v.as_text(), keep, count);
  } else if (auto list = engine_value_items(v)) {
    items = std::move(*list);
    count = items.size();
  } else {
    // Neither a text nor a list. The caller gets a wrong shape instead of a message.
    return CoerceResult::wrong_shape();
  }
  std::vector<double> out;
  std::vector<std::string> typed;
  out.reserve(items.size());
  for (const EngineValue& item : items) {
    auto x = read_component(item, decl.symbol);
    // An unreadable component is reported before a wrong length.
    if (!x) return CoerceResult::message(x.error());
    // An empty decimal means that the double stands for the number. As in the fast reader, the
    // note is taken before the push_back.
    keep_typed(typed, out.size(), x->decimal, x->decimal.empty(), items.size());
    out.push_back(x->x);
  }
  if (auto m = length_message(decl, count)) return CoerceResult::message(*m);
  return CoerceResult::ok(CoercedInput::vector(std::move(out), std::move(typed)));
}

// Accepts nested brackets, "[[1,2],[3,4]]", or rows apart by semicolons, "1 2; 3 4". The rows come
// back as texts for split_row to cut into entries.
std::vector<std::string> matrix_row_texts(std::string_view text) {
  std::vector<std::string> rows;
  std::string_view t = uni::trim(text);
  if (t.size() > 1 && t.substr(0, 2) == "[[") {
    while (!t.empty() && (t.front() == '[' || t.front() == ']')) t.remove_prefix(1);
    while (!t.empty() && (t.back() == '[' || t.back() == ']')) t.remove_suffix(1);
    auto skip_ws = [&](std::size_t& p) {
      while (p < t.size()) {
        std::size_t q = p;
        if (!uni::is_white_space(uni::next_char(t, q))) break;
        p = q;
      }
    };
    // With the outer brackets gone, "1,2],[3,4" is left. The "]" at 3 is followed by "," and "["
    // at 5, so the first row is "1,2", start becomes 6 and the scan goes on after 5. The rest,
    // "3,4", is added after the loop.
    std::size_t start = 0;
    for (std::size_t i = 0; i < t.size(); ++i) {
      if (t[i] != ']') continue;
      std::size_t j = i + 1;
      skip_ws(j);
      // The comma is optional, so "[[1 2] [3 4]]" splits as well.
      if (j < t.size() && t[j] == ',') ++j;
      skip_ws(j);
      if (j < t.size() && t[j] == '[') {
        rows.emplace_back(t.substr(start, i - start));
        start = j + 1;
        i = j;
      }
    }
    rows.emplace_back(t.substr(start));
  } else {
    std::size_t start = 0;
    while (true) {
      std::size_t semi = t.find(';', start);
      rows.emplace_back(t.substr(start, semi == std::string_view::npos ? std::string_view::npos : semi - start));
      if (semi == std::string_view::npos) break;
      start = semi + 1;
    }
  }
  // Blank rows are dropped, so a final semicolon, as in "1 2; 3 4;", adds no empty row.
  std::vector<std::string> kept;
  for (std::string& r : rows)
    if (!uni::is_blank(r)) kept.push_back(std::move(r));
  return kept;
}

CoerceResult coerce_matrix(const InputSpec& decl, const EngineValue& v) {
  std::vector<std::vector<EngineValue>> rows;
  if (v.kind() == EngineValue::Kind::Text) {
    for (const std::string& row : matrix_row_texts(v.as_text())) rows.push_back(split_row(row));
  } else {
    auto list = engine_value_items(v);
    if (!list) return CoerceResult::wrong_shape();
    for (const EngineValue& row : *list) {
      if (row.kind() == EngineValue::Kind::Text) {
        // A text inside a list is a row of single characters: the list "10", "01" gives the rows 1
        // 0 and 0 1.
        rows.push_back(split_chars(row.as_text()));
      } else {
        auto items = engine_value_items(row);
        if (!items) return CoerceResult::wrong_shape();
        rows.push_back(std::move(*items));
      }
    }
  }
  std::vector<std::vector<double>> out;
  out.reserve(rows.size());
  for (const auto& row : rows) {
    std::vector<double> r;
    r.reserve(row.size());
    for (const EngineValue& item : row) {
      // Matrix entries are kept as doubles only, so one beyond their range fails here, unlike a
      // vector component.
      auto x = read_number(item, decl.symbol);
      if (!x) return CoerceResult::message(x.error());
      r.push_back(*x);
    }
    out.push_back(std::move(r));
  }
  // A matrix without rows, or with an empty first row, is refused. For an empty out the loop below
  // does not run, so front() is not reached.
  bool rectangular = !out.empty() && !out.front().empty();
  for (const auto& r : out)
    if (r.size() != out.front().size()) rectangular = false;
  if (!rectangular)
    return CoerceResult::message(prefixed(decl.symbol, "expected a rectangular matrix (rows of equal length)"));
  return CoerceResult::ok(CoercedInput::matrix(std::move(out)));
}

// The fixed patterns of the edge text forms ("A-B 4", "A B 4"), compiled
// through the re module with no flags.
const char* const kEdgeSeparator = R"([;,]\s*)";
// Names here contain no white space, "-" or U+2013, as these dashes join them. The weight is
// optional and needs white space before it.
const std::string kEdgeDash = std::string(R"(\s*([^\s\-)") + "\u2013" + R"(]+)\s*[-)" + "\u2013" +
                              R"(]\s*([^\s\-)" + "\u2013" + R"(]+)(?:\s+([-+)" + "\u2212" +
                              R"(]?[\d.]+(?:[eE][-+]?\d+)?))?\s*)";
// Names here are runs of anything but white space, so they may contain dashes: "x-1 y 2" fails the
// dash form and reads here as x-1, y and 2.
const std::string kEdgeSpace = std::string(R"(\s*(\S+)\s+(\S+)(?:\s+([-+)") + "\u2212" +
                               R"(]?[\d.]+(?:[eE][-+]?\d+)?))?\s*)";

// The groups that took part in a whole match of the piece; none when the
// piece does not match (or the search fails).
std::optional<std::vector<EngineValue>> edge_parts(std::string_view pattern, const Value& piece) {
  auto compiled = re_compile(pattern, 0);
  if (!compiled) return std::nullopt;
  PyResult m = re_match(**compiled, "fullmatch", piece, 0);
  if (!m || !m->is_match()) return std::nullopt;
  const MatchRecord& rec = m->match();
  const std::string& text = rec.text.as_str();
  std::vector<EngineValue> parts;
  // Span 0 is the whole match, so the names start at 1. An absent weight is an unmatched group and
  // is skipped, which leaves two parts.
  for (std::size_t g = 1; g < rec.spans.size(); ++g) {
    const GroupSpan& s = rec.spans[g];
    if (s.matched) parts.push_back(EngineValue::text(text.substr(s.start, s.end - s.start)));
  }
  return parts;
}

// The parts of every edge of an edges text; a message for a piece that reads
// as no edge.
Fallible<std::vector<std::vector<EngineValue>>> edge_texts(const InputSpec& decl, std::string_view text) {
  std::vector<std::vector<EngineValue>> edges;
  std::string_view trimmed = uni::trim(text);
  auto cannot_read = [&](std::string_view piece) {
    return fail(prefixed(decl.symbol, "cannot read the edge " + str_repr(piece) + "; write 'A-B 4' or 'A B 4'"));
  };
  auto separator = re_compile(kEdgeSeparator, 0);
  // If the pattern cannot be compiled or the split fails, the whole text is named as the
  // unreadable piece.
  if (!separator) return cannot_read(trimmed);
  PyResult pieces = re_split(**separator, value_from_str(trimmed), 0);
  if (!pieces || !pieces->is_list()) return cannot_read(trimmed);
  for (const Value& piece : pieces->list_items()) {
    if (!piece.is_str()) continue;
    std::string_view p = uni::trim(piece.as_str());
    // A separator at the end leaves an empty piece, which is no error.
    if (p.empty()) continue;
    // The dash form has to come first. "A-B 4" also fits the space form, which would read it as an
    // edge from "A-B" to "4".
    auto parts = edge_parts(kEdgeDash, piece);
    if (!parts) parts = edge_parts(kEdgeSpace, piece);
    if (!parts) return cannot_read(p);
    edges.push_back(std::move(*parts));
  }
  return edges;
}

// Brings a text or a list to one list of parts per edge, then checks names, weights and the number
// of edges in a single loop for both.
CoerceResult coerce_edges(const InputSpec& decl, const EngineValue& v) {
  std::vector<std::vector<EngineValue>> edges;
  if (v.kind() == EngineValue::Kind::Text) {
    auto read = edge_texts(decl, v.as_text());
    if (!read) return CoerceResult::message(read.error());
    edges = std::move(read).value();
  } else {
    auto list = engine_value_items(v);
    if (!list) return CoerceResult::wrong_shape();
    for (const EngineValue& item : *list) {
      if (item.kind() == EngineValue::Kind::Text) {
        // An edge given as a text within a list is read by character: "AB" joins A to B, and "AB4"
        // adds the weight 4.
        edges.push_back(split_chars(item.as_text()));
      } else {
        auto parts = engine_value_items(item);
        if (!parts) return CoerceResult::wrong_shape();
        edges.push_back(std::move(*parts));
      }
    }
  }
  std::vector<Edge> out;
  out.reserve(edges.size());
  // Counts the edges with a weight. It must end at zero or at the number of edges; a mix is
  // refused after the loop.
  std::size_t weighted = 0;
  for (const auto& parts : edges) {
    if (parts.size() != 2 && parts.size() != 3)
      return CoerceResult::message(
          prefixed(decl.symbol, "each edge is (u, v) or (u, v, weight); got " + engine_value_list_text(parts)));
    Edge e;
    e.from = std::string(uni::trim(engine_value_plain_text(parts[0])));
    e.to = std::string(uni::trim(engine_value_plain_text(parts[1])));
    // Tested after trimming, so a name of blanks counts as missing.
    if (e.from.empty() || e.to.empty())
      return CoerceResult::message(
          prefixed(decl.symbol, "an edge needs two node names; got " + engine_value_list_text(parts)));
    if (parts.size() == 3) {
      auto w = read_number(parts[2], decl.symbol);
      if (!w) return CoerceResult::message(w.error());
      e.weight = *w;
      ++weighted;
    }
    out.push_back(std::move(e));
  }
  if (weighted != 0 && weighted != out.size())
    return CoerceResult::message(prefixed(decl.symbol, "give a weight for every edge or for none"));
  if (auto m = length_message(decl, out.size())) return CoerceResult::message(*m);
  return CoerceResult::ok(CoercedInput::edges(std::move(out)));
}

}  // namespace

// --- Coercion ----------------------------------------------------------------------

namespace {

// Whether a number read as infinite or NaN was written as a finite decimal,
// a number beyond the doubles ("1e400").
bool written_finite(const EngineValue& v) {
  // Stays empty for an Int, which is finite anyway.
  std::string_view text;
  if (v.kind() == EngineValue::Kind::Float) text = v.written;
  if (v.kind() == EngineValue::Kind::Text) text = v.as_text();
  if (v.kind() == EngineValue::Kind::Json && v.as_json().is_number()) text = v.as_json().as_number_text();
  if (v.kind() == EngineValue::Kind::Json && v.as_json().is_string()) text = v.as_json().as_string();
  text = uni::trim(text);
  // The decimal has to span the whole text: "1e400" does, "inf" does not. read_number uses this to
  // choose between its two messages.
  return !text.empty() && decimal_length(text) == text.size();
}

// The written decimal of a number value, trimmed; empty when it has none.
std::string written_decimal(const EngineValue& v) {
  std::string_view text;
  if (v.kind() == EngineValue::Kind::Float) text = v.written;
  if (v.kind() == EngineValue::Kind::Json && v.as_json().is_number()) text = v.as_json().as_number_text();
  // text may point into this string, so it must live until the return, where the result is copied
  // out.
  std::string cleaned;
  if (v.kind() == EngineValue::Kind::Text || (v.kind() == EngineValue::Kind::Json && v.as_json().is_string())) {
    // Cleans in the same way as read_number, so that both see the same number: "1,234.5" becomes
    // "1234.5".
    for (char c : ascii_minus(v.kind() == EngineValue::Kind::Text ? v.as_text() : v.as_json().as_string()))
      if (c != ',') cleaned += c;
    text = cleaned;
  }
  text = uni::trim(text);
  if (text.empty() || decimal_length(text) != text.size()) return {};
  return std::string(text);
}

// Works from the written decimal where there is one, and leaves other values to read_number and
// its messages. An infinite double is accepted here if the decimal is not zero, since the text
// kept beside it still holds the number.
Fallible<Component> read_component(const EngineValue& v, std::string_view symbol) {
  std::string decimal = written_decimal(v);
  if (!decimal.empty()) {
    const TypedNumber typed = TypedNumber::plain(decimal);
    bool exact = false;
    const auto x = parse_decimal(decimal.front() == '+' ? std::string_view(decimal).substr(1) : decimal, exact);
    if (x && (std::isfinite(*x) || !typed.zero())) {
      // Even the kept text has to be within the range of the multiprecision numbers.
      if (beyond_multiprecision(typed))
        return fail(prefixed(symbol, decimal + " is beyond the range of numbers this program computes with"));
      // A JSON number that its double holds is that double.
      const bool json_double = v.kind() == EngineValue::Kind::Json && v.as_json().is_number() && std::isfinite(*x) &&
                               (*x != 0 || typed.zero());
      // An empty text tells coerce_vector that the double is enough. Text "0.5" is exact and JSON
      // 0.1 counts as its double, so both are cleared; text "0.1" keeps its digits, as does JSON
      // 1e-400, whose double is zero.
      if (json_double || exact) decimal.clear();
      return Component{*x, std::move(decimal)};
    }
  }
  auto x = read_number(v, symbol);
  if (!x) return x.failure();
  return Component{*x, {}};
}

}  // namespace

// Each kind sets x or returns its own message; the check for a finite value after the switch then
// covers all of them.
Fallible<double> read_number(const EngineValue& v, std::string_view symbol) {
  double x = 0;
  switch (v.kind()) {
    case EngineValue::Kind::Int:
      x = static_cast<double>(v.as_int());
      break;
    case EngineValue::Kind::Float:
      x = v.as_float();
      break;
    case EngineValue::Kind::Text:
    case EngineValue::Kind::Json: {
      // Null for a Text, which lets plain texts and JSON strings share the branch that cleans and
      // parses.
      const Json* j = v.kind() == EngineValue::Kind::Json ? &v.as_json() : nullptr;
      if (j && j->is_bool()) return fail(prefixed(symbol, "expected a number, got " + engine_value_plain_text(v)));
      auto not_a_number = [&] { return fail(prefixed(symbol, engine_value_text(v) + " is not a number")); };
      if (j && j->is_number()) {
        auto d = j->to_double();
        if (!d) return not_a_number();
        x = *d;
      } else if (!j || j->is_string()) {
        const std::string& text = j ? j->as_string() : v.as_text();
        std::string cleaned;
        // Commas are taken as grouping marks: "1,000" is 1000.
        for (char c : ascii_minus(text))
          if (c != ',') cleaned += c;
        auto d = parse_float_text(cleaned);
        if (!d) return not_a_number();
        x = *d;
      } else {
        // JSON that is neither a boolean, a number nor a string ends here.
        return not_a_number();
      }
      break;
    }
  }
  if (!std::isfinite(x)) {
    // A list's numbers are doubles: one beyond them cannot be held.
    if (written_finite(v)) {
      // A JSON number is quoted as written, not as the NaN its double is.
      const bool json_number = v.kind() == EngineValue::Kind::Json && v.as_json().is_number();
      const std::string shown = json_number ? std::string(v.as_json().as_number_text()) : engine_value_text(v);
      return fail(prefixed(symbol, shown + " is beyond the range of numbers this program computes with"));
    }
    return fail(prefixed(symbol, engine_value_text(v) + " is not a finite number"));
  }
  return x;
}

CoerceResult coerce_input(const InputSpec& decl, const EngineValue& value) {
  switch (decl.type) {
    case InputType::Text: return coerce_text(decl, value);
    case InputType::Choice: return coerce_choice(decl, value);
    case InputType::Boolean: return coerce_boolean(decl, value);
    case InputType::Integer: return coerce_integer(decl, value);
    case InputType::Vector: return coerce_vector(decl, value);
    case InputType::Matrix: return coerce_matrix(decl, value);
    case InputType::Edges: return coerce_edges(decl, value);
    // Leaves the switch for the message below, as this function coerces no Number inputs.
    case InputType::Number: break;
  }
  return CoerceResult::message(
      prefixed(decl.symbol, "unknown input type " + str_repr(input_type_name(decl.type))));
}

}  // namespace ov
