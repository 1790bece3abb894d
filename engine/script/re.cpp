// The re module's matching, finding, splitting and substitution, and the
// match values.
#include "engine/script/re.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <utility>

#include "engine/base/unicode.h"
#include "engine/script/re_engine.h"

namespace ov {
namespace {

using re_detail::engine_message;
using re_detail::engine_state;
using re_detail::EngineState;
using re_detail::is_ascii_digits;
using re_detail::need_str;
using re_detail::re_error;

// --- Searching -------------------------------------------------------------------------

// One engine search from byte offset `start`. True with `out` filled when a
// match was found, false when there is none, or the engine's failure.
// `valid_utf8`: the caller has checked the whole text, so the engine need not
// check it again on each of many searches.
PyResultOf<bool> engine_search(const RegexCode& code, std::string_view text, std::size_t start,
                               std::uint32_t options, std::uint32_t groups, MatchSpans& out,
                               bool valid_utf8 = false) {
  if (valid_utf8) options |= PCRE2_NO_UTF_CHECK;
  EngineState& st = engine_state();
  pcre2_match_data* data = st.match_data(groups + 1);
  int rc = pcre2_match(code.get(), reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), start, options, data,
                       st.match_context());
  // No match is itself a negative code, so it is tested before the general failure branch;
  // otherwise a plain miss would be reported as an error.
  if (rc == PCRE2_ERROR_NOMATCH) return false;
  if (rc < 0) {
    // The message is built from the numeric code alone, so the match data can be given up first.
    st.release_match_data();
    return re_error(engine_message(rc));
  }
  const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(data);
  // Resetting all groups + 1 spans drops anything a previous search left in `out`; a group that
  // took no part is skipped below and keeps the default span.
  out.assign(groups + 1, GroupSpan{});
  for (std::uint32_t g = 0; g <= groups; ++g) {
    PCRE2_SIZE s = ov[2 * g];
    PCRE2_SIZE e = ov[2 * g + 1];
    if (s == PCRE2_UNSET || e == PCRE2_UNSET) continue;
    // "\K" can report a start after the end; keep spans well formed.
    if (s > e) s = e;
    out[g] = GroupSpan{true, s, e};
  }
  return true;
}

// The byte length of the character that starts at `pos` (1 at the end).
std::size_t char_len_at(std::string_view text, std::size_t pos) {
  // Answering 1 at the end moves a scanning loop from text.size() to text.size() + 1, which is
  // what ends it after an empty match there.
  if (pos >= text.size()) return 1;
  std::size_t next = pos;
  uni::next_char(text, next);
  return next - pos;
}

// Turns a byte offset into a character number by counting the characters before it, so the cost
// grows with the offset. In "é1" the digit is at byte 2 and character 1.
std::int64_t char_index(std::string_view text, std::size_t byte) {
  return static_cast<std::int64_t>(uni::count_chars(text.substr(0, byte)));
}

// A group that matched the empty string gives an empty Str, while one that took no part gives
// `absent`; the caller picks `absent` (an empty Str in findall, None in split, the script's
// default in groups).
Value group_text_or(const Value& text, const GroupSpan& g, const Value& absent) {
  if (!g.matched) return absent;
  return value_from_str(std::string_view(text.as_str()).substr(g.start, g.end - g.start));
}

}  // namespace

// --- Matching -----------------------------------------------------------------------------

std::size_t char_range_to_bytes(std::string_view text, std::int64_t pos) {
  // Negative positions must be caught before the cast, which would turn them into huge unsigned
  // offsets.
  if (pos <= 0) return 0;
  return uni::byte_offset(text, static_cast<std::size_t>(pos));
}

// The resize gives the record one span per group plus the whole match, so group numbers up to
// p.groups can index it and spans[0] exists even if `spans` came in empty. Names and text are set
// on the record, so later lookups need no pattern.
Rc<MatchRecord> make_match(const CompiledPattern& p, const Value& text, MatchSpans spans) {
  auto m = Rc<MatchRecord>::make();
  spans.resize(static_cast<std::size_t>(p.groups) + 1);
  m->spans = std::move(spans);
  m->names = p.names;
  m->text = text;
  return m;
}

