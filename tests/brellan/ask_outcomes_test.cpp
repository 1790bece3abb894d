// The whole outcome text of questions read on the built-in package, compared
// with the texts recorded in ask_outcomes.txt: every documented question and
// check question, the worked question of every capability of the model
// description, each worked question reworded so that the free reader reads it,
// and the capability search of every prefix of a few typed queries and of
// every capability name. Making the reader faster must leave every byte alone.
//
// Each case is two lines: "ask <question>" or "search <limit> <query>", then the
// outcome (compact JSON). A question's line keeps only what the reader decides:
// the capability, the inputs, the target, the outcome and its message, and the
// alternatives and the kind of reading when there are any. The engine's answer
// is left out, so a change to a formula leaves this file alone unless it turns
// an answer into a refusal. To record the file again after an intended change:
//   TAMSEL_RECORD_ASK_OUTCOMES=1 build/release/tests/test_brellan --gtest_filter='AskOutcomes.*'
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "brellan/ask.h"
#include "brellan/model.h"
#include "data/embedded.h"
#include "engine/base/json.h"

namespace {

const char* const kOutcomesFile = TAMSEL_SOURCE_DIR "/tests/brellan/ask_outcomes.txt";

struct Query {
  bool search = false;
  std::string text;
  std::size_t limit = 20;  // hits of a search
};

std::string string_member(const ov::Json& object, std::string_view key) {
  const ov::Json* v = object.find(key);
  return v != nullptr && v->is_string() ? v->as_string() : std::string();
}

void add_documented(std::vector<Query>& out) {
  for (const ov::Json& form : brellan::get_model().package.forms) {
    if (const std::string q = string_member(form, "q"); !q.empty()) out.push_back({false, q});
    if (const ov::Json* checks = form.find("checks"))
      for (const ov::Json& check : checks->items())
        if (const std::string q = string_member(check, "q"); !q.empty()) out.push_back({false, q});
  }
}

// "Title: a = 1, b = 2" asked as written and in the free reader's words.
void add_worked(const std::string& worked, const std::string& name, std::vector<Query>& out) {
  out.push_back({false, worked});
  const std::size_t colon = worked.find(':');
  if (colon == std::string::npos) return;
  const std::string values = worked.substr(colon + 1);
  out.push_back({false, "What is the " + name + " for" + values + "?"});
  out.push_back({false, "Given" + values + ", find the " + worked.substr(0, colon) + "."});
  out.push_back({false, name + "?"});
}

void add_description(std::vector<Query>& out, std::vector<std::string>& names) {
  const ov::JsonParse parsed = ov::parse_json(ov::data::file("description.json"));
  ASSERT_TRUE(parsed.ok());
  const ov::Json* caps = parsed.value->find("caps");
  ASSERT_NE(caps, nullptr);
  for (const auto& [key, cap] : caps->members()) {
    const std::string name = string_member(cap, "name");
    names.push_back(name);
    if (const std::string q = string_member(cap, "question"); !q.empty()) add_worked(q, name, out);
  }
}

void add_free(std::vector<Query>& out) {
  for (const char* q : {"What is the rest energy of 1 g?", "What is the rest energy of 1 g, not 2 g?",
                        "A muon moves at 0.99 c. What is its Lorentz factor?",
                        "A proton moves at 0.8 c. What is its relativistic kinetic energy?",
                        "An electron is accelerated through 150 V. What is its de Broglie wavelength?",
                        "What wavelength does a photon of 2 eV have?",
                        "Energy of the hydrogen level n = 3", "How much energy? 5 eV and 3 nm and 2 kg",
                        "A particle of mass 2 kg has momentum p = 3 kg*m/s and energy E = 4 J.",
                        "What is the half-life if 25% of the carbon remains after 11460 years?",
                        "xyzzy plugh", "   "})
    out.push_back({false, q});
  std::string many;
  const char* words[] = {"relativistic", "photon", "momentum", "wavelength", "tunnelling", "entropy"};
  for (int i = 0; many.size() < 1960; ++i) many += std::string(words[i % 6]) + " energy of " + std::to_string(i) + ".5 kg ";
  out.push_back({false, many + "What is the relativistic energy?"});
}

void add_searches(const std::vector<std::string>& names, std::vector<Query>& out) {
  for (const char* typed : {"relativistic energy", "lorentz factor ", "photon-energy", "fermi enrgy", "the spin of",
                            "wavelenght", "Bohr"})
    for (std::size_t n = 1; n <= std::string_view(typed).size(); ++n) out.push_back({true, std::string(typed, n)});
  for (const std::string& name : names) out.push_back({true, name, 5});
}

std::vector<Query> all_cases() {
  std::vector<Query> out;
  std::vector<std::string> names;
  add_documented(out);
  add_description(out, names);
  add_free(out);
  add_searches(names, out);
  return out;
}

// The members of an ask outcome that the reader decides, in this order.
std::string decided(const ov::Json& outcome) {
  std::vector<ov::Json::Member> kept;
  for (const char* key : {"capability", "inputs", "target", "outcome", "message", "alternatives", "reading"})
    if (const ov::Json* v = outcome.find(key)) kept.emplace_back(key, *v);
  return ov::Json::object(std::move(kept)).dump();
}

std::pair<std::string, std::string> asked(const Query& c) {
  if (c.search)
    return {"search " + std::to_string(c.limit) + " " + c.text, brellan::capability_search(c.text, c.limit)};
  return {"ask " + c.text, decided(brellan::read_question(c.text))};
}

TEST(AskOutcomes, EveryRecordedQuestionReadsAsRecorded) {
  const std::vector<Query> cases = all_cases();
  ASSERT_GT(cases.size(), 300u);
  if (std::getenv("TAMSEL_RECORD_ASK_OUTCOMES")) {
    std::ofstream out(kOutcomesFile, std::ios::binary);
    for (const Query& c : cases) {
      const auto [line, outcome] = asked(c);
      out << line << '\n' << outcome << '\n';
    }
    GTEST_SKIP() << "recorded " << cases.size() << " outcomes";
  }
  std::ifstream in(kOutcomesFile, std::ios::binary);
  ASSERT_TRUE(in) << kOutcomesFile;
  std::string line, outcome;
  std::size_t compared = 0;
  while (std::getline(in, line) && std::getline(in, outcome)) {
    Query c{line.starts_with("search "), line.substr(4)};
    if (c.search) {
      const std::size_t blank = line.find(' ', 7);
      c.limit = std::stoul(line.substr(7, blank - 7));
      c.text = line.substr(blank + 1);
    }
    const std::string now = asked(c).second;
    EXPECT_EQ(now, outcome) << line;
    ++compared;
  }
  // Questions added to the package after the recording are not in the file.
  EXPECT_GE(cases.size(), compared);
  EXPECT_GT(compared, 300u);
}

}  // namespace
