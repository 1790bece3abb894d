// bench-deps: brellan ov_figures
// Time of one solve_json of finite wells of an electron 0.5 nm wide, from 4
// bound states to 128, as a user types them: each row is the whole solve, its
// runs on more bits included where the doubles' run does not stand. The
// figures rows time a well's solve and then its figures, as the window asks
// for them: each figure's sample points are solves of wells of other depths
// or widths, each on the run its own digits need.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/answered.h"
#include "brellan/model.h"
#include "engine/figures/entry.h"

namespace {

void solve_request(benchmark::State& state, const char* request) {
  bench::time_solve(state, brellan::get_model().package, request);
}

void figures_of_answer(benchmark::State& state, const char* request) {
  const ov::Package& package = brellan::get_model().package;
  if (!bench::answers_as_meant(state, ov::solve_json(package, request))) return;
  std::size_t size = 0;
  for (auto _ : state) {
    std::string answer = ov::solve_json(package, request);
    std::string figures = ov::fig::figures_request(package, request);
    size = figures.size();
    benchmark::DoNotOptimize(answer);
    benchmark::DoNotOptimize(figures);
  }
  if (size <= 2) state.SkipWithError("no figures");
}

#define WELL_REQUEST(depth) \
  R"({"key":"finite_square_well","inputs":{"V0":")" depth R"(","a":"0.5 nm","m":"9.1093837139e-31 kg"}})"
#define WELL(name, depth) \
  BENCHMARK_CAPTURE(solve_request, name, WELL_REQUEST(depth))->Unit(benchmark::kMicrosecond)
#define WELL_FIGURES(name, depth) \
  BENCHMARK_CAPTURE(figures_of_answer, name, WELL_REQUEST(depth))->Unit(benchmark::kMillisecond)->MinTime(0.2)

// z0 = 4.96, 40.5, 128.1, 199.0 and 199.8.
WELL(finite_well_4_states, "15 eV");
WELL(finite_well_26_states, "1000 eV");
WELL(finite_well_82_states, "10000 eV");
WELL(finite_well_127_states, "24140.656222651807 eV");
WELL(finite_well_128_states, "3.898919609464237e-15 J");

// The answer on doubles, and two that rerun once at 128 bits.
WELL_FIGURES(figures_of_finite_well_4_states, "15 eV");
WELL_FIGURES(figures_of_finite_well_26_states, "1000 eV");
WELL_FIGURES(figures_of_finite_well_82_states, "10000 eV");

}  // namespace
