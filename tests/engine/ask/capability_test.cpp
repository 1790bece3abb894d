// The judging steps of a capability match (the asked quantity, the telling
// words) and whole matches.
#include "engine/ask/capability.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ask/quantity.h"
#include "engine/ask/telling.h"
#include "tests/engine/ask/reading_fixture.h"

namespace ov::ask {
namespace {

using fixture::choice_input;
using fixture::describe;
using fixture::input;
using fixture::output;
using fixture::package_of;
using fixture::procedure;
using fixture::StepRun;
using Strings = std::vector<std::string>;

// Mass and speed are both required, and there are two results. KE is the primary one, while p
// gives the tests a second result that a question can ask for.
Procedure kinetic_energy() {
  Procedure p = procedure("kinetic_energy", "Kinetic energy", "mechanics", "",
                          {input("m", "mass", "number", true, "mass of the moving object"),
                           input("v", "speed", "number", true, "speed of the object")});
  p.outputs = {output("KE", "kinetic energy of the object"), output("p", "momentum of the object")};
  p.primary = "KE";
  return p;
}

// Drops the last output, p, so that KE is the only result left to ask for.
Procedure kinetic_energy_only() {
  Procedure p = kinetic_energy();
  p.outputs.pop_back();
  return p;
}

TEST(AskedQuantity, TargetScoreAndDoubts) {
  // A target and doubts can come together: "Is the energy conserved?" still picks KE with 1.5 but
  // adds two doubts. "Find v." names only an input's symbol, so it gets no target and a score of
  // 0.
  const struct {
    Procedure procedure;
    const char* question;
    std::optional<std::string> target;
    float score;
    Strings doubts;
  } cases[] = {
      // "ball" is a word no capability of the package uses: it names nothing
      // this one could give.
      {kinetic_energy(), "What is the kinetic energy of the ball?", "KE", 3.5f, {}},
      {kinetic_energy(), "What is the kinetic energy of a 3 kg ball?", "KE", 3.5f, {}},
      {kinetic_energy(), "What is the momentum of the object?", "p", 2.0f, {}},
      {kinetic_energy(), "Find v.", std::nullopt, 0.0f,
       {"the question does not name a result this capability gives",
        "the asked quantity is written as the symbol 'v'"}},
      {kinetic_energy(), "Is the energy conserved?", "KE", 1.5f,
       {"the result is the 'kinetic' one, which the question does not say",
        "the question does not say which quantity it asks for"}},
      {kinetic_energy_only(), "What is the moving mass object?", "KE", 1.5f + 1.0f,
       {"the result is the 'kinetic' one, which the question does not say", "the asked quantity is the input m",
        "the asked 'moving' is not a word of this capability"}},
  };
  for (const auto& c : cases) {
    StepRun run(package_of({c.procedure}), c.question);
    // Both steps work on one state. The doubts are compared as an ordered list, so the order in
    // which they are added is part of the expectation.
    run.run(read_target, score_asked_words);
    EXPECT_EQ(run.state.reading.target, c.target) << c.question;
    // Exact comparison works because the expected scores are multiples of 0.5, which a float holds
    // without rounding.
    EXPECT_EQ(run.state.reading.match_score, c.score) << c.question;
    EXPECT_EQ(run.state.reading.doubts, c.doubts) << c.question;
  }
}

TEST(AskedQuantity, HyphenatedWordsAndUnsaidResultWords) {
  Procedure rest = procedure("rest", "Rest energy");
  rest.outputs = {output("E0", "rest energy")};
  // Runs the same two steps on a package that holds just this procedure, so no other capability
  // can make a word known.
  const auto doubts = [](const Procedure& p, const char* question) {
    StepRun run(package_of({p}), question);
    return run.run(read_target, score_asked_words).state.reading.doubts;
  };
  const Strings not_ours = {"the result is the 'rest' one, which the question does not say",
                            "the asked 'mass-energy' is not a word of this capability"};
  EXPECT_EQ(doubts(rest, "What is the mass-energy?"), not_ours);
  // Once both halves of "mass-energy" are keywords, the hyphenated word counts as known. The
  // unsaid "rest" is a separate doubt and stays.
  rest.keywords = {"mass", "energy"};
  EXPECT_EQ(doubts(rest, "What is the mass-energy?"), Strings{not_ours.front()});

  Procedure barrier = procedure("barrier", "Barrier");
  barrier.outputs = {output("T", "transmission probability")};
  EXPECT_EQ(doubts(barrier, "What is the probability?"),
            Strings{"the result is the 'transmission' one, which the question does not say"});
  EXPECT_EQ(doubts(barrier, "What is the transmission probability?"), Strings{});
  // "of", "at" and "number" are passed over although the question does not say them, and "upper"
  // is said, so "level" is the first word to report.
  EXPECT_EQ(first_unsaid_word(Strings{"of", "at", "number", "upper", "level"}, WordSet{"upper"}), "level");
}

// Judges the capability named by `key` against the whole package and runs the telling-words step
// alone, so no doubts from other steps mix in.
Strings telling_doubts(const Package& package, const char* key, const char* question) {
  StepRun run(package, question, key);
  return run.run(check_telling_words).state.reading.doubts;
}

TEST(TellingWords, WordsThisCapabilityNeverUses) {
  Procedure other = procedure("momentum", "Momentum");
  other.keywords = {"ke", "rare"};
  std::vector<Procedure> procs = {kinetic_energy(), other};
  // Sixteen holders put "common" just over the limit of 15, so the word no longer tells
  // capabilities apart. "rare" has a single holder and does.
  for (int i = 0; i < 16; ++i) {
    Procedure p = procedure("common_" + std::to_string(i), "Common " + std::to_string(i));
    p.keywords = {"common"};
    procs.push_back(p);
  }
  const Package package = package_of(procs);
  // The doubt quotes the word in lower case, so "KE" in the question is reported as 'ke'. The
  // output symbol KE does not count as a mention of it.
  const auto mentions = [](const char* w) {
    return Strings{std::string("the question asks about '") + w + "', which this capability does not mention"};
  };
  const struct {
    const char* question;
    Strings doubts;
  } cases[] = {
      {"What is the KE of the ball?", mentions("ke")},
      {"The XQ is 5. What is the speed?", {}},  // a capitals word no capability uses
      {"What is the XQ?", mentions("xq")},        // but in the asked clause it tells
      {"What is E/m?", mentions("/")},
      {"What is the ratio of the two masses?", mentions("ratio")},
      {"What is the common speed?", {}},          // held by more than 15 capabilities
      {"What is the rare speed?", mentions("rare")},
      {"What is the kinetic energy?", {}},
      {"What is the speed at 3 m/s?", {}},  // the "/" of a unit after a number
      {"What is the speed of 3/4 c?", {}},   // the "/" of a ratio
      {"What is the mass of a He+ ion?", {}},  // the charge of a word
  };
  for (const auto& c : cases) EXPECT_EQ(telling_doubts(package, "kinetic_energy", c.question), c.doubts) << c.question;
  // Capitals outside ASCII and a trailing digit are accepted, while one lower-case letter is
  // enough to refuse "Ke".
  EXPECT_TRUE(is_capitals_word(tokenize_words("ÉNERGIE2")[0]));
  EXPECT_FALSE(is_capitals_word(tokenize_words("Ke")[0]));
  // A hyphenated word is split and repeats are dropped, so "Energy" and "energy-level" give energy
  // and level. The other words of the name, "set" and "eV" among them, are left out.
  EXPECT_EQ(name_word_set("Energy of the energy-level set, in eV"), (Strings{"energy", "level"}));
}

TEST(TellingWords, RelativesWithTheSameInputs) {
  const auto photon = [](const char* key, const char* name) {
    return procedure(key, name, "", "", {input("E", "energy", "number", true, "photon energy")});
  };
  // All three take the same input E, so only their names can separate them. "wavelength" and
  // "frequency" each have a word of their own, whereas both words of "photon energy" also occur in
  // the other names.
  const Package package = package_of({photon("wavelength", "photon wavelength from energy"),
                                      photon("frequency", "photon frequency from energy"),
                                      photon("plain", "photon energy")});
  const char* question = "A photon has an energy of 2 eV.";
  EXPECT_EQ(telling_doubts(package, "wavelength", question),
            Strings{"the question does not say 'wavelength', which tells this capability from photon frequency "
                    "from energy"});
  EXPECT_EQ(telling_doubts(package, "wavelength", "What wavelength has a photon of 2 eV?"), Strings{});
  // With no word of its own to miss, this capability gets no doubt from the same question.
  EXPECT_EQ(telling_doubts(package, "plain", question), Strings{});
}

// Writes each input as symbol=Type:value, so a wrong value type fails the comparison as well as a
// wrong value.
Strings inputs_of(const Reading& r) {
  Strings out;
  for (const auto& [symbol, value] : r.inputs) out.push_back(symbol + "=" + describe(value));
  return out;
}

TEST(CapabilityMatch, AQuestionThatStatesNothing) {
  const Package package = package_of({kinetic_energy()});
  const AskIndex index = build_ask_index(package);
  const Reading r = match_capability(package, index, package.procedures[0], tokenize_words("Is it raining?"));
  EXPECT_EQ(r.key, "kinetic_energy");
  EXPECT_TRUE(r.inputs.empty());
  // Both inputs are required and neither was given, so both are listed as needed, in the order the
  // procedure declares them.
  EXPECT_EQ(r.needs, (Strings{"m", "v"}));
  EXPECT_EQ(r.doubts, (Strings{"the question does not name a result this capability gives",
                               "the question does not say which quantity it asks for"}));
  EXPECT_EQ(r.match_score, 0.0f);
  EXPECT_FALSE(r.complete());
  // An empty token list is valid input: it gives a reading that still needs both inputs.
  EXPECT_TRUE(match_capability(package, index, package.procedures[0], {}).needs.size() == 2);
}

TEST(CapabilityMatch, ValuesInputsAndOptionalInputs) {
  Procedure p = kinetic_energy();
  // The two added inputs are optional, so leaving them out must not put them in `needs`.
  p.inputs.push_back(input("c", "ratio", "number", false, "drag coefficient"));
  p.inputs.push_back(choice_input("model", {"linear", "quadratic"}, false, "drag model"));
  const Package package = package_of({p});
  const AskIndex index = build_ask_index(package);
  const auto read = [&](const char* q) { return match_capability(package, index, package.procedures[0], tokenize_words(q)); };

  const Reading twice = read("v = 3 m/s, v = 4 m/s and 5 m/s. What is the kinetic energy of the object?");
  // The later of the two values for v is kept and the repetition becomes a doubt. One value is
  // left over as unread, and only the required m is still needed.
  EXPECT_EQ(inputs_of(twice), Strings{"v=Text:4 m/s"});
  EXPECT_EQ(twice.doubts, Strings{"v is given twice"});
  EXPECT_EQ(twice.unread, 1u);
  EXPECT_EQ(twice.needs, Strings{"m"});

  const Reading full = read("v = 4 m/s, m = 3 kg. What is the kinetic energy of the object with drag?");
  // Inputs come in the order of the procedure, m before v, although the question gives v first.
  EXPECT_EQ(inputs_of(full), (Strings{"m=Text:3 kg", "v=Text:4 m/s"}));
  // The word "drag" points at c without giving a value. That raises a doubt even though c may be
  // left out.
  EXPECT_EQ(full.doubts, Strings{"the question mentions 'drag' of the optional input c, which is not read"});
  EXPECT_EQ(full.target, "KE");
  EXPECT_EQ(full.match_score, 4.5f);

  const Reading complete = read("A 3 kg object moves at 4 m/s, linear model. What is the kinetic energy of the object?");
  // No symbol is written in this question: 3 kg still goes to m, 4 m/s to v, and "linear" selects
  // the choice for model.
  EXPECT_EQ(inputs_of(complete), (Strings{"m=Text:3 kg", "v=Text:4 m/s", "model=Text:linear"}));
  // Complete although c has no value, since c is optional and this question does not mention it.
  // The doubts are printed if the check fails.
  EXPECT_TRUE(complete.complete()) << testing::PrintToString(complete.doubts);
}

}  // namespace
}  // namespace ov::ask
