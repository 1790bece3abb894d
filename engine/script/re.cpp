#include "engine/script/re.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>
#include <charconv>
#include <optional>
#include <unordered_map>
#include <utility>

#include "engine/base/unicode.h"

namespace ov {
namespace {

// --- Engine state of one thread ------------------------------------------------------

// The compile and match contexts (newline LF; the limits) and one reusable
// match data block. The engine never calls back into the runtime during a
// search, so one block per thread serves every search; spans are copied out
// before the next search.
class EngineState {
 public:
  EngineState() {
    compile_ = pcre2_compile_context_create(nullptr);
    pcre2_set_newline(compile_, PCRE2_NEWLINE_LF);
    match_ = pcre2_match_context_create(nullptr);
    pcre2_set_match_limit(match_, kRegexMatchLimit);
    pcre2_set_depth_limit(match_, kRegexDepthLimit);
    pcre2_set_heap_limit(match_, kRegexHeapLimitKib);
  }
  ~EngineState() {
    release_match_data();
    pcre2_match_context_free(match_);
    pcre2_compile_context_free(compile_);
  }
  EngineState(const EngineState&) = delete;
  EngineState& operator=(const EngineState&) = delete;

  pcre2_compile_context* compile_context() { return compile_; }
  pcre2_match_context* match_context() { return match_; }

  // A match data block with room for at least `pairs` offset pairs.
  pcre2_match_data* match_data(std::uint32_t pairs) {
    if (!data_ || pcre2_get_ovector_count(data_) < pairs) {
      release_match_data();
      data_ = pcre2_match_data_create(pairs, nullptr);
    }
    return data_;
  }

  // The block keeps the engine's backtracking frames between searches; after
  // a search that ran into a limit they may be large, so they are let go.
  void release_match_data() {
    if (data_) pcre2_match_data_free(data_);
    data_ = nullptr;
  }

 private:
  pcre2_compile_context* compile_ = nullptr;
  pcre2_match_context* match_ = nullptr;
  pcre2_match_data* data_ = nullptr;
};

EngineState& engine_state() {
  thread_local EngineState state;
  return state;
}

std::string engine_message(int code) {
  PCRE2_UCHAR buf[256];
  int n = pcre2_get_error_message(code, buf, sizeof buf);
  if (n < 0) return "regular expression engine error " + std::to_string(code);
  return std::string(reinterpret_cast<const char*>(buf), static_cast<std::size_t>(n));
}

PyError re_error(std::string_view what) {
  std::string m = "re.error: ";
  m += what;
  return err_other(std::move(m));
}

// --- The per-thread pattern cache -----------------------------------------------------

struct CacheKey {
  std::string_view text;
  std::int64_t flags;
};

struct CacheHash {
  using is_transparent = void;
  std::size_t operator()(const CacheKey& k) const noexcept {
    return std::hash<std::string_view>{}(k.text) ^ (static_cast<std::size_t>(k.flags) * 0x9E3779B97F4A7C15ull);
  }
};

struct CacheEq {
  using is_transparent = void;
  bool operator()(const CacheKey& a, const CacheKey& b) const noexcept {
    return a.flags == b.flags && a.text == b.text;
  }
};

// The keys' texts are owned by the records (their `source`), which the cache
// keeps alive, so the views stay valid.
using PatternCache = std::unordered_map<CacheKey, Rc<CompiledPattern>, CacheHash, CacheEq>;

PatternCache& pattern_cache() {
  thread_local PatternCache cache;
  return cache;
}

// --- Compiling ---------------------------------------------------------------------------

constexpr std::uint32_t kCompileOptions =
    PCRE2_UTF | PCRE2_UCP |
    // With MULTILINE, "^" also matches after a newline that ends the text.
    PCRE2_ALT_CIRCUMFLEX |
    // "\C" (one byte) could end a match inside a character.
    PCRE2_NEVER_BACKSLASH_C;

PyResultOf<RegexCode> compile_form(const std::string& text) {
  int code = 0;
  PCRE2_SIZE offset = 0;
  pcre2_code* re = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), kCompileOptions,
                                 &code, &offset, engine_state().compile_context());
  if (!re) return re_error(engine_message(code));
  return RegexCode(re);
}

