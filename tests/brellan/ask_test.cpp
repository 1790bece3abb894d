// The question reader on the built-in package, through the model-bound entry.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "brellan/ask.h"
#include "brellan/model.h"
#include "data/embedded.h"
#include "engine/ask/match.h"
#include "engine/core/pack.h"
#include "engine/core/units.h"
#include "engine/base/json.h"

namespace {

using Strings = std::vector<std::string>;

constexpr const char* kNotAnswered =
    "This documented question is not answered by the package: see the capability's guide for what it computes.";
constexpr const char* kNoMatch =
    "No capability of this model matches these words. Search the capabilities or use one of the documented "
    "examples.";
// The refused documented questions that the template of a SOLVED form of
// their own capability reads too (its checks make the refused value a slot).
// Written exactly as documented, they take their documented refusal.
const std::set<std::string> kRefusalsAlsoReadBySolvedTemplates = {
    "Lorentz factor: v = 1.2 c",
    "Time dilation: t0 = 0 s, v = 0.6 c",
    "Length contraction: L0 = -5 m, v = 0.8 c",
    "Rest energy: m = 0 kg",
    "Relativistic momentum and energy: m = 9.1093837139e-31 kg, v = 1.5 c",
    "Relativistic energy from momentum: m = 1 kg, p = -1 kg*m/s",
    "Speed from relativistic kinetic energy: m = 1 kg, K = -5 J",
    "Aberration of light: theta = 200 deg, v = 0.6 c",
    "Spacetime interval: dt = 0 s, dx = 0 m",
    "Photon energy: lambda = -500 nm",
    "Photoelectric effect: lambda = 700 nm, W = 4.3 eV",
    "Compton scattering: lambda = 71 pm, theta = 270 deg",
    "Coherent state: alpha = -2, n = 3",
    "de Broglie wavelength: V = -5 V, particle = electron",
    "Minimum uncertainty: dx = 0 nm, m = 1 kg",
    "Bohr level: Z = 1, n = 0",
    "Hydrogen transition: Z = 1, n_upper = 2, n_lower = 3",
    "Reduced-mass transition: Z = 1, n_upper = 3, n_lower = 2, M_u = 0",
    "Radial probability: n = 1, l = 1, Z = 1, R = 50 pm",
    "Moseley's law: Z = 1",
    "Landé g factor: L = 1, S = 0.5, J = 2.5, mJ = 0.5, B = 1 T",
    "Particle in a box probability: n = 1, L = 1 nm, x1 = 0.75 nm, x2 = 0.25 nm",
    "Harmonic oscillator: m = 1e-27 kg, omega = -1e14 rad/s, n = 0",
    "Forbidden region probability: n = 100",
    "Finite square well: V0 = -10 eV, a = 0.5 nm, m = 9.1e-31 kg",
    "Potential step: E = -1 eV, V0 = 3 eV",
    "Barrier transmission: E = -1 eV, V0 = 2 eV, a = 0.5 nm, m = 9.1093837139e-31 kg",
    "Field emission: W = 4.5 eV, F = -5e9 V/m",
    "Spin measurement: theta = 200 deg, phi = 0 deg, theta_n = 0 deg, phi_n = 0 deg",
    "Larmor precession: particle = proton, B = -1 T, t = 1 s",
    "Qubit state: a_re = 0, a_im = 0, b_re = 0, b_im = 0",
    "Grover search: n_qubits = 3, M = 4, k = 1",
    "Rabi oscillation: Omega = -1e6 rad/s, Delta = 0 rad/s, t = 1 us",
    "Two-body decay: M = 10, m1 = 6, m2 = 5",
    "Reaction threshold: m_a = 4, m_X = 0, m_Y = 3, m_b = 1",
    "Coulomb barrier: Z1 = 5, A1 = 4, Z2 = 79, A2 = 197, r0 = 1.2 fm",
    "Semi-empirical mass formula: Z = 30, A = 20",
    "Radioactive dating: fraction = 1.5, T_half = 5730 yr",
    "Planck's law: lambda = 500 nm, T = 0 K",
    "Wien's displacement law: T = -5 K",
    "Stefan-Boltzmann: T = 1000 K, emissivity = 1.5, A = 1 m^2",
    "Photon gas: T = 0 K",
    "Band fraction: lam1 = 700 nm, lam2 = 400 nm, T = 5778 K",
    "Fermi-Dirac occupation: E = 5 eV, mu = 5 eV, T = 0 K",
    "Bose-Einstein occupation: E = 0.01 eV, mu = 0.02 eV, T = 300 K",
    "Thermal de Broglie wavelength: m = 1e-26 kg, T = -3 K",
    "Fermi gas chemical potential: n = 1e28 m^-3, T = 1 K, m = 9.1093837139e-31 kg",
    "Fermi energy: n = -1 m^-3",
    "Fermi energy of a metal: rho = 8960 kg/m^3, M = 63.546 g/mol, z = 0",
    "Condensation temperature: n = 0 m^-3, m = 1.443e-25 kg",
    "Einstein solid: theta_E = 300 K, T = -300 K",
    "Debye heat capacity: T = 300 K, theta_D = 0 K",
};

std::string text_of(const ov::Json* value) {
  if (value == nullptr) return "<absent>";
  return value->is_string() ? value->as_string() : "<" + value->dump() + ">";
}

std::string member(const ov::Json& object, std::string_view key) { return text_of(object.find(key)); }

Strings keys_of(const ov::Json& object) {
  Strings out;
  for (const auto& m : object.members()) out.push_back(m.first);
  return out;
}

TEST(BuiltInAsk, LimitsAndEmptyQuestions) {
  EXPECT_EQ(brellan::read_question(std::string(2001, 'a')).dump(),
            R"({"outcome":"INVALID_INPUT","capability":null,"inputs":{},"target":null,)"
            R"("message":"The question is longer than 2000 characters."})");
  for (const std::string& q : {std::string(2000, 'a'), std::string("xyzzy plugh")}) {
    const ov::Json out = brellan::read_question(q);
    EXPECT_EQ(keys_of(out), (Strings{"outcome", "capability", "inputs", "target", "message"})) << q.substr(0, 20);
    EXPECT_EQ(member(out, "outcome"), "UNRECOGNIZED_FORMAT");
    EXPECT_EQ(member(out, "message"), kNoMatch);
  }
  std::string many;
  for (int i = 0; i < 400; ++i) many += "x ";
  const ov::Json tokens = brellan::read_question(many);
  EXPECT_EQ(member(tokens, "outcome"), "INVALID_INPUT");
  EXPECT_EQ(member(tokens, "message"), "The question is too long to read.");
  const ov::Json blank = brellan::read_question("   ");
  EXPECT_EQ(member(blank, "outcome"), "UNRECOGNIZED_FORMAT");
  EXPECT_EQ(member(blank, "message"), "Type a question, e.g. one of the documented examples.");
}

TEST(BuiltInAsk, DocumentedSolvedQuestion) {
  const ov::Json out = brellan::read_question("Velocity addition: u_prime = 0.5 c, v = 0.5 c");
  EXPECT_EQ(keys_of(out), (Strings{"capability", "name", "kind", "inputs", "target", "request", "reading", "outcome",
                                   "message", "answer"}));
  EXPECT_EQ(member(out, "capability"), "relativistic_velocity_addition");
  EXPECT_EQ(member(out, "name"), "Relativistic velocity addition");
  EXPECT_EQ(member(out, "kind"), "procedure");
  EXPECT_EQ(member(out, "reading"), "form");
  EXPECT_EQ(member(out, "target"), "u");
  EXPECT_TRUE(out.find("request")->find("target")->is_null());
  EXPECT_EQ(*out.find("inputs"), *out.find("request")->find("inputs"));
  EXPECT_EQ(member(out, "outcome"), "SOLVED");
  EXPECT_EQ(member(out, "message"), "Relativistic velocity addition.");
  EXPECT_EQ(member(*out.find("answer"), "outcome"), "SOLVED");
}

// A documented question asked with other values reads as the documented one:
// each number of its form is read from the question, a speed written as a
// fraction of c as well, and the answer is the one for those values.
TEST(BuiltInAsk, DocumentedQuestionWithOtherValues) {
  const struct {
    const char *question, *inputs, *answer;
  } cases[] = {
      {"Time dilation: t0 = 1 s, v = 0.8 c", R"({"t0":"1 s","v":"0.8 c"})", "1.66666666667 s"},
      {"Time dilation: t0 = 1 s, v = 0.5 c", R"({"t0":"1 s","v":"0.5 c"})", "1.15470053838 s"},
      {"Lorentz factor: v = 0.8 c", R"({"v":"0.8 c"})", "1.66666666667"},
      {"Length contraction: L0 = 100 m, v = 0.8 c", R"({"L0":"100 m","v":"0.8 c"})", "60.0 m"},
      {"Relativistic momentum and energy: m = 9.1093837139e-31 kg, v = 0.8 c",
       R"({"m":"9.1093837139e-31 kg","v":"0.8 c"})", "0.340665967128 MeV"},
      {"Relativistic Doppler shift: f = 1e14 Hz, v = 0.8 c, motion = receding",
       R"({"f":"1e14 Hz","v":"0.8 c","motion":"receding"})", "33333333333300.0 Hz"},
      {"Aberration of light: theta = 90 deg, v = 0.8 c", R"({"theta":"90 deg","v":"0.8 c"})", "2.4980915448 rad"},
  };
  for (const auto& c : cases) {
    const ov::Json out = brellan::read_question(c.question);
    EXPECT_EQ(member(out, "reading"), "form") << c.question;
    EXPECT_EQ(out.find("inputs")->dump(), c.inputs) << c.question;
    const ov::Json* answer = out.find("answer");
    ASSERT_NE(answer, nullptr) << c.question << " read as " << out.dump().substr(0, 240);
    std::string value = answer->find("value")->dump();
    if (const std::string unit = member(*answer, "unit"); !unit.empty()) value += " " + unit;
    EXPECT_EQ(value, c.answer) << c.question;
  }
}

TEST(BuiltInAsk, DocumentedRefusals) {
  EXPECT_EQ(brellan::read_question("Spacetime interval: dt = 5 s").dump(),
            std::string(R"({"outcome":"NEEDS_INPUT","capability":null,"inputs":{},"target":null,"message":")") +
                kNotAnswered + R"(","reading":"form"})");
  EXPECT_EQ(brellan::read_question("Velocity addition: u_prime = 0.5 c, v = 1.0 c").dump(),
            std::string(R"({"outcome":"INVALID_INPUT","capability":null,"inputs":{},"target":null,"message":")") +
                kNotAnswered + R"(","reading":"form"})");
  const ov::Json zero = brellan::read_question("Spacetime interval: dt = 0 s, dx = 0 m");
  EXPECT_EQ(zero.dump(),
            std::string(R"({"outcome":"INVALID_INPUT","capability":null,"inputs":{},"target":null,"message":")") +
                kNotAnswered + R"(","reading":"form"})");
}

