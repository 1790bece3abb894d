// The statistical capabilities of the model, one row per body: its
// key, the body and its inputs in the package's order (reading the
// package checks them). A new capability of the topic adds its row here
// and its procedure to the data.
#pragma once

#include <array>

#include "brellan/shared/procedure.h"
#include "brellan/statistical/gases.h"
#include "brellan/statistical/radiation.h"

namespace brellan {

inline constexpr auto kStatisticalBodies = std::to_array<ProcedureEntry>({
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

}  // namespace brellan
