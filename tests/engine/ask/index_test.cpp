/*
 * Builds small packages in memory, runs build_ask_index on them and compares the resulting tables:
 * weighted words, word rarity, input signatures, documented questions and the texts kept for
 * procedures. Relations are placed before procedures in the index, so a procedure's position there
 * is its place in the package plus the number of relations. The lookups in the last test depend on
 * that shift. Floats are compared exactly, so a change in how a weight is computed shows up even
 * in the last bit.
 */
#include "engine/ask/index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/pack.h"
#include "tests/engine/ask/package_fixture.h"

namespace ov::ask {
namespace {

using fixture::input;
using fixture::procedure;
using fixture::relation;
using Strings = std::vector<std::string>;

// Joins key, kind and group in index order, so one comparison checks both the order and the
// grouping.
Strings capabilities_of(const AskIndex& index) {
  Strings out;
  for (const AskCapability& c : index.capabilities) out.push_back(c.key + ":" + std::string(c.kind) + ":" + c.group);
  return out;
}

// Copies the set into sorted order, so expectations do not depend on how the set iterates.
Strings sorted(const WordSet& set) {
  Strings out(set.begin(), set.end());
  std::sort(out.begin(), out.end());
  return out;
}

TEST(AskIndex, CapabilitiesAndTheirGroups) {
  Package p;
  // "b_proc" comes first on purpose: package order is kept, not key order. An empty group becomes
  // "other" for a procedure and "formulas" for a relation, and underscores turn into spaces.
  p.procedures = {procedure("b_proc", "B", "special_relativity"), procedure("a_proc", "A", "")};
  EXPECT_EQ(capabilities_of(build_ask_index(p)),
            (Strings{"b_proc:procedure:special relativity", "a_proc:procedure:other"}));
  p.relations = {relation("z_rel", "Z", ""), relation("y_rel", "Y", "wave_optics")};
  EXPECT_EQ(capabilities_of(build_ask_index(p)),
            (Strings{"z_rel:formula:formulas", "y_rel:formula:wave optics", "b_proc:procedure:special relativity",
                     "a_proc:procedure:other"}));
}

TEST(AskIndex, WordGroupsOfAProcedure) {
  Package p;
  Procedure proc = procedure("rest_energy", "Rest energy", "special_relativity", "E equals m c squared",
                             {input("m", "mass", "number", true, "the rest mass")});
  proc.keywords = {"mass-energy"};
  proc.templates = {"Rest energies of bodies"};
  proc.questions = {"What is it?"};
  OutputSpec out;
  out.meaning = "the energy at rest";
  proc.outputs = {out};
  p.procedures = {proc};
  const AskIndex index = build_ask_index(p);
  const AskCapability& c = index.capabilities[0];
  ASSERT_EQ(c.word_groups.size(), 7u);
  // The key and the name give the same two words at separate weights. The hyphenated keyword
  // yields itself and both its parts. Plurals are reduced, "bodies" to "body" and "equals" to
  // "equal", and "What is it?" adds no words.
  const std::vector<std::pair<float, Strings>> expected = {
      {4.0f, {"energy", "rest"}},
      {3.5f, {"energy", "rest"}},
      {3.0f, {"energy", "mass", "mass-energy"}},
      {2.0f, {"relativity", "special"}},
      {1.5f, {"energy", "mass", "rest"}},
      {1.0f, {"body", "energy", "rest"}},
      {0.7f, {"c", "e", "equal", "m", "squared"}},
  };
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(c.word_groups[i].weight, expected[i].first) << i;
    EXPECT_EQ(sorted(c.word_groups[i].words), expected[i].second) << i;
  }
  // Snippets keep the original wording, including the question that gave no index words.
  EXPECT_EQ(c.snippet_texts, (Strings{"Rest energies of bodies", "What is it?", "E equals m c squared"}));
  EXPECT_EQ(c.method, "E equals m c squared");
  EXPECT_TRUE(std::is_sorted(index.vocabulary.begin(), index.vocabulary.end()));
  EXPECT_EQ(index.vocabulary.size(), index.idf.size());
  // Symbols come from the declared input; "E" and "c" occur only in the method text and are not
  // collected.
  EXPECT_EQ(sorted(index.symbols), (Strings{"m"}));
}

TEST(AskIndex, WordGroupsOfARelation) {
  Package p;
  Relation r = relation("photon_energy", "Photon energy", "");
  r.equation = "E = h*f";
  r.symbols.push_back({"E", "photon_energy", "plain", "any", "energy of the photon", std::nullopt});
  // This symbol has no description, so "frequency" can reach the word group only through its kind.
  r.symbols.push_back({"F", "frequency", "plain", "any", "", std::nullopt});
  r.examples = {"A photon of 500 THz"};
  r.assumptions = {"Vacuum"};
  p.relations = {r};
  const AskIndex index = build_ask_index(p);
  const AskCapability& c = index.capabilities[0];
  ASSERT_EQ(c.word_groups.size(), 6u);
  EXPECT_EQ(sorted(c.word_groups[2].words), Strings{});  // an empty family has no words
  EXPECT_EQ(sorted(c.word_groups[3].words), (Strings{"energy", "frequency", "photon"}));
  EXPECT_EQ(c.word_groups[5].weight, 0.7f);
  EXPECT_EQ(sorted(c.word_groups[5].words), Strings{"vacuum"});
  // The assumption is searchable through the last word group but is not offered as a snippet.
  EXPECT_EQ(c.snippet_texts, (Strings{"A photon of 500 THz", "E = h*f"}));
  EXPECT_EQ(c.method, "E = h*f");
  // Symbols are lowercased. "h" stands in the equation but is not declared as a symbol, so it is
  // absent.
  EXPECT_EQ(sorted(index.symbols), (Strings{"e", "f"}));
}

TEST(AskIndex, DocumentFrequencyCountsEachCapabilityOnce) {
  Package p;
  p.procedures = {procedure("a", "Spin flip", "", "spin spin spin"), procedure("b", "Wave", "", "")};
  const AskIndex index = build_ask_index(p);
  // "spin" occurs in the name and three times in the method of one procedure, which counts as one
  // capability out of two.
  EXPECT_EQ(index.idf.at("spin"), inverse_document_frequency(2, 1));
  // The formula is log(1 + total / containing), here log(1 + 2/1) = log 3.
  EXPECT_EQ(index.idf.at("spin"), static_cast<float>(std::log(3.0)));
}

TEST(AskIndex, InverseDocumentFrequencyBits) {
  EXPECT_EQ(inverse_document_frequency(75, 1), 4.3307333f);
  EXPECT_EQ(inverse_document_frequency(75, 2), 3.6506581f);
  // A word found in all 75 capabilities still weighs log 2, so common words never drop to zero.
  EXPECT_EQ(inverse_document_frequency(75, 75), 0.6931472f);
}

TEST(AskIndex, NameWords) {
  Package p;
  p.procedures = {procedure("k", "Kinetic energy of the energy", "", ""), procedure("s", "Of the", "", "")};
  const AskIndex index = build_ask_index(p);
  EXPECT_EQ(index.name_words[0].words, (Strings{"energy", "kinetic"}));
  // "energy" stands twice in the name but is added once.
  EXPECT_EQ(index.name_words[0].weight, index.idf.at("energy") + index.idf.at("kinetic"));
  // A name made only of filler words keeps an empty entry, so positions in name_words stay in step
  // with the capabilities.
  EXPECT_TRUE(index.name_words[1].words.empty());
  EXPECT_EQ(index.name_words[1].weight, 0.0f);
}

TEST(AskIndex, Signatures) {
  Package p;
  p.procedures = {
      procedure("a", "A", "", "", {input("v", "speed"), input("m", "mass", "number"), input("n", "count", "integer", false)}),
      procedure("b", "B", "", "", {input("mass", "mass"), input("u", "speed", "number")}),
      procedure("c", "C", "", "", {}),
  };
  const AskIndex index = build_ask_index(p);
  // The optional "n" is left out, so a and b share this signature although their inputs differ in
  // name and order.
  const Signature required = {{"number", "mass"}, {"number", "speed"}};
  // The closing {"*", "all"} marks a signature that includes optional inputs. Without it, the full
  // form of b would equal the required one and the two lookups would mix.
  const Signature full_a = {{"integer", "count"}, {"number", "mass"}, {"number", "speed"}, {"*", "all"}};
  const Signature full_b = {{"number", "mass"}, {"number", "speed"}, {"*", "all"}};
  const Signature none = {}, none_full = {{"*", "all"}};
  // Three procedures give two signatures each, but a and b share the required one, which leaves
  // five.
  EXPECT_EQ(index.signatures.size(), 5u);
  EXPECT_EQ(index.signatures.at(required), (Strings{"a", "b"}));
  EXPECT_EQ(index.signatures.at(full_a), Strings{"a"});
  EXPECT_EQ(index.signatures.at(full_b), Strings{"b"});
  EXPECT_EQ(index.signatures.at(none), Strings{"c"});
  EXPECT_EQ(index.signatures.at(none_full), Strings{"c"});
  // With false the optional input is included, but the marker is not: the index adds that itself.
  // The pairs are sorted, although the inputs were declared as v, m, n.
  EXPECT_EQ(input_signature(p.procedures[0].inputs, false),
            (Signature{{"integer", "count"}, {"number", "mass"}, {"number", "speed"}}));
}

TEST(AskIndex, EmptyPackage) {
  const AskIndex index = build_ask_index(Package{});
  EXPECT_TRUE(index.capabilities.empty());
  EXPECT_TRUE(index.vocabulary.empty());
  EXPECT_TRUE(index.doc_questions.empty());
  EXPECT_TRUE(index.name_words.empty());
  EXPECT_TRUE(index.idf.empty());
  EXPECT_TRUE(index.symbols.empty());
  EXPECT_TRUE(index.signatures.empty());
}

TEST(AskIndex, DocumentedQuestionsSkipFormsThatServeAsNone) {
  Package p;
  p.procedures = {procedure("speed", "Speed", "", "", {input("d", "length")})};
  const JsonParse good = parse_json(R"({"q": "Distance 5 m", "outcome": "SOLVED", "key": "speed", "inputs": {"d": "5 m"}})");
  ASSERT_TRUE(good.ok());
  // The unusable form comes first, so the test also shows that skipping it does not stop the later
  // one from being read.
  p.forms = {Json::string("not a form"), *good.value};
  const AskIndex index = build_ask_index(p);
  ASSERT_EQ(index.doc_questions.size(), 1u);
  EXPECT_EQ(index.doc_questions[0].key, "speed");
}

// The words the matching steps read are found by the procedure's place in
// the package, behind the relations; a procedure the index was not built
// from gets none.
TEST(AskIndex, ProcedureTextsFoundByPlaceInThePackage) {
  Package p;
  p.relations = {relation("z_rel", "Z", "")};
  p.procedures = {procedure("a_proc", "Photon energy", ""), procedure("b_proc", "Decay length of a muon", "")};
  OutputSpec out;
  out.symbol = "L_decay";
  out.meaning = "mean decay length in the lab";
  p.procedures[1].outputs = {out};
  const AskIndex index = build_ask_index(p);
  const OutputTexts* texts = output_texts_of(index, p, p.procedures[1]);
  ASSERT_NE(texts, nullptr);
  // The head is the noun before "of", not the last word of the name, "muon".
  EXPECT_EQ(texts->name_head, "length");
  EXPECT_EQ(texts->heads, Strings{"length"});
  const ProcedureWords* words = procedure_words_of(index, p, p.procedures[1]);
  ASSERT_NE(words, nullptr);
  EXPECT_EQ(words->name_set, (Strings{"decay", "length", "muon"}));
  // The symbol "L_decay" is split and lowercased, which adds "l" to the words of the meaning.
  EXPECT_EQ(sorted(words->outputs[0]), (Strings{"decay", "l", "lab", "length", "mean"}));
  // The first procedure sits at index position 1, behind the one relation; without that shift the
  // lookup would return the relation's words.
  EXPECT_EQ(procedure_words_of(index, p, p.procedures[0])->name_set, (Strings{"energy", "photon"}));
  // The copy has the same key and contents but lies outside p.procedures, so a lookup by key would
  // wrongly find it.
  const Procedure copy = p.procedures[1];
  EXPECT_EQ(output_texts_of(index, p, copy), nullptr);
  EXPECT_EQ(procedure_words_of(index, p, copy), nullptr);
}

}  // namespace
}  // namespace ov::ask
