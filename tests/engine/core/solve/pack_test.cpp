/*
 * Exercises read_package, which turns the JSON text of a package into typed structures or an error
 * message. Each case builds its text with the helpers: doc wraps members in a minimal package,
 * relation writes one relation, and error_of reduces a reading to its message. A test can so vary
 * one member and compare the exact wording or the fields read. The cases share no state, and they
 * pin which odd values are quietly skipped and which refuse the whole package.
 */
#include "engine/core/pack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace ov {
namespace {

// A minimal package around the given members (each a `"name": value` text).
std::string doc(std::string members, bool kinds = true, bool relations = true) {
  // The fixed members end in a comma so that others can follow; with nothing after them that comma
  // would be malformed JSON, hence the pop_back. Members passed in may end in a comma too.
  std::string out = "{";
  if (kinds) out += R"("kinds":{"length":{"unit":"m","dim":["0","1"]}},)";
  if (relations) out += R"("relations":[],)";
  out += members;
  if (out.back() == ',') out.pop_back();
  return out + "}";
}

// A successful reading gives "(read)", so a case that wrongly succeeds shows as a plain mismatch
// and error() is not asked of a good result.
std::string error_of(const std::string& text) {
  auto p = read_package(text);
  return p.ok() ? std::string("(read)") : p.error();
}

// The order is fixed to "a", so symbols must hold "a" unless its absence is the point. doc has
// already written an empty "relations" by default, so these cases rest on the later of two equal
// members winning. The same holds for extra, which begins with its own comma and can repeat a
// residual member.
std::string relation(std::string symbols, std::string forms = R"({})", std::string extra = "") {
  return R"("relations":[{"key":"rk","symbols":)" + symbols + R"(,"order":["a"],"forms":)" + forms +
         R"(,"residual_terms":[],"residual_bounded":[])" + extra + "}]";
}

TEST(ReadPackage, RequiredMembers) {
  EXPECT_EQ(error_of(doc("", false)), "no kinds");
  // A "kinds" that is not an object counts as missing.
  EXPECT_EQ(error_of(doc(R"("kinds":[],)", false)), "no kinds");
  EXPECT_EQ(error_of(doc("", true, false)), "no relations");
  auto p = read_package(doc(""));
  ASSERT_TRUE(p.ok()) << p.error();
  EXPECT_TRUE(p->procedures.empty());
  EXPECT_TRUE(p->terms.is_null());
  EXPECT_TRUE(p->native == nullptr);
  // Malformed JSON is reported with its position; only that fragment is compared, not the parser's
  // wording.
  EXPECT_NE(error_of("{").find(" at line 1 column "), std::string::npos);
}

TEST(ReadPackage, Kinds) {
  auto p = read_package(
      R"({"relations":[],"kinds":{"a":{"unit":"m/s","dim":["0","1","-1"]},"b":{"dim":[1,2]},)"
      R"("c":{"dim":["0","0","0","0","1","0","0","1/2","7"],"difference":true},"d":5}})");
  ASSERT_TRUE(p.ok()) << p.error();
  const Kind* a = find_kind(*p, "a");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->unit, "m/s");
  EXPECT_EQ(a->dim.exp[1], (Rational{1, 1}));
  EXPECT_EQ(a->dim.exp[2], (Rational{-1, 1}));
  // The list gives three exponents; those after its end are zero.
  EXPECT_EQ(a->dim.exp[3], (Rational{0, 1}));
  EXPECT_TRUE(find_kind(*p, "b")->dim.dimensionless());  // numbers are skipped
  EXPECT_TRUE(find_kind(*p, "c")->difference);
  // Exponents are exact rationals, so "1/2" is kept as a fraction. The ninth entry of this list
  // does not make the reading fail.
  EXPECT_EQ(find_kind(*p, "c")->dim.exp[7], (Rational{1, 2}));
  EXPECT_TRUE(find_kind(*p, "d")->dim.dimensionless());
  // A string that is no rational refuses the package, whereas the bare numbers of "b" were passed
  // over.
  EXPECT_EQ(error_of(R"({"relations":[],"kinds":{"bad":{"dim":["x"]}}})"), "bad dimension of bad");
}

