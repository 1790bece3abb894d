// The re module of the script runtime on PCRE2 (8-bit, UTF and Unicode
// properties, newline LF).
//
// Compiling: a pattern in Python's syntax with Python's flag bits is
// rewritten where the two syntaxes differ (translate_pattern) and compiled
// into four forms (search, anchored at the start, anchored at both ends,
// anchored at the end), kept in a per-thread cache that is never trimmed.
//
// Matching: positions that script code gives and receives count characters;
// the engine works in bytes. Every engine search runs under a match limit, a
// depth limit and a heap limit, so no pattern and text can hold a thread: a
// search that reaches a limit fails with Other "re.error: ...".
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/script/value.h"

namespace ov {

// Limits of one engine search (one pcre2_match call). The fixed patterns of
// the engine and the model need at most a few thousand steps on their longest
// inputs; a runaway backtracking search stops after some tens of milliseconds.
inline constexpr std::uint32_t kRegexMatchLimit = 1'000'000;
inline constexpr std::uint32_t kRegexDepthLimit = 100'000;
inline constexpr std::uint32_t kRegexHeapLimitKib = 64 * 1024;

// Python's flag bits that the module accepts.
inline constexpr std::int64_t kReIgnoreCase = 2;
inline constexpr std::int64_t kReMultiline = 8;
inline constexpr std::int64_t kReDotAll = 16;
inline constexpr std::int64_t kReVerbose = 64;

// --- Compiling -------------------------------------------------------------------

// The pattern body as the engine reads it: Python's "$" (without MULTILINE),
// "\Z", "{,n}", a "]" first in a class, a "[" inside a class, braces that
// are no repetition, numeric escapes (group references and octal codes by
// Python's rule) and a leading "(?u)" rewritten; the flags the pattern's
// leading inline groups set count as given. Fails with Other "re.error: ..."
// for a final lone backslash ("bad escape (end of pattern)"), a reference to
// a group that does not exist yet ("invalid group reference N") or is still
// open ("cannot refer to an open group"), and an octal code above 0o377.
PyResultOf<std::string> translate_pattern(std::string_view text, std::int64_t flags);

// Python's re.compile on a text: the calling thread's cached record for
// (text, flags), or a new one. Unsupported "re flags {}" for other flag bits;
// Other "re.error: {}" when the engine refuses the pattern.
PyResultOf<Rc<CompiledPattern>> re_compile(std::string_view text, std::int64_t flags);

// re.compile on values: a Pattern is returned as it is (flags not looked at),
// a Str is compiled; anything else is Type "a str is required".
PyResult re_compile_value(const Value& x, std::int64_t flags);

// --- Matching -----------------------------------------------------------------------

// The byte spans of groups 0 .. groups of one match.
using MatchSpans = std::vector<GroupSpan>;

// The byte offset at which character number pos begins: 0 for a negative pos,
// the byte length for a pos at or past the end.
std::size_t char_range_to_bytes(std::string_view text, std::int64_t pos);

// search / match / fullmatch from character position pos: a Match or None.
// `text` must be a Str (else Type "a str is required").
PyResult re_match(const CompiledPattern& p, std::string_view method, const Value& text, std::int64_t pos);

// match from byte offset `start` of `text` (a Str; `start` begins a character
// or is the byte length): what re_match's "match" gives from the character
// position there. For a reader that steps through a long text token by token
// and keeps byte offsets between tokens; `valid_utf8` says the caller has
// checked the whole text once, so that no search checks it again.
PyResult re_match_from_byte(const CompiledPattern& p, const Value& text, std::size_t start, bool valid_utf8);

// The successive matches over the whole text (an empty match right where the
// previous reported match ended is skipped).
PyResultOf<std::vector<MatchSpans>> re_collect_matches(const CompiledPattern& p, std::string_view text);

PyResult re_findall(const CompiledPattern& p, const Value& text, std::int64_t pos);
PyResult re_split(const CompiledPattern& p, const Value& text, std::int64_t maxsplit);
// repl: a Str template (\1, \g<name>, \n ...) or a Function called with each
// Match; any other kind is Type "repl must be a str or a function" once there
// is a match.
PyResult re_sub(const CompiledPattern& p, const Value& repl, const Value& text);

// A new match record sharing `text` (a Str).
Rc<MatchRecord> make_match(const CompiledPattern& p, const Value& text, MatchSpans spans);

// Methods of a Match value: start, end, span, group, groups, groupdict.
PyResult match_method(const MatchRecord& m, std::string_view name, std::span<const Value> args);
// m[key]: a group's text or None; Index for an unknown name, a number out of
// range or a key of another kind.
PyResult match_group(const MatchRecord& m, const Value& key);

}  // namespace ov
