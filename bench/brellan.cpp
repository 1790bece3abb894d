// bench-deps: brellan
// Time of one solve_json for the worked example of each capability, through
// the built-in model, topic by topic.
#include <benchmark/benchmark.h>

#include <string>

#include "brellan/model.h"
#include "engine/core/engine.h"

namespace {

void solve_request(benchmark::State& state, const char* request) {
  const brellan::Model& model = brellan::get_model();
  for (auto _ : state) {
    std::string out = ov::solve_json(model.package, request);
    benchmark::DoNotOptimize(out);
  }
}

#define WORKED(name, request) BENCHMARK_CAPTURE(solve_request, name, request)->Unit(benchmark::kMicrosecond)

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

// Photons and matter waves.

// Hydrogen atom.

// Angular momentum.

// Quantum wells: particle in a box and harmonic oscillator.

// Quantum wells: finite wells, steps, barriers and field emission.

// Quantum gates: gate circuits.

// Quantum gates: spin and qubit states.

// Nuclear and particle physics.

// Statistical physics: radiation and occupations.

// Statistical physics: quantum gases and solids.

}  // namespace