TEST(ReadPackage, Procedures) {
  auto p = read_package(doc(R"("procedures":[{"key":"k","name":"N","native":true,"inputs":[)"
                            R"({"symbol":"a"},{"symbol":"b","required":"no","min":5,"max":0.25},)"
                            R"({"symbol":"c","required":false,"min":"1","min_length":3.0,"max_length":7},)"
                            R"({"symbol":"d","min":-1e999,"max":12345678901234567890}],)"
                            R"("outputs":[{"symbol":"y","expr":null},{"symbol":"z"}]},"junk"])"));
  ASSERT_TRUE(p.ok()) << p.error();
  ASSERT_EQ(p->procedures.size(), 2u);
  const Procedure& k = p->procedures[0];
  EXPECT_TRUE(k.native);
  EXPECT_TRUE(k.inputs[0].required);
  // Only a JSON false makes an input optional; the text "no" leaves it required.
  EXPECT_TRUE(k.inputs[1].required);
  EXPECT_FALSE(k.inputs[2].required);
  ASSERT_TRUE(k.inputs[1].min);
  EXPECT_EQ(k.inputs[1].min->value, 5);
  EXPECT_EQ(k.inputs[1].min->text, "5");
  EXPECT_EQ(k.inputs[1].max->value, 0.25);
  EXPECT_EQ(k.inputs[1].max->text, "0.25");
  // Bounds must be JSON numbers and lengths JSON integers: the string "1" and the float 3.0 are
  // dropped without an error, while 7 is kept.
  EXPECT_FALSE(k.inputs[2].min);
  EXPECT_FALSE(k.inputs[2].min_length);
  EXPECT_EQ(k.inputs[2].max_length, 7u);
  // -1e999 lies beyond the doubles, so it sets no bound at all.
  EXPECT_FALSE(k.inputs[3].min);
  // The integer exceeds 64 signed bits, so the text is that of its double, 1.2345678901234567e+19,
  // and not the digits as written.
  EXPECT_EQ(k.inputs[3].max->text, "1.2345678901234567e+19");
  EXPECT_FALSE(k.outputs[0].expr);
  EXPECT_FALSE(k.outputs[1].expr);
  EXPECT_EQ(p->procedures[1].key, "");  // a non-object element reads as empty
  EXPECT_TRUE(p->procedures[1].inputs.empty());
  // The result points into the package itself, so it is valid only as long as p->procedures stays
  // unchanged. The lookup is case-sensitive.
  EXPECT_EQ(find_procedure(*p, "k"), &p->procedures[0]);
  EXPECT_EQ(find_procedure(*p, "K"), nullptr);

  // A null or absent expr means none, but any other non-object is an error.
  EXPECT_EQ(error_of(doc(R"("procedures":[{"outputs":[{"symbol":"y","expr":3}]}])")),
            "an expression node must be an object");
  // The condition names an operator but has no operands; a missing node fails with the same
  // message as a wrong one.
  EXPECT_EQ(error_of(doc(R"("procedures":[{"conditions":[{"text":"x>0","op":">"}]}])")),
            "an expression node must be an object");
}

TEST(ReadPackage, InputTypes) {
  auto p = read_package(doc(R"("procedures":[{"key":"k","inputs":[{"symbol":"a"},{"symbol":"b","type":""},)"
                            R"({"symbol":"c","type":"number"},{"symbol":"d","type":"integer"},)"
                            R"({"symbol":"e","type":"choice"},{"symbol":"f","type":"vector"},)"
                            R"({"symbol":"g","type":"text"},{"symbol":"h","type":"matrix"},)"
                            R"({"symbol":"i","type":"boolean"},{"symbol":"j","type":"edges"},)"
                            R"({"symbol":"k","type":7}]}])"));
  ASSERT_TRUE(p.ok()) << p.error();
  // A type that is absent, empty or not a string (here 7) falls back to Number, as the first two
  // entries and the last show.
  const InputType expected[] = {InputType::Number,  InputType::Number, InputType::Number, InputType::Integer,
                                InputType::Choice,  InputType::Vector, InputType::Text,   InputType::Matrix,
                                InputType::Boolean, InputType::Edges,  InputType::Number};
  const std::vector<InputSpec>& inputs = p->procedures[0].inputs;
  // This must stop the test on a mismatch, since the loop below indexes expected by the size of
  // inputs.
  ASSERT_EQ(inputs.size(), std::size(expected));
  for (std::size_t i = 0; i < inputs.size(); ++i) EXPECT_EQ(inputs[i].type, expected[i]) << inputs[i].symbol;
  EXPECT_EQ(input_type_name(InputType::Edges), "edges");

  // An unknown type (names are case-sensitive) refuses the whole package.
  EXPECT_EQ(error_of(doc(R"("procedures":[{"key":"k","inputs":[{"symbol":"odd","type":"colour"}]}])")),
            "odd: unknown input type 'colour'");
  EXPECT_EQ(error_of(doc(R"("procedures":[{"key":"k","inputs":[{"symbol":"t","type":"Text"}]}])")),
            "t: unknown input type 'Text'");
}

