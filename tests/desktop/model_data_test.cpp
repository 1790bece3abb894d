/*
 * Checks the built-in catalogue and description, then the two readers that turn such JSON into
 * records. The first half goes through the shared accessors and compares the catalogue, the
 * description and the procedures of the brellan package with one another. The second half calls
 * read_index and read_model on small texts, the faulty ones mostly made by editing a valid text.
 * The readers treat faults differently: read_index throws DataFault, while read_model returns an
 * empty description.
 */
#include "desktop/model/model_data.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "brellan/model.h"
#include "data/embedded.h"

namespace tamsel {
namespace {

// --- The built-in documents ---------------------------------------------------------

TEST(BuiltInCatalogue, HoldsTheCarriedModelWithItsElevenTopics) {
  const std::vector<IndexModel>& index = model_index();
  ASSERT_EQ(index.size(), 1u);
  const IndexModel& m = index.front();
  EXPECT_EQ(m.id, "brellan");
  EXPECT_EQ(m.display, "Brellan");
  EXPECT_EQ(m.field, "Physical Sciences");
  EXPECT_EQ(m.version, "1.0.3");
  const std::vector<std::string> expected = {"Angular momentum",
                                             "Hydrogen atom",
                                             "Nuclear and particle physics",
                                             "Nuclear physics",
                                             "Particle physics",
                                             "Photons and matter waves",
                                             "Quantum gates",
                                             "Quantum wells",
                                             "Special relativity",
                                             "Spin and qubits",
                                             "Statistical physics"};
  std::vector<std::string> names;
  std::set<std::string> keys;
  std::size_t count = 0;
  // count adds up listings and keys collects distinct ids. Both must reach 75: a capability listed
  // twice would raise count but not keys.
  for (const IndexTopic& t : m.topics) {
    names.push_back(t.name);
    for (const IndexCap& c : t.caps) {
      keys.insert(c.id);
      EXPECT_EQ(c.kind, "procedure") << c.id;
      ++count;
    }
  }
  // Compares order as well as content.
  EXPECT_EQ(names, expected);
  EXPECT_EQ(count, 75u);
  EXPECT_EQ(keys.size(), 75u) << "each capability is in exactly one topic";
  // Compares addresses: a second call has to return the same object, not an equal copy.
  EXPECT_EQ(&model_index(), &index) << "built once";
}

TEST(BuiltInCatalogue, TopicsInTheirOrder) {
  const IndexModel* m = index_entry("brellan");
  ASSERT_NE(m, nullptr);
  // Position 8 is the ninth topic, counting Angular momentum as 0. The name check stops the test
  // if the order has changed.
  const IndexTopic& relativity = m->topics[8];
  ASSERT_EQ(relativity.name, "Special relativity");
  std::vector<std::string> keys;
  for (const IndexCap& c : relativity.caps) keys.push_back(c.id);
  // The order is the catalogue's own and not alphabetical: relativistic_speed_from_kinetic_energy
  // comes after spacetime_interval. Sorting this list would break the test.
  EXPECT_EQ(keys, (std::vector<std::string>{"fixed_target_cm_energy", "invariant_mass", "length_contraction",
                                            "lorentz_factor", "relativistic_aberration", "relativistic_doppler",
                                            "relativistic_energy_from_momentum", "relativistic_momentum_energy",
                                            "relativistic_velocity_addition", "rest_energy", "spacetime_interval",
                                            "relativistic_speed_from_kinetic_energy", "time_dilation"}));
  EXPECT_EQ(topic_of("brellan", "rest_energy"), "Special relativity");
  EXPECT_EQ(topic_of("brellan", "wien_peak"), "Statistical physics");
  // An unknown key and an unknown model both give nullopt.
  EXPECT_EQ(topic_of("brellan", "no_such_key"), std::nullopt);
  EXPECT_EQ(topic_of("halvern", "river_discharge"), std::nullopt) << "models that are not carried are dropped";
  EXPECT_EQ(index_entry("halvern"), nullptr);
}

TEST(BuiltInDescription, AgreesWithTheCatalogue) {
  const ModelDescription& d = model_description(0);
  EXPECT_EQ(d.id, "brellan");
  EXPECT_EQ(d.dist, "brellan-tamsel");
  EXPECT_EQ(d.display, "Brellan");
  EXPECT_EQ(d.version, "1.0.3");
  ASSERT_FALSE(d.caps.empty());
  const IndexModel* m = index_entry("brellan");
  ASSERT_NE(m, nullptr);
  std::set<std::string> catalogued;
  for (const IndexTopic& t : m->topics) {
    for (const IndexCap& c : t.caps) {
      catalogued.insert(c.id);
      // A catalogued capability may lack a description and is then passed over here; for those
      // that have one, name and kind must agree.
      if (const CapData* cap = d.cap(c.id)) {
        EXPECT_EQ(cap->name, c.name) << c.id;
        EXPECT_EQ(cap->kind, c.kind) << c.id;
      }
    }
  }
  // The other direction is strict: a described key that the catalogue does not list is a failure.
  for (const auto& [key, cap] : d.caps) {
    EXPECT_TRUE(catalogued.count(key)) << key;
    // Each condition has at most one typeset form, by position.
    if (!cap.cond_math.empty()) {
      EXPECT_EQ(cap.cond_math.size(), cap.conditions.size()) << key;
    }
    for (const auto& [symbol, value] : cap.example) EXPECT_EQ(value.second, "") << key << " " << symbol;
    // Has to be an ASSERT, because the next line dereferences the optional.
    ASSERT_TRUE(cap.math.has_value()) << key;
    // The root of each built-in formula is a \"g\" node. The array test comes first, so items() is
    // read only on an array.
    EXPECT_TRUE(cap.math->is_array() && cap.math->items().front() == ov::Json::string("g")) << key;
  }
  for (const auto& [key, e] : d.explain) {
    EXPECT_TRUE(d.cap(key) != nullptr) << key;
    // Both optionals are dereferenced below, so a missing one ends the test here.
    ASSERT_TRUE(e.standard && e.short_) << key;
    // Both templates are non-empty; tests/brellan/data_test.cpp fills them.
    EXPECT_FALSE(e.standard->empty()) << key;
    EXPECT_FALSE(e.short_->empty()) << key;
  }
}

// Every capability that the package computes is described. The four
// capabilities without an explanation have none; a question may be empty.
TEST(BuiltInDescription, CarriesEveryCapabilityThePackageComputes) {
  const ModelDescription& d = model_description(0);
  const std::set<std::string> unexplained = {"compton_scattering", "harmonic_oscillator_levels", "grover_search",
                                             "wien_peak"};
  // Walks the package and not the description, so a procedure added there without a description
  // fails here.
  for (const ov::Procedure& proc : brellan::get_model().package.procedures) {
    const CapData* cap = d.cap(proc.key);
    ASSERT_NE(cap, nullptr) << proc.key;
    EXPECT_FALSE(cap->purpose.empty()) << proc.key;
    EXPECT_FALSE(cap->eq.empty()) << proc.key;
    EXPECT_FALSE(cap->outputs.empty()) << proc.key;
    EXPECT_FALSE(cap->example.empty()) << proc.key;
    // Compares two truth values, so it fails both ways: when an explanation is missing, and when
    // one appears for a key still listed in unexplained.
    EXPECT_EQ(d.explanation(proc.key) == nullptr, unexplained.count(proc.key) == 1) << proc.key;
  }
}

TEST(BuiltInDescription, RestEnergyAsGiven) {
  const CapData* cap = model_description(0).cap("rest_energy");
  ASSERT_NE(cap, nullptr);
  EXPECT_EQ(cap->name, "Rest energy (mass-energy equivalence)");
  EXPECT_EQ(cap->purpose, "The rest energy E = m c^2 of a mass m, in J, MeV and kWh.");
  // The size is asserted before positions 1 to 3 are read.
  ASSERT_EQ(cap->eq.size(), 4u);
  // The leading space belongs to the run's text and must survive reading.
  EXPECT_EQ(cap->eq[2].text, " = m c");
  EXPECT_EQ(cap->eq[3].style, 1);
  EXPECT_EQ(cap->eq[1].style, 2);
  ASSERT_EQ(cap->outputs.size(), 3u);
  EXPECT_EQ(cap->outputs[1].symbol, "E_MeV");
  EXPECT_EQ(cap->outputs[1].unit, "MeV");
  EXPECT_EQ(cap->outputs[2].unit, "");
  EXPECT_EQ(cap->question, "Rest energy: m = 9.1093837139e-31 kg");
  EXPECT_FALSE(cap->target.has_value());
  ASSERT_EQ(cap->example.count("m"), 1u);
  // The example value is kept as text, so all its digits stay as written.
  EXPECT_EQ(cap->example.at("m").first, "9.1093837139e-31");
  EXPECT_EQ(cap->conditions.front(), ov::Json::string("m > 0"));
  const Explain* e = model_description(0).explanation("rest_energy");
  ASSERT_NE(e, nullptr);
  // The placeholders are still unfilled in the record.
  EXPECT_EQ(e->short_, "The rest energy of mass {in:m} is {out:E}.");
}

TEST(BuiltInDescription, OneRecordForEveryThread) {
  // Taken before the threads start, as the address that each of them has to see.
  const ModelDescription* first = &model_description(0);
  std::vector<const ModelDescription*> seen(4, nullptr);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < seen.size(); ++i) {
    // i is captured by value because the loop goes on changing it. Each thread writes only its own
    // slot, so seen needs no lock.
    threads.emplace_back([&seen, i] { seen[i] = &model_description(0); });
  }
  // The joins must come before seen is read, as they make the threads' writes visible here.
  for (std::thread& t : threads) t.join();
  for (const ModelDescription* d : seen) EXPECT_EQ(d, first);
}

TEST(Titles, FromTheCatalogue) {
  EXPECT_EQ(window_title(), "Tamsel Brellan");
  EXPECT_EQ(app_id(), "tamsel-brellan");
  ASSERT_EQ(models().size(), 1u);
  EXPECT_EQ(models()[0].id, "brellan");
  EXPECT_EQ(model_position("brellan"), 0u);
  // The lookup goes by id and respects case, so the display name does not match.
  EXPECT_EQ(model_position("Brellan"), std::nullopt);
}

// --- The catalogue reader -------------------------------------------------------------

const std::string kCarried =
    R"({"id": "brellan", "display": "Brellan", "field": "F", "summary": "S", "version": "1.0.3",
        "topics": [{"name": "T", "caps": [["k", "Name", "procedure"]]}]})";