bool is_ascii_digits(std::string_view s) {
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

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

std::vector<GroupName> read_group_names(const pcre2_code* re) {
  std::uint32_t count = 0;
  std::uint32_t entry_size = 0;
  PCRE2_SPTR table = nullptr;
  pcre2_pattern_info(re, PCRE2_INFO_NAMECOUNT, &count);
  std::vector<GroupName> names;
  if (count == 0) return names;
  pcre2_pattern_info(re, PCRE2_INFO_NAMEENTRYSIZE, &entry_size);
  pcre2_pattern_info(re, PCRE2_INFO_NAMETABLE, &table);
  for (std::uint32_t i = 0; i < count; ++i) {
    PCRE2_SPTR entry = table + static_cast<std::size_t>(i) * entry_size;
    GroupName g;
    g.number = (static_cast<std::uint32_t>(entry[0]) << 8) | entry[1];
    g.name = reinterpret_cast<const char*>(entry + 2);
    names.push_back(std::move(g));
  }
  // The engine lists names alphabetically; the record keeps group order.
  std::sort(names.begin(), names.end(),
            [](const GroupName& a, const GroupName& b) { return a.number < b.number; });
  return names;
}

std::string flag_prefix(std::int64_t flags) {
  std::string letters;
  if (flags & kReIgnoreCase) letters += 'i';
  if (flags & kReMultiline) letters += 'm';
  if (flags & kReDotAll) letters += 's';
  if (flags & kReVerbose) letters += 'x';
  if (letters.empty()) return {};
  return "(?" + letters + ")";
}


// --- Translating Python's syntax ----------------------------------------------------------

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

// The text rewritten for the engine, with the flags it is read under (the
// flags argument and the pattern's leading inline flags).
struct TranslatedPattern {
  std::string body;
  std::int64_t flags = 0;
};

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
  if (rc == PCRE2_ERROR_NOMATCH) return false;
  if (rc < 0) {
    st.release_match_data();
    return re_error(engine_message(rc));
  }
  const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(data);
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
  if (pos >= text.size()) return 1;
  std::size_t next = pos;
  uni::next_char(text, next);
  return next - pos;
}

std::int64_t char_index(std::string_view text, std::size_t byte) {
  return static_cast<std::int64_t>(uni::count_chars(text.substr(0, byte)));
}

Value group_text_or(const Value& text, const GroupSpan& g, const Value& absent) {
  if (!g.matched) return absent;
  return value_from_str(std::string_view(text.as_str()).substr(g.start, g.end - g.start));
}

PyError need_str() { return err_type("a str is required"); }

}  // namespace

// --- Compiling ---------------------------------------------------------------------------

PyResultOf<std::string> translate_pattern(std::string_view text, std::int64_t flags) {
  OV_TRY(TranslatedPattern t, translate_with_flags(text, flags));
  return std::move(t.body);
}

PyResultOf<Rc<CompiledPattern>> re_compile(std::string_view text, std::int64_t flags) {
  PatternCache& cache = pattern_cache();
  if (auto it = cache.find(CacheKey{text, flags}); it != cache.end()) return it->second;

  constexpr std::int64_t kKnown = kReIgnoreCase | kReMultiline | kReDotAll | kReVerbose;
  if (flags & ~kKnown) return err_unsupported("re flags " + std::to_string(flags));

  const std::string prefix = flag_prefix(flags);
  OV_TRY(TranslatedPattern translated, translate_with_flags(text, flags));
  const std::string& body = translated.body;
  // In verbose mode a "#" comment runs to the end of the line; a comment on
  // the last line would swallow the closing bracket of the anchored forms.
  const char* close = (translated.flags & kReVerbose) ? "\n)" : ")";

  auto record = Rc<CompiledPattern>::make();
  OV_TRY(record->search_form, compile_form(prefix + body));
  OV_TRY(record->match_form, compile_form(prefix + "\\A(?:" + body + close));
  OV_TRY(record->fullmatch_form, compile_form(prefix + "\\A(?:" + body + close + "\\z"));
  OV_TRY(record->tail_form, compile_form(prefix + "(?:" + body + close + "\\z"));

  std::uint32_t captures = 0;
  pcre2_pattern_info(record->search_form.get(), PCRE2_INFO_CAPTURECOUNT, &captures);
  record->groups = captures;
  record->names = read_group_names(record->search_form.get());
  record->source = std::string(text);
  record->flags = flags;

  CacheKey key{record->source, flags};
  cache.erase(key);
  cache.emplace(key, record);
  return record;
}

PyResult re_compile_value(const Value& x, std::int64_t flags) {
  if (x.is_pattern()) return x;
  if (!x.is_str()) return need_str();
  OV_TRY(Rc<CompiledPattern> p, re_compile(x.as_str(), flags));
  return pattern_value(std::move(p));
}

// --- Matching -----------------------------------------------------------------------------

std::size_t char_range_to_bytes(std::string_view text, std::int64_t pos) {
  if (pos <= 0) return 0;
  return uni::byte_offset(text, static_cast<std::size_t>(pos));
}

Rc<MatchRecord> make_match(const CompiledPattern& p, const Value& text, MatchSpans spans) {
  auto m = Rc<MatchRecord>::make();
  spans.resize(static_cast<std::size_t>(p.groups) + 1);
  m->spans = std::move(spans);
  m->names = p.names;
  m->text = text;
  return m;
}

