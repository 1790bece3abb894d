// The capability search, the ask index and the capability references on the
// built-in package.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "brellan/ask.h"
#include "brellan/model.h"
#include "engine/ask/cache.h"
#include "engine/ask/forms.h"
#include "engine/ask/refs.h"
#include "engine/ask/search.h"
#include "engine/base/json.h"
#include "tests/brellan/documents.h"

namespace {

using brellan::testing_documents::package;

// Parses the search's JSON text so that a test can read single fields. Text that does not parse is
// recorded as a failure and gives an empty array, so a caller checks the size before it reads the
// first hit.
ov::Json hits(std::string_view query, std::size_t limit) {
  ov::JsonParse p = ov::parse_json(ov::ask::capability_search(package(), query, limit));
  EXPECT_TRUE(p.ok());
  return p.ok() ? *p.value : ov::Json::array({});
}

// The model-bound entries pass the built-in package and share its cached index.
TEST(BuiltInSearch, ModelBoundEntriesUseTheBuiltInPackage) {
  EXPECT_EQ(brellan::capability_search("lorentz factor", 3), ov::ask::capability_search(package(), "lorentz factor", 3));
  const auto index = brellan::ask_index_for();
  ASSERT_NE(index, nullptr);
  // Addresses are compared, not contents: an equal index built anew on the second call would fail
  // here.
  EXPECT_EQ(index.get(), brellan::ask_index_for().get());
  EXPECT_EQ(index.get(), ov::ask::ask_index_for(package()).get());
}

TEST(BuiltInSearch, EnergyGivesOneProcedure) {
  const ov::Json one = hits("energy", 1);
  ASSERT_EQ(one.items().size(), 1u);
  std::vector<std::string> names;
  for (const auto& member : one.items()[0].members()) names.push_back(member.first);
  // Vector equality also checks order, so a field added, dropped or moved in a hit fails.
  EXPECT_EQ(names, (std::vector<std::string>{"key", "name", "kind", "topic", "score", "snippet"}));
  EXPECT_EQ(one.items()[0].find("kind")->as_string(), "procedure");
  // A query that matches nothing gives the text of an empty array, not an error.
  EXPECT_EQ(ov::ask::capability_search(package(), "the ", 10), "[]");
}

TEST(BuiltInSearch, LorentzFactorComesFirst) {
  const ov::Json five = hits("lorentz factor", 5);
  ASSERT_FALSE(five.items().empty());
  const ov::Json& first = five.items()[0];
  const std::string text = first.dump();
  // The cut just before the score leaves the snippet and the exact score out of the comparison;
  // the expected text therefore has no closing brace.
  EXPECT_EQ(text.substr(0, text.find(",\"score\"")),
            R"({"key":"lorentz_factor","name":"Lorentz factor","kind":"procedure",)"
            R"("topic":"special relativity / Lorentz factor")");
  EXPECT_GE(*first.find("score")->to_double(), 10.0);
}

TEST(BuiltInSearch, GroverSearchWhenItsTopicHasLanded) {
  if (!ov::find_procedure(package(), "grover_search")) GTEST_SKIP() << "grover_search is not in the package yet";
  // Held by value, because the array that hits returns is a temporary gone at the end of this
  // statement.
  const ov::Json first = hits("grover search", 1).items().at(0);
  EXPECT_EQ(first.find("key")->as_string(), "grover_search");
  EXPECT_EQ(first.find("name")->as_string(), "Success probability of Grover's search");
  EXPECT_EQ(first.find("topic")->as_string(), "quantum gates / quantum algorithms");
}

TEST(BuiltInSearch, CapabilityReferences) {
  const std::vector<std::string> keys = {"lorentz_factor", "nope", "lorentz_factor"};
  // One entry per key asked, in the order asked: a repeated key is repeated, and an unknown one
  // stays with an empty name.
  EXPECT_EQ(ov::Json::array(ov::ask::capability_refs(package(), keys)).dump(),
            R"([{"capability":"lorentz_factor","name":"Lorentz factor"},{"capability":"nope","name":""},)"
            R"({"capability":"lorentz_factor","name":"Lorentz factor"}])");
}

TEST(BuiltInSearch, IndexHoldsEveryProcedureAndForm) {
  const auto index = ov::ask::ask_index_for(package());
  // Relations come first, then procedures in package order: with 2 relations, procedure 0 would be
  // capability 2. The size must hold before the loop indexes by that offset.
  ASSERT_EQ(index->capabilities.size(), package().relations.size() + package().procedures.size());
  for (std::size_t i = 0; i < package().procedures.size(); ++i) {
    const auto& cap = index->capabilities[package().relations.size() + i];
    EXPECT_EQ(cap.key, package().procedures[i].key);
    EXPECT_EQ(cap.kind, "procedure");
  }
  // Every documented question of the package serves as a template.
  for (const ov::Json& form : package().forms)
    EXPECT_TRUE(ov::ask::build_doc_question(package(), form).has_value()) << form.dump();
  // With each form shown to build, equal counts mean that the index dropped none.
  EXPECT_EQ(index->doc_questions.size(), package().forms.size());
  EXPECT_EQ(ov::ask::ask_index_for(package()).get(), index.get());
}

}  // namespace
