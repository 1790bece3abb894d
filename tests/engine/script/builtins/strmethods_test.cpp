/*
 * Checks the string methods, mainly by calling str_method with a text, a method name and arguments
 * and comparing the one-line text from show. Positions, widths and fills are counted in
 * characters, not bytes, which is why many rows use accented letters. The tables also pin which
 * argument is checked first when several are wrong. The last test goes through method_call,
 * because translate is tested as the dispatcher offers it.
 */
#include "engine/script/strmethods.h"

#include "engine/script/methods.h"
#include "tests/engine/script/builtins/helpers.h"

namespace ov::testing {
namespace {

struct CallCase {
  const char* text;
  const char* method;
  std::vector<Value> args;
  std::string want;
};

// The method name and text are put in the message because the rows share one source line.
void run_calls(const std::vector<CallCase>& cases) {
  for (const CallCase& c : cases) {
    EXPECT_EQ(show(str_method(c.text, c.method, c.args)), c.want) << "'" << c.text << "'." << c.method;
  }
}

const std::string kMissing = "Type(\"missing argument\")";
const std::string kNeedStr = "Type(\"a str is required\")";
const std::string kNeedInt = "Type(\"an integer is required\")";

// An empty needle is found at the end of the text but not beyond it: from 3 in "abc" it is at 3,
// from 4 it is missing. It is counted once per gap, four times in "abc". Find checks the needle
// before the start, and endswith the start before the suffix. A tuple of suffixes is tried in
// order and stops at the first hit, so a bad item after a match goes unnoticed.
TEST(StrMethods, Searching) {
  run_calls({
      {"héllo", "find", {S("l")}, "int 2"},
      {"abc", "find", {S("c"), I(-1)}, "int 2"},
      {"abc", "find", {S("b"), I(-1)}, "int -1"},
      {"abc", "find", {S("a"), I(-10)}, "int 0"},
      {"abc", "find", {S(""), I(3)}, "int 3"},
      {"abc", "find", {S(""), I(4)}, "int -1"},
      {"abc", "find", {S("a"), N()}, "int 0"},
      {"abc", "find", {S("a"), F(1.0)}, kNeedInt},
      {"abc", "find", {N()}, kNeedStr},
      {"abc", "find", {N(), F(1.0)}, kNeedStr},
      {"abc", "find", {S("a"), Big("100000000000000000000")}, "Unsupported(\"an integer beyond 64 bits\")"},
      {"aéaé", "index", {S("é"), I(2)}, "int 3"},
      {"abc", "index", {S("d")}, "Value(\"substring not found\")"},
      {"abc", "index", {}, kMissing},
      {"aaaa", "count", {S("aa")}, "int 2"},
      {"abc", "count", {S("")}, "int 4"},
      {"abc", "count", {S(""), I(2)}, "int 2"},
      {"abc", "count", {S("a"), I(10)}, "int 0"},
      {"abc", "endswith", {T({S("x"), S("c")})}, "bool True"},
      {"abc", "endswith", {S("c"), I(5)}, "bool False"},
      {"abc", "endswith", {S("bc"), I(-2)}, "bool True"},
      {"abc", "endswith", {T({S("x"), I(1)})}, kNeedStr},
      {"abc", "endswith", {T({S("c"), I(1)})}, "bool True"},
      {"abc", "endswith", {I(1), F(0.5)}, kNeedInt},
      {"abc", "endswith", {}, kMissing},
  });
}

// Matches are taken from the left without overlap, so "aaa" with "aa" replaced gives "ba". An
// empty pattern matches before each character and at the end. Split without a separator cuts at
// runs of whitespace, U+3000 included, and drops empty pieces, while a given separator keeps them.
TEST(StrMethods, ReplaceSplitJoin) {
  run_calls({
      {"aaa", "replace", {S("a"), S("b")}, "str 'bbb'"},
      {"aaa", "replace", {S("aa"), S("b")}, "str 'ba'"},
      {"ab", "replace", {S(""), S("-")}, "str '-a-b-'"},
      {"", "replace", {S(""), S("-")}, "str '-'"},
      {"héé", "replace", {S("é"), S("e")}, "str 'hee'"},
      {"a", "replace", {S("a")}, kMissing},
      {"a", "replace", {I(1)}, kNeedStr},
      {"a,,b", "split", {S(",")}, "list ['a', '', 'b']"},
      {" a \u3000 b\n", "split", {}, "list ['a', 'b']"},
      {"   ", "split", {}, "list []"},
      {"", "split", {S(",")}, "list ['']"},
      {"ab", "split", {S("")}, "list ['', 'a', 'b', '']"},
      {"a b", "split", {N()}, kNeedStr},
      {",", "join", {L({S("a"), S("b")})}, "str 'a,b'"},
      {"-", "join", {S("abc")}, "str 'a-b-c'"},
      {",", "join", {L({})}, "str ''"},
      {",", "join", {L({I(1)})}, kNeedStr},
      {",", "join", {I(1)}, "Type(\"object is not iterable\")"},
      {",", "join", {}, "Type(\"join\")"},
  });
}

TEST(StrMethods, Stripping) {
  // The argument to strip is a set of characters, not a prefix: "ab" takes "ab" and "ba" off
  // "abcba". The literal "\x1f" "a " is in two parts because the hex escape would otherwise
  // swallow the "a" as another digit.
  run_calls({
      {"\u00a0hi\u00a0", "strip", {}, "str 'hi'"},
      {"xxhixx", "strip", {S("x")}, "str 'hi'"},
      {"abcba", "strip", {S("ab")}, "str 'c'"},
      {"abc", "lstrip", {S("")}, "str 'abc'"},
      {"\x1f" "a ", "strip", {}, "str '\\x1fa'"},
      {"  a  ", "lstrip", {}, "str 'a  '"},
      {"  a  ", "rstrip", {}, "str '  a'"},
      {"éaé", "strip", {S("é")}, "str 'a'"},
      {"a", "strip", {N()}, kNeedStr},
  });
}

// When center has an odd number of spaces to share, the spare one goes left for an odd width and
// right for an even one: "ab" in 5 gets 2 and 1, "abc" in 6 gets 1 and 2. Zfill puts its zeros
// after a sign. Just the first character of a fill is used, and an empty fill means a space.
TEST(StrMethods, Padding) {
  run_calls({
      {"42", "zfill", {I(5)}, "str '00042'"},
      {"-42", "zfill", {I(5)}, "str '-0042'"},
      {"+7", "zfill", {I(1)}, "str '+7'"},
      {"x", "zfill", {I(-3)}, "str 'x'"},
      {"x", "zfill", {}, "Type(\"zfill\")"},
      {"ab", "center", {I(5)}, "str '  ab '"},
      {"abc", "center", {I(6)}, "str ' abc  '"},
      {"ab", "center", {I(6)}, "str '  ab  '"},
      {"a", "ljust", {I(3), S("*")}, "str 'a**'"},
      {"a", "rjust", {I(3), S("xy")}, "str 'xxa'"},
      {"a", "rjust", {I(3), S("")}, "str '  a'"},
      {"a", "rjust", {I(3), S("é")}, "str 'ééa'"},
      {"abc", "ljust", {I(-1)}, "str 'abc'"},
      {"a", "ljust", {}, "Type(\"width\")"},
      {"a", "ljust", {F(2.0), N()}, kNeedInt},
      {"a", "ljust", {I(2), N()}, kNeedStr},
      {"a", "center", {I(1048577)}, "Unsupported(\"a width beyond 1048576\")"},
      {"a", "zfill", {I(1LL << 62)}, "Unsupported(\"a width beyond 1048576\")"},
  });
}

// The largest width is accepted and produces a text of exactly that many characters; the table
// above refuses one more.
TEST(StrMethods, PaddingBoundIsAWidthNotALength) {
  std::vector<Value> args{I(1048576)};
  PyResult r = str_method("a", "rjust", args);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->as_str().size(), 1048576u);
}

// A capital sigma at the end of a word lowers to "ς", but one standing alone to "σ". Title starts
// a new word after a space and not after a hyphen or a tab, and runs of spaces are kept.
TEST(StrMethods, Case) {
  run_calls({
      {"ß", "upper", {}, "str 'SS'"},
      {"ΟΔΟΣ", "lower", {}, "str 'οδος'"},
      {"ΣΑ Σ", "lower", {}, "str 'σα σ'"},
      {"hello world", "title", {}, "str 'Hello World'"},
      {"hELLO  wORLD", "title", {}, "str 'Hello  World'"},
      {"a-b", "title", {}, "str 'A-b'"},
      {"ab\tcd", "title", {}, "str 'Ab\\tcd'"},
      {"ßa", "title", {}, "str 'SSa'"},
      {" x ", "title", {}, "str ' X '"},
  });
}

// The empty string fails these tests except isascii, which has nothing to object to. Isdigit
// accepts ASCII digits and not the Arabic one; isupper needs at least one letter, so "123" is
// False, but digits beside capitals do no harm.
TEST(StrMethods, CharacterClasses) {
  run_calls({
      {"", "isdigit", {}, "bool False"},
      {"0123", "isdigit", {}, "bool True"},
      {"١", "isdigit", {}, "bool False"},
      {"", "isascii", {}, "bool True"},
      {"aé", "isascii", {}, "bool False"},
      {"héllo", "isalpha", {}, "bool True"},
      {"a1", "isalpha", {}, "bool False"},
      {"", "isalpha", {}, "bool False"},
      {"ABC1", "isupper", {}, "bool True"},
      {"123", "isupper", {}, "bool False"},
      {"Ab", "isupper", {}, "bool False"},
      {"abc1", "islower", {}, "bool True"},
      {"aB", "islower", {}, "bool False"},
      {" ", "isspace", {}, "bool True"},
      {"\u2003\n", "isspace", {}, "bool True"},
      {"\x1c", "isspace", {}, "bool False"},
      {"", "isspace", {}, "bool False"},
  });
}

TEST(StrMethods, UnknownNames) {
  for (const char* name : {"startswith", "capitalize", "swapcase", "rfind", "splitlines", "format"})
    EXPECT_EQ(show(str_method("a", name, {})), "Unsupported(\"str." + std::string(name) + "\")");
}

TEST(StrMethods, TranslateThroughTheDispatcher) {
  // The table is keyed by code point: 97 ("a") maps to None and is deleted, 98 becomes the string
  // "xy", and 99 becomes the character with code 65, "A".
  Value table = D({{I(97), N()}, {I(98), S("xy")}, {I(99), I(65)}});
  EXPECT_EQ(show(method_call(S("abc"), "translate", {table})), "str 'xyA'");
  // With no characters there is nothing to look up, so the unusable table is not noticed.
  EXPECT_EQ(show(method_call(S(""), "translate", {I(5)})), "str ''");
  EXPECT_EQ(show(method_call(S("abc"), "translate", {I(5)})), "Type(\"unsupported operand for translate\")");
  // A key that is a string never equals a code point, so the text passes through unchanged. In the
  // next case 233.0 equals 233, the code of "é", and is found.
  EXPECT_EQ(show(method_call(S("abc"), "translate", {D({{S("a"), S("z")}})})), "str 'abc'");
  EXPECT_EQ(show(method_call(S("é"), "translate", {D({{F(233.0), S("e")}})})), "str 'e'");
  EXPECT_EQ(show(method_call(S("a"), "translate", {D({{I(97), I(-1)}})})), "Value(\"chr() arg not in range\")");
  // Surrogates are refused like negative numbers, since they are not characters on their own.
  EXPECT_EQ(show(method_call(S("a"), "translate", {D({{I(97), I(0xD800)}})})), "Value(\"chr() arg not in range\")");
  EXPECT_EQ(show(method_call(S("a"), "translate", {D({{I(97), F(1.5)}})})),
            "Type(\"character mapping must return integer, None or str\")");
  EXPECT_EQ(show(method_call(S("a"), "translate", {})), "Type(\"translate() missing an argument\")");
  EXPECT_EQ(show(method_call(S(" a "), "strip", {})), "str 'a'");
}

}  // namespace
}  // namespace ov::testing
