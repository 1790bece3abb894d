// bench-deps: brellan
// Time of one solve_json of finite wells of an electron 0.5 nm wide, from 4
// bound states to 128, as a user types them: each row is the whole solve, its
// runs on more bits included where the doubles' run does not stand.
#include <benchmark/benchmark.h>

#include "bench/answered.h"
#include "brellan/model.h"

namespace {

void solve_request(benchmark::State& state, const char* request) {
  bench::time_solve(state, brellan::get_model().package, request);
}

#define WELL(name, depth)                                                                          \
  BENCHMARK_CAPTURE(solve_request, name,                                                          \
                    R"({"key":"finite_square_well","inputs":{"V0":")" depth                       \
                    R"(","a":"0.5 nm","m":"9.1093837139e-31 kg"}})")                              \
      ->Unit(benchmark::kMicrosecond)

// z0 = 4.96, 40.5, 128.1, 199.0 and 199.8.
WELL(finite_well_4_states, "15 eV");
WELL(finite_well_26_states, "1000 eV");
WELL(finite_well_82_states, "10000 eV");
WELL(finite_well_127_states, "24140.656222651807 eV");
WELL(finite_well_128_states, "3.898919609464237e-15 J");

}  // namespace