TEST(BuiltInAsk, NegatedQuestionIsNotSolved) {
  const ov::Json out = brellan::read_question("What is the rest energy of 1 g, not 2 g?");
  EXPECT_EQ(member(out, "outcome"), "NEEDS_INPUT");
  const std::string message = member(out, "message");
  const std::string ending =
      "the word 'not' changes the meaning in a way this reader does not read). Check the inputs and solve it from "
      "the form.";
  EXPECT_TRUE(message.ends_with(ending)) << message;
  EXPECT_EQ(out.find("answer"), nullptr);
}

// Every documented question asked as written reads through its template: a
// SOLVED form as itself, a refusal as its documented outcome, also when a
// SOLVED form's template of its own capability reads it too.
TEST(BuiltInAsk, EveryDocumentedQuestionAsWritten) {
  const std::vector<ov::Json>& forms = brellan::get_model().package.forms;
  std::size_t refusals = 0;
  for (const ov::Json& form : forms) {
    const std::string q = member(form, "q");
    const std::string documented = member(form, "outcome");
    const ov::Json out = brellan::read_question(q);
    const std::string read_as = out.dump().substr(0, 240);
    EXPECT_EQ(member(out, "reading"), "form") << q << " read as " << read_as;
    if (documented == "SOLVED") {
      EXPECT_EQ(member(out, "capability"), member(form, "key")) << q << " read as " << read_as;
      EXPECT_EQ(member(out, "outcome"), "SOLVED") << q << " read as " << read_as;
      continue;
    }
    ++refusals;
    EXPECT_EQ(member(out, "outcome"), documented) << q << " read as " << read_as;
    EXPECT_EQ(member(out, "message"), kNotAnswered) << q;
    EXPECT_EQ(out.find("alternatives"), nullptr) << q;
  }
  EXPECT_GE(refusals, kRefusalsAlsoReadBySolvedTemplates.size());
}

