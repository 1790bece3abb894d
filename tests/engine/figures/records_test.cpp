#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/figures/context.h"
#include "engine/figures/records.h"

namespace ov::fig {
namespace {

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
  flag.type = "boolean";
  flag.choices = {"yes", "no", "maybe"};
  const InputDescriptor d = describe_input(package, flag);
  EXPECT_EQ(d.choices, (std::vector<std::string>{"true", "false"}));
  EXPECT_EQ(d.type, "boolean");
  EXPECT_EQ(d.kind_unit, "");
  EXPECT_FALSE(d.lower);

  InputSpec choice;
  choice.kind = "unknown";
  choice.type = "choice";
  choice.choices = {"up", "down"};
  const InputDescriptor c = describe_input(package, choice);
  EXPECT_EQ(c.choices, (std::vector<std::string>{"up", "down"}));
  EXPECT_EQ(c.kind_unit, "");
}

TEST(OutputEntries, LookupTakesTheFirstOccurrence) {
  const std::vector<OutputEntry> entries{{"E", "J", "first", Json()}, {"E", "eV", "second", Json()}};
  ASSERT_NE(find_output(entries, "E"), nullptr);
  EXPECT_EQ(find_output(entries, "E")->meaning, "first");
  EXPECT_EQ(find_output(entries, "e"), nullptr);
}

TEST(FigureContext, BorrowsTheRequestInputs) {
  const RequestInputs inputs{{"m", EngineValue::floating(2)}, {"x", EngineValue::text("A=1")}};
  FigureContext ctx;
  ctx.request_inputs = inputs;
  ASSERT_EQ(ctx.request_inputs.size(), 2u);
  EXPECT_EQ(ctx.request_inputs[1].second.as_text(), "A=1");
  EXPECT_EQ(OutputSelector::entry("E", 2), OutputSelector::entry("E", 2));
  EXPECT_NE(OutputSelector::entry("E", 2), OutputSelector::whole("E"));
}

}  // namespace
}  // namespace ov::fig
