/*
 * Follows a search from the raw query to the JSON list of hits. Most tests share one fixture
 * package: terms_text shows which index words a query turns into and at what weight, and hit_keys
 * shows which capabilities come out, in rank order. Tests that need two nearly equal capabilities,
 * or a relation and a procedure under one key, build their own small package. The helpers for
 * scores, snippets and capability references are also checked directly.
 */
#include "engine/ask/search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <limits>
#include <string>
#include <vector>

#include "engine/ask/cache.h"
#include "engine/ask/refs.h"
#include "engine/base/unicode.h"
#include "engine/core/pack.h"
#include "tests/engine/ask/package_fixture.h"

namespace ov::ask {
namespace {

using fixture::procedure;
using Strings = std::vector<std::string>;

// Lives until the process ends: it goes through the ask-index cache.
const Package& search_package() {
  // Built once, on the first call, and never deleted. Each caller therefore gets the same object
  // at the same address, and no destructor runs at exit while something may still refer to it.
  static const Package* const package = [] {
    auto* p = new Package;
    p->model = "search fixture";
    p->procedures = {
        procedure("grover_search", "Success probability of Grover's search", "quantum_gates",
                  "Amplitude amplification over the marked items"),
        procedure("grover_search_steps", "Grover search", "quantum_gates", "Optimal number of iterations"),
        procedure("kinetic_energy", "Kinetic energy", "mechanics", "Half the mass times the speed squared"),
        procedure("rest_energy", "Rest energy", "special_relativity", "Mass times c squared"),
        procedure("theta_angle", "Scattering theta", "", "Angle of the scattered photon"),
        procedure("thermal_wavelength", "Thermal wavelength", "statistical_physics", "Thermal de Broglie wavelength"),
        procedure("half_life", "Half-life of a nuclide", "nuclear", "Time until half of the nuclei decayed"),
        procedure("x_ray", "X-ray wavelength", "photons", "Wavelength of the X-ray line"),
    };
    // Position 2 is kinetic_energy, so these two lines depend on the order of the list above. The
    // keyword gives "ener" a second completion besides "energy", and the template supplies the
    // snippet expected for that capability.
    p->procedures[2].keywords = {"energyflux"};
    p->procedures[2].templates = {"What is the kinetic energy of a {m} kg body moving at {v} m/s?"};
    return p;
  }();
  return *package;
}

const AskIndex& search_fixture_index() { return *ask_index_for(search_package()); }

Json parsed(const std::string& text) {
  JsonParse p = parse_json(text);
  // EXPECT is used because ASSERT cannot return from a function with a result. The test goes on
  // with an empty array after bad JSON, so callers that read a hit by position need one to be
  // there.
  EXPECT_TRUE(p.ok()) << text;
  return p.ok() ? *p.value : Json::array({});
}

// The default limit is above the eight procedures of the fixture, so it cuts nothing off.
Strings hit_keys(std::string_view query, std::size_t limit = 20) {
  Strings out;
  const Json hits = parsed(capability_search(search_package(), query, limit));
  for (const Json& hit : hits.items())
    out.push_back(hit.find("key")->as_string());
  return out;
}

// Every alternative of every term as "word weight".
std::vector<Strings> terms_text(std::string_view query) {
  std::vector<Strings> out;
  for (const QueryTerm& t : search_terms(search_fixture_index(), query)) {
    Strings alts;
    for (const auto& [word, weight] : t.alternatives) {
      char buf[32];
      // Without a precision, to_chars writes the shortest text that reads back as the same float,
      // so 0.85f becomes "0.85" and 1.0f becomes "1". It adds no terminating zero, hence the end
      // pointer.
      const auto end = std::to_chars(buf, buf + sizeof buf, weight).ptr;
      alts.push_back(word + " " + std::string(buf, end));
    }
    out.push_back(alts);
  }
  return out;
}

// The blank after "the" matters: it marks the word as finished, and a finished "the" yields no
// term. Without the blank the same word does find hits, as the next test shows.
TEST(CapabilitySearch, QueriesThatFindNothing) {
  for (const char* q : {"", "   ", "zzzz qqqq", "the ", "of the "})
    EXPECT_EQ(capability_search(search_package(), q, 10), "[]") << q;
  EXPECT_EQ(capability_search(search_package(), "energy", 0), "[]");
}

TEST(CapabilitySearch, UnfinishedLastWord) {
  Strings the = hit_keys("the");
  // Sorted because only the set of keys is being tested here, not their ranking.
  std::sort(the.begin(), the.end());
  EXPECT_EQ(the, (Strings{"thermal_wavelength", "theta_angle"}));
  // A last word with no blank after it may still be being typed, so its completions weigh 0.85.
  // Once a blank follows, they drop to 0.7. "ener" itself is not an index word and gets no entry
  // of weight 1.
  EXPECT_EQ(terms_text("ener"), (std::vector<Strings>{{"energy 0.85", "energyflux 0.85"}}));
  EXPECT_EQ(terms_text("ener "), (std::vector<Strings>{{"energy 0.7", "energyflux 0.7"}}));
  // The last character decides, not the last token.
  EXPECT_EQ(terms_text("energy 5"), (std::vector<Strings>{{"energy 1", "energyflux 0.85"}}));
  EXPECT_EQ(terms_text("energy 5 "), (std::vector<Strings>{{"energy 1", "energyflux 0.7"}}));
  // The 5 gives no term of its own, yet the query does not end in a blank, so "the" still counts
  // as unfinished and is completed.
  EXPECT_EQ(terms_text("the 5"), (std::vector<Strings>{{"thermal 0.85", "theta 0.85"}}));
  EXPECT_TRUE(terms_text("the 5 ").empty());
}

TEST(CapabilitySearch, HyphenatedWordsGiveTheirParts) {
  // The whole word comes first, then a term for each part. "half" also reaches "half-life" as a
  // completion at 0.7, and "life" reaches "line", one letter away, at 0.65.
  EXPECT_EQ(terms_text("half-life "),
            (std::vector<Strings>{{"half-life 1"}, {"half 1", "half-life 0.7"}, {"life 1", "line 0.65"}}));
  EXPECT_EQ(terms_text("x-ray "), (std::vector<Strings>{{"x-ray 1"}, {"ray 1"}}));
  EXPECT_EQ(hit_keys("half-life", 1), Strings{"half_life"});
}

TEST(CapabilitySearch, OnlyTheFirstTwelveWordsCount) {
  const std::string eleven = "aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj kkkk ";
  // The made-up words match nothing but still take up places. "nuclide" is the twelfth word here
  // and counts; below, "llll" pushes it to thirteenth and it is ignored.
  EXPECT_EQ(hit_keys(eleven + "nuclide"), Strings{"half_life"});
  EXPECT_EQ(hit_keys(eleven + "llll nuclide mmmm nnnn oooo pppp qqqq rrrr ssss"), Strings{});
}

TEST(CapabilitySearch, KeyAndNameBonuses) {
  // Two capabilities alike in every word the query reaches; only the key of
  // the first equals the query, while both names hold it.
  Package p;
  p.procedures = {procedure("grover_search_x", "Grover search"), procedure("grover_search", "Grover search")};
  const AskIndex index = build_ask_index(p);
  // The capitals, the trailing blank and the blank in place of the underscore do not keep the
  // query from equalling the key.
  const Json hits = parsed(search_index(index, "Grover Search ", 5));
  ASSERT_EQ(hits.items().size(), 2u);
  EXPECT_EQ(hits.items()[0].find("key")->as_string(), "grover_search");
  const double key = *hits.items()[0].find("score")->to_double();
  const double name = *hits.items()[1].find("score")->to_double();
  // Scores are written with three decimals, so each can be off by 0.0005 and their difference by
  // 0.001. The tolerance leaves a little room beyond that.
  EXPECT_NEAR(key - name, 7.0, 0.002);
  // A query of fewer than 3 characters gets no name bonus.
  EXPECT_EQ(parsed(search_index(index, "gr", 5)).items()[0].find("score")->dump(),
            parsed(search_index(index, "gr", 5)).items()[1].find("score")->dump());
  // In the shared package the name of grover_search_steps equals the query as well, but the
  // capability whose key equals it still ranks first.
  EXPECT_EQ(hit_keys("grover search", 1), Strings{"grover_search"});
}

TEST(CapabilitySearch, HitsAndTheirMembers) {
  const Json hits = parsed(capability_search(search_package(), "kinetic energy", 5));
  ASSERT_GE(hits.items().size(), 2u);
  for (const Json& hit : hits.items()) {
    Strings names;
    for (const auto& [name, value] : hit.members()) names.push_back(name);
    // Compared as a list, so the order of the members is fixed along with their names.
    EXPECT_EQ(names, (Strings{"key", "name", "kind", "topic", "score", "snippet"}));
  }
  const Json& first = hits.items()[0];
  EXPECT_EQ(first.find("key")->as_string(), "kinetic_energy");
  EXPECT_EQ(first.find("kind")->as_string(), "procedure");
  EXPECT_EQ(first.find("topic")->as_string(), "mechanics");
  // The first snippet text holding a matched word.
  EXPECT_EQ(first.find("snippet")->as_string(), "What is the kinetic energy of a {m} kg body moving at {v} m/s?");
  const Json& second = hits.items()[1];
  EXPECT_EQ(second.find("key")->as_string(), "rest_energy");
  // Neither "kinetic" nor "energy" occurs in this text. It is what a hit shows when no snippet
  // text holds a matched word.
  EXPECT_EQ(second.find("snippet")->as_string(), "Mass times c squared");
  EXPECT_EQ(hit_keys("energy", 1), Strings{"kinetic_energy"});
  // The fixture gives theta_angle an empty topic, which is written as "other".
  EXPECT_EQ(parsed(capability_search(search_package(), "scattering", 1)).items()[0].find("topic")->as_string(), "other");
}

TEST(CapabilitySearch, ScoreWriter) {
  EXPECT_EQ(score_json(7.0f).dump(), "7.0");
  EXPECT_EQ(score_json(2.0004f).dump(), "2.0");
  EXPECT_EQ(score_json(2.0625f).dump(), "2.063");  // 2062.5 rounds away from zero
  EXPECT_EQ(score_json(12.3456f).dump(), "12.346");
  // JSON has no number for infinity or NaN, so both become null.
  EXPECT_TRUE(score_json(std::numeric_limits<float>::infinity()).is_null());
  EXPECT_TRUE(score_json(std::numeric_limits<float>::quiet_NaN()).is_null());
}

TEST(CapabilitySearch, SnippetsCountCharacters) {
  std::string long_text;
  for (int i = 0; i < 200; ++i) long_text += "\u00e9";
  const std::string cut = snippet_text(long_text);
  // Each é takes two bytes in UTF-8, so the 320 bytes kept are 160 characters, and the ellipsis,
  // three bytes long, is the 161st. A text of exactly 160 characters comes back unchanged.
  EXPECT_EQ(uni::count_chars(cut), 161u);
  EXPECT_EQ(cut.substr(cut.size() - 3), "\u2026");
  EXPECT_EQ(cut.substr(0, cut.size() - 3), long_text.substr(0, 320));
  const std::string exact = long_text.substr(0, 320);
  EXPECT_EQ(snippet_text(exact), exact);
  EXPECT_EQ(snippet_text(""), "");
}

TEST(CapabilitySearch, InvalidTextReadsAsReplacementCharacters) {
  // The bytes ff and fe never occur in valid UTF-8. The blank after them also ends the hex escape,
  // which would otherwise run on into the "e" of "energy".
  const std::string out = capability_search(search_package(), "kinetic \xff\xfe energy", 3);
  EXPECT_TRUE(uni::valid_utf8(out));
  EXPECT_EQ(hit_keys("kinetic \xff\xfe energy", 1), Strings{"kinetic_energy"});
}

TEST(CapabilityRefs, NamesByKey) {
  Package p;
  p.procedures = {procedure("lorentz_factor", "Lorentz factor"), procedure("twin", "Twin procedure")};
  p.relations = {fixture::relation("twin", "Twin formula")};
  // Keys are answered one by one in the given order: the repeated key appears twice, and the
  // unknown one stays in the list with an empty name.
  const Strings keys = {"lorentz_factor", "nope", "lorentz_factor"};
  EXPECT_EQ(Json::array(capability_refs(p, keys)).dump(),
            R"([{"capability":"lorentz_factor","name":"Lorentz factor"},{"capability":"nope","name":""},)"
            R"({"capability":"lorentz_factor","name":"Lorentz factor"}])");
  EXPECT_TRUE(capability_refs(p, Strings{}).empty());
  // "twin" is the key of both a relation and a procedure, and the relation wins. Keys are matched
  // with their case, so "Twin" finds nothing.
  EXPECT_EQ(capability_name_kind(p, "twin"), (std::pair<std::string, std::string>{"Twin formula", "formula"}));
  EXPECT_EQ(capability_name_kind(p, "lorentz_factor"),
            (std::pair<std::string, std::string>{"Lorentz factor", "procedure"}));
  EXPECT_EQ(capability_name_kind(p, "Twin"), (std::pair<std::string, std::string>{"", ""}));
}

}  // namespace
}  // namespace ov::ask