// Only a question written exactly as the refused one takes its refusal: a
// value that differs reads through the SOLVED form's template.
TEST(BuiltInAsk, RefusalTakesOnlyItsOwnWording) {
  for (const std::string& q : kRefusalsAlsoReadBySolvedTemplates) {
    const ov::Json out = brellan::read_question(q);
    EXPECT_NE(member(out, "outcome"), "AMBIGUOUS") << q;
    EXPECT_EQ(member(out, "message"), kNotAnswered) << q;
  }
  const struct {
    const char* question;
    const char* outcome;
  } cases[] = {
      {"Rest energy: m = 0 kg", "INVALID_INPUT"},
      {"rest energy: m = 0 kg.", "INVALID_INPUT"},  // the words compare as the template compares them
      {"Rest energy: m = 2 kg", "SOLVED"},
      {"Spacetime interval: dt = 0 s, dx = 0 m", "INVALID_INPUT"},
      {"Spacetime interval: dt = 2 s, dx = 0 m", "SOLVED"},
      {"Bohr level: Z = 1, n = 0", "INVALID_INPUT"},
      {"Bohr level: Z = 1, n = 2", "SOLVED"},
  };
  for (const auto& c : cases) {
    const ov::Json out = brellan::read_question(c.question);
    EXPECT_EQ(member(out, "outcome"), c.outcome) << c.question << " read as " << out.dump().substr(0, 240);
    EXPECT_EQ(member(out, "reading"), "form") << c.question;
  }
  // The same value written otherwise is the SOLVED form's to read; the
  // engine refuses it with its own words.
  const ov::Json written_otherwise = brellan::read_question("Rest energy: m = 0.0 kg");
  EXPECT_EQ(member(written_otherwise, "capability"), "rest_energy");
  EXPECT_NE(member(written_otherwise, "message"), kNotAnswered);
}

