// Every worked example of the built-in package with each of its inputs pushed
// to the edges a person may type (zero, -1, 1e-300, 1e300 and a number that
// reads as infinite): no answer is SOLVED without a finite value, no input is
// reported as a defect of the engine, and every refusal is a sentence of this
// program, never the wording of the runtime underneath.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "brellan/model.h"
#include "engine/base/json.h"
#include "engine/core/solve_json.h"
#include "tests/brellan/documents.h"

namespace {

using brellan::testing_documents::with_input;

struct Edged {
  std::string key;
  std::string request;
};

ov::Json edge_value(std::string_view edge) {
  if (edge.front() == '"') return ov::Json::string(std::string(edge.substr(1, edge.size() - 2)));
  return ov::Json::number_text(std::string(edge));
}

// The worked example of every form, each input replaced by each edge in turn.
std::vector<Edged> edged_requests() {
  // A number beyond range reads as infinite both as a JSON number and as text.
  static const char* const kEdges[] = {"0", "-1", "1e-300", "1e300", "1e400", "\"1e400\""};
  std::vector<Edged> out;
  for (const ov::Json& form : brellan::get_model().package.forms) {
    const ov::Json* key = form.find("key");
    const ov::Json* inputs = form.find("inputs");
    if (!key || !inputs) continue;
    for (const auto& member : inputs->members())
      for (const char* edge : kEdges) {
        ov::Json request = ov::Json::object(
            {{"key", *key}, {"inputs", with_input(*inputs, member.first, edge_value(edge))}});
        out.push_back({key->as_string(), request.dump()});
      }
  }
  return out;
}

// Texts of the runtime or its libraries that never belong in a refusal.
bool has_runtime_wording(const std::string& message) {
  static const char* const kWords[] = {
      "math domain error", "math range error", "Exceeds the limit", "set_int_max_str_digits", "float division",
      "integer division", "modulo by zero", "ZeroDivision", "Overflow", "Unsupported", "work limit",
      "cannot convert float", "integer beyond 64 bits", "not defined for negative", "Traceback", "Error",
  };
  for (const char* w : kWords)
    if (message.find(w) != std::string::npos) return true;
  // The runtime's own "division by zero", not the refusal that names it.
  const std::size_t at = message.find("division by zero");
  return at != std::string::npos && message.find("lead to a division by zero") == std::string::npos;
}

// One sentence: a single line ending in one full stop (a period inside a
// number, a unit or a quoted value, of "e.g." or of an ellipsis such as
// "-59 ... 59" does not end a sentence).
bool one_sentence(const std::string& message) {
  if (message.empty() || message.back() != '.' || message.find('\n') != std::string::npos) return false;
  for (std::size_t at = message.find(". "); at != std::string::npos; at = message.find(". ", at + 1)) {
    const bool ellipsis = at >= 2 && message.compare(at - 2, 3, "...") == 0;
    const bool eg = at >= 3 && message.compare(at - 3, 4, "e.g.") == 0;
    if (!ellipsis && !eg) return false;
  }
  return true;
}

TEST(Edges, EveryWorkedExampleAnswersSoundlyAtTheEdges) {
  const ov::Package& package = brellan::get_model().package;
  const std::vector<Edged> requests = edged_requests();
  std::set<std::string> keys;
  std::vector<std::string> defects;  // requests answered INTERNAL_ERROR
  for (const Edged& e : requests) {
    keys.insert(e.key);
    const std::string text = ov::solve_json(package, e.request);
    ov::JsonParse p = ov::parse_json(text);
    ASSERT_TRUE(p.ok()) << text;
    const ov::Json& answer = *p.value;
    const std::string outcome = answer.find("outcome")->as_string();
    const ov::Json* value = answer.find("value");
    if (outcome == "SOLVED") {
      EXPECT_TRUE(value && value->is_number()) << e.request << "\n" << text;
      continue;
    }
    if (outcome == "INTERNAL_ERROR") {
      defects.push_back(e.request);
      continue;
    }
    const std::string message = answer.find("message")->as_string();
    EXPECT_FALSE(has_runtime_wording(message)) << e.request << "\n" << message;
    EXPECT_TRUE(one_sentence(message)) << e.request << "\n" << message;
  }
  EXPECT_EQ(keys.size(), 75u);
  std::string list;
  for (const std::string& d : defects) list += d + "\n";
  EXPECT_TRUE(defects.empty()) << defects.size() << " requests answered INTERNAL_ERROR:\n" << list;
}

// The requests the edges first showed, each with its whole refusal.
TEST(Edges, NamedRequestsAreRefusedInPlainSentences) {
  const ov::Package& package = brellan::get_model().package;
  const struct {
    const char* request;
    const char* message;
  } cases[] = {
      {R"({"key":"wien_peak","inputs":{"T":"1e-400 K"}})",
       "Peak of blackbody radiation (Wien's displacement law): the result is beyond the range of numbers this program "
       "computes with (about 1.8e308); try less extreme inputs."},
      {R"({"key":"rest_energy","inputs":{"m":"1e300 kg"}})",
       "Rest energy (mass-energy equivalence): the result is beyond the range of numbers this program computes "
       "with (about 1.8e308); try less extreme inputs."},
      {R"({"key":"stefan_boltzmann","inputs":{"T":"1e300 K","emissivity":1,"A":"1 m^2"}})",
       "Radiated power (Stefan-Boltzmann law): the result is beyond the range of numbers this program computes "
       "with (about 1.8e308); try less extreme inputs."},
  };
  for (const auto& c : cases) {
    ov::JsonParse p = ov::parse_json(ov::solve_json(package, c.request));
    ASSERT_TRUE(p.ok()) << c.request;
    EXPECT_EQ(p.value->find("outcome")->as_string(), "INVALID_INPUT") << c.request;
    EXPECT_EQ(p.value->find("message")->as_string(), c.message) << c.request;
  }
}

}  // namespace
