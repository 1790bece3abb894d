// bench-deps: brellan
// Time of one solve_json for the worked example of each capability, through
// the built-in model, topic by topic. Every request is solved once first and
// must answer SOLVED (or, in the rows that time a refusal, be refused);
// otherwise its row is reported as an error and not timed.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <string_view>
#include <thread>

#include "bench/answered.h"
#include "bench/relativity_requests.h"
#include "brellan/model.h"
#include "brellan/qubits/gates.h"
#include "engine/core/solve_json.h"
#include "engine/script/worklimit.h"

namespace {

// The model is fetched as an argument, before time_solve enters its loop, so building it is never
// part of the measured time. The check inside time_solve uses its default outcome, SOLVED.
void solve_request(benchmark::State& state, const char* request) {
  bench::time_solve(state, brellan::get_model().package, request);
}

// Registers one row, solve_request/name. The semicolon is left to the user; the benchmark library
// may call the row several times while it settles the iteration count, and each call repeats the
// check.
#define WORKED(name, request) BENCHMARK_CAPTURE(solve_request, name, request)->Unit(benchmark::kMicrosecond)

// Carries the semicolon that WORKED leaves out, so that RELATIVITY_WORKED can be handed a complete
// statement.
#define WORKED_STATEMENT(name, request) WORKED(name, request);
RELATIVITY_WORKED(WORKED_STATEMENT)

// The same requests as the window sends them: it names no target as null.
void solve_window_request(benchmark::State& state, std::string_view request) {
  // Cuts the last character, which must be the request's closing brace with nothing after it, then
  // adds the new member and closes again: {"key":"k","inputs":{}} becomes
  // {"key":"k","inputs":{},"target":null}. Trailing white space in a request would leave the old
  // brace in place and break the JSON.
  std::string sent(request.substr(0, request.size() - 1));
  sent += R"(,"target":null})";
  // The pointer stays valid because sent outlives this call, and the whole timing happens inside
  // it.
  solve_request(state, sent.c_str());
}
// The suffix keeps these rows apart from the plain ones of the same request, so the two can be
// compared by name.
#define WINDOW_STATEMENT(name, request) \
  BENCHMARK_CAPTURE(solve_window_request, name##_window, request)->Unit(benchmark::kMicrosecond);
RELATIVITY_WORKED(WINDOW_STATEMENT)

// Photons and matter waves.
WORKED(photon_energy, R"({"key":"photon_energy","inputs":{"lam":"5e-07 m"}})");
// W is 4.3 eV and a 250 nm photon carries about 4.96 eV, so electrons are emitted, with at most
// about 0.66 eV.
WORKED(photoelectric_effect,
       R"({"key":"photoelectric_effect","inputs":{"lam":"2.5e-07 m","W":"6.8893595262e-19 J"}})");
WORKED(compton_scattering,
       R"({"key":"compton_scattering","inputs":{"lam":"7.1e-11 m","theta":"1.5707963267948966 rad"}})");
WORKED(coherent_state_photon_statistics,
       R"({"key":"coherent_state_photon_statistics","inputs":{"alpha":"2","n":"3"}})");
WORKED(de_broglie_wavelength_mv,
       R"({"key":"de_broglie_wavelength_mv","inputs":{"m":"9.1093837139e-31 kg","v":"1e6 m/s"}})");
WORKED(de_broglie_accelerated, R"({"key":"de_broglie_accelerated","inputs":{"V":"100 V","particle":"electron"}})");
WORKED(heisenberg_minimum_uncertainty,
       R"({"key":"heisenberg_minimum_uncertainty","inputs":{"dx":"1e-10 m","m":"9.1093837139e-31 kg"}})");

// Hydrogen atom.
WORKED(bohr_energy_level, R"({"key":"bohr_energy_level","inputs":{"Z":1,"n":2}})");
WORKED(hydrogen_transition, R"({"key":"hydrogen_transition","inputs":{"Z":1,"n_upper":3,"n_lower":2}})");
// The transition of the row above with a finite nuclear mass: M_u is the proton's, in atomic mass
// units.
WORKED(hydrogen_transition_reduced_mass,
       R"({"key":"hydrogen_transition_reduced_mass","inputs":{"Z":1,"n_upper":3,"n_lower":2,"M_u":1.00727646688}})");
WORKED(hydrogen_radial_probability,
       R"({"key":"hydrogen_radial_probability","inputs":{"n":1,"l":0,"Z":1,"R":"5.29177210544e-11 m"}})");
WORKED(hydrogen_radial_expectations, R"({"key":"hydrogen_radial_expectations","inputs":{"n":1,"l":0,"Z":1}})");
WORKED(moseley_k_alpha, R"({"key":"moseley_k_alpha","inputs":{"Z":29}})");
// Thirty nodes: 59 incomplete gamma terms at 40 digits, near the nucleus,
// among the inner nodes and far beyond the state.
WORKED(hydrogen_radial_probability_n30_1e_11,
       R"({"key":"hydrogen_radial_probability","inputs":{"n":30,"l":0,"Z":1,"R":"1e-11 m"}})");
// About 189 Bohr radii, while the mean radius for n = 30, l = 0 is 1.5 * 30^2 = 1350 of them.
WORKED(hydrogen_radial_probability_n30_1e_8,
       R"({"key":"hydrogen_radial_probability","inputs":{"n":30,"l":0,"Z":1,"R":"1e-8 m"}})");
WORKED(hydrogen_radial_probability_n30_1m,
       R"({"key":"hydrogen_radial_probability","inputs":{"n":30,"l":0,"Z":1,"R":"1 m"}})");

// Angular momentum.
WORKED(clebsch_gordan,
       R"({"key":"clebsch_gordan","inputs":{"j1":0.5,"m1":0.5,"j2":0.5,"m2":-0.5,"J":1,"M":0}})");
WORKED(wigner_3j_symbol, R"({"key":"wigner_3j_symbol","inputs":{"j1":1,"m1":1,"j2":1,"m2":-1,"J":0,"M":0}})");
WORKED(lande_g_zeeman, R"({"key":"lande_g_zeeman","inputs":{"L":1,"S":0.5,"J":1.5,"mJ":0.5,"B":"1 T"}})");
// The exact Racah sum at large angular momenta: j1 = j2 = J = j, m1 = m2 = M = 0.
#define LARGE_J(j)                                                                                               \
  BENCHMARK_CAPTURE(solve_request, clebsch_gordan_j##j,                                                         \
                    R"({"key":"clebsch_gordan","inputs":{"j1":)" #j R"(,"m1":0,"j2":)" #j R"(,"m2":0,"J":)" #j \
                    R"(,"M":0}})")                                                                               \
      ->Unit(benchmark::kMillisecond)
// The argument is both stringised and pasted into the row's name, so it must be a plain number,
// not a macro or expression: 200 gives "j1":200 and clebsch_gordan_j200. Keep it even: with every
// m zero the coefficient vanishes when j1 + j2 + J = 3j is odd, and the row would no longer stand
// for a full sum.
LARGE_J(200);
LARGE_J(1000);
LARGE_J(2000);
#undef LARGE_J

// Quantum wells: particle in a box and harmonic oscillator.
WORKED(infinite_well_levels,
       R"({"key":"infinite_well_levels","inputs":{"m":"9.1093837139e-31 kg","L":"1e-09 m","n":1}})");
WORKED(infinite_well_transition, R"({"key":"infinite_well_transition","inputs":)"
                                 R"({"m":"9.1093837139e-31 kg","L":"1e-09 m","n_upper":2,"n_lower":1}})");
// The middle half of the well; for n = 1 the probability there is 1/2 + 1/pi, about 0.818.
WORKED(infinite_well_probability,
       R"({"key":"infinite_well_probability","inputs":{"n":1,"L":"1e-09 m","x1":"2.5e-10 m","x2":"7.5e-10 m"}})");
WORKED(infinite_well_uncertainty, R"({"key":"infinite_well_uncertainty","inputs":{"n":1,"L":"1 m"}})");
WORKED(harmonic_oscillator_levels,
       R"({"key":"harmonic_oscillator_levels","inputs":{"m":"1.67262192595e-27 kg","omega":"1e14 rad/s","n":0}})");
WORKED(harmonic_oscillator_forbidden_probability,
       R"({"key":"harmonic_oscillator_forbidden_probability","inputs":{"n":0}})");
// Up to 31 and 61 incomplete gamma terms at 169 bits in each run of the body.
WORKED(harmonic_oscillator_forbidden_probability_n30,
       R"({"key":"harmonic_oscillator_forbidden_probability","inputs":{"n":30}})");
// The term count is n + 1, so this row has about twice the terms of the one before it.
WORKED(harmonic_oscillator_forbidden_probability_n60,
       R"({"key":"harmonic_oscillator_forbidden_probability","inputs":{"n":60}})");

// Quantum wells: finite wells, steps, barriers and field emission.
WORKED(finite_square_well, R"({"key":"finite_square_well","inputs":)"
                           R"({"V0":"1.602176634e-18 J","a":"5e-10 m","m":"9.1093837139e-31 kg"}})");
// z0 = 40.5 and 128.1: 26 and 82 states.
WORKED(finite_square_well_26_states, R"({"key":"finite_square_well","inputs":)"
                                     R"({"V0":"1000 eV","a":"0.5 nm","m":"9.1093837139e-31 kg"}})");
// z0 grows with the square root of V0, so ten times the depth gives 40.5 * 3.162 = 128.1. The
// number of states is 2 * z0 / pi rounded up: 25.8 gives 26 and 81.6 gives 82.
WORKED(finite_square_well_82_states, R"({"key":"finite_square_well","inputs":)"
                                     R"({"V0":"10000 eV","a":"0.5 nm","m":"9.1093837139e-31 kg"}})");
// z0 = 199.8: 128 states, each root searched for, in each run of the body.
WORKED(finite_square_well_128_states, R"({"key":"finite_square_well","inputs":)"
                                      R"({"V0":"3.898919609464237e-15 J","a":"5e-10 m","m":"9.1093837139e-31 kg"}})");
// E is 4 eV over a step of 3 eV, so the wave is partly transmitted: the wave numbers are as 2 to
// 1, which reflects 1/9 and transmits 8/9.
WORKED(step_potential,
       R"({"key":"step_potential","inputs":{"E":"6.408706536e-19 J","V0":"4.806529902e-19 J"}})");
// E is 1 eV and V0 is 2 eV, so this is the tunnelling case, below the top of the barrier.
WORKED(barrier_transmission, R"({"key":"barrier_transmission","inputs":)"
                             R"({"E":"1.602176634e-19 J","V0":"3.204353268e-19 J","a":"5e-10 m",)"
                             R"("m":"9.1093837139e-31 kg"}})");
WORKED(wkb_field_emission, R"({"key":"wkb_field_emission","inputs":{"W":"7.209794853e-19 J","F":"5e9 V/m"}})");

// Quantum gates: gate circuits.
WORKED(single_qubit_circuit, R"({"key":"single_qubit_circuit","inputs":{"start":"0","gates":"H"}})");
WORKED(two_qubit_circuit, R"({"key":"two_qubit_circuit","inputs":{"start":"00","gates":"H0 CNOT01"}})");
WORKED(gate_rotation_axis, R"({"key":"gate_rotation_axis","inputs":{"gates":"H"}})");
// Long gate lists and long angle texts; "work" is the work units of one solve.
std::string gate_request(const char* key, const char* start, const std::string& gates) {
  // An empty start leaves the "start" member out altogether, as the gate_rotation_axis rows need.
  // The texts are pasted in without JSON escaping, so key, start and gates must hold no quotes,
  // backslashes or control characters.
  std::string inputs = *start ? std::string(R"("start":")") + start + R"(",)" : std::string();
  return std::string(R"({"key":")") + key + R"(","inputs":{)" + inputs + R"("gates":")" + gates + R"("}})";
}
// Puts nothing between the copies, so the unit must bring its own separator: "Rz(1) " ends in a
// blank for that reason. With n = 0 the result is empty.
std::string times(const std::string& unit, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += unit;
  return out;
}
// Takes the request by value because gate_request returns a temporary string. The final true makes
// time_solve report the work of its checking solve, which runs once before the loop, so the
// counter does not grow with the iterations.
void solve_gates(benchmark::State& state, std::string request, const char* outcome) {
  bench::time_solve(state, brellan::get_model().package, request, outcome, true);
}
// BENCHMARK_CAPTURE evaluates its arguments each time the row is called, so the long texts are
// built then, not at registration, and still before the timed loop.
#define GATES_ANSWERING(outcome, name, key, start, gates) \
  BENCHMARK_CAPTURE(solve_gates, name, gate_request(key, start, gates), outcome)->Unit(benchmark::kMicrosecond)
#define GATES(name, key, start, gates) GATES_ANSWERING("SOLVED", name, key, start, gates)
#define GATES_REFUSED(name, key, start, gates) GATES_ANSWERING("INVALID_INPUT", name, key, start, gates)
GATES(single_qubit_circuit_H, "single_qubit_circuit", "0", "H");
// 10, 100 and 500 gates: the time should grow in proportion.
GATES(single_qubit_circuit_10_rz, "single_qubit_circuit", "0", times("Rz(1) ", 10));
GATES(single_qubit_circuit_100_rz, "single_qubit_circuit", "0", times("Rz(1) ", 100));
GATES(single_qubit_circuit_500_rz, "single_qubit_circuit", "0", times("Rz(1) ", 500));
GATES(two_qubit_circuit_bell, "two_qubit_circuit", "00", "H0 CNOT01");
// Each unit holds two gates, so the repeat count is half the number in the row's name: 5 * 2 = 10.
GATES(two_qubit_circuit_10_gates, "two_qubit_circuit", "00", times("H0 CX01 ", 5));
GATES(two_qubit_circuit_100_gates, "two_qubit_circuit", "00", times("H0 CX01 ", 50));
GATES(two_qubit_circuit_500_gates, "two_qubit_circuit", "00", times("H0 CX01 ", 250));
// One gate over the limit: refused after counting.
GATES_REFUSED(single_qubit_circuit_501_rz, "single_qubit_circuit", "0", times("Rz(1) ", 501));
// 250 pairs make 500 gates and the closing H1 is the 501st. The last pair ends in a blank, which
// keeps H1 a separate gate.
GATES_REFUSED(two_qubit_circuit_501_gates, "two_qubit_circuit", "00", times("H0 CX01 ", 250) + "H1");
GATES_REFUSED(gate_rotation_axis_501_gates, "gate_rotation_axis", "", times("Rz(1) ", 501));
GATES(gate_rotation_axis_H, "gate_rotation_axis", "", "H");
// A valid angle inside 3980 blanks, 3988 characters in all: it must still answer SOLVED, unlike
// the padded texts below.
GATES(gate_rotation_axis_long_valid_angle, "gate_rotation_axis", "",
      "Rx(" + std::string(1990, ' ') + "pi/2" + std::string(1990, ' ') + ")");
// Long texts that do not read: refused.
GATES_REFUSED(single_qubit_circuit_angle_3000_blanks_x, "single_qubit_circuit", "0",
              "Rx(" + std::string(3000, ' ') + "x)");
// The blanks stand on both sides of the operator, so the text starts like a product and fails only
// at the x near its end.
GATES_REFUSED(single_qubit_circuit_angle_2_star_x, "single_qubit_circuit", "0",
              "Rx(2" + std::string(1900, ' ') + "*" + std::string(1900, ' ') + "x)");
GATES_REFUSED(two_qubit_circuit_angle_3000_blanks_x, "two_qubit_circuit", "00",
              "Rz0(" + std::string(3000, ' ') + "x)");
// The first gate can be read, then one Q follows at once and another after 3990 blanks, at the
// very end of the text.
GATES_REFUSED(single_qubit_circuit_far_unreadable, "single_qubit_circuit", "0",
              "H Q" + std::string(3990, ' ') + "Q");
#undef GATES_REFUSED
#undef GATES
#undef GATES_ANSWERING

// The reading of a gate list alone (no simulation), at 10, 100 and 500 gates.
void read_gates(benchmark::State& state, ov::PyResult (*read)(const ov::Value&), std::string gates) {
  // Made once outside the loop, so that only the reader's own work is timed.
  const ov::Value text = ov::value_from_str(gates);
  for (auto _ : state) {
    ov::PyResult steps = read(text);
    // Checked on every pass, since there is no solve beforehand to vouch for the text. After
    // SkipWithError a range loop over the state must be left explicitly, hence the break.
    if (!steps.ok()) {
      state.SkipWithError(steps.error().message.c_str());
      break;
    }
    benchmark::DoNotOptimize(steps);
  }
}
// The reader is passed as a function pointer, so both gate readers share read_gates as long as
// they keep the same signature.
#define READ(name, read, gates) \
  BENCHMARK_CAPTURE(read_gates, name, read, gates)->Unit(benchmark::kMicrosecond)
READ(read_single_10_gates, brellan::parse_gates_single, times("Rz(1) ", 10));
READ(read_single_100_gates, brellan::parse_gates_single, times("Rz(1) ", 100));
READ(read_single_500_gates, brellan::parse_gates_single, times("Rz(1) ", 500));
// Again two gates in each unit, so 5, 50 and 250 copies give 10, 100 and 500 gates.
READ(read_pair_10_gates, brellan::parse_gates_pair, times("Rz0(1) CX01 ", 5));
READ(read_pair_100_gates, brellan::parse_gates_pair, times("Rz0(1) CX01 ", 50));
READ(read_pair_500_gates, brellan::parse_gates_pair, times("Rz0(1) CX01 ", 250));
#undef READ

// Quantum gates: spin and qubit states.
// "work" is the work units of one solve (the body and its self-check).
void solve_counted(benchmark::State& state, const char* request) {
  // Differs from solve_request only in asking for the work counter; SOLVED is spelled out because
  // the flag comes after it in the parameter list.
  bench::time_solve(state, brellan::get_model().package, request, "SOLVED", true);
}
#define SPIN(name, request) BENCHMARK_CAPTURE(solve_counted, name, request)->Unit(benchmark::kMicrosecond)
SPIN(spin_rotation_wigner_d,
     R"({"key":"spin_rotation_wigner_d","inputs":{"j":0.5,"mp":0.5,"m":0.5,"beta":"1.5707963267948966 rad"}})");
// 42 passes of Wigner's sum at 136 bits.
SPIN(spin_rotation_wigner_d_j20, R"({"key":"spin_rotation_wigner_d","inputs":{"j":20,"mp":0,"m":0,"beta":"90 deg"}})");
// A spin along x measured along z: both results have probability 1/2.
SPIN(spin_half_measurement, R"({"key":"spin_half_measurement","inputs":)"
                            R"({"theta":"1.5707963267948966 rad","phi":"0 rad","theta_n":"0 rad","phi_n":"0 rad"}})");
SPIN(larmor_precession, R"({"key":"larmor_precession","inputs":{"particle":"proton","B":"1 T","t":"0 s"}})");
// The amplitudes are normalised: 0.36 + 0.64 = 1.
SPIN(qubit_state_bloch, R"({"key":"qubit_state_bloch","inputs":{"a_re":0.6,"a_im":0,"b_re":0,"b_im":0.8}})");
// Two pure states whose Bloch vectors are at right angles, so the fidelity is (1 + 0) / 2 = 0.5.
SPIN(qubit_fidelity, R"({"key":"qubit_fidelity","inputs":{"r":"0, 0, 1","s":"1, 0, 0"}})");
// A mixed state, inside the Bloch sphere: the purity is (1 + 0.36) / 2 = 0.68.
SPIN(qubit_entropy_purity, R"({"key":"qubit_entropy_purity","inputs":{"r":"0.6, 0, 0"}})");
// Four entries with one marked: the starting angle is 30 degrees and one step triples it to 90, so
// the search succeeds with certainty.
SPIN(grover_search, R"({"key":"grover_search","inputs":{"n_qubits":2,"M":1,"k":1}})");
// Neighbouring directions are 45 degrees apart, the choice that reaches the quantum maximum of 2 *
// sqrt(2).
SPIN(chsh_bell_test, R"({"key":"chsh_bell_test","inputs":)"
                     R"({"a":"0 rad","a2":"1.5707963267948966 rad","b":"0.7853981633974483 rad","b2":"2.356194490192345 rad"}})");
// On resonance with Omega * t = pi, a pulse that transfers the population completely.
SPIN(rabi_oscillation, R"({"key":"rabi_oscillation","inputs":)"
                       R"({"Omega":"1000000 rad/s","Delta":"0 rad/s","t":"3.1415926535897933e-06 s"}})");
#undef SPIN

// Nuclear and particle physics.
WORKED(two_body_decay, R"({"key":"two_body_decay","inputs":{"M":10,"m1":3,"m2":4}})");
// The products are heavier by about 0.00128 u, or 1.19 MeV, so the reaction absorbs energy and has
// a threshold above zero.
WORKED(nuclear_reaction_threshold,
       R"({"key":"nuclear_reaction_threshold","inputs":{"m_a":4.002603254,"m_X":14.003074004,"m_Y":16.999131757,"m_b":1.00782503207}})");
WORKED(coulomb_barrier, R"({"key":"coulomb_barrier","inputs":{"Z1":1,"A1":1,"Z2":1,"A2":1,"r0":"1e-15 m"}})");
WORKED(semi_empirical_mass_formula, R"({"key":"semi_empirical_mass_formula","inputs":{"Z":26,"A":56}})");
// p equals the muon's mass in GeV, so beta * gamma is 1 and the mean decay length is c times the
// lifetime, about 659 m.
WORKED(particle_decay_length, R"({"key":"particle_decay_length","inputs":{"particle":"mu-","p":0.1056583755}})");
WORKED(radioactive_decay_law, R"({"key":"radioactive_decay_law","inputs":{"T_half":"10 s","N0":1000,"t":"20 s"}})");
// A quarter remains after two half-lives: 2 * 5730 s = 11460 s.
WORKED(radioactive_dating_age, R"({"key":"radioactive_dating_age","inputs":{"fraction":0.25,"T_half":"5730 s"}})");
// The time is 16.0414 days, two half-lives of I-131, so about a quarter is left.
WORKED(nuclide_decay, R"({"key":"nuclide_decay","inputs":{"nuclide":"I-131","t":"1385976.96 s"}})");
// The half-lives differ, which keeps the difference of decay constants in the usual formula from
// being zero. Here the parent falls to 0.5 and the daughter stands at 0.5 - 0.25 = 0.25.
WORKED(decay_chain_parent_daughter,
       R"({"key":"decay_chain_parent_daughter","inputs":{"T_half_P":"2 s","T_half_D":"1 s","N0":1,"t":"2 s"}})");

// A worked example as the first solve on a new thread, which builds that
// thread's coefficient set or table; the thread's start is not timed.
void nuclear_first_solve_on_a_thread(benchmark::State& state, const char* request) {
  // Fetched on the row's own thread before anything is timed, so the model's construction does not
  // fall into the first measurement.
  const brellan::Model& model = brellan::get_model();
  // This solve runs on the benchmark's thread, so it can check the answer without building the
  // tables of the threads started below.
  if (!bench::answers_as_meant(state, ov::solve_json(model.package, request))) return;
  for (auto _ : state) {
    double seconds = 0.0;
    // A new thread for every iteration, since a reused one would already have its tables. The
    // lambda writes seconds by reference; join makes that write complete before it is read and
    // before the variable goes out of scope.
    std::thread([&] {
      // The clock starts inside the thread, which leaves out its creation, and is read again
      // before out is destroyed.
      const auto start = std::chrono::steady_clock::now();
      std::string out = ov::solve_json(model.package, request);
      benchmark::DoNotOptimize(out);
      seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }).join();
    // Rows with manual time take their time from here alone, so each iteration has to set it.
    state.SetIterationTime(seconds);
  }
}
// UseManualTime is required: without it the library would measure the whole loop body, thread
// start and join included.
#define NUCLEAR_FRESH(name, request)                                           \
  BENCHMARK_CAPTURE(nuclear_first_solve_on_a_thread, name, request)            \
      ->UseManualTime()                                                        \
      ->Unit(benchmark::kMicrosecond)
// These three requests equal those of the WORKED rows of the same names, so the difference between
// the two times shows what a thread's first solve adds.
NUCLEAR_FRESH(semi_empirical_mass_formula, R"({"key":"semi_empirical_mass_formula","inputs":{"Z":26,"A":56}})");
NUCLEAR_FRESH(particle_decay_length,
              R"({"key":"particle_decay_length","inputs":{"particle":"mu-","p":0.1056583755}})");
NUCLEAR_FRESH(nuclide_decay, R"({"key":"nuclide_decay","inputs":{"nuclide":"I-131","t":"1385976.96 s"}})");
#undef NUCLEAR_FRESH


// Statistical physics: radiation and occupations.
WORKED(planck_spectral_radiance, R"({"key":"planck_spectral_radiance","inputs":{"lam":"5e-07 m","T":"5778 K"}})");
WORKED(wien_peak, R"({"key":"wien_peak","inputs":{"T":"5778 K"}})");
WORKED(stefan_boltzmann, R"({"key":"stefan_boltzmann","inputs":{"T":"1000 K","emissivity":1,"A":"1 m^2"}})");
WORKED(photon_gas, R"({"key":"photon_gas","inputs":{"T":"2.725 K"}})");
// Both runs of the body sum all 2001 terms for lam1 and the Bernoulli series
// for lam2.
constexpr const char* kBandFraction =
    R"({"key":"blackbody_band_fraction","inputs":{"lam1":"1e-12 m","lam2":"1 m","T":"5778 K"}})";
WORKED(blackbody_band_fraction, kBandFraction);
// E equals mu, so the occupation is exactly 1/2 at this temperature.
WORKED(fermi_dirac_occupation,
       R"({"key":"fermi_dirac_occupation","inputs":{"E":"8.01088317e-19 J","mu":"8.01088317e-19 J","T":"300 K"}})");
// E - mu is k * T * ln 2 at 300 K, so the exponential is 2 and the occupation is 1 / (2 - 1) = 1.
WORKED(bose_einstein_occupation,
       R"({"key":"bose_einstein_occupation","inputs":{"E":"2.870978885078724e-21 J","mu":"0 J","T":"300 K"}})");
// The same energy as a level spacing: the upper level has weight 1/2 against 1, so it holds 1/3 of
// the population.
WORKED(two_level_thermodynamics,
       R"({"key":"two_level_thermodynamics","inputs":{"dE":"2.870978885078724e-21 J","T":"300 K","g0":1,"g1":1}})");

// The band fraction's worked example as the first solve on a new thread,
// which builds that thread's Bernoulli numbers; the thread's start is not
// timed.
void blackbody_band_fraction_fresh_thread(benchmark::State& state) {
  const brellan::Model& model = brellan::get_model();
  // Solved on the benchmark's thread, which leaves the fresh threads below without Bernoulli
  // numbers of their own.
  if (!bench::answers_as_meant(state, ov::solve_json(model.package, kBandFraction))) return;
  for (auto _ : state) {
    double seconds = 0.0;
    // Same scheme as nuclear_first_solve_on_a_thread: one thread for each iteration, the clock
    // inside it, and join before seconds is used.
    std::thread([&] {
      const auto start = std::chrono::steady_clock::now();
      std::string out = ov::solve_json(model.package, kBandFraction);
      benchmark::DoNotOptimize(out);
      seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }).join();
    state.SetIterationTime(seconds);
  }
}
// Registered with BENCHMARK because the request is fixed in the function; manual time is needed
// here for the same reason as in NUCLEAR_FRESH.
BENCHMARK(blackbody_band_fraction_fresh_thread)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Statistical physics: quantum gases and solids.
WORKED(thermal_de_broglie_wavelength,
       R"({"key":"thermal_de_broglie_wavelength","inputs":{"m":"9.1093837139e-31 kg","T":"300 K"}})");
// The Fermi temperature at this density is near 19600 K, so at 100000 K the gas is not degenerate
// and its chemical potential is negative.
WORKED(fermi_gas_chemical_potential,
       R"({"key":"fermi_gas_chemical_potential","inputs":{"n":"1e+28 1/m^3","T":"100000 K","m":"9.1093837139e-31 kg"}})");
WORKED(fermi_energy_free_electrons, R"({"key":"fermi_energy_free_electrons","inputs":{"n":"8.47e+28 1/m^3"}})");
// Density over molar mass gives about 8.49e28 electrons per cubic metre at z = 1, close to the
// density given directly in the row above.
WORKED(fermi_energy_metal,
       R"({"key":"fermi_energy_metal","inputs":{"rho":"8960 kg/m^3","M":"0.063546 kg/mol","z":1}})");
WORKED(bec_critical_temperature,
       R"({"key":"bec_critical_temperature","inputs":{"n":"1e+20 1/m^3","m":"1.443e-25 kg"}})");
WORKED(einstein_oscillator, R"({"key":"einstein_oscillator","inputs":{"theta_E":"300 K","T":"300 K"}})");
// theta_D / T is 500, deep in the low-temperature range where the heat capacity follows T^3.
WORKED(debye_heat_capacity, R"({"key":"debye_heat_capacity","inputs":{"T":"1 K","theta_D":"500 K"}})");
// Two quadrature intervals, [0, 1] and [1, 343/300].
WORKED(debye_heat_capacity_two_intervals,
       R"({"key":"debye_heat_capacity","inputs":{"T":"300 K","theta_D":"343 K"}})");
// A root near -59: Newton steps of 33 nodes each.
WORKED(fermi_gas_chemical_potential_dilute,
       R"({"key":"fermi_gas_chemical_potential","inputs":{"n":"1 1/m^3","T":"300 K","m":"9.1093837139e-31 kg"}})");

}  // namespace