TEST(BuiltInAsk, BytesThatAreNotUtf8) {
  for (const std::string& q : {std::string("What is the \xff\xfe rest energy of 1 g?"), std::string("\xc3\x28\x80"),
                              std::string("Lorentz factor: v = 0.6 \xe2\x82 c")}) {
    const ov::Json out = brellan::read_question(q);
    const ov::JsonParse back = ov::parse_json(out.dump());
    ASSERT_TRUE(back.ok()) << out.dump();
    EXPECT_EQ(*back.value, out);
  }
}

TEST(BuiltInAsk, SameOutcomesOnFourThreads) {
  const Strings questions = {"Velocity addition: u_prime = 0.5 c, v = 0.5 c",
                             "What is the rest energy of 1 g?",
                             "A muon moves at 0.99 c. What is its Lorentz factor?",
                             "Spacetime interval: dt = 0 s, dx = 0 m",
                             "What is the rest energy of 1 g, not 2 g?",
                             "xyzzy plugh"};
  Strings expected;
  for (const std::string& q : questions) expected.push_back(brellan::read_question(q).dump());
  std::vector<Strings> seen(4);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < seen.size(); ++t)
    threads.emplace_back([&, t] {
      for (int round = 0; round < 3; ++round)
        for (const std::string& q : questions) seen[t].push_back(brellan::read_question(q).dump());
    });
  for (std::thread& t : threads) t.join();
  for (const Strings& s : seen)
    for (std::size_t i = 0; i < s.size(); ++i) EXPECT_EQ(s[i], expected[i % questions.size()]);
}

// The question vocabulary of the package keeps the rules its reader relies
// on; the package reader passes over entries of other shapes silently, so
// the raw document is checked.
class BuiltInVocabulary : public testing::Test {
 protected:
  void SetUp() override {
    ov::JsonParse parsed = ov::parse_json(ov::data::file("package.json"));
    ASSERT_TRUE(parsed.ok());
    doc = *parsed.value;
  }
  const ov::Json& terms_member(std::string_view key) {
    static const ov::Json none;
    const ov::Json* terms = doc.find("terms");
    const ov::Json* found = terms ? terms->find(key) : nullptr;
    return found ? *found : none;
  }
  const ov::Package& package = brellan::get_model().package;
  ov::Json doc;
};

