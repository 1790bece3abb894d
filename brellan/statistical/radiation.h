// Blackbody radiation, quantum occupations and the two-level system. Each
// body takes its inputs as script values in SI units (the degeneracies as
// Ints), in the package's input order, and returns the tidied Dict of
// outputs or a Value error refusing the inputs.
#pragma once

#include "brellan/shared/body.h"

namespace brellan {

// Planck's law, Wien's peak, the Stefan-Boltzmann law and the photon gas.
ov::PyResult planck_spectral_radiance_body(const Term& lam, const Term& T);
ov::PyResult wien_peak_body(const Term& T);
ov::PyResult stefan_boltzmann_body(const Term& T, const Term& emissivity, const Term& A);
ov::PyResult photon_gas_body(const Term& T);

// The fraction of blackbody emission between two wavelengths.
ov::PyResult blackbody_band_fraction_body(const Term& lam1, const Term& lam2, const Term& T);

// The tail of the Planck spectrum, the integral of t^3/(e^t - 1) from x to
// infinity: an exponential series from x = 1 on, a Bernoulli series below.
ov::PyResult planck_tail_integral(Term x);

// While on, this thread's tail series takes every step through the script
// runtime, never the doubles that give the same values and charges faster:
// for the tests that compare the two.
void set_tail_series_in_script(bool on);

// The Bernoulli numbers B_0 ... B_60 (B_1 = -1/2) as a List of exact
// Fractions, built on the thread's first call. The outcome of that build,
// the List or the error that stopped it, is kept for the thread's life and
// returned by every call; the List is shared and never changed.
ov::PyResult BERNOULLI_NUMBERS();

// Fermi-Dirac and Bose-Einstein occupations of a single state.
ov::PyResult fermi_dirac_occupation_body(const Term& E, const Term& mu, const Term& T);
ov::PyResult bose_einstein_occupation_body(const Term& E, const Term& mu, const Term& T);

// Canonical thermodynamics of two levels with degeneracies g0 and g1.
ov::PyResult two_level_thermodynamics_body(const Term& dE, const Term& T, const Term& g0, const Term& g1);

}  // namespace brellan