// Well formed, so that its id alone keeps it out of the result.
const std::string kOther =
    R"({"id": "other", "display": "Other", "field": "F", "summary": "S", "version": "2",
        "topics": [{"name": "U", "caps": [["x", "X", "procedure"]]}]})";

// Returns the fault's message, or \"(read)\" when the text was accepted, so a faulty text that
// gets through fails the comparison in the caller. Exceptions of other types pass on and fail the
// test.
std::string fault_of(const std::string& text) {
  try {
    read_index(text);
  } catch (const DataFault& e) {
    return e.what();
  }
  return "(read)";
}

TEST(ReadIndex, KeepsOnlyCarriedModelsInOrder) {
  // The other model comes first, so the result cannot be right merely by taking the first entry.
  const std::vector<IndexModel> kept = read_index("[" + kOther + "," + kCarried + "]");
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].id, "brellan");
  ASSERT_EQ(kept[0].topics.size(), 1u);
  EXPECT_EQ(kept[0].topics[0].caps[0].name, "Name");
  EXPECT_TRUE(read_index("[" + kOther + "]").empty()) << "no entry for the carried model is no error";
  // White space after the document is accepted; other text there is a fault, as tested below.
  EXPECT_TRUE(read_index("[]\n\t ").empty());
}

TEST(ReadIndex, SkipsMembersThatAreNotFields) {
  std::string text = kCarried;
  // Position 1 is just after the opening brace, and the inserted text ends with a comma, so the
  // object remains valid JSON.
  text.insert(1, R"("extra": {"anything": [1, {"deep": null}]}, )");
  EXPECT_EQ(read_index("[" + text + "]").size(), 1u);
}

