/*
 * Checks Python-style regex handling from translation and compiling through to matching, findall,
 * split and sub. A pattern text goes through compile, which yields a shared record; the operations
 * take that record with a Value subject, and show or span_of turns the outcome into text, so
 * results and errors alike are compared as strings. Tables hold most inputs, so a new case is
 * often just a new row. Start positions and spans count characters, while re_match_from_byte takes
 * a byte offset. The last test expects costly patterns to end in an error instead of running on.
 */
#include "engine/script/re.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace ov {
namespace {

// A pattern that does not compile is recorded as a test failure and yields an empty Rc. Tests that
// expect a compile error therefore call re_compile or re_compile_value directly.
Rc<CompiledPattern> compile(std::string_view text, std::int64_t flags = 0) {
  auto r = re_compile(text, flags);
  EXPECT_TRUE(r.ok()) << text << ": " << (r.ok() ? "" : r.error().message);
  return r.ok() ? r.value() : Rc<CompiledPattern>();
}

Value str(std::string_view s) { return value_from_str(s); }

// The repr of a result, or "Kind(message)" for an error.
std::string show(const PyResult& r) { return r.ok() ? value_repr(r.value()) : error_kind_name(r.error()); }

// search / match / fullmatch: "(start, end)" in characters, or "None".
std::string span_of(std::string_view pattern, std::string_view method, std::string_view text, std::int64_t pos = 0,
                    std::int64_t flags = 0) {
  auto p = compile(pattern, flags);
  PyResult r = re_match(*p, method, str(text), pos);
  if (!r.ok()) return error_kind_name(r.error());
  if (r.value().is_none()) return "None";
  // The span is read through match_method, so each position test also covers the conversion to
  // character positions: "γ" in "αβγ" must give (2, 3), although its bytes are 4 to 6.
  return show(match_method(r.value().match(), "span", {}));
}

// --- Compiling -------------------------------------------------------------------

TEST(ReTranslate, RewritesPythonSyntax) {
  struct Case {
    const char* in;
    std::int64_t flags;
    const char* out;
  };
  // Without kReMultiline, "$" outside a class is spelled out as the end or the place before one
  // final newline; inside "[...]" or after a backslash it stays as it is. A brace is kept as a
  // repeat when it has a number on at least one side, so "x{,3}" gains a 0, while "x{,}" and
  // "x{1,2,3}" are escaped to match literally. A "]" that comes first in a class is a member of it
  // and gets a backslash.
  const Case cases[] = {
      {"a$", 0, "a(?:\\z|(?=\\n\\z))"},
      {"a$", kReMultiline, "a$"},
      {"[$]", 0, "[$]"},
      {"\\$", 0, "\\$"},
      {"a\\Z", 0, "a\\z"},
      {"[\\Z]", 0, "[\\Z]"},
      {"x{,3}", 0, "x{0,3}"},
      {"x{2,}", 0, "x{2,}"},
      {"x{2,5}", 0, "x{2,5}"},
      {"x{3}", 0, "x{3}"},
      {"x{,}", 0, "x\\{,\\}"},
      {"x{}", 0, "x\\{\\}"},
      {"x{a}", 0, "x\\{a\\}"},
      {"x{1,2,3}", 0, "x\\{1,2,3\\}"},
      {"a{", 0, "a\\{"},
      {"}", 0, "\\}"},
      {"[]a]", 0, "[\\]a]"},
      {"[^]a]", 0, "[^\\]a]"},
      {"[a[b]", 0, "[a\\[b]"},
      {"[{]{2}", 0, "[{]{2}"},
      {"\\\\", 0, "\\\\"},
      {"π{,2}$", 0, "π{0,2}(?:\\z|(?=\\n\\z))"},
  };
  for (const Case& c : cases) {
    auto r = translate_pattern(c.in, c.flags);
    ASSERT_TRUE(r.ok()) << c.in;
    EXPECT_EQ(r.value(), c.out) << c.in;
  }
}

TEST(ReCompile, Failures) {
  EXPECT_EQ(show(re_compile_value(str("a\\"), 0)), "Other(\"re.error: bad escape (end of pattern)\")");
  // Unknown flag bits are refused with the number in the message, instead of being dropped in
  // silence.
  EXPECT_EQ(show(re_compile_value(str("a"), 32)), "Unsupported(\"re flags 32\")");
  EXPECT_EQ(show(re_compile_value(str("a"), 1)), "Unsupported(\"re flags 1\")");
  EXPECT_EQ(show(re_compile_value(str("a"), -2)), "Unsupported(\"re flags -2\")");
  EXPECT_EQ(show(re_compile_value(Value::from_int(3), 0)), "Type(\"a str is required\")");
  // Just the kind and the "re.error: " prefix are compared here, so the wording after the prefix
  // is free to change.
  for (const char* bad : {"(", "a)", "*a", "[a", "(?P<n>a)(?P<n>b)", "\\C"}) {
    auto r = re_compile(bad, 0);
    ASSERT_FALSE(r.ok()) << bad;
    EXPECT_EQ(r.error().kind, PyErrorKind::Other) << bad;
    EXPECT_EQ(r.error().message.rfind("re.error: ", 0), 0u) << r.error().message;
  }
}

// The cache key is the pattern text together with the flags: the same text with kReIgnoreCase must
// give another record. Equal pointers prove that the second compile reused the first result.
TEST(ReCompile, CacheAndRecord) {
  auto a = compile("(?P<first>x)(y)(?P<third>z)");
  auto b = compile("(?P<first>x)(y)(?P<third>z)");
  auto c = compile("(?P<first>x)(y)(?P<third>z)", kReIgnoreCase);
  EXPECT_EQ(a.get(), b.get());
  EXPECT_NE(a.get(), c.get());
  EXPECT_EQ(a->groups, 3u);
  EXPECT_EQ(a->source, "(?P<first>x)(y)(?P<third>z)");
  EXPECT_EQ(c->flags, kReIgnoreCase);
  // Names list the named groups alone, but with their numbers among all groups: the unnamed (y)
  // takes number 2, so "third" is 3.
  ASSERT_EQ(a->names.size(), 2u);
  EXPECT_EQ(a->names[0].name, "first");
  EXPECT_EQ(a->names[0].number, 1u);
  EXPECT_EQ(a->names[1].name, "third");
  EXPECT_EQ(a->names[1].number, 3u);

  // A Pattern value is returned as it is, whatever the flags.
  PyResult p = re_compile_value(str("ab"), 0);
  ASSERT_TRUE(p.ok());
  PyResult q = re_compile_value(p.value(), kReIgnoreCase);
  ASSERT_TRUE(q.ok());
  EXPECT_TRUE(q.value().same_payload(p.value()));
  // The second call asked for kReIgnoreCase. Had that flag been applied, "ab" would match "AB";
  // None shows that the pattern kept its first flags.
  EXPECT_EQ(show(re_match(q.value().pattern(), "search", str("AB"), 0)), "None");
  EXPECT_EQ(show(p.value()), "re.compile('ab')");
}

TEST(ReCompile, EachThreadHasItsOwnCache) {
  auto here = compile("per-thread");
  // The record stays held by here while the thread runs, so its address cannot be reused and a
  // different pointer in the thread really means a different record.
  const void* here_ptr = here.get();
  const void* there_first = nullptr;
  bool there_same = false;
  std::thread([&] {
    auto a = compile("per-thread");
    auto b = compile("per-thread");
    there_first = a.get();
    there_same = a.get() == b.get();
  }).join();
  // The plain variables written by the thread can be read here because join has already returned.
  EXPECT_TRUE(there_same);
  EXPECT_NE(there_first, here_ptr);
  EXPECT_EQ(compile("per-thread").get(), here_ptr);
}

TEST(ReCompile, FlagsReachTheEngine) {
  // Both flags are needed for this match: "^" has to hold after the newline at 1, and "b" has to
  // accept "B".
  EXPECT_EQ(span_of("^b$", "search", "a\nB", 0, kReIgnoreCase | kReMultiline), "(2, 3)");
  EXPECT_EQ(span_of("a.b", "search", "a\nb", 0, kReDotAll), "(0, 3)");
  EXPECT_EQ(span_of("a.b", "search", "a\nb"), "None");
  EXPECT_EQ(span_of("a b # a comment", "search", "ab", 0, kReVerbose), "(0, 2)");
  // A comment on the last line must not swallow the anchored forms' bracket.
  EXPECT_EQ(span_of("a b # a comment", "fullmatch", "ab", 0, kReVerbose), "(0, 2)");
  EXPECT_EQ(span_of("a b # a comment", "match", "abc", 0, kReVerbose), "(0, 2)");
}

TEST(ReCompile, AnchorsReadAsPython) {
  // "$" without MULTILINE: the end, or before one final newline.
  EXPECT_EQ(span_of("a$", "search", "a"), "(0, 1)");
  // The newline is looked at but not consumed, so the span ends at 2 and not at 3. In the next
  // case two newlines follow, and the place after "a" is no longer before the final one.
  EXPECT_EQ(span_of("a$", "search", "ba\n"), "(1, 2)");
  EXPECT_EQ(span_of("a$", "search", "a\n\n"), "None");
  EXPECT_EQ(span_of("a$", "search", "a\nb"), "None");
  EXPECT_EQ(span_of("a$", "search", "ab"), "None");
  EXPECT_EQ(span_of("a$", "search", "a\nb", 0, kReMultiline), "(0, 1)");
  EXPECT_EQ(span_of("a\\Z", "search", "a\n"), "None");
  EXPECT_EQ(span_of("a\\Z", "search", "ba"), "(1, 2)");
  // With MULTILINE, "^" also matches after a newline that ends the text.
  auto p = compile("^", kReMultiline);
  // One empty match is at 0 and the other at 2, after the newline. Without the flag just the first
  // remains.
  EXPECT_EQ(show(re_findall(*p, str("a\n"), 0)), "['', '']");
  EXPECT_EQ(show(re_findall(*compile("^"), str("a\n"), 0)), "['']");
  // Unicode classes and case.
  EXPECT_EQ(span_of("\\w+", "search", " héllo"), "(1, 6)");
  EXPECT_EQ(span_of("\\d+", "search", "x٣٤"), "(1, 3)");
  // The "ß" at 1 follows a letter, so there is no word boundary before it. The match is the one
  // after the space, which holds only if "ß" counts as a word character.
  EXPECT_EQ(span_of("\\bß", "search", "aß ß"), "(3, 4)");
  EXPECT_EQ(span_of("σ", "search", "Σ", 0, kReIgnoreCase), "(0, 1)");
  EXPECT_EQ(span_of("x{,3}", "fullmatch", "xxx"), "(0, 3)");
  EXPECT_EQ(span_of("x{,3}", "fullmatch", "xxxx"), "None");
  EXPECT_EQ(span_of("x{,}", "search", "ax{,}"), "(1, 5)");
}

// --- Matching -----------------------------------------------------------------------

TEST(ReMatch, MethodsAndPositions) {
  struct Case {
    const char* pattern;
    const char* method;
    const char* text;
    std::int64_t pos;
    const char* expect;
  };
  // A start position moves the search but does not cut the text: from 1, "\A" still fails and a
  // lookbehind still sees the "a" at 0. Positions are clamped, so -5 acts as 0 and 99 as 3, the
  // length of "abc". A fullmatch has to go on to a later alternative when the first is too short:
  // "a|ab" on "ab" gives (0, 2).
  const Case cases[] = {
      {"b", "search", "abc", 1, "(1, 2)"},
      {"b", "match", "abc", 1, "(1, 2)"},
      {"c", "match", "abc", 1, "None"},
      {"bc", "fullmatch", "abc", 1, "(1, 3)"},
      {"b", "fullmatch", "abc", 1, "None"},
      {"b", "match", "abc", 0, "None"},
      {"a|ab", "fullmatch", "ab", 0, "(0, 2)"},
      {"b|bc", "fullmatch", "abc", 1, "(1, 3)"},
      {"a", "search", "ba", -5, "(1, 2)"},
      {"$", "search", "abc", 99, "(3, 3)"},
      {"a", "search", "abc", 99, "None"},
      {"γ", "search", "αβγ", 2, "(2, 3)"},
      {"γ", "match", "αβγ", 2, "(2, 3)"},
      {"βγ", "fullmatch", "αβγ", 1, "(1, 3)"},
      {"\\Ab", "match", "ab", 1, "None"},
      {"(?<=a)b", "match", "ab", 1, "(1, 2)"},
      {"\\bb", "search", "ab b", 1, "(3, 4)"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(span_of(c.pattern, c.method, c.text, c.pos), c.expect)
        << c.pattern << " " << c.method << " " << c.text << " " << c.pos;
  EXPECT_EQ(show(re_match(*compile("a"), "search", Value::from_int(1), 0)), "Type(\"a str is required\")");
}

// From a byte offset: the match that re_match gives from the character
// position there, on text with characters of several bytes.
TEST(ReMatch, FromAByteOffsetAsFromItsCharacter) {
  auto p = compile("\\s*(\\w+)");
  const std::string text = "αβ γδ e ζ";
  const Value subject = str(text);
  // The text has 9 characters, so 9 is the position at its end and is tested too.
  for (std::int64_t pos = 0; pos <= 9; ++pos) {
    // Turns the character position into the byte offset that the other call needs: position 3 is
    // byte 5, after two letters of two bytes and a space.
    const std::size_t at = char_range_to_bytes(text, pos);
    // On well-formed text the flag must not change the result, so both values are tried at each
    // position.
    for (bool valid : {false, true})
      EXPECT_EQ(show(re_match_from_byte(*p, subject, at, valid)), show(re_match(*p, "match", subject, pos)))
          << pos << " " << valid;
  }
  // Byte 4 is character 2, the space after "αβ". The span comes back in characters, with that
  // space inside the match.
  EXPECT_EQ(show(re_match_from_byte(*p, subject, 4, true)), "<re.Match object; span=(2, 5), match=' γδ'>");
  EXPECT_EQ(show(re_match_from_byte(*p, Value::from_int(1), 0, true)), "Type(\"a str is required\")");
  // With false the text is checked, and the byte ff, which cannot occur in UTF-8, gives an error.
  const PyResult bad = re_match_from_byte(*p, str("a\xff"), 0, false);
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().message.rfind("re.error: ", 0), 0u) << bad.error().message;
}

TEST(ReMatch, MatchValueMethods) {
  auto p = compile("(a)|(b)");
  PyResult r = re_match(*p, "search", str("b"), 0);
  ASSERT_TRUE(r.ok() && r.value().is_match());
  // The reference points into r, so r has to stay alive and unchanged while m is used.
  const MatchRecord& m = r.value().match();
  const Value none;
  EXPECT_EQ(show(match_method(m, "group", std::vector<Value>{Value::from_int(1)})), "None");
  EXPECT_EQ(show(match_method(m, "group", {})), "'b'");
  EXPECT_EQ(show(match_method(m, "group", std::vector<Value>{Value::from_int(0), Value::from_int(2)})),
            "('b', 'b')");
  EXPECT_EQ(show(match_method(m, "groups", {})), "(None, 'b')");
  EXPECT_EQ(show(match_method(m, "groups", std::vector<Value>{str("-")})), "('-', 'b')");
  // Group 1 exists but took no part in the match, so its positions are -1 and its text is None.
  // That is different from a key that names no group, which is an Index error below.
  EXPECT_EQ(show(match_method(m, "start", std::vector<Value>{Value::from_int(1)})), "-1");
  EXPECT_EQ(show(match_method(m, "span", std::vector<Value>{Value::from_int(1)})), "(-1, -1)");
  EXPECT_EQ(show(match_method(m, "end", {})), "1");
  EXPECT_EQ(show(match_method(m, "finditer", {})), "Unsupported(\"Match.finditer\")");
  // Keys out of range or of another kind.
  for (const Value& key : {Value::from_int(3), Value::from_int(-1), Value::from_bool(true), str("nosuch"),
                           Value::from_float(1.0)}) {
    // Group 1 exists, yet true and 1.0 are not accepted as a way to write it, and -1 does not
    // count back from the last group.
    EXPECT_EQ(show(match_group(m, key)), "Index") << value_repr(key);
    EXPECT_EQ(show(match_method(m, "start", std::span<const Value>(&key, 1))), "Index") << value_repr(key);
  }
  EXPECT_EQ(show(r.value()), "<re.Match object; span=(0, 1), match='b'>");
}

TEST(ReMatch, NamedGroupsAndCharacterPositions) {
  auto p = compile("(?P<word>\\w+)-(?P<num>\\d+)?");
  PyResult r = re_match(*p, "search", str("ééé abc-"), 0);
  ASSERT_TRUE(r.ok() && r.value().is_match());
  const MatchRecord& m = r.value().match();
  EXPECT_EQ(show(match_group(m, str("word"))), "'abc'");
  // The three "é" and the space come first, so the word starts at character 4; in bytes it would
  // be 7 to 10.
  EXPECT_EQ(show(match_method(m, "span", std::vector<Value>{str("word")})), "(4, 7)");
  EXPECT_EQ(show(match_method(m, "groupdict", {})), "{'word': 'abc', 'num': None}");
  EXPECT_EQ(show(match_method(m, "groupdict", std::vector<Value>{str("?")})), "{'word': 'abc', 'num': '?'}");
}

TEST(ReFindall, EmptyMatchRulesAndGroups) {
  struct Case {
    const char* pattern;
    const char* text;
    std::int64_t pos;
    const char* expect;
  };
  // With no group the items are whole matches, with one group they are its texts, and with several
  // they are tuples, where an unmatched group is '' and not None. An empty pattern steps by
  // characters: "éa" has three places, though it is three bytes long and would have four by bytes.
  // The start matters for "a*" on "baaa": from 0 no empty match follows 'aaa', while from 1 one
  // does.
  const Case cases[] = {
      {"a*", "baaa", 0, "['', 'aaa']"},
      {"a*", "baaa", 1, "['aaa', '']"},
      {"(a)(b)?", "aa", 0, "[('a', ''), ('a', '')]"},
      {"(a)b", "abab", 0, "['a', 'a']"},
      {"\\w", "héé", 0, "['h', 'é', 'é']"},
      {"", "éa", 0, "['', '', '']"},
      {"", "éa", 1, "['', '']"},
      {"x", "abc", 0, "[]"},
      {"b*", "abb", 0, "['', 'bb']"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(show(re_findall(*compile(c.pattern), str(c.text), c.pos)), c.expect)
        << c.pattern << " " << c.text << " " << c.pos;
}

TEST(ReSplit, Cases) {
  struct Case {
    const char* pattern;
    const char* text;
    std::int64_t maxsplit;
    const char* expect;
  };
  // A maxsplit of 0 or below sets no limit; with 1 the rest, 'b,c', stays whole. Captured
  // separators join the list, as None when their group did not match. Empty matches split as well:
  // "x*" on "ab" cuts at 0, 1 and 2, which leaves an empty string at both ends.
  const Case cases[] = {
      {",", "a,b,,c", 0, "['a', 'b', '', 'c']"},
      {"(,)", "a,b", 0, "['a', ',', 'b']"},
      {",", "a,b,c", 1, "['a', 'b,c']"},
      {",", "a,b,c", -3, "['a', 'b', 'c']"},
      {"(x)|,", "a,b", 0, "['a', None, 'b']"},
      {"[;,]\\s*", "A-B 4;  B-C 2", 0, "['A-B 4', 'B-C 2']"},
      {"x*", "ab", 0, "['', 'a', 'b', '']"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(show(re_split(*compile(c.pattern), str(c.text), c.maxsplit)), c.expect)
        << c.pattern << " " << c.text << " " << c.maxsplit;
}

TEST(ReSub, Templates) {
  struct Case {
    const char* pattern;
    const char* repl;
    const char* text;
    const char* expect;
  };
  // Results are shown as reprs, so a kept backslash appears doubled. Unknown escapes such as "\."
  // and a backslash at the end stay in the output, and an unmatched group adds nothing. For "x*"
  // on "abxd" the "x" is replaced at 2 and no empty match follows it at 3, hence one dash before
  // "d". The row with "\b" and "bcd" passes because a bad template is no error when nothing
  // matches.
  const Case cases[] = {
      {"(\\w+) (\\w+)", "\\2 \\1", "hello world", "'world hello'"},
      {"(\\w+) (?P<second>\\w+)", "\\g<2>|\\g<+2>|\\g<second>", "hello world", "'world|world|world'"},
      {"b+", "[\\g<0>\\0]", "abbc", "'a[bbbb]c'"},
      {"b", "\\n", "abc", "'a\\nc'"},
      {"b", "\\.", "abc", "'a\\\\.c'"},
      {"b", "x\\", "abc", "'ax\\\\c'"},
      {"b", "\\\\", "abc", "'a\\\\c'"},
      {"b", "\\t\\a\\f\\r\\v", "b", "'\\t\\x07\\x0c\\r\\x0b'"},
      {"b", "\\é", "b", "'\\\\é'"},
      {"(a)|b", "[\\1]", "ab", "'[a][]'"},
      {"x*", "-", "abxd", "'-a-b-d-'"},
      {"a", "\\b", "bcd", "'bcd'"},
      {"(\\d)\\s*(?![eE][-+]?\\d)([A-Za-z(])", "\\1*\\2", "2x+3 y+2e5+2e", "'2*x+3*y+2e5+2*e'"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(show(re_sub(*compile(c.pattern), str(c.repl), str(c.text))), c.expect) << c.pattern << " " << c.repl;

  struct Bad {
    const char* pattern;
    const char* repl;
    const char* expect;
  };
  // Each row is run on "ab", where its pattern matches, since a template error shows up just when
  // there is something to replace. "\12" is read as group 12, not as group 1 and a "2". Inside
  // "\g<...>", "-1" and a number too large to hold are treated as names.
  const Bad bad[] = {
      {"a", "\\b", "Other(\"re.error: bad escape \\\\b\")"},
      {"(a)", "\\12", "Other(\"re.error: invalid group reference 12\")"},
      {"(a)(b)", "\\9", "Other(\"re.error: invalid group reference 9\")"},
      {"(a)", "\\g<1", "Other(\"re.error: missing >\")"},
      {"(a)", "\\g<nosuch>", "Other(\"re.error: unknown group name 'nosuch'\")"},
      {"(a)", "\\g<-1>", "Other(\"re.error: unknown group name '-1'\")"},
      {"(a)", "\\g<5>", "Other(\"re.error: invalid group reference 5\")"},
      {"(a)", "\\g<99999999999999999999>", "Other(\"re.error: unknown group name '99999999999999999999'\")"},
  };
  for (const Bad& c : bad)
    EXPECT_EQ(show(re_sub(*compile(c.pattern), str(c.repl), str("ab"))), c.expect) << c.repl;
  // "\g>" has no reference: refused as an re error.
  PyResult r = re_sub(*compile("a"), str("\\g>"), str("a"));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().kind, PyErrorKind::Other);
  EXPECT_EQ(r.error().message.rfind("re.error: ", 0), 0u);
}

TEST(ReSub, ReplacementKinds) {
  auto p = compile("a");
  // The kind of the replacement is not questioned while there is no match; the same value fails on
  // the next line, where "a" occurs.
  EXPECT_EQ(show(re_sub(*p, Value::from_int(5), str("bcd"))), "'bcd'");
  EXPECT_EQ(show(re_sub(*p, Value::from_int(5), str("abc"))), "Type(\"repl must be a str or a function\")");
  int calls = 0;
  // The function is called once for each match with the Match as its sole argument. The counter
  // makes both the number and the order of calls visible: 10, then 20.
  Value count = function_value([&calls](std::span<const Value> args) -> PyResult {
    ++calls;
    EXPECT_TRUE(args.size() == 1 && args[0].is_match());
    return Value::from_int(calls * 10);
  });
  EXPECT_EQ(show(re_sub(*p, count, str("xaya"))), "'x10y20'");
  Value none = function_value([](std::span<const Value>) -> PyResult { return Value::none(); });
  EXPECT_EQ(show(re_sub(*p, none, str("a"))), "'None'");
  // An error from the function ends the substitution and is passed on with its own kind, not
  // wrapped as a re.error.
  Value fail = function_value([](std::span<const Value>) -> PyResult { return err_value("no"); });
  EXPECT_EQ(show(re_sub(*p, fail, str("a"))), "Value(\"no\")");
  // Returning the matched text must rebuild the subject exactly, here around a match made of
  // two-byte characters.
  Value group = function_value([](std::span<const Value> args) -> PyResult {
    return match_method(args[0].match(), "group", {});
  });
  EXPECT_EQ(show(re_sub(*compile("é+"), group, str("aééb"))), "'aééb'");
}

TEST(ReMatch, InvalidUtf8TextIsAnReError) {
  const Value bad = str("a\xff");
  // The bad byte comes after an "a" that would match, so the calls must not return that match. The
  // findall from 1 starts right at the bad byte.
  for (PyResult r : {re_match(*compile("a"), "search", bad, 0), re_findall(*compile("a"), bad, 0),
                     re_findall(*compile("a"), bad, 1), re_sub(*compile("a"), str("b"), bad)}) {
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().kind, PyErrorKind::Other);
    EXPECT_EQ(r.error().message.rfind("re.error: ", 0), 0u) << r.error().message;
  }
}

// --- Work limits -----------------------------------------------------------------------

TEST(ReLimits, RunawayBacktrackingFails) {
  // The "!" keeps "$" from holding after the letters, so the engine tries one way of dividing the
  // run after another, and their number grows exponentially with its length.
  const std::string text = std::string(5000, 'a') + "!";
  for (const char* pattern : {"(a+)+$", "(\\w+\\s?)+$", "(?:a|aa)+$"}) {
    auto p = compile(pattern);
    for (PyResult r : {re_match(*p, "search", str(text), 0), re_findall(*p, str(text), 0),
                       re_sub(*p, str(""), str(text)), re_split(*p, str(text), 0)}) {
      ASSERT_FALSE(r.ok()) << pattern;
      EXPECT_EQ(r.error().kind, PyErrorKind::Other);
      EXPECT_EQ(r.error().message.rfind("re.error: ", 0), 0u) << r.error().message;
      // The message has to mention a limit, which tells this failure apart from other re errors.
      EXPECT_NE(r.error().message.find("limit"), std::string::npos) << r.error().message;
    }
  }
}

}  // namespace
}  // namespace ov
