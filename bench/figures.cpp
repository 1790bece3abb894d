// bench-deps: brellan ov_figures
// Time of one figures_request for the worked example of each
// special-relativity capability, right after its solve_json, with the real
// clock. The counters report the sample solves of one request and the time
// from the start of the request to the start of its last sample solve.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>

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

WORKED(lorentz_factor, R"({"key":"lorentz_factor","inputs":{"v":"179875474.79999998 m/s"}})");
WORKED(time_dilation, R"({"key":"time_dilation","inputs":{"t0":"1 s","v":"179875474.79999998 m/s"}})");
WORKED(length_contraction, R"({"key":"length_contraction","inputs":{"L0":"100 m","v":"179875474.79999998 m/s"}})");
WORKED(rest_energy, R"({"key":"rest_energy","inputs":{"m":"9.1093837139e-31 kg"}})");
WORKED(relativistic_momentum_energy,
       R"({"key":"relativistic_momentum_energy","inputs":{"m":"9.1093837139e-31 kg","v":"179875474.79999998 m/s"}})");
WORKED(relativistic_energy_from_momentum,
       R"({"key":"relativistic_energy_from_momentum","inputs":{"m":"1 kg","p":"224844343.5 kg*m/s"}})");
WORKED(relativistic_speed_from_kinetic_energy,
       R"({"key":"relativistic_speed_from_kinetic_energy","inputs":{"m":"1 kg","K":"2.246887946842044e+16 J"}})");
WORKED(relativistic_velocity_addition,
       R"({"key":"relativistic_velocity_addition","inputs":{"u_prime":"149896229 m/s","v":"149896229 m/s"}})");
WORKED(relativistic_doppler,
       R"({"key":"relativistic_doppler","inputs":{"f":"1e14 Hz","v":"179875474.79999998 m/s","motion":"approaching"}})");
WORKED(relativistic_aberration,
       R"({"key":"relativistic_aberration","inputs":{"theta":"1.5707963267948966 rad","v":"179875474.79999998 m/s"}})");
WORKED(spacetime_interval, R"({"key":"spacetime_interval","inputs":{"dt":"5 s","dx":"899377374 m"}})");
WORKED(invariant_mass,
       R"({"key":"invariant_mass","inputs":{"E1":50,"p1":"30, 0, 40","E2":50,"p2":"-30, 0, -40"}})");
WORKED(fixed_target_cm_energy, R"({"key":"fixed_target_cm_energy","inputs":{"m1":1,"E1":7,"m2":1}})");

}  // namespace