namespace {

// search / match / fullmatch of the Str `text` from byte offset `start`.
PyResult match_from(const CompiledPattern& p, std::string_view method, const Value& text, std::size_t start,
                    bool valid_utf8) {
  const std::string_view s = text.as_str();
  const RegexCode* form = nullptr;
  std::uint32_t options = 0;
  if (method == "search") {
    form = &p.search_form;
  } else if (method == "match") {
    // match_form starts with "\A", which holds at offset 0 alone, so a later start needs the
    // unanchored form together with the pinning below. For the same reason fullmatch switches to
    // tail_form, which keeps just the "\z" at the end.
    form = start == 0 ? &p.match_form : &p.search_form;
  } else if (method == "fullmatch") {
    form = start == 0 ? &p.fullmatch_form : &p.tail_form;
  } else {
    return err_unsupported("re." + std::string(method));
  }
  // From a later position, match and fullmatch keep only a match that begins
  // exactly there; the leftmost search finds one whenever one exists, so the
  // search is anchored at the start position instead of scanning on.
  const bool pinned = start > 0 && method != "search";
  if (pinned) options |= PCRE2_ANCHORED;
  MatchSpans spans;
  // The engine gets the whole text plus an offset, not a cut-off suffix, so a lookbehind can still
  // see the characters before `start`.
  OV_TRY(bool found, engine_search(*form, s, start, options, p.groups, spans, valid_utf8));
  if (!found) return Value::none();
  // Anchoring fixes where matching begins, but "\K" can still move the reported start; such a
  // match counts as None here.
  if (pinned && spans[0].start != start) return Value::none();
  return match_value(make_match(p, text, std::move(spans)));
}

}  // namespace

// Converts the character position to bytes and leaves UTF checking to the engine, since nothing
// here has validated the text.
PyResult re_match(const CompiledPattern& p, std::string_view method, const Value& text, std::int64_t pos) {
  if (!text.is_str()) return need_str();
  return match_from(p, method, text, char_range_to_bytes(text.as_str(), pos), false);
}

// `start` goes to the engine unconverted, and `valid_utf8` switches off its UTF check, so passing
// true for a text that was not checked as a whole breaks what the engine relies on.
PyResult re_match_from_byte(const CompiledPattern& p, const Value& text, std::size_t start, bool valid_utf8) {
  if (!text.is_str()) return need_str();
  return match_from(p, "match", text, start, valid_utf8);
}

// Repeats the search from the end of the last match. With "a*" on "baac" it finds an empty match
// at 0, then "aa" at 1 to 3, skips the empty match at 3 because the last one ended there, and
// finds an empty match at 4, giving three matches.
PyResultOf<std::vector<MatchSpans>> re_collect_matches(const CompiledPattern& p, std::string_view text) {
  std::vector<MatchSpans> matches;
  // One check up front replaces one per search; for an invalid text the flag stays false and the
  // engine does its own checking.
  const bool valid = uni::valid_utf8(text);
  std::size_t next = 0;
  bool have_last = false;
  std::size_t last_end = 0;
  // The end offset itself is searched too, because a pattern may match the empty string there.
  while (next <= text.size()) {
    MatchSpans spans;
    OV_TRY(bool found, engine_search(p.search_form, text, next, 0, p.groups, spans, valid));
    if (!found) break;
    const GroupSpan whole = spans[0];
    if (whole.end > whole.start) {
      next = whole.end;
    } else {
      // An empty match does not move the position by itself, so the next search starts one whole
      // character later. This comes before the `continue` below, which would otherwise repeat the
      // same search forever.
      next = whole.end + char_len_at(text, whole.end);
      if (have_last && whole.end == last_end) continue;
    }
    last_end = whole.end;
    have_last = true;
    matches.push_back(std::move(spans));
  }
  return matches;
}

