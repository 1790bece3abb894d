// Compiling patterns: the four engine forms of a pattern, kept in a
// per-thread cache.
#include <algorithm>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/script/re_engine.h"

namespace ov {
namespace {

using re_detail::engine_message;
using re_detail::engine_state;
using re_detail::need_str;
using re_detail::re_error;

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

}  // namespace

PyResultOf<Rc<CompiledPattern>> re_compile(std::string_view text, std::int64_t flags) {
  PatternCache& cache = pattern_cache();
  if (auto it = cache.find(CacheKey{text, flags}); it != cache.end()) return it->second;

  constexpr std::int64_t kKnown = kReIgnoreCase | kReMultiline | kReDotAll | kReVerbose;
  if (flags & ~kKnown) return err_unsupported("re flags " + std::to_string(flags));

  const std::string prefix = flag_prefix(flags);
  OV_TRY(re_detail::TranslatedPattern translated, re_detail::translate_with_flags(text, flags));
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

}  // namespace ov
