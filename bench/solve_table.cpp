// bench-deps: brellan
// One row per capability of the built-in package: the time of one solve_json
// of its worked example (the first documented form with its key, read from
// the package at run time), then the multiprecision bodies at large n.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/answered.h"
#include "brellan/model.h"
#include "engine/base/json.h"
#include "engine/core/solve_json.h"

namespace {

void solve_request(benchmark::State& state, const std::string& request) {
  bench::time_solve(state, brellan::get_model().package, request);
}

// The request of the first form documented for `key`; empty when none is.
std::string worked_request(const ov::Package& package, const std::string& key) {
  for (const ov::Json& form : package.forms) {
    const ov::Json* k = form.find("key");
    const ov::Json* inputs = form.find("inputs");
    if (k && inputs && k->is_string() && k->as_string() == key)
      return ov::Json::object({{"key", *k}, {"inputs", *inputs}}).dump();
  }
  return {};
}

void add(const std::string& name, const std::string& request) {
  benchmark::RegisterBenchmark(name.c_str(), solve_request, request)->Unit(benchmark::kMicrosecond);
}

// The multiprecision cases: the sums at the n the targets name.
const char* const kLarge[][2] = {
    {"hydrogen_radial_probability_n30",
     R"({"key":"hydrogen_radial_probability","inputs":{"n":30,"l":0,"Z":1,"R":"1e-8 m"}})"},
    {"harmonic_oscillator_forbidden_probability_n60",
     R"({"key":"harmonic_oscillator_forbidden_probability","inputs":{"n":60}})"},
    {"debye_heat_capacity_two_intervals", R"({"key":"debye_heat_capacity","inputs":{"T":"300 K","theta_D":"343 K"}})"},
};

int register_table() {
  const ov::Package& package = brellan::get_model().package;
  for (const ov::Procedure& proc : package.procedures) {
    std::string request = worked_request(package, proc.key);
    if (!request.empty()) add(proc.key, request);
  }
  for (const auto& [name, request] : kLarge) add(name, request);
  return 0;
}

const int registered = register_table();

}  // namespace
