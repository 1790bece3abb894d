// Text forms of values.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/script/value.h"
#include "tests/engine/script/value/values.h"

using namespace ov;
using namespace ov::valuetest;

namespace {

// Checks the text that value_repr and value_str give for each kind of value, along with the
// helpers str_repr and bigint_to_decimal. Tables and single cases pair a value with its exact
// text, mostly where the form changes: quotes, signed zeros, digit limits, and spans over
// multi-byte text. Powers of ten from this helper place integers exactly at the digit limit, since
// 10^k has k + 1 digits.
mpz_class pow10(unsigned long k) {
  mpz_class z;
  mpz_ui_pow_ui(z.get_mpz_t(), 10, k);
  return z;
}

}  // namespace

TEST(Repr, Table) {
  struct Case {
    Value v;
    const char* repr;
  };
  // A complex number drops its real part and the parentheses only when that part is positive zero;
  // -0.0 is kept, as in "(-0+1j)". Whole parts print without ".0", unlike a Float. The empty set
  // needs "set()" because "{}" is the empty dict.
  const Case cases[] = {
      {Value(), "None"},
      {Value::from_bool(true), "True"},
      {Value::from_bool(false), "False"},
      {I(-42), "-42"},
      {Value::from_float(2.0), "2.0"},
      {Value::from_float(-0.0), "-0.0"},
      {Value::from_float(1e16), "1e+16"},
      {tuple_from_vec({I(1)}), "(1,)"},
      {tuple_from_vec({}), "()"},
      {tuple_from_vec({I(1), S("a")}), "(1, 'a')"},
      {set_from_vec({}), "set()"},
      {set_from_vec({I(1)}), "{1}"},
      {list_from_vec({}), "[]"},
      {dict_from_pairs({}), "{}"},
      {dict_from_pairs({{S("a"), list_from_vec({I(1), I(2)})}}), "{'a': [1, 2]}"},
      {list_from_vec({S("x"), list_from_vec({tuple_from_vec({})}), Value()}), "['x', [()], None]"},
      {Value::from_complex(0.0, 1.0), "1j"},
      {Value::from_complex(0.0, -2.5), "-2.5j"},
      {Value::from_complex(-0.0, 1.0), "(-0+1j)"},
      {Value::from_complex(1.0, -0.0), "(1-0j)"},
      {Value::from_complex(1.0, NAN), "(1+nanj)"},
      {Value::from_complex(NAN, 2.0), "(nan+2j)"},
      {Value::from_complex(1.5, INFINITY), "(1.5+infj)"},
      {Value::from_complex(0.0, -INFINITY), "-infj"},
      {Value::from_complex(1e16, 1e-5), "(1e+16+1e-05j)"},
      {fraction_value(mpq_class(-1, 2)), "Fraction(-1, 2)"},
      {fraction_value(mpq_class(2)), "Fraction(2, 1)"},
      {function_value([](std::span<const Value>) -> PyResult { return Value(); }), "<function>"},
      {S("it's"), "\"it's\""},
  };
  for (const Case& c : cases) EXPECT_EQ(value_repr(c.v), c.repr);
}

TEST(Repr, StrForms) {
  EXPECT_EQ(value_str(fraction_value(mpq_class(3, 4))), "3/4");
  // The constructor leaves 4/2 unreduced, so the text "2" shows that it is reduced on the way.
  EXPECT_EQ(value_str(fraction_value(mpq_class(4, 2))), "2");
  EXPECT_EQ(value_str(fraction_value(mpq_class(-1, 2))), "-1/2");
  EXPECT_EQ(value_str(S("a'b")), "a'b");
  // Items inside a container keep their quoted form even in value_str.
  EXPECT_EQ(value_str(list_from_vec({S("a"), S("b")})), "['a', 'b']");
  EXPECT_EQ(value_str(Value::from_float(0.1)), "0.1");
  EXPECT_EQ(value_reprs(std::vector<Value>{I(1), S("a")}), (std::vector<std::string>{"1", "'a'"}));
}

TEST(Repr, QuotedText) {
  // Single quotes are the default. Text with a single quote and no double quote switches to double
  // quotes; with both kinds, the single quotes stay outside and are escaped inside.
  EXPECT_EQ(str_repr("it's"), "\"it's\"");
  EXPECT_EQ(str_repr("it's \"x\""), "'it\\'s \"x\"'");
  EXPECT_EQ(str_repr("say \"hi\""), "'say \"hi\"'");
  EXPECT_EQ(str_repr("\t\x01"), "'\\t\\x01'");
  EXPECT_EQ(str_repr("a\nb\r\\"), "'a\\nb\\r\\\\'");
  EXPECT_EQ(str_repr("\x7f\x1f"), "'\\x7f\\x1f'");
  EXPECT_EQ(str_repr("é"), "'é'");
  EXPECT_EQ(str_repr(""), "''");
}

