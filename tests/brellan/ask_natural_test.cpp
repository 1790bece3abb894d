// Questions as people type them, none of them a documented question, across
// every topic of the model: each with the capability it asks and the inputs
// it states. The reader may stay careful (an unread question opens the form
// with what was read), but it must never answer with a wrong input. The test
// prints how many questions find their capability, how many have every input
// right, and how many are answered with the right inputs.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "brellan/ask.h"
#include "engine/base/json.h"

namespace {

// A question and the reading it must produce, held as string literals so the table stays plain
// constant data. The text in `inputs` is only split up when inputs_right needs it. Since that
// function compares the number of inputs as well as their values, a row has to list every input
// the reader should return and nothing beyond them; the order of the pairs is free.
struct Natural {
  // Handed to read_question exactly as typed here, loose spelling and spacing included, and
  // printed again when the row fails, so the text itself identifies the row.
  const char* question;
  // Compared character for character with the "capability" member of the outcome. A mismatch also
  // makes the row's inputs count as wrong, because values read for another form say nothing about
  // this one.
  const char* capability;
  // "symbol=value; ...": a text value as the reader writes it ("0.7 c"), a
  // pure number as a number, a list as compact JSON.
  const char* inputs;
};

// The expected side holds the reader's spelling, not the question's: "0.5c" in a question is
// expected as "0.5 c", "1/2" as 0.5, "25 %" as 0.25 and "[0, 0, 4]" as "[0,0,4]". Values with a
// unit keep the unit that was typed, so 1 h is expected as "1 h" and not as 3600 s. A new row must
// follow this, since texts and lists are compared exactly and only pure numbers get a tolerance.
const Natural kQuestions[] = {
    // Relativity
    {"What's the Lorentz factor of a spaceship cruising at 0.9 c?", "lorentz_factor", "v=0.9 c"},
    {"gamma factor for a proton moving at 2.5e8 m/s", "lorentz_factor", "v=2.5e8 m/s"},
    {"whats the lorentz factor at 0.5c", "lorentz_factor", "v=0.5 c"},
    {"How large is gamma at 2e8 m/s?", "lorentz_factor", "v=2e8 m/s"},
    {"A muon lives 2.2e-6 s in its rest frame. What is its dilated lifetime at 0.98 c?", "time_dilation",
     "t0=2.2e-6 s; v=0.98 c"},
    {"time dilation for a proper time of 5 s at 0.6c", "time_dilation", "t0=5 s; v=0.6 c"},
    {"Time dilation: a clock ticks 1 h of proper time while moving at 0.99 c.", "time_dilation", "t0=1 h; v=0.99 c"},
    {"How long does a rod with proper length 100 m look when it flies past at 0.5 c?", "length_contraction",
     "L0=100 m; v=0.5 c"},
    {"length contraction of a 2 m stick at 0.95 c", "length_contraction", "L0=2 m; v=0.95 c"},
    {"What is the rest energy of an electron of mass 9.11e-31 kg?", "rest_energy", "m=9.11e-31 kg"},
    {"how much energy is locked up in 1 g of mass?", "rest_energy", "m=1 g"},
    {"rest energy of a 5 kg brick", "rest_energy", "m=5 kg"},
    {"A 1 kg object moves at 0.6 c. What is its relativistic momentum?", "relativistic_momentum_energy",
     "m=1 kg; v=0.6 c"},
    {"relativistic kinetic energy of a 2e-27 kg particle at 0.9 c", "relativistic_momentum_energy",
     "m=2e-27 kg; v=0.9 c"},
    {"A particle of mass 1.67e-27 kg has a momentum of 5e-19 kg*m/s. What is its total energy?",
     "relativistic_energy_from_momentum", "m=1.67e-27 kg; p=5e-19 kg*m/s"},
    {"What is the speed of an electron of 9.11e-31 kg with a kinetic energy of 1 MeV?",
     "relativistic_speed_from_kinetic_energy", "m=9.11e-31 kg; K=1 MeV"},
    {"How fast is a proton of mass 1.67e-27 kg with 500 MeV of kinetic energy?",
     "relativistic_speed_from_kinetic_energy", "m=1.67e-27 kg; K=500 MeV"},
    {"velocity addition of u_prime = 0.5 c and v = 0.8 c", "relativistic_velocity_addition",
     "u_prime=0.5 c; v=0.8 c"},
    {"A ship at 0.5 c fires a probe forward at 0.5 c relative to the ship. How fast does the probe move?",
     "relativistic_velocity_addition", "u_prime=0.5 c; v=0.5 c"},
    {"relativistic doppler shift of 5e14 Hz light from a source receding at 0.2 c", "relativistic_doppler",
     "f=5e14 Hz; v=0.2 c; motion=receding"},
    {"What frequency do we see from a 1 GHz source approaching at 0.3 c?", "relativistic_doppler",
     "f=1 GHz; v=0.3 c; motion=approaching"},
    {"relativistic aberration of light sent at 90 deg in a frame moving at 0.5 c", "relativistic_aberration",
     "theta=90 deg; v=0.5 c"},
    {"Two events are 3 s and 5e8 m apart. What is the spacetime interval?", "spacetime_interval",
     "dt=3 s; dx=5e8 m"},
    {"Invariant mass of two particles with E1 = 5, p1 = [0, 0, 4], E2 = 3, p2 = [0, 0, -2]?", "invariant_mass",
     "E1=5; p1=[0,0,4]; E2=3; p2=[0,0,-2]"},
    {"Fixed target collision: beam mass m1 = 0.938, beam energy E1 = 100, target mass m2 = 0.938. Centre-of-mass "
     "energy?",
     "fixed_target_cm_energy", "m1=0.938; E1=100; m2=0.938"},
    // Photons
    {"What is the photon energy for a wavelength of 500 nm?", "photon_energy", "lam=500 nm"},
    {"energy of a 650 nm photon?", "photon_energy", "lam=650 nm"},
    {"What is the photon energy in eV at a wavelength of 380 nm?", "photon_energy", "lam=380 nm"},
    {"Light of 300 nm falls on a metal with a work function of 2.3 eV. What is the maximum kinetic energy of the "
     "electrons?",
     "photoelectric_effect", "lam=300 nm; W=2.3 eV"},
    {"For 250 nm light on a metal with a work function of 4.5 eV, what's the stopping potential?",
     "photoelectric_effect", "lam=250 nm; W=4.5 eV"},
    {"photoelectric effect with 400 nm light and work function 2.1 eV", "photoelectric_effect",
     "lam=400 nm; W=2.1 eV"},
    {"X-rays of 70 pm scatter at 90 deg. What is the Compton scattered wavelength?", "compton_scattering",
     "lam=70 pm; theta=90 deg"},
    {"compton scattering of a 0.1 nm photon through 60 deg", "compton_scattering", "lam=0.1 nm; theta=60 deg"},
    {"Compton shift for 20 pm X-rays scattered at 180 deg", "compton_scattering", "lam=20 pm; theta=180 deg"},
    {"Probability of n = 3 photons in a coherent state with alpha = 2", "coherent_state_photon_statistics",
     "alpha=2; n=3"},
    {"What is the de Broglie wavelength of an electron of mass 9.11e-31 kg moving at 1e6 m/s?",
     "de_broglie_wavelength_mv", "m=9.11e-31 kg; v=1e6 m/s"},
    {"de broglie wavelength of a 0.145 kg baseball at 40 m/s", "de_broglie_wavelength_mv", "m=0.145 kg; v=40 m/s"},
    {"An electron is accelerated through 100 V. What's its de Broglie wavelength?", "de_broglie_accelerated",
     "V=100 V; particle=electron"},
    {"de Broglie wavelength of a proton accelerated by 2000 V", "de_broglie_accelerated",
     "V=2000 V; particle=proton"},
    {"minimum momentum uncertainty of a particle of 9.11e-31 kg confined to 1e-10 m",
     "heisenberg_minimum_uncertainty", "dx=1e-10 m; m=9.11e-31 kg"},
    // Hydrogen
    {"Energy of the n = 3 level of He+ with Z = 2", "bohr_energy_level", "Z=2; n=3"},
    {"bohr energy for Z = 3, n = 2", "bohr_energy_level", "Z=3; n=2"},
    {"energy of hydrogen n = 4, Z = 1", "bohr_energy_level", "Z=1; n=4"},
    {"Upper level 3, lower level 2, Z = 1: what is the wavelength of the emitted photon?", "hydrogen_transition",
     "Z=1; n_upper=3; n_lower=2"},
    {"Rydberg wavelength for Z = 2 with n_upper = 4 and n_lower = 3", "hydrogen_transition",
     "Z=2; n_upper=4; n_lower=3"},
    {"transition with the reduced-mass correction for deuterium: M_u = 2.013553, Z = 1, n_upper = 3, n_lower = 2",
     "hydrogen_transition_reduced_mass", "Z=1; n_upper=3; n_lower=2; M_u=2.013553"},
    {"probability of finding the electron within a radius of 1e-10 m for n = 1, l = 0, Z = 1",
     "hydrogen_radial_probability", "n=1; l=0; Z=1; R=1e-10 m"},
    {"mean radius of the hydrogen state n = 2, l = 1, Z = 1", "hydrogen_radial_expectations", "n=2; l=1; Z=1"},
    {"K-alpha line of copper, Z = 29", "moseley_k_alpha", "Z=29"},
    {"What's the K-alpha X-ray energy for an element with atomic number 42?", "moseley_k_alpha", "Z=42"},
    // Angular momentum
    {"clebsch-gordan coefficient for j1 = 1/2, m1 = 1/2, j2 = 1/2, m2 = -1/2, J = 1, M = 0", "clebsch_gordan",
     "j1=0.5; m1=0.5; j2=0.5; m2=-0.5; J=1; M=0"},
    {"cg j1=1 m1=0 j2=1 m2=0 J=2 M=0", "clebsch_gordan", "j1=1; m1=0; j2=1; m2=0; J=2; M=0"},
    {"Clebsch-Gordan for j1 = 3/2, m1 = 3/2, j2 = 1/2, m2 = -1/2, J = 1, M = 1", "clebsch_gordan",
     "j1=1.5; m1=1.5; j2=0.5; m2=-0.5; J=1; M=1"},
    {"Wigner 3j symbol with j1 = 1, m1 = 1, j2 = 1, m2 = -1, J = 0, M = 0", "wigner_3j_symbol",
     "j1=1; m1=1; j2=1; m2=-1; J=0; M=0"},
    {"Lande g factor for L = 1, S = 1/2, J = 3/2, mJ = 1/2 in B = 1 T", "lande_g_zeeman",
     "L=1; S=0.5; J=1.5; mJ=0.5; B=1 T"},
    {"Zeeman shift of a state with L = 2, S = 1, J = 3, mJ = 2 in a 0.5 T field", "lande_g_zeeman",
     "L=2; S=1; J=3; mJ=2; B=0.5 T"},
    // Wells, box and oscillator
    {"Energy of level n = 2 for a particle of mass 9.11e-31 kg in a 1 nm box", "infinite_well_levels",
     "m=9.11e-31 kg; L=1 nm; n=2"},
    {"particle in a box: mass 1.67e-27 kg, width 1e-14 m, n = 1. Energy?", "infinite_well_levels",
     "m=1.67e-27 kg; L=1e-14 m; n=1"},
    {"Photon wavelength when a particle of 9.11e-31 kg in a 2 nm box goes from n_upper = 3 to n_lower = 1?",
     "infinite_well_transition", "m=9.11e-31 kg; L=2 nm; n_upper=3; n_lower=1"},
    {"probability of finding the particle between x1 = 0 nm and x2 = 0.25 nm in a 1 nm box with n = 1",
     "infinite_well_probability", "n=1; L=1 nm; x1=0 nm; x2=0.25 nm"},
    {"position uncertainty in a box of width 1 nm with n = 2", "infinite_well_uncertainty", "n=2; L=1 nm"},
    {"harmonic oscillator with mass 1e-26 kg and angular frequency 1e14 rad/s: energy of n = 0?",
     "harmonic_oscillator_levels", "m=1e-26 kg; omega=1e14 rad/s; n=0"},
    {"probability of finding an oscillator in state n = 3 beyond the classical turning points",
     "harmonic_oscillator_forbidden_probability", "n=3"},
    {"How many bound states does a 10 eV deep, 1 nm wide well have for a particle of 9.11e-31 kg?",
     "finite_square_well", "V0=10 eV; a=1 nm; m=9.11e-31 kg"},
    {"finite well with depth V0 = 50 eV, width a = 0.2 nm and mass m = 9.11e-31 kg: ground state energy?",
     "finite_square_well", "V0=50 eV; a=0.2 nm; m=9.11e-31 kg"},
    {"reflection probability at a potential step with E = 5 eV and V0 = 3 eV", "step_potential",
     "E=5 eV; V0=3 eV"},
    {"An electron with 2 eV meets a 5 eV step. What's the transmission?", "step_potential", "E=2 eV; V0=5 eV"},
    {"tunnelling probability through a barrier of height 5 eV and width 1 nm for a 3 eV particle of 9.11e-31 kg",
     "barrier_transmission", "E=3 eV; V0=5 eV; a=1 nm; m=9.11e-31 kg"},
    {"field emission with a work function of 4.5 eV in a field of 5e9 V/m. Tunnelling exponent?",
     "wkb_field_emission", "W=4.5 eV; F=5e9 V/m"},
    // Qubits
    {"qubit state after gates = H starting from start = 1", "single_qubit_circuit", "start=1; gates=H"},
    {"Bloch rotation axis of the gate sequence gates = H", "gate_rotation_axis", "gates=H"},
    {"Two-qubit circuit with gates = SWAP: probabilities?", "two_qubit_circuit", "gates=SWAP"},
    {"Wigner small-d for j = 1, mp = 0, m = 1 and a rotation angle of 90 deg", "spin_rotation_wigner_d",
     "j=1; mp=0; m=1; beta=90 deg"},
    {"spin rotation amplitude for j = 1/2, mp = 1/2, m = -1/2, beta = 60 deg", "spin_rotation_wigner_d",
     "j=0.5; mp=0.5; m=-0.5; beta=60 deg"},
    {"spin-1/2 measurement with theta = 90 deg, phi = 0 deg, theta_n = 0 deg, phi_n = 0 deg: probability of up?",
     "spin_half_measurement", "theta=90 deg; phi=0 deg; theta_n=0 deg; phi_n=0 deg"},
    {"Larmor precession of an electron in a magnetic field of 1 T after 1e-11 s", "larmor_precession",
     "particle=electron; B=1 T; t=1e-11 s"},
    {"proton spin in a 2 T field: probability along +x after 5 ns?", "larmor_precession",
     "particle=proton; B=2 T; t=5 ns"},
    {"Bloch sphere point of a_re = 0.6, a_im = 0, b_re = 0.8, b_im = 0", "qubit_state_bloch",
     "a_re=0.6; a_im=0; b_re=0.8; b_im=0"},
    {"fidelity between the Bloch vectors r = [0, 0, 1] and s = [1, 0, 0]", "qubit_fidelity",
     "r=[0,0,1]; s=[1,0,0]"},
    {"purity of a qubit with Bloch vector [0.5, 0, 0]", "qubit_entropy_purity", "r=[0.5,0,0]"},
    {"Grover search success probability with n_qubits = 4, M = 1, k = 3", "grover_search",
     "n_qubits=4; M=1; k=3"},
    {"CHSH value for a = 0 deg, a2 = 90 deg, b = 45 deg, b2 = 135 deg", "chsh_bell_test",
     "a=0 deg; a2=90 deg; b=45 deg; b2=135 deg"},
    {"Rabi oscillation with Omega = 1e6 rad/s, Delta = 0 rad/s, t = 1e-6 s: excited probability?",
     "rabi_oscillation", "Omega=1e6 rad/s; Delta=0 rad/s; t=1e-6 s"},
    // Nuclear
    {"two-body decay with M = 139.57, m1 = 105.66, m2 = 0: momentum of the products?", "two_body_decay",
     "M=139.57; m1=105.66; m2=0"},
    {"Q value of the reaction with m_a = 4.0026, m_X = 14.0031, m_Y = 16.9991, m_b = 1.0078",
     "nuclear_reaction_threshold", "m_a=4.0026; m_X=14.0031; m_Y=16.9991; m_b=1.0078"},
    {"Coulomb barrier between Z1 = 2, A1 = 4 and Z2 = 79, A2 = 197 with r0 = 1.2 fm", "coulomb_barrier",
     "Z1=2; A1=4; Z2=79; A2=197; r0=1.2 fm"},
    {"binding energy of a nucleus with Z = 26 and A = 56", "semi_empirical_mass_formula", "Z=26; A=56"},
    {"liquid drop binding energy for 92 protons and mass number 238", "semi_empirical_mass_formula",
     "Z=92; A=238"},
    {"mean decay length of a K_S0 with p = 10", "particle_decay_length", "particle=K_S0; p=10"},
    {"How far does a pi+ with p = 5 fly before it decays?", "particle_decay_length", "particle=pi+; p=5"},
    {"How many of 1e6 nuclei with a half-life of 5 h are left after 10 h?", "radioactive_decay_law",
     "T_half=5 h; N0=1e6; t=10 h"},
    {"How old is a sample with 25 % of its carbon left, half-life 5730 yr?", "radioactive_dating_age",
     "fraction=0.25; T_half=5730 yr"},
    {"age of a rock where 60 % of the parent remains, half-life 1.3e9 yr", "radioactive_dating_age",
     "fraction=0.6; T_half=1.3e9 yr"},
    {"Age of wood with 70 % of its carbon-14 remaining, half-life 5730 yr", "radioactive_dating_age",
     "fraction=0.7; T_half=5730 yr"},
    {"How much C-14 is left after 10000 yr?", "nuclide_decay", "nuclide=C-14; t=10000 yr"},
    {"fraction of I-131 remaining after 400 h", "nuclide_decay", "nuclide=I-131; t=400 h"},
    {"how much Cs-137 remains after 60 yr", "nuclide_decay", "nuclide=Cs-137; t=60 yr"},
    {"decay chain with parent half-life 10 h, daughter half-life 1 h, 1e6 parent nuclei, after 5 h",
     "decay_chain_parent_daughter", "T_half_P=10 h; T_half_D=1 h; N0=1e6; t=5 h"},
    // Statistical physics
    {"spectral radiance of a 5800 K blackbody at 500 nm", "planck_spectral_radiance", "lam=500 nm; T=5800 K"},
    {"Peak wavelength of a 3000 K blackbody", "wien_peak", "T=3000 K"},
    {"what's the Wien peak for the sun at 5778 K?", "wien_peak", "T=5778 K"},
    {"radiated power of a 1 m^2 surface at 1000 K with emissivity 0.9", "stefan_boltzmann",
     "T=1000 K; emissivity=0.9; A=1 m^2"},
    {"Stefan-Boltzmann power from an area of 2 m^2 at 500 K with emissivity 1", "stefan_boltzmann",
     "T=500 K; emissivity=1; A=2 m^2"},
    {"photon density of blackbody radiation at 2.7 K", "photon_gas", "T=2.7 K"},
    {"fraction of blackbody radiation between 400 nm and 700 nm at 5800 K", "blackbody_band_fraction",
     "lam1=400 nm; lam2=700 nm; T=5800 K"},
    {"Fermi-Dirac occupation for E = 5.1 eV, mu = 5 eV, T = 300 K", "fermi_dirac_occupation",
     "E=5.1 eV; mu=5 eV; T=300 K"},
    {"Bose-Einstein occupation of a mode with energy 0.01 eV at 300 K and mu = 0 eV", "bose_einstein_occupation",
     "E=0.01 eV; mu=0 eV; T=300 K"},
    {"two-level system with a gap of 0.05 eV at 300 K, g0 = 1, g1 = 3: population ratio?",
     "two_level_thermodynamics", "dE=0.05 eV; T=300 K; g0=1; g1=3"},
    {"thermal de Broglie wavelength of a helium atom of 6.64e-27 kg at 300 K", "thermal_de_broglie_wavelength",
     "m=6.64e-27 kg; T=300 K"},
    {"thermal wavelength of a particle with mass 9.11e-31 kg at 1000 K", "thermal_de_broglie_wavelength",
     "m=9.11e-31 kg; T=1000 K"},
    {"chemical potential of a Fermi gas with density 1e28 m^-3 at 300 K, particle mass 9.11e-31 kg",
     "fermi_gas_chemical_potential", "n=1e28 m^-3; T=300 K; m=9.11e-31 kg"},
    {"Fermi energy of a free electron gas with density 8.5e28 m^-3", "fermi_energy_free_electrons",
     "n=8.5e28 m^-3"},
    {"Fermi energy of copper: density 8960 kg/m^3, molar mass 63.55 g/mol, z = 1", "fermi_energy_metal",
     "rho=8960 kg/m^3; M=63.55 g/mol; z=1"},
    {"BEC critical temperature for rubidium-87 atoms of 1.44e-25 kg at a density of 1e20 m^-3",
     "bec_critical_temperature", "n=1e20 m^-3; m=1.44e-25 kg"},
    {"Einstein model heat capacity at T = 300 K with an Einstein temperature of 240 K", "einstein_oscillator",
     "theta_E=240 K; T=300 K"},
    {"Debye heat capacity of a solid at 100 K with Debye temperature 428 K", "debye_heat_capacity",
     "T=100 K; theta_D=428 K"},
};

// Splits a row's expected inputs into symbol and value, walking a view over the literal and
// copying only the finished pieces into the map. For "E1=5; p1=[0,0,4]" the first pass stores E1
// with "5" and the second p1 with "[0,0,4]". Values stay text here, because how they are compared
// depends on the kind of JSON value the reader returned. An empty text gives an empty map, which
// matches only an outcome with no inputs.
std::map<std::string, std::string> expected_inputs(std::string_view text) {
  std::map<std::string, std::string> out;
  while (!text.empty()) {
    // The separator is the semicolon together with the space after it. Written as "a=1;b=2", a row
    // would yield the single symbol a with the value "1;b=2". Commas don't separate, which is what
    // lets a list stand as one value.
    std::size_t end = text.find("; ");
    // On the last pair `end` is npos, and substr clips that to the rest of the text, so the final
    // pair needs no separator after it.
    const std::string_view item = text.substr(0, end);
    // The first equals sign divides the pair, so any later one would belong to the value. Spaces
    // around it are not trimmed and would become part of the symbol or the value.
    const std::size_t eq = item.find('=');
    // emplace keeps the entry already present, so if a symbol were written twice in a row, the
    // first value would count and the map would hold one entry for both.
    out.emplace(std::string(item.substr(0, eq)), std::string(item.substr(eq + 1)));
    // Steps over both separator characters. In "E1=5; p1=[0,0,4]" `end` is 4 and the rest starts
    // at 6, on the p. The npos case has to be handled apart, because npos + 2 wraps round to 1 and
    // the loop would go on inside the pair it had just stored.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 2);
  }
  return out;
}

// Compares a pure number from the table with the reader's double, allowing for rounding, so that
// 1e6 in a row matches however the reader's JSON spells that number.
bool same_number(const std::string& expected, double got) {
  double want = 0.0;
  // from_chars ignores the locale, so the decimal point is read alike on every machine. It stops
  // at the first character that can't belong to the number and reports success for what came
  // before, which is why the end pointer is checked as well.
  const auto [ptr, ec] = std::from_chars(expected.data(), expected.data() + expected.size(), want);
  // The whole text must be a number: "5 h" parses as 5 but leaves " h" over, so a reader that
  // dropped the unit and returned a bare 5 does not match. The tolerance is absolute, 1e-12, up to
  // magnitude 1 and relative above it: for 1e6 it is 1e-6. The floor of 1 keeps an expected 0 from
  // having a tolerance of zero.
  return ec == std::errc() && ptr == expected.data() + expected.size() &&
         std::fabs(want - got) <= 1e-12 * std::fmax(1.0, std::fabs(want));
}

// Chooses the comparison by the kind of value the reader returned, not by the look of the expected
// text. An expected "1" therefore matches either the string "1" or the number 1. Kinds without a
// branch here, such as booleans, null and objects, never match.
bool same_value(const std::string& expected, const ov::Json& got) {
  // Exact text, with no conversion of units or number spelling: "0.5 c" does not match "0.50 c",
  // nor "1 nm" an equal length in metres.
  if (got.is_string()) return got.as_string() == expected;
  // Lists are compared through their dumped text, so the order and the spelling of the elements
  // count, and the table has to write them without spaces.
  if (got.is_array()) return got.dump() == expected;
  // to_double can come back without a value, so it is tested before it is dereferenced; a number
  // that has no double counts as a mismatch.
  if (got.is_number()) return got.to_double() && same_number(expected, *got.to_double());
  return false;
}

// True when the outcome holds exactly the expected symbols, each with a matching value. The
// capability is not looked at here; the test checks it before calling.
bool inputs_right(const ov::Json& outcome, const Natural& q) {
  const ov::Json* inputs = outcome.find("inputs");
  // An outcome without an "inputs" member is wrong even for a row that expects none.
  if (inputs == nullptr) return false;
  const auto want = expected_inputs(q.inputs);
  // Equal counts together with the lookup below make the two sets the same, given that no symbol
  // repeats: the loop alone would notice an extra input but not a missing one. If a row expects m
  // and v and only v was read, 1 against 2 ends it here.
  if (inputs->members().size() != want.size()) return false;
  for (const auto& [symbol, value] : inputs->members()) {
    const auto it = want.find(symbol);
    if (it == want.end() || !same_value(it->second, value)) return false;
  }
  return true;
}

// Gives an empty string for a member that is missing or not a string, so the caller can compare
// directly: an outcome without a capability or an outcome code simply equals none of the expected
// names.
std::string member_text(const ov::Json& object, std::string_view key) {
  const ov::Json* v = object.find(key);
  return v != nullptr && v->is_string() ? v->as_string() : std::string();
}

// Formats a count as "57/114 (50 %)". Multiplying by 100 before the integer division matters, as
// 57 / 114 alone would be 0. The percentage is cut, not rounded, so 113 of 114 shows 99 % and 100
// % appears only when every question counts. `total` must not be zero.
std::string figure(std::size_t count, std::size_t total) {
  return std::to_string(count) + "/" + std::to_string(total) + " (" + std::to_string(count * 100 / total) + " %)";
}

// The one thing that fails a question is a solved outcome with a wrong capability or wrong inputs.
// Declining to solve, or finding another form without solving it, only lowers the printed figures,
// and no minimum is set for those.
TEST(NaturalQuestions, NeverSolvedWithAWrongInput) {
  std::size_t capability = 0, inputs = 0, solved = 0;
  const std::size_t total = std::size(kQuestions);
  // Guards against a table cut short, and, being an ASSERT, leaves the test before figure could
  // divide by a total of zero.
  ASSERT_GE(total, 100u);
  for (const Natural& q : kQuestions) {
    const ov::Json out = brellan::read_question(q.question);
    const bool right_capability = member_text(out, "capability") == q.capability;
    // The inputs are compared only once the capability is right, since different forms share
    // symbols such as m and v. Each count therefore includes the next: solved never exceeds
    // inputs, and inputs never exceeds capability.
    const bool right_inputs = right_capability && inputs_right(out, q);
    const bool is_solved = member_text(out, "outcome") == "SOLVED";
    capability += right_capability;
    inputs += right_inputs;
    solved += is_solved && right_inputs;
    // Reads as "solved implies right inputs". As an EXPECT it lets the loop go on, so one run
    // reports every wrongly solved question and the figures still cover the whole table. The
    // outcome is cut to 400 characters to keep the failure message readable.
    EXPECT_TRUE(!is_solved || right_inputs) << q.question << "\n  answered as " << out.dump().substr(0, 400);
    // Only the presence of the variable counts, so setting it to 0 also turns the listing on. It
    // shows the questions that fall short of a right solved answer, including careful outcomes
    // that don't fail the test.
    if (std::getenv("TAMSEL_ASK_NATURAL_VERBOSE") && !(is_solved && right_inputs)) {
      const std::string line = std::string(q.question) + "\n    -> " + member_text(out, "outcome") + " " +
                               member_text(out, "capability") + " " + out.find("inputs")->dump() + " " +
                               member_text(out, "message") + "\n";
      std::fputs(line.c_str(), stdout);
    }
  }
  // Printed on passing runs too, because a reader that grew more careful would lower these figures
  // without failing anything.
  const std::string summary = "natural questions: right capability " + figure(capability, total) +
                              ", every input right " + figure(inputs, total) + ", solved with the right inputs " +
                              figure(solved, total) + "\n";
  std::fputs(summary.c_str(), stdout);
  // Stores the raw counts as properties of this test in the report GoogleTest writes on request,
  // so runs can be compared without parsing the printed line.
  RecordProperty("right_capability", static_cast<int>(capability));
  RecordProperty("every_input_right", static_cast<int>(inputs));
  RecordProperty("solved_right", static_cast<int>(solved));
}

}  // namespace
