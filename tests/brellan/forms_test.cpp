// Model-wide checks of what every capability of the package shows a user:
// its documented questions read as templates, its structured example follows
// the worked example, and a request missing an input quotes that example.
// The topic files add what is particular to their own capabilities.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "brellan/model.h"
#include "data/embedded.h"
#include "engine/ask/forms.h"
#include "engine/ask/tokens.h"
#include "engine/base/json.h"
#include "engine/base/num.h"
#include "engine/core/pack.h"
#include "tests/brellan/solve_cases.h"
#include "tests/brellan/documents.h"

namespace {

using brellan::testing_documents::package;
using brellan::testing_documents::description;

using namespace brellan::testing_cases;

TEST_P(Fails, WithItsMessage) {
  const Failing& c = GetParam();
  ov::Json a = solve(c.request);
  EXPECT_EQ(outcome(a), c.outcome) << a.dump();
  EXPECT_EQ(message(a), c.message) << c.request;
}

// The inputs of a form that one of its checks gives another value.
std::set<std::string> changed_by_checks(const ov::Json& form) {
  std::set<std::string> changed;
  for (const ov::Json& check : form.find("checks")->items())
    for (const auto& [symbol, value] : check.find("inputs")->members())
      if (value.dump() != form.find("inputs")->find(symbol)->dump()) changed.insert(symbol);
  return changed;
}

// Documented questions that keep an input fixed although one of their checks
// changes it: its value is written more than once in the question, or is a
// word or a list, so the template cannot tell where it stands.
const std::set<std::string> kChangedButFixed = {
    "Stefan-Boltzmann: T = 1000 K, emissivity = 1, A = 1 m^2",
    "Fermi-Dirac occupation: E = 5 eV, mu = 5 eV, T = 300 K",
    "Two-level system: dE = 0.025 eV, T = 300 K, g0 = 1, g1 = 1",
    "Einstein solid: theta_E = 300 K, T = 300 K",
    "Nuclide decay: nuclide = I-131, t = 1385976.96 s",
    "Nuclide decay: nuclide = C-14, t = 1000 yr",
    "Decay chain: T_half_P = 2 s, T_half_D = 1 s, N0 = 1, t = 2 s",
    "Coulomb barrier: Z1 = 1, A1 = 1, Z2 = 1, A2 = 1, r0 = 1 fm",
    "Single-qubit circuit: start = 0; gates = H",
    "Single-qubit circuit: start = 0; gates = H T H",
    "Single-qubit circuit: start = 1; gates = H Z H",
    "Two-qubit circuit: start = 00; gates = H0 CNOT01",
    "Two-qubit circuit: start = 01; gates = X0 CNOT01",
    "Spin rotation amplitude: j = 1/2, mp = 1/2, m = 1/2, beta = 90 deg",
    "Spin rotation amplitude: j = 0.5, mp = 0.5, m = 0.5, beta = 90 deg",
    "Spin measurement: theta = 90 deg, phi = 0 deg, theta_n = 0 deg, phi_n = 0 deg",
    "Spin measurement: theta = 60 deg, phi = 0 deg, theta_n = 0 deg, phi_n = 0 deg",
    "Larmor precession: particle = proton, B = 1 T, t = 1 us",
    "Qubit state: a_re = 0.6, a_im = 0, b_re = 0, b_im = 0.8",
    "Qubit fidelity: r = 0, 0, 1; s = 1, 0, 0",
    "Qubit entropy: r = 0.6, 0, 0",
    "Grover search: n_qubits = 2, M = 1, k = 1",
};

// Every documented question of a capability reads as a template with its
// outcome and one slot per input. Every input that no check changes keeps its
// documented value; every input that a check changes is read from the
// question, but for the questions listed above.
TEST(DocumentedQuestions, PlaceTheInputsTheirChecksChange) {
  int answered = 0;
  for (const ov::Json& form : package().forms) {
    if (!form.find("key")) continue;
    ++answered;
    const std::string& q = form.find("q")->as_string();
    std::optional<ov::ask::DocQuestion> doc = ov::ask::build_doc_question(package(), form);
    ASSERT_TRUE(doc) << form.dump();
    EXPECT_EQ(doc->outcome, form.find("outcome")->as_string()) << q;
    EXPECT_EQ(doc->slots.size(), form.find("inputs")->members().size()) << q;
    const std::set<std::string> changed = changed_by_checks(form);
    bool any_kept = false;
    for (const ov::ask::DocSlot& slot : doc->slots) {
      if (!changed.count(slot.symbol)) {
        EXPECT_TRUE(slot.is_fixed()) << q << " " << slot.symbol;
      } else if (slot.is_fixed()) {
        EXPECT_TRUE(kChangedButFixed.count(q)) << q << " " << slot.symbol;
        any_kept = true;
      }
    }
    // The list holds no question that places every changed input.
    if (kChangedButFixed.count(q)) {
      EXPECT_TRUE(any_kept) << q;
    }
  }
  EXPECT_GE(answered, 75);
}

// Number inputs that no check of their form changes, because the question
// writes their value more than once ("u_prime = 0.5 c, v = 0.5 c"): no
// template can tell which of the places holds which input.
const std::set<std::pair<std::string, std::string>> kWrittenMoreThanOnce = {
    {"Velocity addition: u_prime = 0.5 c, v = 0.5 c", "u_prime"},
    {"Velocity addition: u_prime = 0.5 c, v = 0.5 c", "v"},
    {"Velocity addition: u_prime = 0.9 c, v = 0.9 c", "u_prime"},
    {"Velocity addition: u_prime = 0.9 c, v = 0.9 c", "v"},
    {"Invariant mass: E1 = 50; p1 = 30, 0, 40; E2 = 50; p2 = -30, 0, -40", "E1"},
    {"Invariant mass: E1 = 50; p1 = 30, 0, 40; E2 = 50; p2 = -30, 0, -40", "E2"},
    {"Centre-of-mass energy: m1 = 1, E1 = 7, m2 = 1", "m1"},
    {"Centre-of-mass energy: m1 = 1, E1 = 7, m2 = 1", "m2"},
    {"Radial probability: n = 1, l = 0, Z = 1, R = 52.9177210544 pm", "n"},
    {"Radial probability: n = 1, l = 0, Z = 1, R = 52.9177210544 pm", "Z"},
    {"Radial expectation values: n = 1, l = 0, Z = 1", "n"},
    {"Radial expectation values: n = 1, l = 0, Z = 1", "Z"},
    {"Radial expectation values: n = 2, l = 1, Z = 1", "l"},
    {"Radial expectation values: n = 2, l = 1, Z = 1", "Z"},
    {"Clebsch-Gordan coefficient: j1 = 0.5, m1 = 0.5, j2 = 0.5, m2 = -0.5, J = 1, M = 0", "j1"},
    {"Clebsch-Gordan coefficient: j1 = 0.5, m1 = 0.5, j2 = 0.5, m2 = -0.5, J = 1, M = 0", "m1"},
    {"Clebsch-Gordan coefficient: j1 = 0.5, m1 = 0.5, j2 = 0.5, m2 = -0.5, J = 1, M = 0", "j2"},
    {"Wigner 3j symbol: j1 = 1, m1 = 1, j2 = 1, m2 = -1, J = 0, M = 0", "j1"},
    {"Wigner 3j symbol: j1 = 1, m1 = 1, j2 = 1, m2 = -1, J = 0, M = 0", "m1"},
    {"Wigner 3j symbol: j1 = 1, m1 = 1, j2 = 1, m2 = -1, J = 0, M = 0", "j2"},
    {"Wigner 3j symbol: j1 = 1, m1 = 1, j2 = 1, m2 = -1, J = 0, M = 0", "J"},
    {"Wigner 3j symbol: j1 = 1, m1 = 1, j2 = 1, m2 = -1, J = 0, M = 0", "M"},
    {"Landé g factor: L = 1, S = 0.5, J = 1.5, mJ = 0.5, B = 1 T", "L"},
    {"Landé g factor: L = 1, S = 0.5, J = 1.5, mJ = 0.5, B = 1 T", "S"},
    {"Landé g factor: L = 1, S = 0.5, J = 1.5, mJ = 0.5, B = 1 T", "mJ"},
    {"Landé g factor: L = 1, S = 0.5, J = 1.5, mJ = 0.5, B = 1 T", "B"},
    {"Particle in a box: m = 9.1093837139e-31 kg, L = 1 nm, n = 1", "L"},
    {"Particle in a box: m = 9.1093837139e-31 kg, L = 1 nm, n = 1", "n"},
    {"Particle in a box transition: m = 9.1093837139e-31 kg, L = 1 nm, n_upper = 2, n_lower = 1", "L"},
    {"Particle in a box transition: m = 9.1093837139e-31 kg, L = 1 nm, n_upper = 2, n_lower = 1", "n_lower"},
    {"Particle in a box probability: n = 1, L = 1 nm, x1 = 0.25 nm, x2 = 0.75 nm", "n"},
    {"Particle in a box probability: n = 1, L = 1 nm, x1 = 0.25 nm, x2 = 0.75 nm", "L"},
    {"Particle in a box uncertainty: n = 1, L = 1 m", "n"},
    {"Particle in a box uncertainty: n = 1, L = 1 m", "L"},
};

// How many numbers of a question equal the one written after "<symbol> =".
int times_written(const std::string& question, const std::string& symbol) {
  const std::vector<ov::ask::WordToken> tokens = ov::ask::tokenize_words(question);
  for (std::size_t i = 0; i + 2 < tokens.size(); ++i) {
    if (tokens[i].text != symbol || tokens[i + 1].text != "=" || !tokens[i + 2].is_number()) continue;
    int times = 0;
    for (const ov::ask::WordToken& t : tokens)
      if (t.is_number() && t.value == tokens[i + 2].value) ++times;
    return times;
  }
  return 0;
}

// Every number input of an answered question but those listed above is
// changed by one of its checks, and so read from the question (the test
// above): the question asked with another value there reads as the
// documented one does. Choices and gate lists are words, which no template
// reads a value from, and are left to their fixed values.
TEST(DocumentedQuestions, ChecksChangeEveryNumberInput) {
  std::set<std::pair<std::string, std::string>> unchanged;
  for (const ov::Json& form : package().forms) {
    if (!form.find("key")) continue;
    const std::string& q = form.find("q")->as_string();
    const ov::Procedure* proc = ov::find_procedure(package(), form.find("key")->as_string());
    ASSERT_TRUE(proc) << q;
    const std::set<std::string> changed = changed_by_checks(form);
    for (const ov::InputSpec& in : proc->inputs) {
      if (in.type != ov::InputType::Number && in.type != ov::InputType::Integer) continue;
      if (!form.find("inputs")->find(in.symbol) || changed.count(in.symbol)) continue;
      EXPECT_TRUE(kWrittenMoreThanOnce.count({q, in.symbol})) << q << ": no check changes " << in.symbol;
      EXPECT_GE(times_written(q, in.symbol), 2) << q << ": " << in.symbol << " is written once";
      unchanged.insert({q, in.symbol});
    }
  }
  // The list holds no input that a check changes now.
  EXPECT_EQ(unchanged, kWrittenMoreThanOnce);
}

// One input of the structured example: a quantity as its SI value in 6 digits
// with the kind's unit, quoted; a whole number as written; another number
// unquoted in 6 digits; a choice or a text quoted. None for a list, a matrix,
// a truth value or edges, written in the runtime's own notation.
std::optional<std::string> example_argument(const ov::InputSpec& in, const std::string& text) {
  if (in.type == ov::InputType::Choice || in.type == ov::InputType::Text) return "'" + text + "'";
  if (in.type != ov::InputType::Number && in.type != ov::InputType::Integer) return std::nullopt;
  const std::string digits = ov::format_number(*ov::parse_decimal(text), 6);
  if (in.type == ov::InputType::Integer) {
    EXPECT_EQ(digits, text) << in.symbol;
    return text;
  }
  const std::string unit = ov::kind_unit(package(), in.kind);
  return unit.empty() ? digits : "'" + digits + " " + unit + "'";
}

// solve('<key>', ...) from the worked example, every input in package order;
// an input without a plain notation is only named in its place.
TEST(StructuredExamples, FollowTheWorkedExamples) {
  int checked = 0;
  for (const ov::Procedure& proc : package().procedures) {
    const ov::Json* cap = description().find("caps")->find(proc.key);
    ASSERT_TRUE(cap) << proc.key;
    const ov::Json* example = cap->find("example");
    ASSERT_TRUE(example) << proc.key;
    std::string want = "solve('" + proc.key + "'";
    bool plain = true;
    for (const ov::InputSpec& in : proc.inputs) {
      const ov::Json* value = example->find(in.symbol);
      if (!value) continue;
      std::optional<std::string> argument = example_argument(in, value->items()[0].as_string());
      if (!argument) {
        plain = false;
        EXPECT_NE(proc.structured_example.find(", " + in.symbol + "="), std::string::npos) << proc.key;
        continue;
      }
      want += ", " + in.symbol + "=" + *argument;
    }
    if (plain) {
      EXPECT_EQ(proc.structured_example, want + ")");
    }
    ++checked;
  }
  EXPECT_GE(checked, 75);
}

// A request naming every required input but one asks for that one with its
// meaning and quotes the structured example.
TEST(StructuredExamples, MissingInputQuotesTheStructuredExample) {
  for (const ov::Procedure& proc : package().procedures) {
    const ov::Json* example = description().find("caps")->find(proc.key)->find("example");
    ASSERT_TRUE(example) << proc.key;
    for (const ov::InputSpec& left_out : proc.inputs) {
      if (!left_out.required) continue;
      std::vector<ov::Json::Member> inputs;
      for (const ov::InputSpec& in : proc.inputs) {
        const ov::Json* value = example->find(in.symbol);
        if (in.symbol == left_out.symbol || !value) continue;
        std::string text = value->items()[0].as_string();
        std::string unit = value->items()[1].as_string();
        if (unit.empty()) unit = ov::kind_unit(package(), in.kind);
        if (!unit.empty()) text += " " + unit;
        inputs.emplace_back(in.symbol, ov::Json::string(text));
      }
      ov::Json request = ov::Json::object(
          {{"key", ov::Json::string(proc.key)}, {"inputs", ov::Json::object(std::move(inputs))}});
      ov::Json a = solve(request.dump());
      EXPECT_EQ(outcome(a), "NEEDS_INPUT") << request.dump();
      EXPECT_EQ(message(a), proc.key + " needs " + left_out.symbol + " (" + left_out.meaning +
                                "). Example: " + proc.structured_example + ".");
    }
  }
}

}  // namespace
