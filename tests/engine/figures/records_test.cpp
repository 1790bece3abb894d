/*
 * Packages, built by hand or read from JSON, are passed to describe_input, and the descriptor is
 * compared field by field with the declaration it came from. The cases fix where each field gets
 * its value: bounds and choices from the declaration, the unit through the package's kinds, and
 * defaults where the declaration is silent. A separate test covers the lookup of outputs by
 * symbol.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "engine/figures/context.h"
#include "engine/figures/records.h"

namespace ov::fig {
namespace {

// The kind "number" has an odd unit on purpose: if it were ever looked up, "weird" would show in a
// descriptor.
Package package_with_kinds() {
  Package p;
  p.kinds.emplace("energy", Kind{"energy", "J", {}, false});
  p.kinds.emplace("number", Kind{"number", "weird", {}, false});
  return p;
}

TEST(InputDescriptor, FromDeclaration) {
  const Package package = package_with_kinds();
  InputSpec decl;
  decl.symbol = "E";
  decl.kind = "energy";
  decl.meaning = "photon energy";
  // A bound pairs the value with its text; the descriptor keeps the value.
  decl.min = Bound{0.5, "0.5"};
  decl.max = Bound{10, "10"};
  const InputDescriptor d = describe_input(package, decl);
  EXPECT_EQ(d.lower, 0.5);
  EXPECT_EQ(d.upper, 10.0);
  ASSERT_TRUE(d.declaration);
  EXPECT_EQ(d.declaration->symbol, "E");
  EXPECT_EQ(d.symbol, "E");
  EXPECT_EQ(d.meaning, "photon energy");
  EXPECT_EQ(d.type, "number");  // no declared type
  EXPECT_EQ(d.kind_unit, "J");
  EXPECT_TRUE(d.choices.empty());
}

TEST(InputDescriptor, BooleanChoicesAndKindUnits) {
  const Package package = package_with_kinds();
  InputSpec flag;
  flag.symbol = "on";
  flag.kind = "number";  // never looked up, even when the package has such a kind
  flag.type = InputType::Boolean;
  flag.choices = {"yes", "no", "maybe"};
  const InputDescriptor d = describe_input(package, flag);
  // A boolean takes these two choices whatever its declaration lists.
  EXPECT_EQ(d.choices, (std::vector<std::string>{"true", "false"}));
  EXPECT_EQ(d.type, "boolean");
  EXPECT_EQ(d.kind_unit, "");
  // Without a declared minimum the bound stays unset rather than becoming 0.
  EXPECT_FALSE(d.lower);

  InputSpec choice;
  choice.kind = "unknown";
  choice.type = InputType::Choice;
  choice.choices = {"up", "down"};
  const InputDescriptor c = describe_input(package, choice);
  EXPECT_EQ(c.choices, (std::vector<std::string>{"up", "down"}));
  // A kind the package does not have gives an empty unit, not an error.
  EXPECT_EQ(c.kind_unit, "");
}

TEST(OutputEntries, LookupTakesTheFirstOccurrence) {
  const std::vector<OutputEntry> entries{{"E", "J", "first", Json()}, {"E", "eV", "second", Json()}};
  ASSERT_NE(find_output(entries, "E"), nullptr);
  EXPECT_EQ(find_output(entries, "E")->meaning, "first");
  // Symbols are matched with case, and an unknown one gives a null pointer, hence the check before
  // the first use above.
  EXPECT_EQ(find_output(entries, "e"), nullptr);
}

// Goes through the JSON reader, so the defaults are tested on declarations as a package really
// supplies them. The kind "number" is missing from "kinds" here and gives an empty unit.
TEST(InputDescriptor, FromThePackageReader) {
  auto read = read_package(R"({"kinds":{"length":{"unit":"m","dim":["0","1"]}},"relations":[],
      "procedures":[{"key":"k","inputs":[
        {"symbol":"n","kind":"number","type":"integer","min":1,"max":12},
        {"symbol":"v","kind":"length","type":"vector"},
        {"symbol":"s","kind":"number","type":"choice","choices":["up","down"]},
        {"symbol":"x","kind":"length","type":""}]}]})");
  ASSERT_TRUE(read.ok()) << read.error();
  // Refers into `read`, which has to stay alive while the package is used.
  const Package& package = *read;
  const std::vector<InputSpec>& inputs = package.procedures.front().inputs;
  const struct {
    const char* type;
    std::optional<double> lower, upper;
    const char* unit;
    std::vector<std::string> choices;
  } expected[] = {
      {"integer", 1.0, 12.0, "", {}},
      {"vector", std::nullopt, std::nullopt, "m", {}},
      {"choice", std::nullopt, std::nullopt, "", {"up", "down"}},
      {"number", std::nullopt, std::nullopt, "m", {}},  // an empty type is a number
  };
  // Stops on a different count, because the loop would otherwise index past the expected rows.
  ASSERT_EQ(inputs.size(), std::size(expected));
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    const InputDescriptor d = describe_input(package, inputs[i]);
    EXPECT_EQ(d.symbol, inputs[i].symbol);
    EXPECT_EQ(d.type, expected[i].type) << d.symbol;
    EXPECT_EQ(d.lower, expected[i].lower) << d.symbol;
    EXPECT_EQ(d.upper, expected[i].upper) << d.symbol;
    EXPECT_EQ(d.kind_unit, expected[i].unit) << d.symbol;
    EXPECT_EQ(d.choices, expected[i].choices) << d.symbol;
  }
}

}  // namespace
}  // namespace ov::fig