PyResult re_findall(const CompiledPattern& p, const Value& text, std::int64_t pos) {
  if (!text.is_str()) return need_str();
  const std::string_view s = text.as_str();
  // A position past the end becomes the byte length, so the loop below still runs once and can
  // find an empty match at the end.
  const std::size_t start = char_range_to_bytes(s, pos);
  std::vector<MatchSpans> matches;
  if (start == 0) {
    OV_TRY(matches, re_collect_matches(p, s));
  } else {
    const bool valid = uni::valid_utf8(s);
    std::size_t n = start;
    while (n <= s.size()) {
      MatchSpans spans;
      OV_TRY(bool found, engine_search(p.search_form, s, n, 0, p.groups, spans, valid));
      if (!found) break;
      const GroupSpan whole = spans[0];
      n = whole.end > whole.start ? whole.end : whole.end + char_len_at(s, whole.end);
      matches.push_back(std::move(spans));
    }
  }
  const Value empty = value_from_str("");
  std::vector<Value> items;
  items.reserve(matches.size());
  for (const MatchSpans& m : matches) {
    // The item's shape depends on the pattern's group count: the whole match without groups, the
    // group's text with one, a tuple with more. "(a)(b)?" on "ab a" gives ("a", "b") and ("a",
    // ""), an absent group being an empty Str.
    if (p.groups == 0) {
      items.push_back(group_text_or(text, m[0], empty));
    } else if (p.groups == 1) {
      items.push_back(group_text_or(text, m[1], empty));
    } else {
      std::vector<Value> parts;
      parts.reserve(p.groups);
      for (std::uint32_t g = 1; g <= p.groups; ++g) parts.push_back(group_text_or(text, m[g], empty));
      items.push_back(tuple_from_vec(std::move(parts)));
    }
  }
  return list_from_vec(std::move(items));
}

// Collects all matches first and then cuts the text between them, so `maxsplit` shortens the list
// but not the searching. "," on "a,b,c" with maxsplit 1 gives "a" and "b,c".
PyResult re_split(const CompiledPattern& p, const Value& text, std::int64_t maxsplit) {
  if (!text.is_str()) return need_str();
  const std::string_view s = text.as_str();
  OV_TRY(std::vector<MatchSpans> matches, re_collect_matches(p, s));
  std::vector<Value> items;
  std::size_t last = 0;
  std::int64_t used = 0;
  for (const MatchSpans& m : matches) {
    // Zero and negative values of `maxsplit` mean no limit.
    if (maxsplit >= 1 && used >= maxsplit) break;
    items.push_back(value_from_str(s.substr(last, m[0].start - last)));
    // Captured groups go into the list between the parts: "(-)|," on "a-b,c" gives "a", "-", "b",
    // None, "c".
    for (std::uint32_t g = 1; g <= p.groups; ++g) items.push_back(group_text_or(text, m[g], Value::none()));
    last = m[0].end;
    ++used;
  }
  // The rest is added even when empty, so a text without a match gives a list of one item, and
  // "a," split at "," ends with an empty Str.
  items.push_back(value_from_str(s.substr(last)));
  return list_from_vec(std::move(items));
}

