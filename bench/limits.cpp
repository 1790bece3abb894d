// bench-deps: brellan
// One row per capability: one solve_json of its slowest accepted request,
// found by a scan of every input at its accepted limits (the package's bounds
// on whole numbers, the bodies' own bounds, vector lengths, gate counts and
// text lengths, the largest and smallest values still accepted). A capability
// whose cost does not depend on its inputs has a request at its limits. No
// row may come near a second on one core; a request that is no longer
// accepted is reported as an error, not timed.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>
#include <vector>

#include "bench/answered.h"
#include "bench/repeated_gate.h"
#include "brellan/model.h"
#include "engine/core/solve_json.h"

namespace {

// Every row of this file runs through here. The request comes from the copy that RegisterBenchmark
// keeps with the function, so it outlives the string built in add.
void solve_request(benchmark::State& state, const std::string& request) {
  bench::time_solve(state, brellan::get_model().package, request);
}

using bench::repeated;

// One capability with its request. The inputs are an owned string and not a pointer, because the
// gate circuits' texts are put together at run time with repeated; the other rows are plain
// literals.
struct Row {
  const char* key;
  std::string inputs;  // the request's inputs object
};

// The inputs of each row are a complete JSON object, braces included, since add pastes them into
// the request as they stand. Quantities with a unit are strings, bare numbers are JSON numbers.
// Many values sit just inside a limit: 299792457.9 m/s is 0.1 m/s below the speed of light, which
// makes gamma about 38,700, so a time of 1e300 s grows to about 3.9e304 s and still fits a double,
// whose largest value is about 1.8e308.
std::vector<Row> slowest_requests() {
  // Some inputs depend on each other and have to be changed together. In the clebsch_gordan row m1
  // + m2 = M (-1 + 0 = -1), in the wigner_3j_symbol row the three add up to zero (1 + 0 - 1), and
  // in both J lies between |j1 - j2| and j1 + j2. The largest l for n = 1000 is 999, and J = 2e15
  // is L + S, with mJ = -J. The depth of the finite well is that of the 127-state row in
  // bench/finite_well.cpp.
  return {
      {"lorentz_factor", R"({"v":"299792457.9 m/s"})"},
      {"time_dilation", R"({"t0":"1e300 s","v":"299792457.9 m/s"})"},
      {"length_contraction", R"({"L0":"1e-300 m","v":"299792457.9 m/s"})"},
      {"rest_energy", R"({"m":"1e-300 kg"})"},
      {"relativistic_momentum_energy", R"({"m":"1e200 kg","v":"299792457.9 m/s"})"},
      {"relativistic_energy_from_momentum", R"({"m":"1 kg","p":"2.2e208 kg*m/s"})"},
      {"relativistic_speed_from_kinetic_energy", R"({"m":"1 kg","K":"2.2e46 J"})"},
      {"relativistic_velocity_addition", R"({"u_prime":"0.01 m/s","v":"299792457.9 m/s"})"},
      {"relativistic_doppler", R"({"f":"1e44 Hz","v":"299792457.9 m/s","motion":"approaching"})"},
      {"relativistic_aberration", R"({"theta":"180 deg","v":"299792457.9 m/s"})"},
      {"spacetime_interval", R"({"dt":"1e-170 s","dx":"1e-170 m"})"},
      {"invariant_mass", R"({"E1":1e18,"p1":"30, 0, 40","E2":50,"p2":"-30, 0, -40"})"},
      {"fixed_target_cm_energy", R"({"m1":1,"E1":100000,"m2":1})"},
      {"photon_energy", R"({"lam":"5e-98 nm"})"},
      {"photoelectric_effect", R"({"lam":"2.5e-198 nm","W":"4.3 eV"})"},
      {"compton_scattering", R"({"lam":"7.1e101 pm","theta":"90 deg"})"},
      {"coherent_state_photon_statistics", R"({"alpha":1e300,"n":1000000000000000})"},
      {"de_broglie_wavelength_mv", R"({"m":"9.1093837139e-131 kg","v":"1e6 m/s"})"},
      {"de_broglie_accelerated", R"({"V":"1e-98 V","particle":"electron"})"},
      {"heisenberg_minimum_uncertainty", R"({"dx":"0.1 nm","m":"9.1093837139e269 kg"})"},
      {"bohr_energy_level", R"({"Z":137,"n":1000})"},
      {"hydrogen_transition", R"({"Z":137,"n_upper":1000,"n_lower":999})"},
      {"hydrogen_transition_reduced_mass", R"({"Z":137,"n_upper":1000,"n_lower":999,"M_u":1.00727646688})"},
      {"hydrogen_radial_probability", R"({"n":30,"l":1,"Z":1,"R":"1e-7 m"})"},
      {"hydrogen_radial_expectations", R"({"n":1000,"l":999,"Z":137})"},
      {"moseley_k_alpha", R"({"Z":120})"},
      {"clebsch_gordan", R"({"j1":3000,"m1":-1,"j2":3000,"m2":0,"J":3000,"M":-1})"},
      {"wigner_3j_symbol", R"({"j1":10000,"m1":1,"j2":10000,"m2":0,"J":10000,"M":-1})"},
      {"lande_g_zeeman", R"({"L":1e15,"S":1e15,"J":2e15,"mJ":-2e15,"B":"1e300 T"})"},
      {"infinite_well_levels", R"({"m":"9.1093837139e-31 kg","L":"1 nm","n":100000})"},
      {"infinite_well_transition", R"({"m":"9.1093837139e-31 kg","L":"1 nm","n_upper":100000,"n_lower":1})"},
      {"infinite_well_probability", R"({"n":100000,"L":"1 nm","x1":"0.123456789 nm","x2":"0.9 nm"})"},
      {"infinite_well_uncertainty", R"({"n":100000,"L":"1 m"})"},
      {"harmonic_oscillator_levels", R"({"m":"1.67262192595e-27 kg","omega":"1e214 rad/s","n":100000})"},
      {"harmonic_oscillator_forbidden_probability", R"({"n":1})"},
      {"finite_square_well", R"({"V0":"24140.656222651807 eV","a":"0.5 nm","m":"9.1093837139e-31 kg"})"},
      {"step_potential", R"({"E":"4 eV","V0":"3e-200 eV"})"},
      {"barrier_transmission", R"({"E":"1 eV","V0":"2000 eV","a":"0.5 nm","m":"9.1093837139e-31 kg"})"},
      {"wkb_field_emission", R"({"W":"4.5 eV","F":"5e109 V/m"})"},
      {"single_qubit_circuit", R"({"start":"+i","gates":")" + repeated("Rx(1.5)", 500) + R"("})"},
      {"two_qubit_circuit", R"({"start":"00","gates":")" + repeated("Rz0(pi/2)", 400) + R"("})"},
      {"gate_rotation_axis", R"({"gates":")" + repeated("Rx(1.5)", 500) + R"("})"},
      {"spin_rotation_wigner_d", R"({"j":19.5,"mp":0.5,"m":0.5,"beta":"1e300 deg"})"},
      {"spin_half_measurement", R"({"theta":"0.0009 deg","phi":"0 deg","theta_n":"0 deg","phi_n":"0 deg"})"},
      {"larmor_precession", R"({"particle":"proton","B":"1e100 T","t":"1 us"})"},
      {"qubit_state_bloch", R"({"a_re":0.6,"a_im":100000,"b_re":0,"b_im":0.8})"},
      {"qubit_fidelity", R"({"r":"0, 0, 1","s":"1, 0, 0"})"},
      {"qubit_entropy_purity", R"({"r":"0.6, 0, 0"})"},
      {"grover_search", R"({"n_qubits":60,"M":1,"k":10000000})"},
      {"chsh_bell_test", R"({"a":"0 deg","a2":"9e301 deg","b":"45 deg","b2":"135 deg"})"},
      {"rabi_oscillation", R"({"Omega":"1e106 rad/s","Delta":"0 rad/s","t":"1.5708 us"})"},
      {"two_body_decay", R"({"M":1.3957039e32,"m1":105.6583755,"m2":0})"},
      {"nuclear_reaction_threshold", R"({"m_a":4.002603,"m_X":14.003074,"m_Y":16.999131,"m_b":0})"},
      {"coulomb_barrier", R"({"Z1":2,"A1":4,"Z2":79,"A2":197,"r0":"1.2e-100 fm"})"},
      {"semi_empirical_mass_formula", R"({"A":400,"Z":130})"},
      {"particle_decay_length", R"({"p":1e101,"particle":"K_S0"})"},
      {"radioactive_decay_law", R"({"T_half":"5730 yr","N0":1e20,"t":"1e300 yr"})"},
      {"radioactive_dating_age", R"({"T_half":"5.73e-27 yr","fraction":0.25})"},
      {"nuclide_decay", R"({"nuclide":"C-14","t":"1e6 yr"})"},
      {"decay_chain_parent_daughter", R"({"N0":1e-88,"T_half_D":"1 h","T_half_P":"10 h","t":"5 h"})"},
      {"planck_spectral_radiance", R"({"T":"0.05778 K","lam":"500 nm"})"},
      {"wien_peak", R"({"T":"5.778e-7 K"})"},
      {"stefan_boltzmann", R"({"A":"6.09e18 m^2","T":"5.778e-27 K","emissivity":1})"},
      {"photon_gas", R"({"T":"2.725e30 K"})"},
      {"blackbody_band_fraction", R"({"T":"1e9 K","lam1":"400 nm","lam2":"400.0000001 nm"})"},
      {"fermi_dirac_occupation", R"({"E":"-5.1 eV","T":"300 K","mu":"5.0 eV"})"},
      {"bose_einstein_occupation", R"({"E":"0.01 eV","T":"3e202 K","mu":"0 eV"})"},
      {"two_level_thermodynamics", R"({"T":"300 K","dE":"0.025 eV","g0":100,"g1":1})"},
      {"thermal_de_broglie_wavelength", R"({"T":"3e-98 K","m":"6.646e-27 kg"})"},
      {"fermi_gas_chemical_potential", R"({"n":"1e10 m^-3","T":"5e4 K","m":"9.109e-31 kg"})"},
      {"fermi_energy_free_electrons", R"({"n":"8.47e-172 m^-3"})"},
      {"fermi_energy_metal", R"({"M":"63.546 g/mol","rho":"8.96e203 kg/m^3","z":8})"},
      {"bec_critical_temperature", R"({"m":"1.443e-25 kg","n":"1e-80 m^-3"})"},
      {"einstein_oscillator", R"({"T":"343 K","theta_E":"1e5 K"})"},
      {"debye_heat_capacity", R"({"T":"1 K","theta_D":"343 K"})"},
  };
}

// Requests whose numbers leave the doubles on the way and come back: an
// occupation e^-x with x past 745 and a Poisson weight e^-|alpha|^2 with
// |alpha| of 100 and more, each at one of the slowest sizes of its kind.
const char* const kBeyondDoubles[][3] = {
    {"two_level_thermodynamics_dE_over_kT_11604", "two_level_thermodynamics",
     R"({"T":"1 K","dE":"1 eV","g0":1,"g1":1})"},
    {"two_level_thermodynamics_dE_over_kT_1e19", "two_level_thermodynamics",
     R"({"T":"1e-10 K","dE":"1e10 eV","g0":1,"g1":1})"},
    {"coherent_state_photon_statistics_alpha_100", "coherent_state_photon_statistics", R"({"alpha":100,"n":3})"},
    {"coherent_state_photon_statistics_alpha_1e5", "coherent_state_photon_statistics", R"({"alpha":100000,"n":10})"},
};

// Joins key and inputs into one request without escaping either: photon_energy with {"lam":"5e-98
// nm"} becomes {"key":"photon_energy","inputs":{"lam":"5e-98 nm"}}. The name is only the label of
// the row in the report and need not equal the key.
void add(const char* name, const char* key, const std::string& inputs) {
  // The key is made a std::string first because two character pointers cannot be joined with +.
  const std::string request = R"({"key":")" + std::string(key) + R"(","inputs":)" + inputs + "}";
  // Milliseconds suit the bound on these rows: one that came near a second would read near 1000.
  benchmark::RegisterBenchmark(name, solve_request, request)->Unit(benchmark::kMillisecond);
}

// Registers both tables and returns an int only so that the initialiser of a constant can call it.
int register_table() {
  // Here the key serves as the row's name too, so a second request for the same capability needs a
  // name of its own, as the entries of kBeyondDoubles have.
  for (const Row& row : slowest_requests()) add(row.key, row.key, row.inputs);
  // Each entry is three texts, bound in the order name, key, inputs. At 1 K and 1 eV the exponent
  // dE/kT is about 11604, so the occupation is near 1e-5040, far below the smallest double; with
  // alpha = 100 the weight holds e^-10000, near 1e-4343.
  for (const auto& [name, key, inputs] : kBeyondDoubles) add(name, key, inputs);
  return 0;
}

// Initialising this constant runs the registration before main, so the rows exist when the library
// looks for them. Only the requests are built at that point: get_model is called when a row runs,
// not here.
const int registered = register_table();

}  // namespace