TEST(ReadIndex, FaultsStopWithTheIndexMessage) {
  std::string no_version = kCarried;
  // 19 is the length of the member with its comma. The replace calls here depend on such lengths,
  // so change the literal and the number together.
  no_version.replace(no_version.find(R"("version": "1.0.3",)"), 19, "");
  std::string pair = kCarried;
  pair.replace(pair.find(R"(["k", "Name", "procedure"])"), 26, R"(["k", "Name"])");
  std::string twice = kCarried;
  // Gives the object two \"id\" members; a repeated field is a fault, not an override.
  twice.insert(1, R"("id": "again", )");
  std::string number = kCarried;
  // The search respects case, so it skips the id \"brellan\" and turns the display name into a
  // number.
  number.replace(number.find(R"("Brellan")"), 9, "7");
  const std::vector<std::string> faulty = {
      "[" + no_version + "]",
      "[" + pair + "]",
      "[" + kCarried + "] x",
      "[" + twice + "]",
      "[" + number + "]",
      "[" + kCarried + "," + R"({"id": "other"})" + "]",  // entries of other models are validated too
      "{}",
      "",
  };
  for (const std::string& text : faulty) {
    const std::string fault = fault_of(text);
    // rfind with position 0 can match only at the start, so this tests for the prefix.
    EXPECT_EQ(fault.rfind("the bundled index is valid: ", 0), 0u) << text << " -> " << fault;
    // Some reason has to follow the prefix.
    EXPECT_GT(fault.size(), std::string("the bundled index is valid: ").size());
  }
  EXPECT_NE(fault_of("[" + kCarried + "] x").find("line 2"), std::string::npos)
      << "a syntax fault names its line and column: " << fault_of("[" + kCarried + "] x");
}

