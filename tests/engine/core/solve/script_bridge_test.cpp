/*
 * Checks the bridge between script values and the engine in both directions. value_to_result turns
 * a Value into JSON and value_to_output writes one into a ResultJson; the second is held to the
 * first over thousands of doubles. input_to_value goes the other way, from a coerced input to a
 * Value, and is judged by its repr.
 */
#include "engine/core/bridge.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "tests/xorshift.h"

namespace ov {
namespace {

// Comparing dumped text also pins how a number is written, such as 1.0 against 1.
std::string result(const Value& v) { return value_to_result(v).dump(); }

TEST(ValueToResult, Scalars) {
  // The sign of a negative zero is dropped. NaN and the infinities have no JSON number and become
  // null.
  EXPECT_EQ(result(Value::from_float(-0.0)), "0.0");
  EXPECT_EQ(result(Value::from_float(NAN)), "null");
  EXPECT_EQ(result(Value::from_float(INFINITY)), "null");
  EXPECT_EQ(result(Value::from_float(1e16)), "1e+16");
  EXPECT_EQ(result(Value::from_int(-5)), "-5");
  EXPECT_EQ(result(Value::from_bool(true)), "true");
  EXPECT_EQ(result(Value()), "null");
  EXPECT_EQ(result(Value::from_complex(1, 2)), R"({"re":1.0,"im":2.0})");
  // Each part is converted by itself, so an infinite real part leaves the imaginary part intact.
  EXPECT_EQ(result(Value::from_complex(INFINITY, 2)), R"({"re":null,"im":2.0})");
  EXPECT_EQ(result(fraction_value(mpq_class(1, 3))), "0.3333333333333333");
  EXPECT_EQ(result(value_from_str("a\"b")), R"("a\"b")");
  mpz_class big;
  mpz_ui_pow_ui(big.get_mpz_t(), 10, 30);
  EXPECT_EQ(result(bigint_to_value(big)), "1000000000000000000000000000000");
  // 10^4999 has 5000 digits and gives null, where 10^30 above is written out in full.
  mpz_ui_pow_ui(big.get_mpz_t(), 10, 4999);
  EXPECT_EQ(result(bigint_to_value(big)), "null");
}

TEST(ValueToResult, Containers) {
  Value tuple = tuple_from_vec({value_from_str("a"), Value::from_float(1.5)});
  EXPECT_EQ(result(tuple), R"(["a",1.5])");
  // Keys 1 and '1' give one member '1' with the later value, at the first place.
  Value dict = dict_from_pairs({{Value::from_int(1), value_from_str("first")},
                                {value_from_str("x"), Value::from_int(0)},
                                {value_from_str("1"), value_from_str("second")}});
  EXPECT_EQ(result(dict), R"({"1":"second","x":0})");
  Value list = list_from_vec({Value::from_int(1)});
  list.list_items().push_back(list);  // contains itself
  // The inner occurrence of the list becomes null, which ends what would otherwise be endless
  // recursion.
  EXPECT_EQ(result(list), "[1,null]");
  list.list_items().clear();  // break the cycle so the list is freed
}

TEST(ValueToResult, SymbolicAndMultiprecision) {
  Expr x = Expr::symbol("x");
  EXPECT_EQ(result(expr_to_value(Expr::make_add({Expr::integer(1), x}))), R"("x + 1")");
  // An expression that is a plain number is given as a JSON number; one with a symbol is given as
  // text.
  EXPECT_EQ(result(expr_to_value(Expr::number(mpq_class(1, 4)))), "0.25");
  EXPECT_EQ(result(expr_to_value(Expr::pi())), "3.141592653589793");
  Poly p;
  // Coefficients run from the constant upwards: -1, 0, 1 is x**2 - 1.
  p.coeffs = {mpq_class(-1), mpq_class(0), mpq_class(1)};
  p.gen = "x";
  EXPECT_EQ(result(poly_to_value(p)), R"("x**2 - 1")");
  EXPECT_EQ(result(mpf_value(MpFloat::from_double(0.5, 80))), "0.5");
}

// An output's result writes, and reads back, as the JSON value of the same
// value does; a Float keeps its double.
TEST(ValueToOutput, AsTheJsonResult) {
  std::vector<Value> values = {Value::from_float(-0.0),  Value::from_float(NAN),    Value::from_float(-INFINITY),
                               Value::from_float(1e16),  Value::from_float(0.1),    Value::from_float(5e-324),
                               Value::from_float(-1.7976931348623157e308),          Value::from_int(-5),
                               value_from_str("a"),      Value::from_complex(1, 2), Value()};
  // The fixed seed makes a failing value come back on every run.
  ov::testing_random::Xorshift64 bits{0x9E3779B97F4A7C15ull};
  for (int i = 0; i < 20000; ++i) {  // doubles of every exponent
    // Reinterpreting random bits spreads the values evenly over the exponents, so subnormals and
    // huge values turn up as readily as ordinary ones; a random range would rarely reach them.
    values.push_back(Value::from_float(std::bit_cast<double>(bits())));
  }
  for (const Value& v : values) {
    const Json json = value_to_result(v);
    ResultJson out;
    value_to_output(v, out);
    ASSERT_EQ(out.dump(), json.dump()) << value_repr(v);
    ASSERT_EQ(out.is_number(), json.is_number()) << value_repr(v);
    ASSERT_EQ(out.json(), json) << value_repr(v);
    // Nulls, texts and objects have no double to dereference below.
    if (!json.is_number()) continue;
    ASSERT_EQ(out.as_number_text(), json.as_number_text());
    // The bits are compared because == would take 0.0 and -0.0 as equal.
    ASSERT_EQ(std::bit_cast<std::uint64_t>(*out.to_double()), std::bit_cast<std::uint64_t>(*json.to_double()));
    ASSERT_EQ(out.source_double().has_value(), json.source_double().has_value());
    ASSERT_EQ(out.json().source_double(), json.source_double());
  }
}

TEST(InputToValue, Kinds) {
  EXPECT_EQ(value_repr(input_to_value(CoercedInput::vector({1, 2, 3}))), "[1.0, 2.0, 3.0]");
  // An edge without a weight becomes a pair, and one with a weight a triple.
  EXPECT_EQ(value_repr(input_to_value(CoercedInput::edges({{"A", "B", {}}}))), "[('A', 'B')]");
  EXPECT_EQ(value_repr(input_to_value(CoercedInput::edges({{"A", "B", 4.0}}))), "[('A', 'B', 4.0)]");
  EXPECT_EQ(value_repr(input_to_value(CoercedInput::matrix({{1}, {2}}))), "[[1.0], [2.0]]");
  // A number stays a float even when whole, so 2 reads 2.0, while an integer input keeps its form.
  EXPECT_EQ(value_repr(input_to_value(CoercedInput::number(2))), "2.0");
  EXPECT_EQ(value_repr(input_to_value(CoercedInput::integer(7))), "7");
  EXPECT_EQ(value_repr(input_to_value(CoercedInput::text("t"))), "'t'");
  EXPECT_EQ(value_repr(input_to_value(CoercedInput::boolean(true))), "True");
}

}  // namespace
}  // namespace ov
