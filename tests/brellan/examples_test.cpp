// The worked examples of the model description: each value is written in the
// unit of its input's kind ("179875474.79999998" for 0.6 c) with an empty unit
// text, and read the way the form sends it, it is the SI value listed here.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <variant>

#include "brellan/model.h"
#include "data/embedded.h"
#include "engine/base/json.h"
#include "engine/core/pack.h"
#include "engine/core/quantity.h"
#include "tests/brellan/documents.h"

namespace {

using brellan::testing_documents::package;
using brellan::testing_documents::description;
using brellan::testing_documents::example_text;

// Every quantity input of every worked example, as the SI value it is.
struct SiExample {
  // Looked up twice by the first test: in the package with `find_procedure` and, through
  // `example_of`, among the description's caps. A key missing from either stops that test.
  const char* key;
  // Names both the declared input of the procedure and the member of the worked example that holds
  // its value and unit, so the spelling has to agree in all three places.
  const char* symbol;
  // Compared within a relative 1e-12, or exactly when it is 0.
  double si;
};

// One row for each pair of key and symbol. A value known in another unit is entered already
// converted: 0.6 c is 0.6 * 299792458 = 179875474.8 m/s, and a work function of 4.3 eV is 4.3 *
// 1.602176634e-19 = 6.8893595262e-19 J. Angles are in radians, so a right angle is
// 1.5707963267948966. Choices and plain numbers have no row; the second test fails if one is added
// for them.
const SiExample kSiExamples[] = {
    {"lorentz_factor", "v", 179875474.79999998},
    {"time_dilation", "t0", 1},
    {"time_dilation", "v", 179875474.79999998},
    {"length_contraction", "L0", 100},
    {"length_contraction", "v", 179875474.79999998},
    {"rest_energy", "m", 9.1093837139e-31},
    {"relativistic_momentum_energy", "m", 9.1093837139e-31},
    {"relativistic_momentum_energy", "v", 179875474.79999998},
    {"relativistic_energy_from_momentum", "m", 1},
    {"relativistic_energy_from_momentum", "p", 224844343.5},
    {"relativistic_speed_from_kinetic_energy", "m", 1},
    {"relativistic_speed_from_kinetic_energy", "K", 2.246887946842044e+16},
    {"relativistic_velocity_addition", "u_prime", 149896229},
    {"relativistic_velocity_addition", "v", 149896229},
    {"relativistic_doppler", "f", 1e14},
    {"relativistic_doppler", "v", 179875474.79999998},
    {"relativistic_aberration", "theta", 1.5707963267948966},
    {"relativistic_aberration", "v", 179875474.79999998},
    {"spacetime_interval", "dt", 5},
    {"spacetime_interval", "dx", 899377374},
    {"photon_energy", "lam", 5e-07},
    {"photoelectric_effect", "lam", 2.5e-07},
    {"photoelectric_effect", "W", 6.8893595262e-19},
    {"compton_scattering", "lam", 7.1e-11},
    {"compton_scattering", "theta", 1.5707963267948966},
    {"de_broglie_wavelength_mv", "m", 9.1093837139e-31},
    {"de_broglie_wavelength_mv", "v", 1e6},
    {"de_broglie_accelerated", "V", 100},
    {"heisenberg_minimum_uncertainty", "dx", 1e-10},
    {"heisenberg_minimum_uncertainty", "m", 9.1093837139e-31},
    {"hydrogen_radial_probability", "R", 5.29177210544e-11},
    {"lande_g_zeeman", "B", 1},
    {"infinite_well_levels", "m", 9.1093837139e-31},
    {"infinite_well_levels", "L", 1e-09},
    {"infinite_well_transition", "m", 9.1093837139e-31},
    {"infinite_well_transition", "L", 1e-09},
    {"infinite_well_probability", "L", 1e-09},
    {"infinite_well_probability", "x1", 2.5e-10},
    {"infinite_well_probability", "x2", 7.5e-10},
    {"infinite_well_uncertainty", "L", 1},
    {"harmonic_oscillator_levels", "m", 1.67262192595e-27},
    {"harmonic_oscillator_levels", "omega", 1e14},
    {"finite_square_well", "V0", 1.602176634e-18},
    {"finite_square_well", "a", 5e-10},
    {"finite_square_well", "m", 9.1093837139e-31},
    {"step_potential", "E", 6.408706536e-19},
    {"step_potential", "V0", 4.806529902e-19},
    {"barrier_transmission", "E", 1.602176634e-19},
    {"barrier_transmission", "V0", 3.204353268e-19},
    {"barrier_transmission", "a", 5e-10},
    {"barrier_transmission", "m", 9.1093837139e-31},
    {"wkb_field_emission", "W", 7.209794853e-19},
    {"wkb_field_emission", "F", 5e9},
    {"spin_rotation_wigner_d", "beta", 1.5707963267948966},
    {"spin_half_measurement", "theta", 1.5707963267948966},
    {"spin_half_measurement", "phi", 0},
    {"spin_half_measurement", "theta_n", 0},
    {"spin_half_measurement", "phi_n", 0},
    {"larmor_precession", "B", 1},
    {"larmor_precession", "t", 0},
    {"chsh_bell_test", "a", 0},
    {"chsh_bell_test", "a2", 1.5707963267948966},
    {"chsh_bell_test", "b", 0.7853981633974483},
    {"chsh_bell_test", "b2", 2.356194490192345},
    {"rabi_oscillation", "Omega", 1000000},
    {"rabi_oscillation", "Delta", 0},
    {"rabi_oscillation", "t", 3.1415926535897933e-06},
    {"coulomb_barrier", "r0", 1e-15},
    {"radioactive_decay_law", "T_half", 10},
    {"radioactive_decay_law", "t", 20},
    {"radioactive_dating_age", "T_half", 5730},
    {"nuclide_decay", "t", 1385976.96},
    {"decay_chain_parent_daughter", "T_half_P", 2},
    {"decay_chain_parent_daughter", "T_half_D", 1},
    {"decay_chain_parent_daughter", "t", 2},
    {"planck_spectral_radiance", "lam", 5e-07},
    {"planck_spectral_radiance", "T", 5778},
    {"wien_peak", "T", 5778},
    {"stefan_boltzmann", "T", 1000},
    {"stefan_boltzmann", "A", 1},
    {"photon_gas", "T", 2.725},
    {"blackbody_band_fraction", "lam1", 1e-12},
    {"blackbody_band_fraction", "lam2", 1},
    {"blackbody_band_fraction", "T", 5778},
    {"fermi_dirac_occupation", "E", 8.01088317e-19},
    {"fermi_dirac_occupation", "mu", 8.01088317e-19},
    {"fermi_dirac_occupation", "T", 300},
    {"bose_einstein_occupation", "E", 2.870978885078724e-21},
    {"bose_einstein_occupation", "mu", 0},
    {"bose_einstein_occupation", "T", 300},
    {"two_level_thermodynamics", "dE", 2.870978885078724e-21},
    {"two_level_thermodynamics", "T", 300},
    {"thermal_de_broglie_wavelength", "m", 9.1093837139e-31},
    {"thermal_de_broglie_wavelength", "T", 300},
    {"fermi_gas_chemical_potential", "n", 1e+28},
    {"fermi_gas_chemical_potential", "T", 100000},
    {"fermi_gas_chemical_potential", "m", 9.1093837139e-31},
    {"fermi_energy_free_electrons", "n", 8.47e+28},
    {"fermi_energy_metal", "rho", 8960},
    {"fermi_energy_metal", "M", 0.063546},
    {"bec_critical_temperature", "n", 1e+20},
    {"bec_critical_temperature", "m", 1.443e-25},
    {"einstein_oscillator", "theta_E", 300},
    {"einstein_oscillator", "T", 300},
    {"debye_heat_capacity", "T", 1},
    {"debye_heat_capacity", "theta_D", 500},
};

// Returns a reference into the document that `description()` keeps for the whole run, so callers
// may hold on to it without copying.
const ov::Json& example_of(std::string_view key) {
  const ov::Json* cap = description().find("caps")->find(key);
  // Throws rather than returning null: the result is a reference, and GoogleTest turns the
  // exception into a failure of the running test.
  if (cap == nullptr || cap->find("example") == nullptr) throw std::runtime_error("no worked example");
  return *cap->find("example");
}

// Goes from the table to the documents: each row finds its declared input and its example pair,
// builds the form's text from them, and has the engine read that text as an SI value. A row for a
// key or symbol that no longer exists fails here, which the walk in the other direction below
// would not notice.
TEST(WorkedExamples, ReadAsTheSameQuantityAsTheirSiValue) {
  for (const SiExample& e : kSiExamples) {
    const ov::Procedure* proc = ov::find_procedure(package(), e.key);
    // The lookups are asserted, not merely expected, because the following lines dereference their
    // results. The first missing one ends the test, leaving later rows unchecked.
    ASSERT_NE(proc, nullptr) << e.key;
    const ov::InputSpec* in = ov::find_input(*proc, e.symbol);
    ASSERT_NE(in, nullptr) << e.key << " " << e.symbol;
    const ov::Json* pair = example_of(e.key).find(e.symbol);
    ASSERT_NE(pair, nullptr) << e.key << " " << e.symbol;
    // The text carries its unit, so the comparison covers the kind's unit as well as the digits:
    // the same number under a kind with another unit would give another SI value.
    const std::string text = example_text(*in, *pair);
    const auto si =
        ov::quantity_si_value(e.symbol, ov::EngineValue::text(text), package().kinds.find(in->kind)->second);
    // The result is a variant that holds a double only when the text was read as a quantity;
    // `std::get` below would throw on the other alternative.
    ASSERT_TRUE(std::holds_alternative<double>(si)) << e.key << " " << e.symbol << " = " << text;
    const double got = std::get<double>(si);
    // The error is taken relative to the expected value, since the table runs from about 1e-31 to
    // 1e+28. For an electron mass of 9.1e-31 the tolerance is about 9.1e-43, while an absolute
    // 1e-12 would accept nearly anything. The floor of 1e-300 matters only for rows expecting 0,
    // where it avoids dividing by zero.
    const double scale = std::max(std::fabs(e.si), 1e-300);
    EXPECT_LT(std::fabs(got - e.si) / scale, 1e-12) << e.key << " " << e.symbol << " = " << text;
    // With the floor as scale, the check above would still let through a nonzero result below
    // 1e-312, so an expected 0 is also compared exactly.
    if (e.si == 0) {
      EXPECT_EQ(got, 0.0) << e.key << " " << e.symbol;
    }
  }
}

// The table above names every quantity input of every example, so that a
// new or rewritten example cannot go unchecked; no example writes a unit of
// its own.
TEST(WorkedExamples, EveryQuantityIsChecked) {
  // A set, so that `count` below is 0 or 1 even if a row were listed twice.
  std::set<std::pair<std::string, std::string>> listed;
  for (const SiExample& e : kSiExamples) listed.emplace(e.key, e.symbol);
  // Goes from the description to the table, so an example input that nobody listed is found here.
  for (const auto& [key, cap] : description().find("caps")->members()) {
    const ov::Procedure* proc = ov::find_procedure(package(), key);
    ASSERT_NE(proc, nullptr) << key;
    for (const auto& [symbol, pair] : cap.find("example")->members()) {
      const ov::InputSpec* in = ov::find_input(*proc, symbol);
      ASSERT_NE(in, nullptr) << key << " " << symbol;
      // Both conditions are needed: the kind must have a unit and the input must be a number.
      const bool quantity = !ov::kind_unit(package(), in->kind).empty() && in->type == ov::InputType::Number;
      // Fails in both directions, on a quantity without a row and on a row for something that is
      // not a quantity. The `motion` of `relativistic_doppler`, a choice, has to count 0, while
      // its `f` and `v` count 1.
      EXPECT_EQ(listed.count({key, symbol}), quantity ? 1u : 0u) << key << " " << symbol;
      EXPECT_EQ(pair.items()[1].as_string(), "") << key << " " << symbol;
    }
  }
}

}  // namespace