// --- The description reader -------------------------------------------------------

const std::string kCap =
    R"({"name": "Rest energy", "kind": "procedure", "purpose": "P",
        "eq": [["E", 0], ["0", 2], [" = m c", 0], ["2", 1]],
        "conditions": ["m > 0"], "outputs": [{"symbol": "E", "meaning": "rest energy", "unit": "J"}],
        "question": "Q", "math": ["g", [["i", "m"]]], "cond_math": [["g", [["i", "m"]]]],
        "example": {"m": ["1", ""]}})";

// Wraps one capability into a whole document. extra follows the closing brace of \"caps\", so it
// has to begin with a comma. The odd values of \"field\", \"summary\" and \"topics\" are
// deliberate: the reader accepts the document in spite of them.
std::string description_with(const std::string& cap, const std::string& extra = "") {
  return R"({"id": "brellan", "dist": "d", "display": "Brellan", "field": 5, "summary": null, "version": "1",
             "topics": 17, "caps": {"rest_energy": )" +
         cap + "}" + extra + "}";
}

TEST(ReadModel, ReadsEveryField) {
  const ModelDescription d =
      read_model(description_with(kCap, R"(, "explain": {"rest_energy": {"standard": "S {in:m}", "short": null}})"));
  EXPECT_EQ(d.id, "brellan");
  EXPECT_EQ(d.dist, "d");
  const CapData* cap = d.cap("rest_energy");
  ASSERT_NE(cap, nullptr);
  EXPECT_EQ(cap->eq.size(), 4u);
  EXPECT_EQ(cap->outputs.at(0).meaning, "rest energy");
  EXPECT_EQ(cap->cond_math.size(), 1u);
  EXPECT_EQ(cap->example.at("m").first, "1");
  const Explain* e = d.explanation("rest_energy");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->standard, "S {in:m}");
  // A null \"short\" is read as absent, like one that is left out.
  EXPECT_FALSE(e->short_.has_value());
}