namespace {

// A replacement template read once: literal text and group references.
struct TemplatePiece {
  std::string literal;  // used when group < 0
  // A negative number marks a literal piece; 0 stands for the whole match.
  std::int64_t group = -1;
};

PyError invalid_group(std::uint64_t number) {
  return re_error("invalid group reference " + std::to_string(number));
}

// Reads a "\g<...>" reference: a decimal number (digits with an optional
// leading "+", fitting 64 bits unsigned) or a group name.
PyResultOf<std::uint64_t> group_reference(const CompiledPattern& p, std::string_view ref) {
  std::string_view digits = ref;
  // std::from_chars accepts no leading "+", so it is removed for the number; the name lookup below
  // still uses the full `ref`.
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  if (!digits.empty() && is_ascii_digits(digits)) {
    std::uint64_t v = 0;
    auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
    // A number too large for 64 bits falls through to the name lookup. The range against the
    // pattern's groups is left to add_group in parse_template.
    if (ec == std::errc() && ptr == digits.data() + digits.size()) return v;
  }
  for (const GroupName& g : p.names)
    if (g.name == ref) return static_cast<std::uint64_t>(g.number);
  return re_error("unknown group name '" + std::string(ref) + "'");
}

// Splits the template into pieces that re_sub replays for each match: "a\1b" becomes the literal
// "a", group 1 and the literal "b". Group numbers are checked here, so re_sub can index the spans
// without checking again.
PyResultOf<std::vector<TemplatePiece>> parse_template(const CompiledPattern& p, std::string_view t) {
  std::vector<TemplatePiece> pieces;
  std::string lit;
  auto flush = [&] {
    if (!lit.empty()) {
      pieces.push_back(TemplatePiece{std::move(lit), -1});
      // A moved-from string has an unspecified value, so it is cleared before more text is
      // collected.
      lit.clear();
    }
  };
  auto add_group = [&](std::uint64_t number) -> PyResultOf<bool> {
    if (number > p.groups) return invalid_group(number);
    // Pending literal text must go out before the group, or the pieces would be in the wrong
    // order.
    flush();
    pieces.push_back(TemplatePiece{{}, static_cast<std::int64_t>(number)});
    return true;
  };
  std::size_t i = 0;
  const std::size_t n = t.size();
  while (i < n) {
    char c = t[i];
    if (c != '\\') {
      lit += c;
      ++i;
      continue;
    }
    if (i + 1 >= n) {  // a final backslash is kept
      lit += '\\';
      ++i;
      continue;
    }
    char d = t[i + 1];
    if (d >= '0' && d <= '9') {
      std::uint64_t number = static_cast<std::uint64_t>(d - '0');
      std::size_t used = 2;
      // At most two digits are read: "\12" is group 12, and "\123" is group 12 followed by a
      // literal "3".
      if (i + 2 < n && t[i + 2] >= '0' && t[i + 2] <= '9') {
        number = number * 10 + static_cast<std::uint64_t>(t[i + 2] - '0');
        used = 3;
      }
      OV_TRY(bool ok, add_group(number));
      (void)ok;
      i += used;
      continue;
    }
    switch (d) {
      // Each `continue` here resumes the outer while loop; only the default case reaches the
      // checks below the switch.
      case '\\': lit += '\\'; i += 2; continue;
      case 'a': lit += '\a'; i += 2; continue;
      case 'f': lit += '\f'; i += 2; continue;
      case 'n': lit += '\n'; i += 2; continue;
      case 'r': lit += '\r'; i += 2; continue;
      case 't': lit += '\t'; i += 2; continue;
      case 'v': lit += '\v'; i += 2; continue;
      default: break;
    }
    if (d == 'g') {
      std::size_t gt = t.find('>', i);
      if (gt == std::string_view::npos) return re_error("missing >");
      // The reference begins after the character that follows "g" (normally
      // "<"), which is not examined.
      std::size_t after_g = i + 2;
      if (gt == after_g || after_g >= n) return re_error("missing group name");
      std::size_t ref_start = after_g;
      uni::next_char(t, ref_start);
      if (ref_start > gt) return re_error("missing group name");
      // An empty reference, as in "\g<>", gets this far and fails as an unknown group name.
      OV_TRY(std::uint64_t number, group_reference(p, t.substr(ref_start, gt - ref_start)));
      OV_TRY(bool ok, add_group(number));
      (void)ok;
      i = gt + 1;
      continue;
    }
    // Letters with a meaning were handled above, so an ASCII letter left over, such as the one in
    // "\d", is an error.
    if ((d >= 'A' && d <= 'Z') || (d >= 'a' && d <= 'z')) return re_error(std::string("bad escape \\") + d);
    // Any other character: the backslash and the whole character are copied.
    std::size_t next = i + 1;
    uni::next_char(t, next);
    lit.append(t.substr(i, next - i));
    i = next;
  }
  flush();
  return pieces;
}

}  // namespace

// Joins the text between matches with each match's replacement. Without a match the original value
// is returned before `repl` is looked at, so neither a wrong kind nor a faulty template is
// reported then.
PyResult re_sub(const CompiledPattern& p, const Value& repl, const Value& text) {
  if (!text.is_str()) return need_str();
  const std::string_view s = text.as_str();
  OV_TRY(std::vector<MatchSpans> matches, re_collect_matches(p, s));
  if (matches.empty()) return text;
  if (!repl.is_str() && !repl.is_function()) return err_type("repl must be a str or a function");

  std::vector<TemplatePiece> pieces;
  if (repl.is_str()) {
    OV_TRY(pieces, parse_template(p, repl.as_str()));
  }
  std::string out;
  out.reserve(s.size());
  // The result's characters, counted as it grows: a piece that would take it
  // past the result bound is refused before it is appended.
  std::uint64_t chars = 0;
  auto append = [&](std::string_view piece) {
    // Counts characters, not bytes, and adds them before the test; a false return makes the caller
    // abandon the whole result.
    chars += uni::count_chars(piece);
    if (chars > kMaxResultItems) return false;
    out.append(piece);
    return true;
  };
  std::size_t last = 0;
  for (MatchSpans& m : matches) {
    if (!append(s.substr(last, m[0].start - last))) return err_result_too_large();
    last = m[0].end;
    if (repl.is_str()) {
      for (const TemplatePiece& piece : pieces) {
        const GroupSpan* g = piece.group < 0 ? nullptr : &m[static_cast<std::size_t>(piece.group)];
        // A group that took no part in this match contributes nothing.
        if (g && !g->matched) continue;
        if (!append(g ? s.substr(g->start, g->end - g->start) : std::string_view(piece.literal)))
          return err_result_too_large();
      }
    } else {
      // The spans are moved into the record, so m must not be read afterwards; `last` was taken
      // from it above for that reason.
      Value arg = match_value(make_match(p, text, std::move(m)));
      OV_TRY(Value r, call_value(repl, std::span<const Value>(&arg, 1)));
      // The function's result goes through value_str, so it need not be a Str.
      if (!append(value_str(r))) return err_result_too_large();
    }
  }
  if (!append(s.substr(last))) return err_result_too_large();
  return value_from_string(std::move(out));
}

