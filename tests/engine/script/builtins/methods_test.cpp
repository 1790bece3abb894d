/*
 * Checks method_call, the dispatcher that takes a receiver, a method name and arguments, for
 * lists, tuples, dicts, numbers, sets, compiled patterns, expressions and polynomials. Results are
 * compared as one-line text through show, so type, value and error wording are pinned together.
 * Mutating methods are checked by printing the receiver afterwards, often through an alias made by
 * copying the Value, which shares its contents. Many cases fix which error wins when several
 * apply, so the order of checks inside a method is part of what is tested.
 */
#include "engine/script/methods.h"

#include <cmath>

#include "engine/script/re.h"
#include "tests/engine/script/builtins/helpers.h"

namespace ov::testing {
namespace {

// The expected error text when a required argument is absent, for methods that report it as
// "name() missing an argument".
std::string missing(const char* method) { return "Type(\"" + std::string(method) + "() missing an argument\")"; }
// The expected error text for a name the receiver's kind does not have. Sets and expressions word
// theirs differently and are spelled out in their tests.
std::string no_method(const char* name) { return "Unsupported(\"method ." + std::string(name) + "\")"; }

TEST(ListMethods, PopAndInsert) {
  EXPECT_EQ(show(method_call(L({}), "pop", {})), "Index");
  // Emptiness is checked before the argument, so a string index still gives Index here and not a
  // Type error.
  EXPECT_EQ(show(method_call(L({}), "pop", {S("x")})), "Index");
  Value l = L({I(1), I(2), I(3)});
  // With three items the valid indexes run from -3 to 2, so 3 and -4 are the first ones outside. A
  // float is refused even when it is whole.
  EXPECT_EQ(show(method_call(l, "pop", {I(3)})), "Index");
  EXPECT_EQ(show(method_call(l, "pop", {I(-4)})), "Index");
  EXPECT_EQ(show(method_call(l, "pop", {F(0.0)})), "Type(\"an integer is required\")");
  // The failed pops must leave the list as it was.
  EXPECT_EQ(value_repr(l), "[1, 2, 3]");
  // True counts as index 1 and removes the 2; -1 then takes the 3 from [1, 3], and popleft takes
  // the 1 that is left.
  EXPECT_EQ(show(method_call(l, "pop", {B(true)})), "int 2");
  EXPECT_EQ(show(method_call(l, "pop", {I(-1)})), "int 3");
  EXPECT_EQ(show(method_call(l, "popleft", {})), "int 1");
  EXPECT_EQ(show(method_call(l, "popleft", {})), "Index");

  // Insert clamps its index instead of failing: -100 puts 0 at the front, 100 puts 3 at the end,
  // and -1 puts 'x' just before the last item.
  Value m = L({I(1), I(2)});
  EXPECT_EQ(show(method_call(m, "insert", {I(-100), I(0)})), "NoneType None");
  EXPECT_EQ(show(method_call(m, "insert", {I(100), I(3)})), "NoneType None");
  EXPECT_EQ(show(method_call(m, "insert", {I(-1), S("x")})), "NoneType None");
  EXPECT_EQ(value_repr(m), "[0, 1, 2, 'x', 3]");
  // The index is checked before the second argument is missed: a good index alone reports the
  // missing argument, a float alone reports the wrong type.
  EXPECT_EQ(show(method_call(m, "insert", {I(0)})), missing("insert"));
  EXPECT_EQ(show(method_call(m, "insert", {F(0.0)})), "Type(\"an integer is required\")");
  EXPECT_EQ(show(method_call(m, "insert", {})), missing("insert"));
}

TEST(ListMethods, SearchRemoveAndSetLikeUse) {
  EXPECT_EQ(show(method_call(L({I(1), I(2)}), "index", {I(3)})), "Value(\"3 is not in list\")");
  EXPECT_EQ(show(method_call(T({I(1), S("a")}), "index", {S("b")})), "Value(\"'b' is not in list\")");
  // Items are compared by value across number types, so 2.0 finds the 2, and 1 is counted for both
  // 1 and 1.0.
  EXPECT_EQ(show(method_call(T({I(1), I(2)}), "index", {F(2.0)})), "int 1");
  EXPECT_EQ(show(method_call(L({I(1), F(1.0), I(2)}), "count", {I(1)})), "int 2");
  EXPECT_EQ(show(method_call(T({}), "count", {})), missing("count"));
  Value l = L({I(1), I(2)});
  EXPECT_EQ(show(method_call(l, "remove", {I(3)})), "Value(\"list.remove(x): x not in list\")");
  // On a list, discard is a remove that does not complain when the item is absent.
  EXPECT_EQ(show(method_call(l, "discard", {I(3)})), "NoneType None");
  EXPECT_EQ(value_repr(l), "[1, 2]");
  EXPECT_EQ(show(method_call(l, "remove", {B(true)})), "NoneType None");
  EXPECT_EQ(value_repr(l), "[2]");
  // On a list, add appends just when no equal item is present: 2.0 equals the 2 and is dropped, 5
  // is appended.
  method_call(l, "add", {F(2.0)});
  method_call(l, "add", {I(5)});
  EXPECT_EQ(value_repr(l), "[2, 5]");
}

TEST(ListMethods, OwnArgument) {
  Value l = L({I(1), I(2)});
  Value alias = l;
  // The argument is the receiver itself, so the items must be fixed before appending, or the loop
  // would chase its own growth. The alias shows that the list is changed in place.
  EXPECT_EQ(show(method_call(l, "extend", {l})), "NoneType None");
  EXPECT_EQ(value_repr(alias), "[1, 2, 1, 2]");
  // Update appends items not yet in the list, checking against those it has just added, so the
  // repeated 3 goes in once. Duplicates that were there before stay.
  method_call(l, "update", {L({I(2), I(3), I(3)})});
  EXPECT_EQ(value_repr(l), "[1, 2, 1, 2, 3]");
  method_call(l, "update", {l});
  EXPECT_EQ(value_repr(l), "[1, 2, 1, 2, 3]");
  // A failed call must not leave the list partly changed, which the last line of the test
  // confirms.
  EXPECT_EQ(show(method_call(l, "extend", {I(1)})), "Type(\"object is not iterable\")");
  EXPECT_EQ(show(method_call(l, "append", {})), missing("append"));
  EXPECT_EQ(value_repr(l), "[1, 2, 1, 2, 3]");
}

TEST(ListMethods, CopyClearReverse) {
  Value inner = L({I(0)});
  Value l = L({inner, I(1)});
  Value c = *method_call(l, "copy", {});
  // The copy has its own storage, so reversing and clearing the original leave it as [[0], 1], yet
  // its items are still shared with the original.
  EXPECT_FALSE(c.same_payload(l));
  EXPECT_TRUE(c.list_items()[0].same_payload(inner));  // shallow
  method_call(l, "reverse", {});
  EXPECT_EQ(value_repr(l), "[1, [0]]");
  method_call(l, "clear", {});
  EXPECT_EQ(value_repr(l), "[]");
  EXPECT_EQ(value_repr(c), "[[0], 1]");
  EXPECT_EQ(show(method_call(l, "sort", {})), no_method("sort"));
  // A tuple has index and count but not the list methods that would change it.
  EXPECT_EQ(show(method_call(T({I(1), I(2)}), "append", {I(3)})), no_method("append"));
}

TEST(DictMethods, GetPopViews) {
  Value d = D({{S("a"), I(1)}});
  EXPECT_EQ(show(method_call(d, "pop", {S("b")})), "Key(\"'b'\")");
  // A second argument to pop replaces the Key error with that value; get without one falls back to
  // None.
  EXPECT_EQ(show(method_call(d, "pop", {S("b"), I(0)})), "int 0");
  EXPECT_EQ(show(method_call(d, "get", {S("b")})), "NoneType None");
  EXPECT_EQ(show(method_call(d, "get", {S("b"), I(7)})), "int 7");
  EXPECT_EQ(show(method_call(d, "get", {})), missing("get"));
  // Key lookup uses number equality, so 1.0 finds the entry stored under 1.
  EXPECT_EQ(show(method_call(D({{I(1), S("x")}}), "get", {F(1.0)})), "str 'x'");
  EXPECT_EQ(show(method_call(d, "pop", {S("a")})), "int 1");
  EXPECT_EQ(value_repr(d), "{}");

  Value e = D({{S("a"), I(1)}, {S("b"), I(2)}});
  EXPECT_EQ(show(method_call(e, "items", {})), "list [('a', 1), ('b', 2)]");
  // The keys come back as a list taken at the time of the call, not as a live view: "c", added
  // next, does not show up in it.
  Value keys = *method_call(e, "keys", {});
  dict_set(e, S("c"), I(3));
  EXPECT_EQ(value_repr(keys), "['a', 'b']");
  EXPECT_EQ(show(method_call(e, "values", {})), "list [1, 2, 3]");
  // Clearing the original must not empty the copy.
  Value copy = *method_call(e, "copy", {});
  method_call(e, "clear", {});
  EXPECT_EQ(value_repr(e), "{}");
  EXPECT_EQ(value_repr(copy), "{'a': 1, 'b': 2, 'c': 3}");
  EXPECT_EQ(show(method_call(e, "setdefault", {S("a")})), no_method("setdefault"));
}

TEST(DictMethods, Update) {
  Value d = D({{S("a"), I(1)}, {S("b"), I(2)}});
  // A list of pairs is refused even though Python's own update would take it.
  EXPECT_EQ(show(method_call(d, "update", {L({T({S("b"), I(2)})})})),
            "Unsupported(\"dict.update with a non-dict\")");
  EXPECT_EQ(show(method_call(d, "update", {})), missing("update"));
  // An existing key keeps its place and gets the new value; a new key goes to the end.
  method_call(d, "update", {D({{S("b"), I(3)}, {S("c"), I(4)}})});
  EXPECT_EQ(value_repr(d), "{'a': 1, 'b': 3, 'c': 4}");
  // Updating a dict from itself must leave it unchanged, which needs care if entries are written
  // while they are being read.
  method_call(d, "update", {d});
  EXPECT_EQ(value_repr(d), "{'a': 1, 'b': 3, 'c': 4}");
}

TEST(NumberMethods, Conjugate) {
  PyResult c = method_call(C(3, 4), "conjugate", {});
  EXPECT_EQ(show(c), "complex (3-4j)");
  PyResult z = method_call(C(1, 0), "conjugate", {});
  // Negating an imaginary part of 0.0 gives -0.0, which compares equal to 0.0, so the sign bit is
  // the way to see it.
  EXPECT_TRUE(std::signbit(z->complex_im()));
  // Real numbers conjugate to themselves, except that a bool comes back as an int.
  EXPECT_EQ(show(method_call(B(true), "conjugate", {})), "int 1");
  EXPECT_EQ(show(method_call(F(2.5), "conjugate", {})), "float 2.5");
  EXPECT_EQ(show(method_call(Q(1, 3), "conjugate", {})), "Fraction Fraction(1, 3)");
  EXPECT_EQ(show(method_call(Big("100000000000000000000"), "conjugate", {})), "int 100000000000000000000");
  EXPECT_EQ(show(method_call(mpf_value(MpFloat::from_double(1.0, 80)), "conjugate", {})), no_method("conjugate"));
  EXPECT_EQ(show(method_call(N(), "conjugate", {})), no_method("conjugate"));
  EXPECT_EQ(show(method_call(I(1), "bit_length", {})), no_method("bit_length"));
}

TEST(SetMethods, AddRemovePop) {
  Value s = Set({I(1), I(2)});
  // Sets keep insertion order, so pop takes the first item and the result is predictable.
  EXPECT_EQ(show(method_call(s, "pop", {})), "int 1");
  EXPECT_EQ(value_repr(s), "{2}");
  // A Key error shows the repr of its argument, hence the inner quotes around the message.
  EXPECT_EQ(show(method_call(Set({}), "pop", {})), "Key(\"'pop from an empty set'\")");
  // Arguments of pop are read as iterables before the method acts, so 5 fails although pop has no
  // use for it. Add, remove and discard take theirs as an element instead.
  EXPECT_EQ(show(method_call(Set({I(1)}), "pop", {I(5)})), "Type(\"object is not iterable\")");
  Value t = Set({I(1), I(2)});
  EXPECT_EQ(show(method_call(t, "remove", {I(3)})), "Key(\"3\")");
  EXPECT_EQ(show(method_call(t, "discard", {I(3)})), "NoneType None");
  // 1.0 equals the 1 already stored, and the stored item stays, so the set still prints 1.
  EXPECT_EQ(show(method_call(t, "add", {F(1.0)})), "NoneType None");
  EXPECT_EQ(value_repr(t), "{1, 2}");
  EXPECT_EQ(show(method_call(t, "add", {})), missing("add"));
  EXPECT_EQ(show(method_call(t, "remove", {F(2.0)})), "NoneType None");
  EXPECT_EQ(value_repr(t), "{1}");
}

TEST(SetMethods, Algebra) {
  EXPECT_EQ(show(method_call(Set({I(1), I(2)}), "union", {L({I(2), I(3)}), T({I(4)})})), "set {1, 2, 3, 4}");
  Value s = Set({I(3), I(1)});
  // A union without arguments is a fresh set in the same order, not the receiver itself.
  PyResult u = method_call(s, "union", {});
  EXPECT_EQ(show(u), "set {3, 1}");
  EXPECT_FALSE(u->same_payload(s));
  // Several arguments are applied one after another: {1, 2, 3} becomes {2, 3} and then {3}.
  EXPECT_EQ(show(method_call(Set({I(1), I(2), I(3)}), "intersection", {L({I(2), I(3), I(4)}), L({I(3)})})),
            "set {3}");
  EXPECT_EQ(show(method_call(Set({I(1), I(2)}), "intersection", {})), "set {1, 2}");
  EXPECT_EQ(show(method_call(Set({I(1), I(2), I(3)}), "difference", {L({I(1)}), L({I(3)})})), "set {2}");
  // The argument is treated as a set first. Toggling items one by one would add 3 and then take it
  // out again at its second appearance.
  EXPECT_EQ(show(method_call(Set({I(1), I(2)}), "symmetric_difference", {L({I(3), I(2), I(3)})})), "set {1, 3}");
  EXPECT_EQ(show(method_call(Set({I(1)}), "symmetric_difference", {})), missing("symmetric_difference"));
  EXPECT_EQ(show(method_call(Set({I(1)}), "issubset", {L({I(1), I(2)})})), "bool True");
  EXPECT_EQ(show(method_call(Set({}), "issubset", {L({})})), "bool True");
  EXPECT_EQ(show(method_call(Set({I(1), I(2)}), "issuperset", {L({I(2)})})), "bool True");
  EXPECT_EQ(show(method_call(Set({I(1)}), "isdisjoint", {L({I(2)})})), "bool True");
  // A string is iterated as its characters, so this compares 1 with 'a' and 'b'.
  EXPECT_EQ(show(method_call(Set({I(1)}), "isdisjoint", {S("ab")})), "bool True");
  EXPECT_EQ(show(method_call(Set({I(1)}), "issubset", {})), missing("issubset"));
  EXPECT_EQ(show(method_call(Set({I(1)}), "foo", {})), "Unsupported(\"method set.foo\")");
  // The arguments are read before the name is looked up, so a bad argument hides the unknown
  // method.
  EXPECT_EQ(show(method_call(Set({I(1)}), "foo", {I(5)})), "Type(\"object is not iterable\")");
  EXPECT_EQ(show(method_call(Set({I(1)}), "symmetric_difference_update", {L({})})),
            "Unsupported(\"method set.symmetric_difference_update\")");
}

TEST(SetMethods, UpdatesKeepIdentityAndTakeThemselves) {
  Value s = Set({I(1), I(2)});
  // Watching the alias proves that the updates change the shared set and do not put a new one in
  // its place.
  Value alias = s;
  method_call(s, "update", {s});
  EXPECT_EQ(value_repr(alias), "{1, 2}");
  method_call(s, "intersection_update", {s});
  EXPECT_EQ(value_repr(alias), "{1, 2}");
  method_call(s, "update", {L({I(3)}), L({F(1.0), I(4)})});
  EXPECT_EQ(value_repr(alias), "{1, 2, 3, 4}");
  // The survivors keep the receiver's order, 2 before 4, whatever the order in the argument.
  method_call(s, "intersection_update", {L({I(4), I(2), I(9)})});
  EXPECT_EQ(value_repr(alias), "{2, 4}");
  Value c = *method_call(s, "copy", {});
  // Subtracting a set from itself must empty it, though items vanish from the argument as they are
  // removed; the copy taken before is unaffected.
  method_call(s, "difference_update", {s});
  EXPECT_EQ(value_repr(alias), "set()");
  EXPECT_EQ(value_repr(c), "{2, 4}");
  method_call(c, "clear", {});
  EXPECT_EQ(value_repr(c), "set()");
}

// The result is dereferenced without a check, so the text must be a valid pattern.
Value compiled(const char* text) { return pattern_value(*re_compile(text, 0)); }

TEST(PatternMethods, ArgumentsAndDispatch) {
  Value p = compiled("b+");
  EXPECT_EQ(show(method_call(p, "search", {S("abbc")})), "re.Match <re.Match object; span=(1, 3), match='bb'>");
  // Match is anchored at the start position: at 1 it finds "bb", whereas at 0 it would meet the
  // "a" and fail.
  EXPECT_EQ(show(method_call(p, "match", {S("abbc"), I(1)})), "re.Match <re.Match object; span=(1, 3), match='bb'>");
  EXPECT_EQ(show(method_call(p, "fullmatch", {S("abbc")})), "NoneType None");
  // For findall the second argument is a start position, which skips the first "b"; for split it
  // is the largest number of splits, so the later "b" stays in 'cbd'.
  EXPECT_EQ(show(method_call(p, "findall", {S("babb"), I(1)})), "list ['bb']");
  EXPECT_EQ(show(method_call(p, "split", {S("abcbd"), I(1)})), "list ['a', 'cbd']");
  EXPECT_EQ(show(method_call(p, "sub", {S("-"), S("abcbb")})), "str 'a-c-'");
  EXPECT_EQ(show(method_call(p, "search", {})), "Type(\"search()\")");
  EXPECT_EQ(show(method_call(p, "sub", {S("x")})), "Type(\"sub()\")");
  EXPECT_EQ(show(method_call(p, "search", {I(5)})), "Type(\"a str is required\")");
  EXPECT_EQ(show(method_call(p, "sub", {S("x"), I(5)})), "Type(\"a str is required\")");
  // The position is 2**70, an int that cannot be held in 64 bits, and so reported differently from
  // a value that is no integer.
  EXPECT_EQ(show(method_call(p, "search", {S("abc"), Big("1180591620717411303424")})),
            "Unsupported(\"an integer beyond 64 bits\")");
  EXPECT_EQ(show(method_call(p, "search", {S("abc"), F(1.0)})), "Type(\"an integer is required\")");
  EXPECT_EQ(show(method_call(p, "finditer", {S("a")})), "Unsupported(\"re.finditer\")");
  Value m = *method_call(p, "search", {S("abbc")});
  EXPECT_EQ(show(method_call(m, "end", {})), "int 3");
  EXPECT_EQ(show(method_call(m, "group", {I(0)})), "str 'bb'");
}

// --- Symbolic values -------------------------------------------------------------------

Value poly(std::vector<long> coeffs, const char* gen = "x") {
  // Coefficients run from the constant term upwards: {1, 0, 1} is x**2 + 1 and {5} is the constant
  // 5. An empty list is the zero polynomial.
  Poly p;
  for (long c : coeffs) p.coeffs.emplace_back(c);
  p.gen = gen;
  return poly_to_value(std::move(p));
}

TEST(ExprMethods, HasAndArguments) {
  Expr x = Expr::symbol("x");
  Value sum = expr_to_value(Expr::make_add({Expr::integer(1), x}));
  EXPECT_EQ(show(method_call(Sym("x"), "has", {Sym("x")})), "bool True");
  // One match among the arguments is enough, and arguments that do not occur are passed over. With
  // no arguments the answer is False.
  EXPECT_EQ(show(method_call(sum, "has", {I(2), Sym("y"), Sym("x")})), "bool True");
  EXPECT_EQ(show(method_call(sum, "has", {I(1)})), "bool False");  // an Int is not an Expr
  EXPECT_EQ(show(method_call(Sym("x"), "has", {})), "bool False");
  Value power = expr_to_value(Expr::make_pow(x, Expr::integer(2)));
  // The search goes into subexpressions, so the exponent counts as a part of the power.
  EXPECT_EQ(show(method_call(power, "has", {expr_to_value(Expr::integer(2))})), "bool True");

  EXPECT_EQ(show(method_call(Sym("x"), "subs", {I(1)})), "Type(\"subs() arguments\")");
  EXPECT_EQ(show(method_call(Sym("x"), "subs", {})), "Type(\".subs() missing an argument\")");
  EXPECT_EQ(show(method_call(Sym("x"), "subs", {I(2), I(3)})), "Type(\"a variable is expected\")");
  // A string is accepted as the name of the variable but not as its replacement, so the error here
  // is about "y".
  EXPECT_EQ(show(method_call(Sym("x"), "subs", {S("x"), S("y")})), "Type(\"cannot use str as an expression\")");
  EXPECT_EQ(show(method_call(Sym("x"), "subs", {D({{Sym("x"), N()}})})),
            "Type(\"cannot use NoneType as an expression\")");
  EXPECT_EQ(show(method_call(Sym("x"), "subs", {D({{F(1.0), I(1)}})})), "Type(\"a variable is expected\")");
  // An empty dict substitutes nothing and gives the expression back.
  EXPECT_EQ(show(method_call(Sym("x"), "subs", {D({})})), "Expr x");
  EXPECT_EQ(show(method_call(Sym("x"), "as_expr", {})), "Expr x");
  EXPECT_EQ(show(method_call(Sym("x"), "integrate", {})), "Unsupported(\"integrate without a variable\")");
  EXPECT_EQ(show(method_call(Sym("x"), "foo", {})), "Unsupported(\"expression method .foo\")");
}

TEST(ExprMethods, SymbolicAlgebra) {
  EXPECT_EQ(show(method_call(Sym("x"), "subs", {S("x"), I(2)})), "Expr 2");
  EXPECT_EQ(show(method_call(Sym("x"), "diff", {Sym("x")})), "Expr 1");
  // An expression with a free variable has no number to evaluate to, and the result is nan, not an
  // error.
  EXPECT_EQ(show(method_call(Sym("x"), "evalf", {I(5)})), "float nan");
  EXPECT_EQ(show(method_call(Sym("x"), "expand", {})), "Expr x");
  EXPECT_EQ(show(method_call(Sym("x"), "integrate", {Sym("x")})), "Expr x**2/2");
  EXPECT_EQ(show(method_call(poly({1, 0, 1}), "sqf_part", {})), "Poly Poly(x**2 + 1, x, domain='QQ')");
  // The polynomial has no repeated factor, so the list holds the constant 1 and the polynomial
  // itself with multiplicity 1.
  EXPECT_EQ(show(method_call(poly({1, 0, 1}), "sqf_list", {})), "tuple (1, [(Poly(x**2 + 1, x, domain='QQ'), 1)])");
}

TEST(PolyMethods, Rational) {
  Value p = poly({1, 0, 1});  // x**2 + 1
  // Integer and fraction points keep the result exact, as an expression: 1/4 + 1 is 5/4. A float
  // point gives a float.
  EXPECT_EQ(show(method_call(p, "eval", {I(2)})), "Expr 5");
  EXPECT_EQ(show(method_call(p, "eval", {Q(1, 2)})), "Expr 5/4");
  EXPECT_EQ(show(method_call(p, "eval", {F(0.5)})), "float 1.25");
  EXPECT_EQ(show(method_call(p, "eval", {})), "Type(\"eval() needs a point\")");
  EXPECT_EQ(show(method_call(p, "eval", {S("a")})), "Type(\"a number is required\")");
  EXPECT_EQ(show(method_call(poly({}), "eval", {F(3.0)})), "float 0.0");
  EXPECT_EQ(show(method_call(p, "degree", {})), "int 2");
  // The zero polynomial has degree minus infinity, which is why the result is a float here and an
  // int otherwise.
  EXPECT_EQ(show(method_call(poly({}), "degree", {})), "float -inf");
  EXPECT_EQ(show(method_call(p, "roots", {})), "Unsupported(\"polynomial method .roots\")");

  Value q = poly({3, 2, 6}, "t");  // 6t**2 + 2t + 3
  EXPECT_TRUE(value_eq(*method_call(q, "diff", {}), poly({2, 12}, "t")));
  EXPECT_TRUE(value_eq(*method_call(poly({5}), "diff", {}), poly({})));
  PyResult integral = method_call(q, "integrate", {});
  Poly want;
  want.gen = "t";
  // The integral of 6t**2 + 2t + 3 is 2t**3 + t**2 + 3t, with 0 as the constant term. The variable
  // "t" must carry over too.
  want.coeffs = {mpq_class(0), mpq_class(3), mpq_class(1), mpq_class(2)};
  EXPECT_TRUE(value_eq(*integral, poly_to_value(want)));
  EXPECT_TRUE(value_eq(*method_call(poly({}), "integrate", {}), poly({})));
  PyResult monic = method_call(q, "monic", {});
  Poly m;
  m.gen = "t";
  // Divided by the leading 6, the coefficients 3, 2, 6 become 1/2, 1/3, 1. The zero polynomial
  // below has no leading coefficient to divide by and must come back unchanged.
  m.coeffs = {mpq_class(1, 2), mpq_class(1, 3), mpq_class(1)};
  EXPECT_TRUE(value_eq(*monic, poly_to_value(m))) << show(monic);
  EXPECT_TRUE(value_eq(*method_call(poly({}), "monic", {}), poly({})));
}

TEST(PolyMethods, IrrationalCoefficients) {
  Poly p;
  p.gen = "x";
  // Coefficients that are not rational go in expr_coeffs, again from the constant term up, so this
  // is x**2 + pi. Degree and as_expr work on it; diff and eval are refused by name.
  p.expr_coeffs = Rc<ExprList>::make(std::vector<Expr>{Expr::pi(), Expr::integer(0), Expr::integer(1)});
  Value v = poly_to_value(std::move(p));
  EXPECT_EQ(show(method_call(v, "degree", {})), "int 2");
  EXPECT_TRUE(method_call(v, "as_expr", {})->is_expr());
  EXPECT_EQ(show(method_call(v, "diff", {})),
            "Unsupported(\"method .diff of a polynomial with irrational coefficients\")");
  EXPECT_EQ(show(method_call(v, "eval", {I(1)})),
            "Unsupported(\"method .eval of a polynomial with irrational coefficients\")");
}

}  // namespace
}  // namespace ov::testing
