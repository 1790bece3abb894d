// bench-deps: ov_engine
// Time of one solve through the JSON interface: parse the request, read two
// quantities and an integer, call a native procedure, write the answer.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string_view>

#include "bench/answered.h"
#include "engine/core/native.h"
#include "engine/core/solve_json.h"

namespace {

// Times one solve of a small package that holds a single native procedure. The JSON here declares
// its inputs and outputs, package() parses it once and attaches the C++ function, and both
// benchmarks pass that shared package with a fixed request to the timing helper.
constexpr std::string_view kPackage = R"json({
  "kinds": {
    "length": {"unit": "m", "dim": ["0", "1"]},
    "energy": {"unit": "eV", "dim": ["1", "2", "-2"]}
  },
  "relations": [],
  "procedures": [
    {"key": "well", "name": "Well", "primary": "E1", "native": true, "method": "E = n^2 E0 / L",
     "inputs": [
       {"symbol": "L", "kind": "length", "meaning": "the width"},
       {"symbol": "E0", "kind": "energy", "meaning": "the scale"},
       {"symbol": "n", "kind": "number", "type": "integer", "meaning": "the level", "min": 1}
     ],
     "outputs": [
       {"symbol": "E1", "kind": "energy", "meaning": "the energy of the level"},
       {"symbol": "ratio", "kind": "number", "meaning": "a ratio"}
     ],
     "assumptions": ["an infinite well"]}
  ]
})json";

// The names read and returned here must match the symbols declared in kPackage. The unnamed
// argument is ignored, as one procedure is all this package has.
ov::NativeOutcome well(std::string_view, const ov::ArgMap& args) {
  double L = args.at("L").as_number();
  double E0 = args.at("E0").as_number();
  // Converted before squaring, so n * n is a floating product and cannot overflow an integer.
  double n = static_cast<double>(args.at("n").as_integer());
  return ov::NativeOutcome::computed({{"E1", ov::Json::number(n * n * E0 / L)}, {"ratio", ov::Json::number(n / L)}},
                                     0.0);
}

const ov::Package& package() {
  // Built on the first call and kept, so later calls skip the parse.
  static const ov::Package pkg = [] {
    auto p = ov::read_package(kPackage);
    if (!p) std::abort();
    ov::Package out = std::move(p).value();
    // The JSON can only mark the procedure as native; the function pointer has to be set here.
    out.native = &well;
    return out;
  }();
  return pkg;
}

void BM_SolveJson(benchmark::State& state) {
  // Fetched before time_solve, which keeps reading the package out of its measurement.
  const ov::Package& pkg = package();
  constexpr std::string_view request = R"({"key":"well","inputs":{"L":"2.5 nm","E0":"1.2 eV","n":3}})";
  bench::time_solve(state, pkg, request);
}
BENCHMARK(BM_SolveJson)->Unit(benchmark::kMicrosecond);

// The same request as the window sends it: the window names no target as null.
void BM_SolveJsonWindowRequest(benchmark::State& state) {
  const ov::Package& pkg = package();
  // Differs from BM_SolveJson's request only in the null target.
  constexpr std::string_view request = R"({"key":"well","inputs":{"L":"2.5 nm","E0":"1.2 eV","n":3},"target":null})";
  bench::time_solve(state, pkg, request);
}
BENCHMARK(BM_SolveJsonWindowRequest)->Unit(benchmark::kMicrosecond);

}  // namespace