TEST(ReadModel, OptionalFieldsTakeTheirDefaults) {
  // Covers both ways of giving no value: \"eq\", \"outputs\" and \"example\" are left out, while
  // \"target\" and \"math\" are null.
  const ModelDescription d = read_model(description_with(
      R"({"name": "N", "target": null, "math": null, "cond_math": [null, ["g", []]], "conditions": ["a", 1]})",
      R"(, "explain": {"rest_energy": {"standard": "S"}})"));
  const CapData* cap = d.cap("rest_energy");
  ASSERT_NE(cap, nullptr);
  EXPECT_TRUE(cap->eq.empty());
  EXPECT_TRUE(cap->outputs.empty());
  EXPECT_TRUE(cap->example.empty());
  EXPECT_FALSE(cap->math.has_value());
  EXPECT_FALSE(cap->target.has_value());
  ASSERT_EQ(cap->cond_math.size(), 2u);
  // The null keeps its place in the list, so the second tree still belongs to the second
  // condition.
  EXPECT_FALSE(cap->cond_math[0].has_value());
  EXPECT_TRUE(cap->cond_math[1].has_value());
  // Conditions are kept as JSON values, so the number 1 is accepted beside the text.
  EXPECT_EQ(cap->conditions.at(1).dump(), "1");
  EXPECT_EQ(d.explanation("rest_energy")->short_, std::nullopt);
}

TEST(ReadModel, ALaterDuplicateCapabilityReplacesTheEarlier) {
  // Also shows how little is required: no \"dist\" or \"version\", and only a name in each
  // capability.
  const ModelDescription d = read_model(
      R"({"id": "b", "display": "B", "caps": {"k": {"name": "first"}, "k": {"name": "second"}}})");
  ASSERT_NE(d.cap("k"), nullptr);
  EXPECT_EQ(d.cap("k")->name, "second");
}

TEST(ReadModel, AnyFaultGivesTheEmptyDescription) {
  std::string style_float = kCap;
  // 3.0 is refused although its value is whole: a style has to be written as an integer.
  style_float.replace(style_float.find(R"(["2", 1])"), 8, R"(["2", 3.0])");
  std::string style_large = kCap;
  // 256 is one more than eight bits can hold.
  style_large.replace(style_large.find(R"(["2", 1])"), 8, R"(["2", 256])");
  std::string two_names = kCap;
  // A field repeated within one capability is a fault, unlike a repeated key in \"caps\", where
  // the later entry wins.
  two_names.insert(1, R"("name": "again", )");
  std::string no_display = description_with(kCap);
  // Removes 21 characters, the member with its comma, so the rest is still valid JSON and only the
  // missing field is at fault.
  no_display.replace(no_display.find(R"("display": "Brellan",)"), 21, "");
  const std::vector<std::string> faulty = {
      description_with(style_float),
      description_with(style_large),
      description_with(two_names),
      no_display,
      description_with(R"({"purpose": "no name"})"),
      description_with(kCap) + "x",
      description_with(kCap, R"(, "explain": {"k": {"short": 3}})"),
      "[]",
  };
  for (const std::string& text : faulty) {
    const ModelDescription d = read_model(text);
    // Nothing read before the fault may remain, not even a valid id, and no exception may leave
    // read_model.
    EXPECT_TRUE(d.caps.empty() && d.explain.empty() && d.id.empty() && d.display.empty()) << text;
  }
  // The control case: if the base text itself were faulty, the loop above would pass without
  // testing the edits.
  EXPECT_EQ(read_model(description_with(kCap)).caps.size(), 1u) << "the unchanged text reads";
}

}  // namespace
}  // namespace tamsel
