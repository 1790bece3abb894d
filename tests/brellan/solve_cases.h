// The shared tables of the model's end-to-end tests: each topic's test file
// instantiates `Solved` and `Refused` with its own cases, e.g.
//   INSTANTIATE_TEST_SUITE_P(Photons, Solved, testing::Values(Case{...}, ...));
// Requests go through solve_json with the built-in model.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "brellan/model.h"
#include "engine/base/json.h"
#include "engine/core/solve_json.h"

namespace brellan::testing_cases {

// The answer of a request text, read back as JSON.
inline ov::Json solve(const std::string& request) {
  const brellan::Model& model = brellan::get_model();
  std::string text = ov::solve_json(model.package, request);
  ov::JsonParse p = ov::parse_json(text);
  EXPECT_TRUE(p.ok()) << text;
  return p.ok() ? *p.value : ov::Json();
}

// The value of output `symbol` as compact JSON text, or "<absent>".
inline std::string output(const ov::Json& answer, const std::string& symbol) {
  const ov::Json* values = answer.find("values");
  if (!values) return "<absent>";
  for (const ov::Json& v : values->items())
    if (v.items()[0].as_string() == symbol) return v.items()[1].dump();
  return "<absent>";
}

struct Case {
  const char* key;
  const char* inputs;    // the JSON object of inputs
  const char* expected;  // "sym=json sym=json ..." for SOLVED, else the message
};

inline std::ostream& operator<<(std::ostream& out, const Case& c) {
  return out << c.key << " " << c.inputs;
}

// SOLVED, with each named output's compact JSON text as expected.
class Solved : public ::testing::TestWithParam<Case> {};
// INVALID_INPUT with exactly the expected message.
class Refused : public ::testing::TestWithParam<Case> {};

}  // namespace brellan::testing_cases