// Lower-case words as phrase_words reads them, one blank between words.
bool is_phrase(const std::string& text) {
  std::string joined;
  for (const std::string& w : ov::ask::phrase_words(text)) joined += (joined.empty() ? "" : " ") + w;
  return !text.empty() && joined == text;
}

// Lower-case words joined by "_".
bool is_tag(const std::string& text) {
  if (text.empty() || text.front() == '_' || text.back() == '_' || text.find("__") != std::string::npos) return false;
  return std::all_of(text.begin(), text.end(), [](char c) { return (c >= 'a' && c <= 'z') || c == '_'; });
}

bool has_dimension(const ov::Package& package, const std::string& kind) {
  const ov::Kind* k = ov::find_kind(package, kind);
  return k != nullptr && !k->dim.dimensionless();
}

TEST_F(BuiltInVocabulary, LabelsAreKindAndTagPairs) {
  const ov::Json* labels = doc.find("labels");
  ASSERT_NE(labels, nullptr);
  ASSERT_TRUE(labels->is_object());
  for (const auto& [phrase, label] : labels->members()) {
    EXPECT_TRUE(is_phrase(phrase)) << phrase;
    ASSERT_TRUE(label.is_array() && label.items().size() == 2) << phrase;
    ASSERT_TRUE(label.items()[0].is_string() && label.items()[1].is_string()) << phrase;
    EXPECT_NE(ov::find_kind(package, label.items()[0].as_string()), nullptr) << phrase;
    EXPECT_TRUE(is_tag(label.items()[1].as_string())) << phrase;
  }
  for (const char* phrase : {"how fast", "how far"}) EXPECT_TRUE(package.labels.contains(phrase)) << phrase;
}

TEST_F(BuiltInVocabulary, TermsKeepTheirShapes) {
  for (const char* key : {"context", "implied", "refine", "role_default_tags", "sign", "unsupported"})
    EXPECT_TRUE(terms_member(key).is_array()) << key;
  ASSERT_TRUE(terms_member("kind_tags").is_object());
  EXPECT_TRUE(terms_member("unsupported").items().empty());
  Strings refine;
  for (const ov::Json& e : terms_member("refine").items()) refine.push_back(e.is_string() ? e.as_string() : "?");
  EXPECT_NE(std::find(refine.begin(), refine.end(), "climb"), refine.end());
  EXPECT_NE(std::find(refine.begin(), refine.end(), "climbs"), refine.end());
  for (const char* key : {"refine", "sign", "unsupported"})
    for (const ov::Json& e : terms_member(key).items()) EXPECT_TRUE(e.is_string() && is_phrase(e.as_string())) << key;
}

TEST_F(BuiltInVocabulary, TagsKindsAndImpliedValues) {
  std::set<std::string> produced;
  for (const ov::Json& e : terms_member("context").items()) {
    EXPECT_TRUE(is_phrase(member(e, "phrase"))) << e.dump();
    EXPECT_TRUE(is_tag(member(e, "tag"))) << e.dump();
    produced.insert(member(e, "tag"));
  }
  for (const auto& [kind, tag] : terms_member("kind_tags").members()) {
    EXPECT_TRUE(has_dimension(package, kind)) << kind;
    EXPECT_TRUE(tag.is_string() && is_tag(tag.as_string())) << kind;
    produced.insert(text_of(&tag));
  }
  for (const ov::Json& tag : terms_member("role_default_tags").items())
    EXPECT_TRUE(produced.contains(text_of(&tag))) << tag.dump();
  for (const ov::Json& e : terms_member("implied").items()) {
    EXPECT_TRUE(is_phrase(member(e, "phrase"))) << e.dump();
    EXPECT_TRUE(is_tag(member(e, "role"))) << e.dump();
    ASSERT_NE(e.find("value"), nullptr);
    EXPECT_TRUE(e.find("value")->is_number()) << e.dump();
    const ov::Kind* kind = ov::find_kind(package, member(e, "kind"));
    ASSERT_NE(kind, nullptr) << e.dump();
    const auto unit = ov::read_unit(member(e, "unit"));
    ASSERT_TRUE(unit) << e.dump();
    EXPECT_EQ(unit.value().dim, kind->dim) << e.dump();
  }
}

}  // namespace
