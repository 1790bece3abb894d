#include "brellan/dispatch.h"

#include <algorithm>
#include <array>

#include "brellan/atomic/hydrogen.h"
#include "brellan/atomic/angular_momentum.h"
#include "brellan/atomic/photons.h"
#include "brellan/nuclear/procedures.h"
#include "brellan/qubits/gates.h"
#include "brellan/qubits/spin.h"
#include "brellan/relativity/procedures.h"
#include "brellan/statistical/gases.h"
#include "brellan/statistical/radiation.h"
#include "brellan/wells/box_oscillator.h"
#include "brellan/wells/tunnelling.h"
#include "brellan/wrapper.h"
#include "engine/core/bridge.h"

namespace brellan {

namespace {

// One row per procedure body that exists; each topic adds its rows.
constexpr auto kRows = std::to_array<ProcedureEntry>({
    // Special relativity.
    procedure<&lorentz_factor_body>("lorentz_factor", {"v"}),
    procedure<&time_dilation_body>("time_dilation", {"t0", "v"}),
    procedure<&length_contraction_body>("length_contraction", {"L0", "v"}),
    procedure<&rest_energy_body>("rest_energy", {"m"}),
    procedure<&relativistic_momentum_energy_body>("relativistic_momentum_energy", {"m", "v"}),
    procedure<&relativistic_energy_from_momentum_body>("relativistic_energy_from_momentum", {"m", "p"}),
    procedure<&relativistic_speed_from_kinetic_energy_body>("relativistic_speed_from_kinetic_energy", {"m", "K"}),
    procedure<&relativistic_velocity_addition_body>("relativistic_velocity_addition", {"u_prime", "v"}),
    procedure<&relativistic_doppler_body>("relativistic_doppler", {"f", "v", "motion"}),
    procedure<&relativistic_aberration_body>("relativistic_aberration", {"theta", "v"}),
    procedure<&spacetime_interval_body>("spacetime_interval", {"dt", "dx"}),
    procedure<&invariant_mass_body>("invariant_mass", {"E1", "p1", "E2", "p2"}),
    procedure<&fixed_target_cm_energy_body>("fixed_target_cm_energy", {"m1", "E1", "m2"}),
    // Photons and matter waves.
    procedure<&photon_energy_body>("photon_energy", {"lam"}),
    procedure<&photoelectric_effect_body>("photoelectric_effect", {"lam", "W"}),
    procedure<&compton_scattering_body>("compton_scattering", {"lam", "theta"}),
    procedure<&coherent_state_photon_statistics_body>("coherent_state_photon_statistics", {"alpha", "n"}),
    procedure<&de_broglie_wavelength_mv_body>("de_broglie_wavelength_mv", {"m", "v"}),
    procedure<&de_broglie_accelerated_body>("de_broglie_accelerated", {"V", "particle"}),
    procedure<&heisenberg_minimum_uncertainty_body>("heisenberg_minimum_uncertainty", {"dx", "m"}),
    // Hydrogen atom.
    procedure<&bohr_energy_level_body>("bohr_energy_level", {"Z", "n"}),
    procedure<&hydrogen_transition_body>("hydrogen_transition", {"Z", "n_upper", "n_lower"}),
    procedure<&hydrogen_transition_reduced_mass_body>("hydrogen_transition_reduced_mass",
                                                      {"Z", "n_upper", "n_lower", "M_u"}),
    procedure<&hydrogen_radial_probability_body>("hydrogen_radial_probability", {"n", "l", "Z", "R"}),
    procedure<&hydrogen_radial_expectations_body>("hydrogen_radial_expectations", {"n", "l", "Z"}),
    procedure<&moseley_k_alpha_body>("moseley_k_alpha", {"Z"}),
    // Angular momentum.
    procedure<&clebsch_gordan_body>("clebsch_gordan", {"j1", "m1", "j2", "m2", "J", "M"}),
    procedure<&wigner_3j_symbol_body>("wigner_3j_symbol", {"j1", "m1", "j2", "m2", "J", "M"}),
    procedure<&lande_g_zeeman_body>("lande_g_zeeman", {"L", "S", "J", "mJ", "B"}),
    // Quantum wells: particle in a box and harmonic oscillator.
    procedure<&infinite_well_levels_body>("infinite_well_levels", {"m", "L", "n"}),
    procedure<&infinite_well_transition_body>("infinite_well_transition", {"m", "L", "n_upper", "n_lower"}),
    procedure<&infinite_well_probability_body>("infinite_well_probability", {"n", "L", "x1", "x2"}),
    procedure<&infinite_well_uncertainty_body>("infinite_well_uncertainty", {"n", "L"}),
    procedure<&harmonic_oscillator_levels_body>("harmonic_oscillator_levels", {"m", "omega", "n"}),
    procedure<&harmonic_oscillator_forbidden_probability_body>("harmonic_oscillator_forbidden_probability", {"n"}),
    // Quantum wells: finite wells, steps, barriers and field emission.
    procedure<&finite_square_well_body>("finite_square_well", {"V0", "a", "m"}),
    procedure<&step_potential_body>("step_potential", {"E", "V0"}),
    procedure<&barrier_transmission_body>("barrier_transmission", {"E", "V0", "a", "m"}),
    procedure<&wkb_field_emission_body>("wkb_field_emission", {"W", "F"}),
    // Quantum gates: gate circuits.
    procedure<&single_qubit_circuit_body>("single_qubit_circuit", {"start", "gates"}, true),
    procedure<&two_qubit_circuit_body>("two_qubit_circuit", {"start", "gates"}, true),
    procedure<&gate_rotation_axis_body>("gate_rotation_axis", {"gates"}),
    // Quantum gates: spin and qubit states.
    procedure<&spin_rotation_wigner_d_body>("spin_rotation_wigner_d", {"j", "mp", "m", "beta"}),
    procedure<&spin_half_measurement_body>("spin_half_measurement", {"theta", "phi", "theta_n", "phi_n"}),
    procedure<&larmor_precession_body>("larmor_precession", {"particle", "B", "t"}),
    procedure<&qubit_state_bloch_body>("qubit_state_bloch", {"a_re", "a_im", "b_re", "b_im"}),
    procedure<&qubit_fidelity_body>("qubit_fidelity", {"r", "s"}),
    procedure<&qubit_entropy_purity_body>("qubit_entropy_purity", {"r"}),
    procedure<&grover_search_body>("grover_search", {"n_qubits", "M", "k"}),
    procedure<&chsh_bell_test_body>("chsh_bell_test", {"a", "a2", "b", "b2"}),
    procedure<&rabi_oscillation_body>("rabi_oscillation", {"Omega", "Delta", "t"}),
    // Nuclear and particle physics.
    procedure<&two_body_decay_body>("two_body_decay", {"M", "m1", "m2", optional_input("unit", "MeV")}),
    procedure<&nuclear_reaction_threshold_body>("nuclear_reaction_threshold", {"m_a", "m_X", "m_Y", "m_b"}),
    procedure<&coulomb_barrier_body>("coulomb_barrier", {"Z1", "A1", "Z2", "A2", "r0"}),
    procedure<&semi_empirical_mass_formula_body>("semi_empirical_mass_formula", {"Z", "A"}),
    procedure<&particle_decay_length_body>("particle_decay_length", {"particle", "p"}),
    procedure<&radioactive_decay_law_body>("radioactive_decay_law", {"T_half", "N0", "t"}),
    procedure<&radioactive_dating_age_body>("radioactive_dating_age", {"fraction", "T_half"}),
    procedure<&nuclide_decay_body>("nuclide_decay", {"nuclide", "t"}),
    procedure<&decay_chain_parent_daughter_body>("decay_chain_parent_daughter", {"T_half_P", "T_half_D", "N0", "t"}),
    // Statistical physics: radiation and occupations.
    procedure<&planck_spectral_radiance_body>("planck_spectral_radiance", {"lam", "T"}),
    procedure<&wien_peak_body>("wien_peak", {"T"}),
    procedure<&stefan_boltzmann_body>("stefan_boltzmann", {"T", "emissivity", "A"}),
    procedure<&photon_gas_body>("photon_gas", {"T"}),
    procedure<&blackbody_band_fraction_body>("blackbody_band_fraction", {"lam1", "lam2", "T"}),
    procedure<&fermi_dirac_occupation_body>("fermi_dirac_occupation", {"E", "mu", "T"}),
    procedure<&bose_einstein_occupation_body>("bose_einstein_occupation", {"E", "mu", "T"}),
    procedure<&two_level_thermodynamics_body>("two_level_thermodynamics", {"dE", "T", "g0", "g1"}),
    // Statistical physics: quantum gases and solids.
    procedure<&thermal_de_broglie_wavelength_body>("thermal_de_broglie_wavelength", {"m", "T"}),
    procedure<&fermi_gas_chemical_potential_body>("fermi_gas_chemical_potential", {"n", "T", "m"}),
    procedure<&fermi_energy_free_electrons_body>("fermi_energy_free_electrons", {"n"}),
    procedure<&fermi_energy_metal_body>("fermi_energy_metal", {"rho", "M", "z"}),
    procedure<&bec_critical_temperature_body>("bec_critical_temperature", {"n", "m"}),
    procedure<&einstein_oscillator_body>("einstein_oscillator", {"theta_E", "T"}),
    procedure<&debye_heat_capacity_body>("debye_heat_capacity", {"T", "theta_D"}),
});

constexpr auto sorted_rows() {
  auto rows = kRows;
  std::sort(rows.begin(), rows.end(), entry_before);
  return rows;
}

constexpr auto kSorted = sorted_rows();

}  // namespace

std::span<const ProcedureEntry> procedure_table() { return kSorted; }

const ProcedureEntry* find_entry(std::span<const ProcedureEntry> sorted, std::string_view key) {
  if (sorted.empty()) return nullptr;
  const std::size_t n = key.size();
  if (n < sorted.front().key.size() || n > sorted.back().key.size()) return nullptr;
  // The first row of this length, then each row of the length in byte order.
  auto it = std::partition_point(sorted.begin(), sorted.end(),
                                 [n](const ProcedureEntry& e) { return e.key.size() < n; });
  for (; it != sorted.end() && it->key.size() == n; ++it)
    if (it->key == key) return &*it;
  return nullptr;
}

ov::NativeOutcome dispatch_in(std::span<const ProcedureEntry> sorted, std::string_view key,
                              const ov::ArgMap& args) {
  const ProcedureEntry* proc = find_entry(sorted, key);
  if (!proc) return ov::NativeOutcome::not_computed();
  BodyArguments values;
  std::size_t n = 0;
  for (const InputDecl& in : proc->declared()) {
    auto found = args.find(in.symbol);
    if (found != args.end()) {
      values[n++] = ov::input_to_value(found->second);
    } else if (in.optional) {
      values[n++] = ov::value_from_str(in.default_text);
    } else {
      return ov::NativeOutcome::not_computed();  // the values made so far are released
    }
  }
  if (proc->trailing_false) values[n++] = ov::Value::from_bool(false);
  ov::PyResult first = proc->body(std::span<ov::Value>(values.data(), n));
  // What the body left of its arguments goes before the check.
  for (std::size_t i = 0; i < n; ++i) values[i] = ov::Value();
  return wrap_result(std::move(first), args, *proc);
}

ov::NativeOutcome native_dispatch(std::string_view key, const ov::ArgMap& args) {
  return dispatch_in(kSorted, key, args);
}

}  // namespace brellan
