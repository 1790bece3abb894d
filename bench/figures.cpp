// bench-deps: brellan ov_figures
// Time of one figures_request for the worked example of each
// special-relativity capability, right after its solve_json, with the real
// clock. The counters report the sample solves of one request and the time
// from the start of the request to the start of its last sample solve.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "bench/relativity_requests.h"
#include "brellan/model.h"
#include "engine/core/native.h"
#include "engine/core/solve_json.h"
#include "engine/figures/entry.h"

namespace {

using Clock = std::chrono::steady_clock;

thread_local ov::NativeDispatcher model_dispatcher = nullptr;
thread_local std::uint64_t native_calls = 0;
thread_local Clock::time_point last_call;

ov::NativeOutcome counting_dispatcher(std::string_view key, const ov::ArgMap& args) {
  ++native_calls;
  last_call = Clock::now();
  return model_dispatcher(key, args);
}

// The built-in package with a dispatcher that counts the solves.
const ov::Package& counting_package() {
  static const ov::Package package = [] {
    ov::Package p = brellan::get_model().package;
    p.native = &counting_dispatcher;
    return p;
  }();
  return package;
}

void figures_of(benchmark::State& state, const char* request) {
  model_dispatcher = brellan::get_model().package.native;
  const ov::Package& package = counting_package();
  std::uint64_t samples = 0;
  double last_start_us = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ov::solve_json(package, request);
    native_calls = 0;
    state.ResumeTiming();
    const Clock::time_point start = Clock::now();
    std::string out = ov::fig::figures_request(package, request);
    benchmark::DoNotOptimize(out);
    samples = native_calls;
    last_start_us = samples ? std::chrono::duration<double, std::micro>(last_call - start).count() : 0;
  }
  state.counters["samples"] = static_cast<double>(samples);
  state.counters["last_sample_us"] = last_start_us;
}

#define WORKED(name, request) BENCHMARK_CAPTURE(figures_of, name, request)->Unit(benchmark::kMicrosecond)

#define WORKED_STATEMENT(name, request) WORKED(name, request);
RELATIVITY_WORKED(WORKED_STATEMENT)

}  // namespace
