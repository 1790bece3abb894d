// Names of relation symbols and the texts that list them.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/relwords.h"
#include "tests/engine/core/relations/fixture.h"

namespace ov {
namespace {

const Relation& rel(std::string_view key) { return *find_procedure(relfix::package().relations, key); }

std::string resolve(std::string_view key, std::string_view name) {
  return resolve_symbol(rel(key).symbols, relfix::package(), name).value_or("(none)");
}

Package with_symbols(const std::string& symbols, const std::string& order, const std::string& labels = "{}") {
  auto p = read_package(R"({"kinds":{"speed":{"unit":"m/s"},"kinetic_energy":{"unit":"J"}},"labels":)" + labels +
                        R"(,"relations":[{"key":"r","order":)" + order + R"(,"symbols":)" + symbols +
                        R"(,"forms":{},"residual_terms":[],"residual_bounded":[]}]})");
  EXPECT_TRUE(p.ok()) << (p.ok() ? "" : p.error());
  return p.ok() ? std::move(p).value() : Package();
}

TEST(ResolveSymbol, Rules) {
  const struct {
    const char* key;
    const char* name;
    const char* symbol;
  } cases[] = {
      {"motion", "u", "u"},
      {"motion", "speed/initial", "u"},
      {"motion", "speed/", "v"},
      {"motion", "Speed/initial", "(none)"},  // kind and role keep their letter case
      {"motion", "speed/final", "(none)"},    // and decide alone
      {"motion", "speed", "(none)"},          // two symbols of that kind, no label, no description
      {"motion", "Launch_Speed", "u"},        // a label with a role
      {"motion", "final speed", "(none)"},    // a label whose role no symbol has, two of its kind
      {"motion", " Starting Pace ", "u"},     // the description
      {"ke", "Kinetic Energy", "E"},
      {"ke", "kinetic energy", "E"},
      {"ke", "kinetic_energy", "E"},
      {"ke", "  KINETIC_ENERGY ", "E"},
      {"ke", "motion energy", "E"},  // a label of a plain role
      {"ke", "initial_speed", "v"},  // the description "Initial Speed"
      {"ke", "heft", "(none)"},      // a label of a kind the relation lacks
  };
  for (const auto& c : cases) EXPECT_EQ(resolve(c.key, c.name), c.symbol) << c.key << " " << c.name;
}

TEST(ResolveSymbol, ExactNamesAndLabelsDecide) {
  Package p = with_symbols(R"({"Kinetic Energy":{"kind":"kinetic_energy"},"w":{"kind":"speed","desc":"heft"}})",
                           R"(["Kinetic Energy","w"])", R"({"heft":["mass","plain"]})");
  const auto& symbols = p.relations.at(0).symbols;
  EXPECT_EQ(resolve_symbol(symbols, p, "Kinetic Energy").value_or(""), "Kinetic Energy");
  // By kind in rule 3: the only symbol of kind kinetic_energy.
  EXPECT_EQ(resolve_symbol(symbols, p, "kinetic energy").value_or(""), "Kinetic Energy");
  // The label heft names a kind no symbol has; the description is not tried.
  EXPECT_FALSE(resolve_symbol(symbols, p, "heft"));
}

TEST(SymbolTexts, ListingsAndExamples) {
  const Package& p = relfix::package();
  EXPECT_EQ(symbol_listing(rel("motion"), p), "v (speed, m/s), u (speed/initial, m/s)");
  EXPECT_EQ(symbol_listing(rel("empty"), p), "");
  EXPECT_EQ(symbol_listing(rel("heat"), p),
            "T2 (temperature, K), T (temperature, K), dT (temperature difference, K)");
  EXPECT_EQ(missing_descriptions({"dT", "T2"}, rel("heat"), p),
            (std::vector<std::string>{"dT (temperature_difference, K)", "T2 (final temperature, K)"}));
  EXPECT_EQ(example_arguments(rel("k"), "c", p), (std::vector<std::string>{"a='... m'", "b='... m'"}));
  EXPECT_EQ(example_arguments(rel("broken"), "q", p), std::vector<std::string>{"p='... '"});
  EXPECT_EQ(symbol_words(rel("heat").symbols[2]), "temperature difference");
  EXPECT_EQ(symbol_words(rel("heat").symbols[0]), "final temperature");
  EXPECT_EQ(underscores_to_spaces({"a_b", "c"}), (std::vector<std::string>{"a b", "c"}));
  EXPECT_EQ(relation_kind_unit(p, "pressure"), "");
}

}  // namespace
}  // namespace ov
