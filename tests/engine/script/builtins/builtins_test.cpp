/*
 * Pins the script's built-in functions, subscripts, attributes and in-place addition. Most checks
 * compare the text from show(), which gives a type name and repr on success and the error kind
 * with its message on failure, so one string fixes kind, value and wording together. Rewording an
 * error or changing a repr therefore breaks these tests. value_setitem, value_iadd and
 * unpack_kwargs change what they are given, so in their tests later lines depend on earlier ones.
 */
#include "engine/script/builtins.h"

#include <cmath>
#include <limits>

#include "engine/script/fraction.h"
#include "tests/engine/script/builtins/helpers.h"

namespace ov::testing {
namespace {

TEST(Subscript, TextCountsCharacters) {
  Value s = S("héllo");
  // Indexes count characters, not bytes: é takes two bytes in UTF-8 but is the single item at
  // index 1.
  EXPECT_EQ(show(value_getitem(s, I(1))), "str 'é'");
  EXPECT_EQ(show(value_getitem(s, I(-1))), "str 'o'");
  EXPECT_EQ(show(value_getitem(s, B(true))), "str 'é'");
  EXPECT_EQ(show(value_getitem(s, I(5))), "Index");
  // A negative index has the length added once: -6 + 5 is still negative, so it is out of range.
  EXPECT_EQ(show(value_getitem(s, I(-6))), "Index");
  EXPECT_EQ(show(value_getitem(s, F(2.0))), "Type(\"an integer is required\")");
  // An index too wide for 64 bits is Unsupported, not an Index error.
  EXPECT_EQ(show(value_getitem(s, Big("100000000000000000000"))), "Unsupported(\"an integer beyond 64 bits\")");
}

TEST(Subscript, SequencesDictsAndOthers) {
  EXPECT_EQ(show(value_getitem(L({I(1), I(2)}), I(-2))), "int 1");
  EXPECT_EQ(show(value_getitem(T({I(1), I(2)}), I(2))), "Index");
  Value d = D({{I(1), S("one")}, {S("a"), I(2)}});
  // Equal numbers are the same key, so 1.0 finds the entry stored under 1.
  EXPECT_EQ(show(value_getitem(d, F(1.0))), "str 'one'");
  // The Key error carries the repr of the missing key, which is why quotes appear inside quotes.
  EXPECT_EQ(show(value_getitem(d, S("x"))), "Key(\"'x'\")");
  EXPECT_EQ(show(value_getitem(I(3), I(0))), "Type(\"object is not subscriptable\")");
}

TEST(SetItem, ListsAndDicts) {
  Value l = L({I(1), I(2), I(3)});
  EXPECT_EQ(show(value_setitem(l, I(-1), I(9))), "ok");
  EXPECT_EQ(show(value_setitem(l, B(true), I(8))), "ok");
  // Index -1 wrote the last item and True wrote index 1, which gives [1, 8, 9].
  EXPECT_EQ(value_repr(l), "[1, 8, 9]");
  EXPECT_EQ(show(value_setitem(l, I(-4), I(0))), "Index");
  // An index equal to the length is an error; assignment does not append.
  EXPECT_EQ(show(value_setitem(l, I(3), I(0))), "Index");
  EXPECT_EQ(show(value_setitem(l, F(0.0), I(0))), "Type(\"an integer is required\")");

  Value d = D({{I(1), S("a")}, {I(2), S("b")}});
  // Writing through 1.0 replaces the value but keeps the original key 1 and its place, as the repr
  // below shows.
  EXPECT_EQ(show(value_setitem(d, F(1.0), S("z"))), "ok");
  EXPECT_EQ(show(value_setitem(d, S("k"), N())), "ok");
  EXPECT_EQ(value_repr(d), "{1: 'z', 2: 'b', 'k': None}");
  EXPECT_EQ(show(value_setitem(T({}), I(0), I(0))), "Type(\"object does not support item assignment\")");
}

TEST(Len, Kinds) {
  EXPECT_EQ(show(builtin_len(S("héllo"))), "int 5");
  EXPECT_EQ(show(builtin_len(D({{I(1), I(2)}}))), "int 1");
  // 1 and 1.0 are equal, so the set keeps one of them.
  EXPECT_EQ(show(builtin_len(Set({I(1), F(1.0), I(2)}))), "int 2");
  EXPECT_EQ(show(builtin_len(I(1))), "Type(\"object has no len()\")");
}

TEST(Abs, Kinds) {
  // 2^63 does not fit in a signed 64-bit integer, so the result has to be promoted. Negating in
  // place would overflow.
  EXPECT_EQ(show(builtin_abs(I(std::numeric_limits<std::int64_t>::min()))), "int 9223372036854775808");
  EXPECT_EQ(show(builtin_abs(B(true))), "int 1");
  EXPECT_EQ(show(builtin_abs(F(-0.0))), "float 0.0");
  EXPECT_EQ(show(builtin_abs(C(3, 4))), "float 5.0");
  // Both parts are finite, but the modulus is about 2.12e308, above the largest double, so this is
  // an Overflow and not inf.
  EXPECT_EQ(show(builtin_abs(C(1.5e308, 1.5e308))), "Overflow");
  // An infinite part wins over a NaN part, as in std::hypot.
  EXPECT_EQ(show(builtin_abs(C(INFINITY, NAN))), "float inf");
  EXPECT_EQ(show(builtin_abs(C(1, NAN))), "float nan");
  EXPECT_EQ(show(builtin_abs(Q(-1, 2))), "Fraction Fraction(1, 2)");
  EXPECT_EQ(show(builtin_abs(Big("-100000000000000000000"))), "int 100000000000000000000");
  EXPECT_EQ(show(builtin_abs(S("x"))), "Type(\"unsupported operand for abs\")");
}

TEST(Int, NumbersTruncateTowardZero) {
  EXPECT_EQ(show(builtin_int(F(-2.7))), "int -2");
  EXPECT_EQ(show(builtin_int(F(1e19))), "int 10000000000000000000");
  // show() prints int for both integer payloads, so the BigInt is checked separately. 1e19 is
  // above 2^63, about 9.22e18.
  EXPECT_TRUE(builtin_int(F(1e19))->is_bigint());
  // -3.5 goes to -3, toward zero; a floor would give -4.
  EXPECT_EQ(show(builtin_int(Q(-7, 2))), "int -3");
  EXPECT_EQ(show(builtin_int(F(NAN))), "Value(\"cannot convert float NaN to integer\")");
  EXPECT_EQ(show(builtin_int(F(-INFINITY))), "Overflow");
  EXPECT_EQ(show(builtin_int(B(true))), "int 1");
  EXPECT_EQ(show(builtin_int(expr_to_value(Expr::number(mpq_class(-9, 4))))), "int -2");
  EXPECT_EQ(show(builtin_int(Sym("x"))), "Type(\"Cannot convert expression to float\")");
  EXPECT_EQ(show(builtin_int(N())), "Type(\"unsupported operand for int\")");
}

TEST(Int, DecimalText) {
  EXPECT_EQ(show(builtin_int(S(" -1_000 "))), "int -1000");
  EXPECT_EQ(show(builtin_int(S("\u00a0+007\t"))), "int 7");
  EXPECT_EQ(show(builtin_int(S("99999999999999999999"))), "int 99999999999999999999");
  // An underscore must stand between two digits, and only ASCII digits count, so the last entry is
  // refused too.
  for (const char* bad : {"1__0", "_1", "1_", "+", "", "1e3", "--1", "١"}) {
    Value v = S(bad);
    EXPECT_EQ(show(builtin_int(v)),
              "Value(\"invalid literal for int() with base 10: " + value_repr(v) + "\")")
        << bad;
  }
}

TEST(Int, DigitLimit) {
  std::string ok(4300, '7');
  // The sign does not count: 4300 digits and a minus pass, and 4301 digits fail.
  EXPECT_TRUE(builtin_int(S("-" + ok)).ok());
  std::string big(4301, '1');
  EXPECT_EQ(show(builtin_int(S(big))),
            "Value(\"Exceeds the limit (4300 digits) for integer string conversion: value has 4301 digits; "
            "use sys.set_int_max_str_digits() to increase the limit\")");
  // Underscores are not digits.
  std::string spaced;
  // Builds 4300 digits with 4299 underscores between them, 8599 characters in all, which is still
  // within the limit.
  for (int i = 0; i < 4300; ++i) spaced += i ? "_1" : "1";
  EXPECT_TRUE(builtin_int(S(spaced)).ok());
}

TEST(Int, WithBase) {
  EXPECT_EQ(show(builtin_int(S("0b101"), I(2))), "int 5");
  // The order is blanks, sign, prefix, digits: binary 10 is 2, and the sign makes it -2.
  EXPECT_EQ(show(builtin_int(S(" -0B1_0 "), I(2))), "int -2");
  EXPECT_EQ(show(builtin_int(S("11"), I(2))), "int 3");
  EXPECT_EQ(show(builtin_int(S("ff"), I(16))), "int 255");
  // Letters count in either case as 10 to 35, so Zz is 35 * 36 + 35 = 1295.
  EXPECT_EQ(show(builtin_int(S("Zz"), I(36))), "int 1295");
  EXPECT_EQ(show(builtin_int(S("1" + std::string(70, '0')), I(2))), "int 1180591620717411303424");
  EXPECT_EQ(show(builtin_int(I(5), I(2))), "Type(\"int() can't convert non-string with explicit base\")");
  EXPECT_EQ(show(builtin_int(S("5"), I(1))), "Value(\"int() base must be >= 2 and <= 36\")");
  EXPECT_EQ(show(builtin_int(S("5"), F(2.0))), "Type(\"an integer is required\")");
  // The prefix must match the base, may appear once, and needs a digit right after it.
  for (const char* bad : {"2", "0b", "0x1", "0b_1", "1__0", "_1", "+-1", "", "0b0b1"}) {
    Value v = S(bad);
    EXPECT_EQ(show(builtin_int(v, I(2))), "Value(\"invalid literal for int() with base 2: " + value_repr(v) + "\")")
        << bad;
  }
  EXPECT_EQ(show(builtin_int(S("0x10"), I(16))), "Value(\"invalid literal for int() with base 16: '0x10'\")");
}

TEST(Int, LiteralHelpers) {
  EXPECT_EQ(remove_underscores("1_000_0"), "10000");
  // The repr switches to double quotes because the text holds an apostrophe, and the error text
  // then escapes them.
  EXPECT_EQ(error_kind_name(int_literal_error(S("it's"), 8)),
            "Value(\"invalid literal for int() with base 8: \\\"it's\\\"\")");
}

TEST(Float, TextAndNumbers) {
  EXPECT_EQ(show(builtin_float(S("1_000.5"))), "float 1000.5");
  EXPECT_EQ(show(builtin_float(S(" -Infinity "))), "float -inf");
  EXPECT_EQ(show(builtin_float(S("abc"))), "Value(\"could not convert string to float: 'abc'\")");
  EXPECT_EQ(show(builtin_float(Q(1, 4))), "float 0.25");
  // A complex number is refused even when its imaginary part is zero.
  EXPECT_EQ(show(builtin_float(C(1, 0))), "Type(\"a number is required\")");
}

TEST(Sum, ExactThenCompensatedThenGeneric) {
  EXPECT_EQ(show(builtin_sum(L({I(1), I(2), I(3)}))), "int 6");
  EXPECT_EQ(show(builtin_sum(L({Big("9223372036854775807"), I(1)}))), "int 9223372036854775808");
  std::vector<Value> tenths(10, F(0.1));
  // Adding ten tenths one by one gives 0.9999999999999999; the compensated sum recovers the lost
  // bits and gives 1.0.
  EXPECT_EQ(show(builtin_sum(L(tenths))), "float 1.0");
  EXPECT_EQ(show(builtin_sum(L({I(1), F(2.5)}))), "float 3.5");
  // Plain addition would lose the 1.0 next to 1e100 and end at 0.0.
  EXPECT_EQ(show(builtin_sum(L({F(1e100), F(1.0), F(-1e100)}))), "float 1.0");
  // Lists can be summed only because the start value is a list; the default start is a number.
  EXPECT_EQ(show(builtin_sum(L({L({I(1)}), L({I(2)})}), L({}))), "list [1, 2]");
  EXPECT_EQ(show(builtin_sum(L({I(1), S("a")}))), "Type(\"unsupported operand for +\")");
  EXPECT_EQ(show(builtin_sum(L({I(1), I(2)}), B(true))), "float 4.0");
  EXPECT_EQ(show(builtin_sum(L({Q(1, 2), I(1)}))), "Fraction Fraction(3, 2)");
  EXPECT_EQ(show(builtin_sum(L({}), S("x"))), "str 'x'");
  EXPECT_EQ(show(builtin_sum(I(3))), "Type(\"object is not iterable\")");
}

TEST(Sequences, ZipReversedEnumerate) {
  EXPECT_EQ(show(builtin_zip(L({I(1), I(2), I(3)}), S("ab"))), "list [(1, 'a'), (2, 'b')]");
  // Both arguments must be iterable, even when the first is empty and nothing would be paired.
  EXPECT_EQ(show(builtin_zip(L({}), I(1))), "Type(\"object is not iterable\")");
  EXPECT_EQ(show(builtin_reversed(T({I(1), I(2)}))), "list [2, 1]");
  EXPECT_EQ(show(builtin_enumerate(S("ab"))), "list [(0, 'a'), (1, 'b')]");
}

TEST(Dict, FromPairsAndKeywords) {
  EXPECT_EQ(show(builtin_dict(L({T({I(1), I(2)}), L({I(3), I(4)})}))), "dict {1: 2, 3: 4}");
  EXPECT_EQ(show(builtin_dict(L({T({I(1), I(2), I(3)})}))),
            "Value(\"dictionary update sequence element has the wrong length\")");
  Value src = D({{I(1), S("a")}});
  Value copy = *builtin_dict(src, {{F(1.0), S("b")}, {S("k"), I(2)}});
  EXPECT_EQ(value_repr(copy), "{1: 'b', 'k': 2}");
  // The new dict has its own storage: overriding key 1 in the copy leaves the source as it was.
  EXPECT_EQ(value_repr(src), "{1: 'a'}");
}

TEST(Attributes, NumbersOnly) {
  // The zero has the kind of the number: int 0 for an int, float 0.0 for a float.
  EXPECT_EQ(show(attr_imag(I(2))), "int 0");
  EXPECT_EQ(show(attr_imag(F(2.5))), "float 0.0");
  EXPECT_EQ(show(attr_real(B(true))), "int 1");
  EXPECT_EQ(show(attr_real(C(1.5, -2))), "float 1.5");
  EXPECT_EQ(show(attr_imag(C(1.5, -2))), "float -2.0");
  // -3/6 is held as -1/2, so both attributes give the reduced parts.
  EXPECT_EQ(show(attr_numerator(Q(-3, 6))), "int -1");
  EXPECT_EQ(show(attr_denominator(Q(-3, 6))), "int 2");
  EXPECT_EQ(show(attr_denominator(Big("100000000000000000000"))), "int 1");
  EXPECT_EQ(show(attr_real(S("x"))), "Type(\"object has no attribute 'real'\")");
  EXPECT_EQ(show(attr_numerator(F(0.5))), "Type(\"object has no attribute 'numerator'\")");
}

TEST(InPlaceAdd, ListsExtendInPlace) {
  Value l = L({I(1), I(2)});
  Value other_holder = l;
  // Adding a list to itself must use the items it had at the start; reading the list while it
  // grows would never end.
  PyResult r = value_iadd(l, l);
  ASSERT_TRUE(r.ok());
  EXPECT_TRUE(r->same_payload(l));
  // The other holder shares the payload and sees the change, so the list was extended and not
  // replaced.
  EXPECT_EQ(value_repr(other_holder), "[1, 2, 1, 2]");
  EXPECT_EQ(show(value_iadd(l, T({I(3)}))), "list [1, 2, 1, 2, 3]");
  Value t = T({I(1)});
  PyResult nt = value_iadd(t, T({I(2)}));
  EXPECT_EQ(show(nt), "tuple (1, 2)");
  // A tuple cannot change, so += builds a new one and the old payload stays apart.
  EXPECT_FALSE(nt->same_payload(t));
  EXPECT_EQ(show(value_iadd(I(1), F(0.5))), "float 1.5");
}

TEST(Kwargs, UnpackDictOnly) {
  std::vector<DictPair> pairs;
  EXPECT_EQ(show(unpack_kwargs(pairs, D({{S("a"), I(1)}, {S("b"), I(2)}}))), "ok");
  ASSERT_EQ(pairs.size(), 2u);
  EXPECT_EQ(value_repr(pairs[1].first), "'b'");
  EXPECT_EQ(show(unpack_kwargs(pairs, L({}))), "Type(\"argument after ** must be a mapping\")");
  // The failed call above added nothing, and the pairs collected earlier are still there.
  EXPECT_EQ(pairs.size(), 2u);
}

}  // namespace
}  // namespace ov::testing
