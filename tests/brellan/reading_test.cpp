// Questions read against procedures of the built-in package.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "brellan/model.h"
#include "engine/ask/cache.h"
#include "engine/ask/capability.h"
#include "engine/ask/index.h"
#include "engine/ask/tokens.h"
#include "engine/base/num.h"
#include "engine/core/pack.h"
#include "tests/brellan/documents.h"

namespace {

using brellan::testing_documents::package;

using Strings = std::vector<std::string>;

// The index is built on the first call and kept for the whole test binary, so the many reads below
// pay for it once. It comes from the same package() that read() matches against, and the two must
// stay paired.
const ov::ask::AskIndex& index() {
  static const ov::ask::AskIndex built = ov::ask::build_ask_index(package());
  return built;
}

// Reads the question against one named procedure alone; nothing here picks the procedure. An
// unknown key fails the test through EXPECT_NE and then yields an empty Reading, so the caller
// goes on without a null dereference and its own expectations may fail as well. ASSERT_NE can't be
// used here, since it returns without a value.
ov::ask::Reading read(std::string_view key, std::string_view question) {
  const ov::Procedure* proc = ov::find_procedure(package(), key);
  EXPECT_NE(proc, nullptr) << key;
  if (proc == nullptr) return {};
  return ov::ask::match_capability(package(), index(), *proc, ov::ask::tokenize_words(question));
}

// Flattens the inputs to "symbol=value" strings in the order the reading holds them, which need
// not be the question's order: the bohr question states n before Z, yet the list is Z, n.
// Comparisons against it are therefore sensitive to order.
Strings inputs_of(const ov::ask::Reading& r) {
  Strings out;
  for (const auto& [symbol, value] : r.inputs) {
    switch (value.kind()) {
      case ov::EngineValue::Kind::Text: out.push_back(symbol + "=" + value.as_text()); break;
      // A float keeps its decimal point, so a stated 3 shows as "n=3.0" where an integer value
      // would show as "n=3". The expected strings thus check the kind of a number as well as its
      // size.
      case ov::EngineValue::Kind::Float: out.push_back(symbol + "=" + ov::float_repr(value.as_float())); break;
      case ov::EngineValue::Kind::Int: out.push_back(symbol + "=" + std::to_string(value.as_int())); break;
      // The dump is compact, so "[0.3, 0.4, 0.5]" in a question is expected as "[0.3,0.4,0.5]".
      case ov::EngineValue::Kind::Json: out.push_back(symbol + "=" + value.as_json().dump()); break;
    }
  }
  return out;
}

TEST(BuiltInReading, AssignmentsAndTarget) {
  const ov::ask::Reading step = read("step_potential", "E = 5 eV, V0 = 3 eV. What is the transmission probability?");
  // A value with a unit stays text, number and unit together, while a pure number becomes a float.
  // The parentheses around Strings{...} are needed because the preprocessor splits macro arguments
  // at commas that only braces enclose.
  EXPECT_EQ(inputs_of(step), (Strings{"E=5 eV", "V0=3 eV"}));
  EXPECT_EQ(step.target, "T");
  // Exact equality works because 3.5 has an exact binary form. The line pins the score itself, so
  // a change to how matches are weighted shows up here even when the inputs and target stay right.
  EXPECT_EQ(step.match_score, 3.5f);
  EXPECT_TRUE(step.complete()) << testing::PrintToString(step.doubts);

  const ov::ask::Reading bohr = read("bohr_energy_level", "What is the energy of level n = 3 of hydrogen with Z = 1?");
  EXPECT_EQ(inputs_of(bohr), (Strings{"Z=1.0", "n=3.0"}));
  EXPECT_TRUE(bohr.needs.empty());
  EXPECT_EQ(bohr.target, "E_eV");
}

TEST(BuiltInReading, ListsAndNeeds) {
  const ov::ask::Reading purity = read("qubit_entropy_purity", "Find the purity of the Bloch vector [0.3, 0.4, 0.5].");
  EXPECT_EQ(inputs_of(purity), Strings{"r=[0.3,0.4,0.5]"});
  EXPECT_EQ(purity.target, "purity");

  // One question goes to two procedures to show that completeness belongs to the pair: the speed
  // is all that lorentz_factor needs, while time_dilation still lacks t0.
  const char* question = "A rocket moves at v = 150000 km/s. What is its Lorentz factor?";
  const ov::ask::Reading lorentz = read("lorentz_factor", question);
  EXPECT_EQ(inputs_of(lorentz), Strings{"v=150000 km/s"});
  EXPECT_EQ(lorentz.target, "gamma");
  EXPECT_TRUE(lorentz.complete()) << testing::PrintToString(lorentz.doubts);
  const ov::ask::Reading dilation = read("time_dilation", question);
  EXPECT_EQ(dilation.needs, Strings{"t0"});
  EXPECT_FALSE(dilation.complete());
}

// The per-rule tables below read questions against one capability of the
// built-in package. A case lists the inputs it must read and whether a doubt
// of the rule's kind may appear.
struct InputsCase {
  const char* key;
  const char* question;
  // Written as inputs_of() prints them and in its order; a missing, extra or reordered entry fails
  // the case.
  Strings inputs;
  // How many stated values end up with no input. Cases that leave it out expect 0, so they also
  // assert that no value was left over.
  std::size_t unread = 0;
};

// Uses EXPECT, so one failing case doesn't hide those after it. The question is printed to tell
// the cases apart, and the doubts are added where the count is wrong because they can explain it.
void check_inputs(const std::vector<InputsCase>& cases) {
  for (const InputsCase& c : cases) {
    const ov::ask::Reading r = read(c.key, c.question);
    EXPECT_EQ(inputs_of(r), c.inputs) << c.question;
    EXPECT_EQ(r.unread, c.unread) << c.question << " " << testing::PrintToString(r.doubts);
  }
}

// Matches a fragment of the doubt's wording. If a message is reworded, cases that expect no doubt
// would pass without testing anything; the tables below each hold at least one case that expects
// the doubt, and that one then fails.
bool has_doubt(const ov::ask::Reading& r, std::string_view part) {
  for (const std::string& d : r.doubts)
    if (d.find(part) != std::string::npos) return true;
  return false;
}

struct DoubtCase {
  const char* key;
  const char* question;
  bool doubts;  // the doubt is expected
};

// Looks only for the doubt that contains the given part. A reading may carry other doubts and
// still pass, so a false case doesn't mean the reading is complete.
void check_doubt(std::string_view part, const std::vector<DoubtCase>& cases) {
  for (const DoubtCase& c : cases) {
    const ov::ask::Reading r = read(c.key, c.question);
    EXPECT_EQ(has_doubt(r, part), c.doubts) << c.question << " " << testing::PrintToString(r.doubts);
  }
}

// The quotient replaces the ratio, so 3/2 m reads as "1.5 m", and a leading minus covers the whole
// of it: -1/2 gives -0.5. In the two cases that aren't ratios, S takes the 1 and the number after
// the slash is left over, hence one unread.
TEST(ReadingRules, RatiosAreOneNumber) {
  check_inputs({
      {"clebsch_gordan", "clebsch-gordan for j1 = 3/2, m1 = 1/2, j2 = 1, m2 = 0, J = 5/2, M = 1/2",
       {"j1=1.5", "m1=0.5", "j2=1.0", "m2=0.0", "J=2.5", "M=0.5"}},
      {"clebsch_gordan", "cg for j1 = 1/2, m1 = -1/2, j2 = 1/2, m2 = 1/2, J = 0, M = 0",
       {"j1=0.5", "m1=-0.5", "j2=0.5", "m2=0.5", "J=0.0", "M=0.0"}},
      {"length_contraction", "How long is a rod of proper length 3/2 m at 0.6 c?", {"L0=1.5 m", "v=0.6 c"}},
      {"radioactive_dating_age", "How old is a sample with 1/4 of the original nuclei remaining, half-life 5730 yr?",
       {"fraction=0.25", "T_half=5730 yr"}},
      // Not a ratio: a spaced "/" and a zero denominator leave two numbers.
      {"lande_g_zeeman", "Lande g for L = 1, S = 1 / 2, J = 1, mJ = 0, B = 1 T",
       {"L=1.0", "S=1.0", "J=1.0", "mJ=0.0", "B=1 T"}, 1},
      {"lande_g_zeeman", "Lande g for L = 1, S = 1/0, J = 1, mJ = 0, B = 1 T",
       {"L=1.0", "S=1.0", "J=1.0", "mJ=0.0", "B=1 T"}, 1},
  });
}

TEST(ReadingRules, NumbersOfNamesAndUnitsAreNoValues) {
  check_inputs({
      // Only the 40 % is stated (its words do not say which input it is).
      {"radioactive_dating_age", "How old is a bone with 40 % of its carbon-14 left (half-life 5730 yr)?",
       {"T_half=5730 yr"}, 1},
      {"radioactive_dating_age", "How old is a bone with 40 % remaining carbon-14 (half-life 5730 yr)?",
       {"fraction=0.4", "T_half=5730 yr"}},
      {"nuclide_decay", "How much Cs-137 is left after 60 yr?", {"nuclide=Cs-137", "t=60 yr"}},
      {"fermi_energy_free_electrons", "Fermi energy of a free electron gas with density 8.5e28 m^-3",
       {"n=8.5e28 m^-3"}},
      {"wigner_3j_symbol", "3j symbol for j1 = 1, m1 = 1, j2 = 1, m2 = -1, J = 0, M = 0",
       {"j1=1.0", "m1=1.0", "j2=1.0", "m2=-1.0", "J=0.0", "M=0.0"}},
      {"larmor_precession", "Larmor precession of a spin-1/2 electron in a field of 1 T after 1e-11 s",
       {"particle=electron", "B=1 T", "t=1e-11 s"}},
      {"bec_critical_temperature", "BEC temperature of rubidium-87 atoms of 1.44e-25 kg at a density of 1e20 m^-3",
       {"n=1e20 m^-3", "m=1.44e-25 kg"}},
      // A following word that is a unit keeps the number; so does a number
      // that follows a spaced "-".
      {"lorentz_factor", "Lorentz factor at 0.5c", {"v=0.5 c"}},
      {"length_contraction", "length contraction of a 2 m rod at 0.5c", {"L0=2 m", "v=0.5 c"}},
      {"wien_peak", "Wien peak of a blackbody - 3000 K", {"T=3000 K"}},
  });
}

// In "m2=1 J=2" the J could be the joule belonging to the 1. The "=" or ":" behind it makes it the
// next symbol instead, so m2 stays a pure 1.0 and J gets 2.0. Where a comma or the end of the
// question follows J, it counts as a unit and raises the doubt.
TEST(ReadingRules, AWordBeforeAnAssignmentIsItsSymbol) {
  check_inputs({
      {"clebsch_gordan", "cg j1=2 m1=-1 j2=1 m2=1 J=2 M=0", {"j1=2.0", "m1=-1.0", "j2=1.0", "m2=1.0", "J=2.0", "M=0.0"}},
      {"clebsch_gordan", "cg j1: 2, m1: -1, j2: 1, m2: 1 J: 2, M: 0",
       {"j1=2.0", "m1=-1.0", "j2=1.0", "m2=1.0", "J=2.0", "M=0.0"}},
      {"lande_g_zeeman", "L = 1, S = 0.5, J = 1.5, mJ = 0.5, B = 1 T", {"L=1.0", "S=0.5", "J=1.5", "mJ=0.5", "B=1 T"}},
  });
  // A unit word that no assignment follows is still a unit.
  check_doubt("is a pure number, but a unit is written after it",
              {
                  {"clebsch_gordan", "cg j1=2 m1=-1 j2=1 m2=1 J=2 M=0", false},
                  {"clebsch_gordan", "cg j1=2 m1=-1 j2=1 J=2 M=0 m2=1 J", true},
                  {"clebsch_gordan", "cg j1=2 m1=-1 j2=1 m2=1 J, J=2 M=0", true},
              });
}

TEST(ReadingRules, APercentageIsReadAsAFraction) {
  const ov::Procedure* dating = ov::find_procedure(package(), "radioactive_dating_age");
  // Must be ASSERT, as the next line dereferences the pointer.
  ASSERT_NE(dating, nullptr);
  // The fraction input's description must not speak of percent, or reading 25 % as 0.25 would
  // contradict it. The check relies on the fraction being the procedure's first input.
  EXPECT_EQ(dating->inputs.front().meaning.find("percent"), std::string::npos);
  // The percent sign divides by 100, with or without a symbol: 60 % gives 0.6. A bare 0.3 stays
  // 0.3.
  check_inputs({
      {"radioactive_dating_age", "How old is a sample with 25 % remaining, half-life 5730 yr?",
       {"fraction=0.25", "T_half=5730 yr"}},
      {"radioactive_dating_age", "age with fraction = 60 % and T_half = 1.3e9 yr", {"fraction=0.6", "T_half=1.3e9 yr"}},
      {"radioactive_dating_age", "age with fraction = 0.3 and T_half = 1.3e9 yr", {"fraction=0.3", "T_half=1.3e9 yr"}},
  });
}

// A value with no symbol is placed by its dimension when just one input has it: 3 s goes to dt and
// 5e8 m to dx. Two speeds of 0.5 c could each be either input, so neither is guessed and both
// count as unread. In the blackbody case the two wavelengths stay unplaced while 5800 K still
// finds T.
TEST(ReadingRules, AValueOfTheOnlyInputOfItsDimension) {
  check_inputs({
      {"lorentz_factor", "How big is the Lorentz factor at 0.7 c?", {"v=0.7 c"}},
      {"thermal_de_broglie_wavelength", "thermal wavelength for 9.11e-31 kg at 300 K", {"m=9.11e-31 kg", "T=300 K"}},
      {"spacetime_interval", "Two events are 3 s and 5e8 m apart. What is the spacetime interval?",
       {"dt=3 s", "dx=5e8 m"}},
      // Two values of one dimension without words stay unplaced.
      {"relativistic_velocity_addition", "A ship at 0.5 c fires a probe forward at 0.5 c. How fast is the probe?",
       {}, 2},
      {"blackbody_band_fraction", "fraction of blackbody radiation between 400 nm and 700 nm at 5800 K", {"T=5800 K"},
       2},
      // Pure numbers still need their words.
      {"moseley_k_alpha", "K-alpha line for 29", {}, 1},
  });
}

// The words near a value may name a result, but the doubt arises only if that result could have
// the value's unit. "Photon energy" can't claim 420 nm, nor "rest energy" 1 g, whereas a threshold
// wavelength can claim 540 nm.
TEST(ReadingRules, OnlyAResultOfTheValuesDimensionClaimsIt) {
  check_doubt("describe a result",
              {
                  {"photon_energy", "What is the photon energy for a wavelength of 420 nm?", false},
                  {"rest_energy", "What is the rest energy of 1 g?", false},
                  {"photoelectric_effect",
                   "A metal with a work function of 2.3 eV has a threshold wavelength of 540 nm. What is the "
                   "maximum kinetic energy?",
                   true},
              });
}

// The same signs appear on both sides of the rule: "/" and "+" raise nothing inside m/s, 1/2, pi+
// or He+, but count as operators in "E/m" and "rest energy + 2 kg".
TEST(ReadingRules, UnitsAndChargesAreNoTellingWords) {
  check_doubt("which this capability does not mention",
              {
                  {"lorentz_factor", "What is the Lorentz factor at 2e8 m/s?", false},
                  {"rest_energy", "What is the rest energy of 5 kg?", false},
                  {"particle_decay_length", "What is the mean decay length of a pi+ with p = 5?", false},
                  {"bohr_energy_level", "What is the energy of the n = 2 level of He+ with Z = 2?", false},
                  {"clebsch_gordan", "What is the clebsch-gordan coefficient for j1 = 1/2, m1 = 1/2, j2 = 1/2, "
                                     "m2 = -1/2, J = 1, M = 0?", false},
                  // An operator in the asked clause still tells.
                  {"lorentz_factor", "What is E/m at 0.5 c?", true},
                  {"rest_energy", "What is the rest energy + 2 kg?", true},
              });
}

// The K of "K-alpha" belongs to the capability's own wording, so it isn't taken for an unknown
// symbol. A bare E is doubted for bohr_energy_level, whose energy result is called E_eV.
TEST(ReadingRules, AWordOfTheCapabilityIsNoSymbol) {
  check_doubt("is written as the symbol",
              {
                  {"de_broglie_wavelength_mv", "What is the de Broglie wavelength of 9.11e-31 kg at 1e6 m/s?", false},
                  {"moseley_k_alpha", "What is the K-alpha energy for Z = 29?", false},
                  {"lorentz_factor", "Find q.", true},
                  {"bohr_energy_level", "What is E for Z = 1 and n = 2?", true},
              });
}

TEST(ReadingRules, UnitVariantsOfOneResult) {
  const struct {
    const char* key;
    const char* question;
    // Empty means that no target may be chosen, which is itself the expected outcome where results
    // tie.
    std::optional<std::string> target;
  } cases[] = {
      {"photon_energy", "What is the photon energy in eV at a wavelength of 420 nm?", "E_eV"},
      {"rest_energy", "What is the rest energy of 1 g?", "E_MeV"},
      {"fermi_energy_free_electrons", "What is the Fermi energy for n = 8.5e28 m^-3?", "E_F_eV"},
      // The tied results are different quantities: none is asked.
      {"relativistic_momentum_energy", "What is the energy of 1 kg at 0.6 c?", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(read(c.key, c.question).target, c.target) << c.question;
}

// The outcome depends on the vocabulary of other capabilities too: "level", "sodium" and
// "particles" pass here, while "photon" and "electrons" raise the doubt.
TEST(ReadingRules, ComplementWordsThatNameNothingHere) {
  check_doubt("which this capability does not name",
              {
                  {"bohr_energy_level", "What is the energy of the n = 3 level for Z = 1?", false},
                  {"fermi_energy_metal", "What is the Fermi energy of sodium, rho = 971 kg/m^3, M = 22.99 g/mol, z = 1?",
                   false},
                  {"invariant_mass", "What is the invariant mass of the particles for E1 = 5, p1 = [0, 0, 4], E2 = 3, "
                                     "p2 = [0, 0, -2]?", false},
                  // A word another capability uses still names a result this one lacks.
                  {"lorentz_factor", "What is the Lorentz factor of the photon at 0.5 c?", true},
                  {"photoelectric_effect", "What is the maximum kinetic energy of the electrons for 300 nm and W = 2 eV?",
                   true},
              });
}

// Both "what's" and "whats" must count as asking. The "it's" case names the same quantity in a
// statement, which shows that the question word matters and not the mere mention.
TEST(ReadingRules, WhatsAsksAsWhatDoes) {
  check_doubt("does not say which quantity it asks for",
              {
                  {"photoelectric_effect", "For 250 nm light and a work function of 4.5 eV, what's the stopping potential?",
                   false},
                  {"photoelectric_effect", "For 250 nm light and a work function of 4.5 eV, whats the stopping potential?",
                   false},
                  {"photoelectric_effect", "For 250 nm light and a work function of 4.5 eV, it's the stopping potential.",
                   true},
              });
  // Missing doubts alone wouldn't prove that the right result was picked, so the target is checked
  // as well, here with the contraction at the start.
  EXPECT_EQ(read("photoelectric_effect", "what's the stopping potential for 250 nm and W = 4.5 eV?").target, "V_stop");
}

// A choice must survive as one word with its underscore, digit or charge sign. "Kaon" matches no
// single choice, so particle is left out rather than guessed, and p is still read.
TEST(ReadingRules, ChoicesWithUnderscores) {
  check_inputs({
      {"particle_decay_length", "mean decay length of a K_S0 with p = 10", {"particle=K_S0", "p=10.0"}},
      {"particle_decay_length", "mean decay length of a K_L0 with p = 10", {"particle=K_L0", "p=10.0"}},
      {"particle_decay_length", "mean decay length of a kaon with p = 10", {"p=10.0"}},
      {"particle_decay_length", "mean decay length of a K+ with p = 10", {"particle=K+", "p=10.0"}},
  });
}

}  // namespace