// --- Match values ---------------------------------------------------------------------------

namespace {

// The group number a key selects, or Index.
PyResultOf<std::size_t> group_index(const MatchRecord& m, const Value& key) {
  // Relies on the record holding at least the whole match's span, as make_match arranges; with no
  // spans the subtraction would wrap around.
  const std::size_t groups = m.spans.size() - 1;
  if (key.is_str()) {
    for (const GroupName& g : m.names)
      if (g.name == key.as_str()) return static_cast<std::size_t>(g.number);
    return err_index();
  }
  if (key.is_int()) {
    std::int64_t k = key.as_int();
    // The sign is tested first because the cast would turn a negative key into a large number.
    if (k < 0 || static_cast<std::uint64_t>(k) > groups) return err_index();
    return static_cast<std::size_t>(k);
  }
  return err_index();
}

}  // namespace

PyResult match_group(const MatchRecord& m, const Value& key) {
  OV_TRY(std::size_t g, group_index(m, key));
  return group_text_or(m.text, m.spans[g], Value::none());
}

PyResult match_method(const MatchRecord& m, std::string_view name, std::span<const Value> args) {
  if (name == "start" || name == "end" || name == "span") {
    const Value key = args.empty() ? Value::from_int(0) : args[0];
    OV_TRY(std::size_t g, group_index(m, key));
    const GroupSpan& span = m.spans[g];
    // A valid group that took no part reports -1 for both ends; an invalid key has already failed
    // with Index.
    std::int64_t start = -1;
    std::int64_t end = -1;
    if (span.matched) {
      const std::string_view s = m.text.as_str();
      start = char_index(s, span.start);
      // Counts just the match's own characters on top of `start` instead of rescanning the prefix,
      // which needs the start at or before the end, as engine_search ensures. In "é12" the bytes 2
      // to 4 give start 1 and end 3.
      end = start + char_index(s.substr(span.start), span.end - span.start);
    }
    if (name == "start") return Value::from_int(start);
    if (name == "end") return Value::from_int(end);
    return tuple_from_vec({Value::from_int(start), Value::from_int(end)});
  }
  if (name == "group") {
    // No argument gives the whole match, one gives that group's value, and several give a tuple;
    // one bad key among several fails the whole call.
    if (args.empty()) return group_text_or(m.text, m.spans[0], Value::none());
    if (args.size() == 1) return match_group(m, args[0]);
    std::vector<Value> parts;
    parts.reserve(args.size());
    for (const Value& k : args) {
      OV_TRY(Value v, match_group(m, k));
      parts.push_back(std::move(v));
    }
    return tuple_from_vec(std::move(parts));
  }
  if (name == "groups") {
    const Value dflt = args.empty() ? Value::none() : args[0];
    std::vector<Value> parts;
    // Starts at 1 to leave out the whole match; a pattern without groups gives an empty tuple.
    for (std::size_t g = 1; g < m.spans.size(); ++g) parts.push_back(group_text_or(m.text, m.spans[g], dflt));
    return tuple_from_vec(std::move(parts));
  }
  if (name == "groupdict") {
    const Value dflt = args.empty() ? Value::none() : args[0];
    std::vector<DictPair> pairs;
    for (const GroupName& g : m.names) {
      // The bound check keeps a name whose number lies outside the record's spans from reading
      // past them; it gets the default instead.
      Value v = g.number < m.spans.size() ? group_text_or(m.text, m.spans[g.number], dflt) : dflt;
      pairs.emplace_back(value_from_str(g.name), std::move(v));
    }
    return dict_from_pairs(std::move(pairs));
  }
  return err_unsupported("Match." + std::string(name));
}

}  // namespace ov