TEST(Repr, BigIntegers) {
  std::string d4300 = "1" + std::string(4299, '0');
  EXPECT_EQ(value_repr(bigint_to_value(pow10(4299))), d4300);
  // 10^4300 has 4301 digits, one over the limit. value_repr then falls back to the bit length,
  // while bigint_to_decimal returns an error.
  EXPECT_EQ(value_repr(bigint_to_value(pow10(4300))), "<int of 14285 bits>");
  EXPECT_EQ(value_repr(bigint_to_value(-pow10(4300))), "<int of 14285 bits>");
  // The minus sign does not count as a digit.
  auto neg = bigint_to_decimal(-pow10(4299));
  ASSERT_TRUE(neg.ok());
  EXPECT_EQ(*neg, "-" + d4300);
  EXPECT_EQ(bigint_to_decimal(pow10(4300)).error(),
            err_value("Exceeds the limit (4300 digits) for integer string conversion; use "
                      "sys.set_int_max_str_digits() to increase the limit"));
  // 2^14288 has 4302 digits: refused before any conversion; 2^14284 converts.
  mpz_class p;
  // 2^14287 has 4301 digits and is refused; 2^14283 has 4300, the most allowed.
  mpz_ui_pow_ui(p.get_mpz_t(), 2, 14287);
  EXPECT_FALSE(bigint_to_decimal(p).ok());
  mpz_ui_pow_ui(p.get_mpz_t(), 2, 14283);
  EXPECT_TRUE(bigint_to_decimal(p).ok());
  // Fractions have no digit limit.
  std::string s = value_str(fraction_value(mpq_class(pow10(5000))));
  // A 1 and 5000 zeros, with no "/1" after it.
  EXPECT_EQ(s.size(), 5001u);
}

TEST(Repr, PatternAndMatch) {
  auto pat = Rc<CompiledPattern>::make();
  pat->source = "a+b";
  EXPECT_EQ(value_repr(pattern_value(pat)), "re.compile('a+b')");

  auto m = Rc<MatchRecord>::make();
  m->text = S("héb");
  // Spans are stored in bytes but shown in characters: "é" takes bytes 1 and 2, so byte 3 is
  // character 2.
  m->spans.push_back(GroupSpan{true, 3, 4});  // bytes of "b"
  Value mv = match_value(m);
  EXPECT_EQ(value_repr(mv), "<re.Match object; span=(2, 3), match='b'>");
  EXPECT_EQ(value_str(mv), value_repr(mv));
  EXPECT_TRUE(truth_value(mv));

  auto e = Rc<MatchRecord>::make();
  e->text = S("ab'");
  e->spans.push_back(GroupSpan{true, 1, 3});
  EXPECT_EQ(value_repr(match_value(e)), "<re.Match object; span=(1, 3), match=\"b'\">");
}

TEST(Repr, Multiprecision) {
  MpFloat third200(200), third53(53);
  mpfr_ui_div(third200.raw(), 1, MpFloat::from_i64(3, 200).raw(), MPFR_RNDN);
  mpfr_ui_div(third53.raw(), 1, MpFloat::from_i64(3, 64).raw(), MPFR_RNDN);
  EXPECT_EQ(value_repr(mpf_value(third200)), "mpf('0.3333333333333333')");
  // Both precisions print the same sixteen digits, so the text does not reveal how many bits are
  // stored.
  EXPECT_EQ(value_repr(mpf_value(third200)), value_repr(mpf_value(third53)));
  EXPECT_EQ(value_repr(mpf_value(MpFloat(64))), "mpf('nan')");
  EXPECT_EQ(value_str(mpf_value(MpFloat::from_double(-2.0, 64))), "mpf('-2.0')");
}

TEST(Repr, SymbolicValues) {
  Expr x = Expr::symbol("x");
  EXPECT_EQ(value_repr(expr_to_value(x)), "x");
  // Coefficients run from the constant upwards, so {3, 0, 2} is 2*x**2 + 3. The text starts at the
  // highest power and skips zero terms.
  Poly p{{mpq_class(3), mpq_class(0), mpq_class(2)}, "x", nullptr};
  EXPECT_EQ(value_repr(poly_to_value(p)), "Poly(2*x**2 + 3, x, domain='QQ')");
  Poly z{{}, "t", nullptr};
  EXPECT_EQ(value_repr(poly_to_value(z)), "Poly(0, t, domain='QQ')");
  Poly q{{mpq_class(1), mpq_class(-1)}, "x", nullptr};
  EXPECT_EQ(value_str(poly_to_value(q)), "Poly(-x + 1, x, domain='QQ')");
  Poly h{{mpq_class(-1, 2), mpq_class(1), mpq_class(0), mpq_class(-3, 4)}, "y", nullptr};
  EXPECT_EQ(value_repr(poly_to_value(h)), "Poly(-3*y**3/4 + y - 1/2, y, domain='QQ')");
  // Coefficient expressions: y*x + 1 in x.
  Poly e{{}, "x", Rc<ExprList>::make(std::vector<Expr>{Expr::integer(1), Expr::symbol("y")})};
  EXPECT_EQ(value_repr(poly_to_value(e)), "Poly(x*y + 1, x, domain='QQ')");
}
