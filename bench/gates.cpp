// bench-deps: brellan
// Gate lists of growing length: one solve_json of each circuit capability
// with 10, 100 and 500 gates (400 for two qubits, as bench_limits times;
// "x400" of a list of pairs is 200 pairs),
// so that the time's growth with the gate count shows row by row (linear:
// each gate adds a few units to the bound of the error, not a factor), and
// the worked examples of the three capabilities beside them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "bench/answered.h"
#include "bench/repeated_gate.h"
#include "brellan/model.h"

namespace {

void solve_request(benchmark::State& state, const std::string& request) {
  bench::time_solve(state, brellan::get_model().package, request);
}

using bench::repeated;

struct List {
  const char* key;
  const char* start;  // "" for a capability without one
  const char* gate;   // written again and again
  int gates = 1;      // the gates it writes
};

// Each list with its start state, if it has one.
const List kLists[] = {
    {"gate_rotation_axis", "", "Rx(1.5)"},
    {"single_qubit_circuit", "0", "Rz(1)"},
    {"single_qubit_circuit", "+i", "Rx(1.5)"},
    {"two_qubit_circuit", "00", "Rz0(pi/2)"},
    {"two_qubit_circuit", "00", "H0 CX01", 2},
};

std::string request(const std::string& key, const std::string& start, const std::string& gates) {
  std::string inputs = start.empty() ? "{" : R"({"start":")" + start + R"(",)";
  return R"({"key":")" + key + R"(","inputs":)" + inputs + R"("gates":")" + gates + R"("}})";
}

void add(const std::string& name, const std::string& request_text) {
  benchmark::RegisterBenchmark(name.c_str(), solve_request, request_text)->Unit(benchmark::kMicrosecond);
}

int register_rows() {
  for (const List& l : kLists) {
    const bool pair = std::string_view(l.key) == "two_qubit_circuit";
    for (const int n : {10, 100, pair ? 400 : 500}) {
      const std::string start = *l.start ? std::string("_") + l.start : "";
      std::string gate = l.gate;
      std::replace(gate.begin(), gate.end(), ' ', '_');
      const std::string name = std::string(l.key) + start + "_" + gate + "_x" + std::to_string(n);
      add(name, request(l.key, l.start, repeated(l.gate, n / l.gates)));
    }
  }
  add("gate_rotation_axis_H", request("gate_rotation_axis", "", "H"));
  add("single_qubit_circuit_0_H", request("single_qubit_circuit", "0", "H"));
  add("two_qubit_circuit_00_H0_CNOT01", request("two_qubit_circuit", "00", "H0 CNOT01"));
  return 0;
}

const int registered = register_rows();

}  // namespace
