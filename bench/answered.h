// The check a bench of solve_json makes before it times a request: the
// request answers with the outcome the row means to time, SOLVED unless the
// row times a refusal. A row whose request answers otherwise is reported as
// an error with the start of its answer and is not timed, so that no bench
// times a refusal by mistake.
#pragma once

#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

namespace bench {

inline bool answers_as_meant(benchmark::State& state, std::string_view answer, std::string_view outcome = "SOLVED") {
  const std::string head = R"({"outcome":")" + std::string(outcome) + '"';
  if (answer.starts_with(head)) return true;
  const std::string said = "answers otherwise than " + std::string(outcome) + ": " + std::string(answer.substr(0, 200));
  state.SkipWithError(said.c_str());
  return false;
}

}  // namespace bench