PyResult re_match(const CompiledPattern& p, std::string_view method, const Value& text, std::int64_t pos) {
  if (!text.is_str()) return need_str();
  const std::string_view s = text.as_str();
  const std::size_t start = char_range_to_bytes(s, pos);
  const RegexCode* form = nullptr;
  std::uint32_t options = 0;
  if (method == "search") {
    form = &p.search_form;
  } else if (method == "match") {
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
  OV_TRY(bool found, engine_search(*form, s, start, options, p.groups, spans));
  if (!found) return Value::none();
  if (pinned && spans[0].start != start) return Value::none();
  return match_value(make_match(p, text, std::move(spans)));
}

PyResultOf<std::vector<MatchSpans>> re_collect_matches(const CompiledPattern& p, std::string_view text) {
  std::vector<MatchSpans> matches;
  const bool valid = uni::valid_utf8(text);
  std::size_t next = 0;
  bool have_last = false;
  std::size_t last_end = 0;
  while (next <= text.size()) {
    MatchSpans spans;
    OV_TRY(bool found, engine_search(p.search_form, text, next, 0, p.groups, spans, valid));
    if (!found) break;
    const GroupSpan whole = spans[0];
    if (whole.end > whole.start) {
      next = whole.end;
    } else {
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

PyResult re_split(const CompiledPattern& p, const Value& text, std::int64_t maxsplit) {
  if (!text.is_str()) return need_str();
  const std::string_view s = text.as_str();
  OV_TRY(std::vector<MatchSpans> matches, re_collect_matches(p, s));
  std::vector<Value> items;
  std::size_t last = 0;
  std::int64_t used = 0;
  for (const MatchSpans& m : matches) {
    if (maxsplit >= 1 && used >= maxsplit) break;
    items.push_back(value_from_str(s.substr(last, m[0].start - last)));
    for (std::uint32_t g = 1; g <= p.groups; ++g) items.push_back(group_text_or(text, m[g], Value::none()));
    last = m[0].end;
    ++used;
  }
  items.push_back(value_from_str(s.substr(last)));
  return list_from_vec(std::move(items));
}

namespace {

// A replacement template read once: literal text and group references.
struct TemplatePiece {
  std::string literal;  // used when group < 0
  std::int64_t group = -1;
};

PyError invalid_group(std::uint64_t number) {
  return re_error("invalid group reference " + std::to_string(number));
}

// Reads a "\g<...>" reference: a decimal number (digits with an optional
// leading "+", fitting 64 bits unsigned) or a group name.
PyResultOf<std::uint64_t> group_reference(const CompiledPattern& p, std::string_view ref) {
  std::string_view digits = ref;
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  if (!digits.empty() && is_ascii_digits(digits)) {
    std::uint64_t v = 0;
    auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
    if (ec == std::errc() && ptr == digits.data() + digits.size()) return v;
  }
  for (const GroupName& g : p.names)
    if (g.name == ref) return static_cast<std::uint64_t>(g.number);
  return re_error("unknown group name '" + std::string(ref) + "'");
}

PyResultOf<std::vector<TemplatePiece>> parse_template(const CompiledPattern& p, std::string_view t) {
  std::vector<TemplatePiece> pieces;
  std::string lit;
  auto flush = [&] {
    if (!lit.empty()) {
      pieces.push_back(TemplatePiece{std::move(lit), -1});
      lit.clear();
    }
  };
  auto add_group = [&](std::uint64_t number) -> PyResultOf<bool> {
    if (number > p.groups) return invalid_group(number);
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
      OV_TRY(std::uint64_t number, group_reference(p, t.substr(ref_start, gt - ref_start)));
      OV_TRY(bool ok, add_group(number));
      (void)ok;
      i = gt + 1;
      continue;
    }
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
        if (g && !g->matched) continue;
        if (!append(g ? s.substr(g->start, g->end - g->start) : std::string_view(piece.literal)))
          return err_result_too_large();
      }
    } else {
      Value arg = match_value(make_match(p, text, std::move(m)));
      OV_TRY(Value r, call_value(repl, std::span<const Value>(&arg, 1)));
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
  const std::size_t groups = m.spans.size() - 1;
  if (key.is_str()) {
    for (const GroupName& g : m.names)
      if (g.name == key.as_str()) return static_cast<std::size_t>(g.number);
    return err_index();
  }
  if (key.is_int()) {
    std::int64_t k = key.as_int();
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
    std::int64_t start = -1;
    std::int64_t end = -1;
    if (span.matched) {
      const std::string_view s = m.text.as_str();
      start = char_index(s, span.start);
      end = start + char_index(s.substr(span.start), span.end - span.start);
    }
    if (name == "start") return Value::from_int(start);
    if (name == "end") return Value::from_int(end);
    return tuple_from_vec({Value::from_int(start), Value::from_int(end)});
  }
  if (name == "group") {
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
    for (std::size_t g = 1; g < m.spans.size(); ++g) parts.push_back(group_text_or(m.text, m.spans[g], dflt));
    return tuple_from_vec(std::move(parts));
  }
  if (name == "groupdict") {
    const Value dflt = args.empty() ? Value::none() : args[0];
    std::vector<DictPair> pairs;
    for (const GroupName& g : m.names) {
      Value v = g.number < m.spans.size() ? group_text_or(m.text, m.spans[g.number], dflt) : dflt;
      pairs.emplace_back(value_from_str(g.name), std::move(v));
    }
    return dict_from_pairs(std::move(pairs));
  }
  return err_unsupported("Match." + std::string(name));
}

}  // namespace ov
