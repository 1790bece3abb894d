// How a bench of solve_json times a request, after checking it: the request
// answers with the outcome the row means to time, SOLVED unless the row times
// a refusal. A row whose request answers otherwise is reported as an error
// with the start of its answer and is not timed, so that no bench times a
// refusal by mistake.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/solve_json.h"
#include "engine/script/worklimit.h"

namespace bench {

inline bool answers_as_meant(benchmark::State& state, std::string_view answer, std::string_view outcome = "SOLVED") {
  const std::string head = R"({"outcome":")" + std::string(outcome) + '"';
  if (answer.starts_with(head)) return true;
  const std::string said = "answers otherwise than " + std::string(outcome) + ": " + std::string(answer.substr(0, 200));
  state.SkipWithError(said.c_str());
  return false;
}

// Times solve_json of the request once it answers as meant; with
// count_work, the counter "work" holds the work units of one solve.
inline void time_solve(benchmark::State& state, const ov::Package& package, std::string_view request,
                       std::string_view outcome = "SOLVED", bool count_work = false) {
  const std::uint64_t before = ov::WORK_COUNT;
  if (!answers_as_meant(state, ov::solve_json(package, request), outcome)) return;
  if (count_work) state.counters["work"] = static_cast<double>(ov::WORK_COUNT - before);
  for (auto _ : state) {
    std::string out = ov::solve_json(package, request);
    benchmark::DoNotOptimize(out);
  }
}

}  // namespace bench