TEST(ReadPackage, LabelsTermsForms) {
  auto p = read_package(doc(R"("labels":{"speed":["speed","plain"],"one":["x"],"three":["a","b","c"],)"
                            R"("num":["length",5]},"terms":{"context":[]},"forms":[{"q":"?"},7],)"
                            R"("model":"m","version":"1.0","distribution":"d")"));
  ASSERT_TRUE(p.ok()) << p.error();
  // Only labels of exactly two elements are kept, so "one" and "three" vanish. In "num" the second
  // element is no string and reads as an empty tag.
  EXPECT_EQ(p->labels.size(), 2u);
  EXPECT_EQ(p->labels.at("speed").tag, "plain");
  EXPECT_EQ(p->labels.at("num").kind, "length");
  EXPECT_EQ(p->labels.at("num").tag, "");
  EXPECT_TRUE(p->terms.is_object());
  // The elements of "forms" are not checked here: the bare 7 is counted as well.
  EXPECT_EQ(p->forms.size(), 2u);
  EXPECT_EQ(p->model, "m");
  EXPECT_EQ(p->version, "1.0");
  EXPECT_EQ(p->distribution, "d");
}

TEST(ReadPackage, Relations) {
  const std::string form = R"({"a":[{"form":{"s":"b"},"terms":[],"bounded_terms":[]}]})";
  // The value is pasted in as raw JSON, so a case chooses between a number and a quoted string.
  auto with_default = [&](std::string value) {
    return doc(relation(R"({"a":{"kind":"length","default":{"value":)" + value + R"(,"unit":"m"}}})", form));
  };
  // White space around a number in a string is ignored.
  auto p = read_package(with_default(R"(" 2.5 ")"));
  ASSERT_TRUE(p.ok()) << p.error();
  const Relation& r = p->relations.at(0);
  EXPECT_EQ(r.symbols.at(0).default_value->value, 2.5);
  EXPECT_EQ(r.symbols.at(0).role, "plain");
  EXPECT_EQ(r.symbols.at(0).sign, "any");
  EXPECT_EQ(r.forms.at("a").size(), 1u);
  // A JSON number beyond the doubles gives 0.0, while the string "-INF" gives a true infinity.
  EXPECT_EQ(read_package(with_default("1e999"))->relations[0].symbols[0].default_value->value, 0.0);
  EXPECT_EQ(read_package(with_default(R"("-INF")"))->relations[0].symbols[0].default_value->value,
            -INFINITY);
  EXPECT_EQ(error_of(with_default(R"("")")), "cannot parse float from empty string");
  EXPECT_EQ(error_of(with_default(R"("abc")")), "invalid float literal");
  EXPECT_EQ(error_of(with_default("true")), "rk: bad default");
  // Each symbol's forms must be a list, and each form needs its own lists of terms; the two
  // failures are worded differently.
  EXPECT_EQ(error_of(doc(relation(R"({"a":{}})", R"({"a":{}})"))), "bad forms");
  EXPECT_EQ(error_of(doc(relation(R"({"a":{}})", R"({"a":[{"form":{"s":"b"}}]})"))), "expected a list");
  EXPECT_EQ(error_of(doc(relation(R"({"a":{}})", "[]"))), "no forms");
  EXPECT_EQ(error_of(doc(relation("[]"))), "no symbols");
  // "order" naming a symbol that "symbols" lacks.
  EXPECT_EQ(error_of(doc(relation(R"({"b":{}})", form))), "the order names a, which symbols lacks");
  EXPECT_EQ(error_of(doc(relation(R"({"a":{}})", form, R"(,"residual_terms":5)"))), "expected a list");
}

}  // namespace
}  // namespace ov
