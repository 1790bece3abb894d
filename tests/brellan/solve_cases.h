// The shared helpers of the model's end-to-end tests: requests through
// solve_json with the built-in model, their answers read back, and the tables
// each topic's test file instantiates with its own cases, e.g.
//   INSTANTIATE_TEST_SUITE_P(Photons, Solved, testing::Values(Case{...}, ...));
#pragma once

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "brellan/dispatch.h"
#include "brellan/model.h"
#include "brellan/route.h"
#include "engine/base/json.h"
#include "engine/core/answer.h"
#include "engine/core/solve_json.h"
#include "engine/script/value.h"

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

// The answer of one capability with the given inputs object.
inline ov::Json ask(const std::string& key, const std::string& inputs) {
  return solve(R"({"key":")" + key + R"(","inputs":)" + inputs + "}");
}

inline std::string outcome(const ov::Json& answer) { return answer.find("outcome")->as_string(); }

inline std::string message(const ov::Json& answer) {
  const ov::Json* m = answer.find("message");
  return m && m->is_string() ? m->as_string() : answer.dump();
}

// A body's refusal or error message, "<ok>" for a result.
inline std::string message_of(const ov::PyResult& r) { return r.ok() ? std::string("<ok>") : r.error().message; }

// A number's text read as a double (NaN when it is not one).
inline double to_double(std::string_view text) {
  double x = std::numeric_limits<double>::quiet_NaN();
  std::from_chars(text.data(), text.data() + text.size(), x);
  return x;
}

// An output as a double (NaN when absent or not a number).
inline double number(const ov::Json& answer, const std::string& symbol) { return to_double(output(answer, symbol)); }

// Two values agree to the 12 digits kept.
inline void expect_digits(double got, double want, const std::string& what) {
  EXPECT_NEAR(got, want, std::abs(want) * 1e-11) << what;
}

// The shortest text of a double that reads back exactly.
inline std::string shortest(double x) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, x);
  return std::string(buf, r.ptr);
}

// The dispatcher called with inputs no request can carry (NaN, infinities).
inline ov::NativeOutcome dispatch(const char* key, std::vector<std::pair<const char*, ov::CoercedInput>> inputs) {
  ov::ArgMap args;
  for (auto& [symbol, value] : inputs) args.emplace(symbol, value);
  return brellan::native_dispatch(key, args);
}

// Inputs that a body lets through to outputs the self-check cannot confirm:
// the dispatcher neither refuses them nor confirms an answer.
inline void expect_unconfirmed(const char* key, std::vector<std::pair<const char*, ov::CoercedInput>> inputs) {
  const ov::NativeOutcome o = dispatch(key, std::move(inputs));
  EXPECT_FALSE(o.kind == ov::NativeOutcome::Kind::Computed && o.residual <= 1e-9) << key;
  EXPECT_NE(o.kind, ov::NativeOutcome::Kind::Refused) << key << ": " << o.message;
}

// Inputs that a body lets through to outputs whose digits no bound shows (a
// NaN): no answer is confirmed, and a refusal can only be the route's.
inline void expect_no_answer(const char* key, std::vector<std::pair<const char*, ov::CoercedInput>> inputs) {
  const ov::NativeOutcome o = dispatch(key, std::move(inputs));
  EXPECT_FALSE(o.kind == ov::NativeOutcome::Kind::Computed && o.residual <= 1e-9) << key;
  if (o.kind == ov::NativeOutcome::Kind::Refused) {
    EXPECT_EQ(o.message, brellan::kNeedsMoreDigits) << key;
  }
}

// Inputs that are no numbers (NaN) straight into the dispatcher: no run makes
// an output's digits certain, and the route refuses them as needing more
// digits than the program computes with, never with a body's refusal nor
// with a confirmed answer.
inline void expect_no_digits(const char* key, std::vector<std::pair<const char*, ov::CoercedInput>> inputs) {
  const ov::NativeOutcome o = dispatch(key, std::move(inputs));
  EXPECT_EQ(o.kind, ov::NativeOutcome::Kind::Refused) << key;
  EXPECT_EQ(o.message, brellan::kNeedsMoreDigits) << key;
}

// The documented questions (forms) of the given capabilities, in package order.
inline std::vector<const ov::Json*> forms_of(std::initializer_list<std::string_view> keys) {
  std::vector<const ov::Json*> out;
  for (const ov::Json& form : brellan::get_model().package.forms) {
    const ov::Json* key = form.find("key");
    if (!key) continue;
    for (std::string_view k : keys)
      if (key->as_string() == k) out.push_back(&form);
  }
  return out;
}

// Requests answered on eight threads at once, `rounds` times each, give the
// answers they give on this thread.
inline void expect_threads_answer_as_one(const std::vector<std::string>& requests, int rounds) {
  std::vector<std::string> want;
  for (const std::string& r : requests) want.push_back(solve(r).dump());
  std::vector<std::vector<std::string>> got(8);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      const brellan::Model& model = brellan::get_model();
      for (int round = 0; round < rounds; ++round)
        for (const std::string& r : requests) got[t].push_back(ov::solve_json(model.package, r));
    });
  for (std::thread& th : threads) th.join();
  for (int t = 0; t < 8; ++t)
    for (std::size_t i = 0; i < got[t].size(); ++i)
      EXPECT_EQ(ov::parse_json(got[t][i]).value->dump(), want[i % requests.size()]) << "thread " << t;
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

// A whole request that ends in `outcome` (NEEDS_INPUT, INTERNAL_ERROR) with
// exactly `message`.
struct Failing {
  const char* request;
  const char* outcome;
  const char* message;
};

inline std::ostream& operator<<(std::ostream& out, const Failing& c) { return out << c.request; }

class Fails : public ::testing::TestWithParam<Failing> {};

}  // namespace brellan::testing_cases
