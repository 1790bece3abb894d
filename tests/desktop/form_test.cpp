/*
 * Checks how a capability form is put together from a package, which lists kinds, relations and
 * procedures, and a model description, which adds worked examples and targets. Both are small JSON
 * fixtures: the package is parsed once and shared, while the description is read afresh by each
 * test that needs it, so a test may alter its copy. The forms built from them are then examined
 * row by row for values, units, meanings and the rules that apply when one source is silent.
 */
#include "desktop/model/form.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/core/pack.h"

namespace tamsel {
namespace {

// Several entries are deliberately incomplete. The input odd and the symbol t_ratio use kinds that
// the list of kinds lacks, x has no "required" key and so counts as required, and most inputs
// declare no type. Of the relation's symbols, L alone has a description and a default. Changing
// any of these alters the rows expected below.
constexpr std::string_view kPackage = R"json({
  "distribution": "fixture", "version": "0.1", "model": "fx",
  "kinds": {
    "length": {"unit": "m", "dim": ["0", "1"]},
    "ratio": {"unit": "1", "dim": []},
    "number": {"unit": "", "dim": []},
    "speed_of_sound": {"unit": "m/s", "dim": ["0", "1", "-1"]}
  },
  "relations": [
    {"key": "rel", "name": "Sound", "equation": "v = L / t", "lhs": "v",
     "order": ["v", "L", "t_ratio"],
     "symbols": {"v": {"kind": "speed_of_sound"},
                 "L": {"kind": "length", "desc": "the path length", "default": {"value": 2, "unit": "m"}},
                 "t_ratio": {"kind": "flight_time_ratio"}},
     "dimensions_consistent": false, "residual_terms": [], "residual_bounded": [],
     "forms": {"v": [{"form": {"s": "L"}, "terms": [], "bounded_terms": []}]}}
  ],
  "procedures": [
    {"key": "proc", "name": "P", "primary": "y", "native": true,
     "inputs": [
       {"symbol": "x", "kind": "length", "meaning": "a length", "type": "number"},
       {"symbol": "r", "kind": "ratio", "meaning": "a ratio", "required": false},
       {"symbol": "n", "kind": "number", "meaning": "a count", "required": false},
       {"symbol": "odd", "kind": "no_such_kind", "meaning": "an odd one", "required": false},
       {"symbol": "el", "kind": "number", "meaning": "an element", "type": "choice",
        "choices": ["He", "H", "Li"], "required": false}
     ],
     "outputs": [{"symbol": "y", "kind": "length", "meaning": "y"}]},
    {"key": "bare", "name": "B", "primary": "y", "native": true, "inputs": [],
     "outputs": [{"symbol": "y", "kind": "length", "meaning": "y"}]}
  ]
})json";

// The example for proc leaves its units empty, names ghost, which is no input of the procedure,
// and comes with a target that a procedure must ignore. The entry for rel has no target, so the
// relation itself has to supply one.
constexpr std::string_view kDescription = R"json({
  "id": "fx", "display": "Fixture",
  "caps": {
    "proc": {"name": "P", "target": "x",
             "example": {"x": ["0.5", ""], "r": ["0.5", ""], "odd": ["3", ""], "ghost": ["1", "m"]}},
    "rel": {"name": "Sound", "example": {"L": ["340", "km"]}}
  }
})json";

// Parsed on first use and kept for the rest of the run, so references into it stay valid. A
// fixture that doesn't parse throws with the parser's message, which GoogleTest reports as a
// failure of the calling test.
const ov::Package& package() {
  static const ov::Package pkg = [] {
    auto p = ov::read_package(kPackage);
    if (!p) throw std::runtime_error("fixture package: " + p.error());
    return std::move(p).value();
  }();
  return pkg;
}

// The reference points into the form, which must outlive it. A missing symbol throws, so a test
// fails there with the symbol's name instead of reading a wrong row.
const FormRow& find_row(const CapabilityForm& form, std::string_view symbol) {
  for (const FormRow& r : form.rows)
    if (r.symbol == symbol) return r;
  throw std::out_of_range(std::string(symbol));
}

TEST(KindUnit, ReadsThePackagesKindsItself) {
  EXPECT_EQ(kind_unit_of(package(), "length"), "m");
  EXPECT_EQ(kind_unit_of(package(), "ratio"), "1");
  EXPECT_EQ(kind_unit_of(package(), "number"), "") << "the kind's own unit, listed or not";
  EXPECT_EQ(kind_unit_of(package(), "no_such_kind"), "");
}

