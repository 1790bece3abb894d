// bench-deps: brellan
// The requests whose answers once cost far more than a run on doubles: the
// finite wells of 4 to 128 bound states, long gate lists (100 and 500 gates,
// whose ratio shows whether the time grows linearly), aberration at the edge
// of its angles, and the worked examples whose reruns or sums cost most. One
// command shows a regression of any of them; the figures of one answer, where
// every sample point is a solve, are bench_figures_answer's rows
// (--benchmark_filter='FiguresOfAnswer/(fermi_gas_chemical_potential|finite_square_well)/').
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>
#include <vector>

#include "bench/answered.h"
#include "bench/repeated_gate.h"
#include "brellan/model.h"

namespace {

void solve_request(benchmark::State& state, const std::string& request) {
  bench::time_solve(state, brellan::get_model().package, request, "SOLVED", true);
}

using bench::repeated;

struct Row {
  std::string name;
  std::string key;
  std::string inputs;  // the request's inputs object
};

// An electron in a well 0.5 nm wide, V0 deep.
Row well(const char* name, const char* V0) {
  return {name, "finite_square_well", R"({"V0":")" + std::string(V0) + R"(","a":"0.5 nm","m":"9.1093837139e-31 kg"})"};
}

Row gates(const std::string& name, const char* key, const char* start, std::string_view gate, int n) {
  const std::string from = start ? R"("start":")" + std::string(start) + R"(",)" : std::string();
  return {name, key, "{" + from + R"("gates":")" + repeated(gate, n) + R"("})"};
}

std::vector<Row> rows() {
  return {
      well("finite_square_well_4_states", "15 eV"),
      well("finite_square_well_26_states", "1000 eV"),
      well("finite_square_well_82_states", "10000 eV"),
      well("finite_square_well_127_states", "24140.656222651807 eV"),
      well("finite_square_well_128_states", "24300 eV"),
      gates("gate_rotation_axis_100_Rx", "gate_rotation_axis", nullptr, "Rx(1.5)", 100),
      gates("gate_rotation_axis_500_Rx", "gate_rotation_axis", nullptr, "Rx(1.5)", 500),
      gates("single_qubit_circuit_100_Rz", "single_qubit_circuit", "+", "Rz(1)", 100),
      gates("single_qubit_circuit_500_Rz", "single_qubit_circuit", "+", "Rz(1)", 500),
      gates("two_qubit_circuit_100_Rz0", "two_qubit_circuit", "00", "Rz0(pi/2)", 100),
      gates("two_qubit_circuit_400_Rz0", "two_qubit_circuit", "00", "Rz0(pi/2)", 400),
      {"relativistic_aberration_180_deg", "relativistic_aberration", R"({"theta":"180 deg","v":"0.6 c"})"},
      {"relativistic_aberration_half_rev", "relativistic_aberration", R"({"theta":"0.5 rev","v":"0.6 c"})"},
      {"larmor_precession", "larmor_precession", R"({"particle":"proton","B":"1 T","t":"1 us"})"},
      // The same on doubles alone, the measure of the rerun above.
      {"larmor_precession_10_ns", "larmor_precession", R"({"particle":"proton","B":"1 T","t":"10 ns"})"},
      // Ties of exact numbers that no binary number holds, decided on the
      // first run of more bits: 0.3 x 0.1 - 0.1 x 0.3, and 0.1 + 0.2 - 0.3.
      {"qubit_state_bloch_one_phase", "qubit_state_bloch", R"({"a_re":"0.3","a_im":"0.1","b_re":"0.3","b_im":"0.1"})"},
      {"nuclear_reaction_threshold_zero_Q", "nuclear_reaction_threshold",
       R"({"m_a":"0.1","m_X":"0.2","m_Y":"0.3","m_b":"0"})"},
      {"clebsch_gordan", "clebsch_gordan", R"({"j1":0.5,"m1":0.5,"j2":0.5,"m2":-0.5,"J":1.0,"M":0.0})"},
      {"wigner_3j_symbol", "wigner_3j_symbol", R"({"j1":1.0,"m1":1.0,"j2":1.0,"m2":-1.0,"J":0.0,"M":0.0})"},
  };
}

int register_rows() {
  for (const Row& row : rows()) {
    const std::string request = R"({"key":")" + row.key + R"(","inputs":)" + row.inputs + "}";
    benchmark::RegisterBenchmark(row.name.c_str(), solve_request, request)->Unit(benchmark::kMicrosecond);
  }
  return 0;
}

const int registered = register_rows();

}  // namespace
