// Model-wide checks of the built-in documents: every capability of the model
// description agrees with its package record, its worked example solves when
// sent as the form sends it, and both its explanation templates fill from
// that answer. They cover each topic as its data lands.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "brellan/model.h"
#include "data/embedded.h"
#include "engine/base/json.h"
#include "engine/core/solve_json.h"
#include "engine/core/pack.h"
#include "engine/figures/explain.h"
#include "tests/brellan/documents.h"

namespace {

using brellan::testing_documents::package;
using brellan::testing_documents::description;
using brellan::testing_documents::example_text;

// The worked example as the capability form sends it (example_text); a
// symbol that is no input of the procedure as its value alone.
ov::Json worked_request(const ov::Procedure& proc, const ov::Json& example) {
  std::vector<ov::Json::Member> inputs;
  for (const auto& [symbol, pair] : example.members()) {
    const ov::InputSpec* in = ov::find_input(proc, symbol);
    std::string text = in ? example_text(*in, pair) : pair.items()[0].as_string();
    inputs.emplace_back(symbol, ov::Json::string(text));
  }
  return ov::Json::object({{"key", ov::Json::string(proc.key)}, {"inputs", ov::Json::object(std::move(inputs))}});
}

// The result that explanations are filled from: the inputs as the engine read
// them (SI values, or the text of a text input) and the outputs, each with the
// unit of its kind.
ov::Json explanation_result(const ov::Procedure& proc, const ov::Json& request, const ov::Json& answer) {
  std::vector<ov::Json::Member> inputs, outputs;
  for (const ov::InputSpec& in : proc.inputs) {
    const ov::Json* value = request.find("inputs")->find(in.symbol);
    if (const ov::Json* si = answer.find("si"))
      for (const ov::Json& pair : si->items())
        if (pair.items()[0].as_string() == in.symbol) value = &pair.items()[1];
    if (!value) continue;
    inputs.emplace_back(in.symbol, ov::Json::object({{"value", *value},
                                                     {"unit", ov::Json::string(ov::kind_unit(package(), in.kind))}}));
  }
  for (const ov::Json& v : answer.find("values")->items())
    outputs.emplace_back(v.items()[0].as_string(),
                         ov::Json::object({{"value", v.items()[1]}, {"unit", v.items()[2]}}));
  return ov::Json::object({{"inputs", ov::Json::object(std::move(inputs))},
                           {"outputs", ov::Json::object(std::move(outputs))}});
}

std::vector<std::string> symbols_of(const ov::Json& list, const char* member) {
  std::vector<std::string> out;
  for (const ov::Json& item : list.items()) out.push_back(item.find(member)->as_string());
  return out;
}

TEST(BuiltInData, DescriptionAgreesWithThePackage) {
  for (const auto& [key, cap] : description().find("caps")->members()) {
    const ov::Procedure* proc = ov::find_procedure(package(), key);
    ASSERT_NE(proc, nullptr) << key << " is described but has no package record";
    EXPECT_EQ(cap.find("name")->as_string(), proc->name) << key;
    std::vector<std::string> outputs, inputs, example;
    for (const ov::OutputSpec& o : proc->outputs) outputs.push_back(o.symbol);
    for (const ov::InputSpec& in : proc->inputs) inputs.push_back(in.symbol);
    for (const auto& member : cap.find("example")->members()) example.push_back(member.first);
    EXPECT_EQ(symbols_of(*cap.find("outputs"), "symbol"), outputs) << key;
    // The example names the inputs in package order; an optional input may be left out.
    std::vector<std::string> named;
    for (const std::string& s : inputs)
      if (std::find(example.begin(), example.end(), s) != example.end()) named.push_back(s);
    EXPECT_EQ(example, named) << key;
  }
}

TEST(BuiltInData, EveryWorkedExampleSolvesAndItsTemplatesFill) {
  const ov::Json* explain = description().find("explain");
  int solved = 0;
  for (const auto& [key, cap] : description().find("caps")->members()) {
    const ov::Procedure* proc = ov::find_procedure(package(), key);
    ASSERT_NE(proc, nullptr) << key;
    ov::Json request = worked_request(*proc, *cap.find("example"));
    ov::JsonParse answer = ov::parse_json(ov::solve_json(package(), request.dump()));
    ASSERT_TRUE(answer.ok());
    ASSERT_EQ(answer.value->find("outcome")->as_string(), "SOLVED") << request.dump() << " -> "
                                                                     << answer.value->dump();
    ++solved;
    const ov::Json* templates = explain->find(key);
    if (!templates) continue;  // a capability without explanation
    ov::Json result = explanation_result(*proc, request, *answer.value);
    for (const char* which : {"standard", "short"}) {
      const ov::Json* text = templates->find(which);
      ASSERT_NE(text, nullptr) << key << " " << which;
      EXPECT_FALSE(text->as_string().empty()) << key << " " << which;
      EXPECT_TRUE(ov::fig::fill_explanation(text->as_string(), result).has_value())
          << key << " " << which << ": " << text->as_string() << "\nfrom " << result.dump();
    }
  }
  EXPECT_GE(solved, 13);
}

}  // namespace