TEST(BuildForm, AProcedureJoinsItsInputsWithTheWorkedExample) {
  const ModelDescription description = read_model(kDescription);
  const auto form = build_form(package(), description, "proc");
  ASSERT_TRUE(form.has_value());
  EXPECT_EQ(form->key, "proc");
  EXPECT_EQ(form->model_id, "brellan");
  EXPECT_FALSE(form->formula);
  EXPECT_FALSE(form->target.has_value()) << "a procedure carries no target even when the description names one";
  EXPECT_FALSE(form->example_target.has_value());
  // Five inputs give five rows in the package's order; ghost from the example adds none.
  ASSERT_EQ(form->rows.size(), 5u);
  EXPECT_EQ(form->rows[0].symbol, "x");
  EXPECT_EQ(form->rows[4].symbol, "el");

  struct Case {
    std::string_view symbol, value, unit, kind_unit, type;
    bool required;
  };
  const Case cases[] = {
      {"x", "0.5", "m", "m", "number", true},     // an empty example unit takes the kind's
      {"r", "0.5", "1", "1", "number", false},    // dimensionless kind "1"
      {"n", "", "", "", "number", false},         // not in the example; kind without a unit
      {"odd", "3", "", "", "number", false},      // kind the package does not list
      {"el", "", "", "", "choice", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.symbol);
    const FormRow& r = find_row(*form, c.symbol);
    EXPECT_EQ(r.value, c.value);
    EXPECT_EQ(r.unit, c.unit);
    // A new form starts out filled with the worked example, so the current and the example fields
    // must agree.
    EXPECT_EQ(r.example_value, c.value);
    EXPECT_EQ(r.example_unit, c.unit);
    EXPECT_EQ(r.kind_unit, c.kind_unit);
    EXPECT_EQ(r.type, c.type) << "no declared type reads as number";
    EXPECT_EQ(r.required, c.required);
  }
  EXPECT_EQ(find_row(*form, "x").meaning, "a length");
  EXPECT_EQ(find_row(*form, "el").choices, (std::vector<std::string>{"He", "H", "Li"}));
}

TEST(BuildForm, UnknownKeysGiveNoFormAndEmptyProceduresNoRows) {
  const ModelDescription description = read_model(kDescription);
  EXPECT_FALSE(build_form(package(), description, "nope").has_value());
  EXPECT_FALSE(build_form(package(), description, "PROC").has_value()) << "keys compare exactly";
  const auto bare = build_form(package(), description, "bare");
  ASSERT_TRUE(bare.has_value());
  EXPECT_TRUE(bare->rows.empty());
  // The description is optional: the package alone decides whether a form exists.
  EXPECT_TRUE(build_form(package(), ModelDescription{}, "proc").has_value()) << "no description: empty values";
  EXPECT_EQ(build_form(package(), ModelDescription{}, "proc")->rows[0].value, "");
}

TEST(BuildForm, ARelationGivesAFormulaFormWithItsTarget) {
  ModelDescription description = read_model(kDescription);
  auto form = build_form(package(), description, "rel");
  ASSERT_TRUE(form.has_value());
  EXPECT_TRUE(form->formula);
  EXPECT_EQ(form->target, "v") << "without a described target the relation's left-hand side";
  EXPECT_EQ(form->example_target, "v");
  // The target v gets a row as well, so the row count equals the number of symbols in the
  // relation.
  ASSERT_EQ(form->rows.size(), 3u);
  EXPECT_EQ(find_row(*form, "v").meaning, "speed of sound") << "the kind with blanks for underscores";
  EXPECT_EQ(find_row(*form, "L").meaning, "the path length");
  // The kind's name is enough to make a meaning, even though the package doesn't list this kind
  // and its unit is therefore empty.
  EXPECT_EQ(find_row(*form, "t_ratio").meaning, "flight time ratio");
  EXPECT_TRUE(find_row(*form, "v").required);
  EXPECT_FALSE(find_row(*form, "L").required) << "a symbol with a default is optional";
  // The worked example wins over the symbol's default of 2 m, and its unit km wins over the kind's
  // m.
  EXPECT_EQ(find_row(*form, "L").value, "340");
  EXPECT_EQ(find_row(*form, "L").unit, "km");
  // With no example entry for v, the unit comes from its kind.
  EXPECT_EQ(find_row(*form, "v").unit, "m/s");
  EXPECT_EQ(find_row(*form, "t_ratio").kind_unit, "");
  for (const FormRow& r : form->rows) EXPECT_EQ(r.type, "number");

  // A described target is used if it is one of the relation's symbols; otherwise the form falls
  // back to the left-hand side, as not_a_symbol shows. The form is built again after each change
  // because it doesn't follow the description.
  description.caps.at("rel").target = "L";
  EXPECT_EQ(build_form(package(), description, "rel")->target, "L");
  description.caps.at("rel").target = "not_a_symbol";
  EXPECT_EQ(build_form(package(), description, "rel")->target, "v");
}

TEST(BuildForm, TheBuiltInModelsWorkedExample) {
  // The overload with one argument takes neither fixture and works on the built-in model.
  const auto form = build_form("rest_energy");
  ASSERT_TRUE(form.has_value());
  ASSERT_EQ(form->rows.size(), 1u);
  EXPECT_EQ(form->rows[0].symbol, "m");
  // Values are held as text, so the digits must come through exactly as written, with no round
  // trip through a floating-point number.
  EXPECT_EQ(form->rows[0].value, "9.1093837139e-31");
  EXPECT_EQ(form->rows[0].unit, "kg");
  EXPECT_FALSE(build_form("no_such_capability").has_value());
}

}  // namespace
}  // namespace tamsel
