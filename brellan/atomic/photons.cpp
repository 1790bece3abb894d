// Photon energy, the photoelectric effect and Compton scattering.
#include "brellan/atomic/photons.h"

#include "brellan/shared/constants.h"

namespace brellan {

namespace {

// The energy h c / x of a photon of wavelength x.
Term hc_over(const Term& x) {
  Body body;
  return Term(H_PLANCK) * C_LIGHT / x;
}

// An energy in joules as keV.
Term in_kev(const Term& x) {
  Body body;
  return x / (Term(1000.0) * EV);
}

// E, E_eV, f and p of a photon of wavelength lam.
Computed<4> photon(const Term& lam) {
  Term E = hc_over(lam);
  return {{{"E", E}, {"E_eV", E / EV}, {"f", Term(C_LIGHT) / lam}, {"p", Term(H_PLANCK) / lam}}};
}

// The photoelectric effect of a photon of wavelength lam on a metal of work
// function W, refused where the photon energy falls short of W by more than
// one part in 10^12 of itself.
Computed<6> photoelectrons(const Term& lam, const Term& W) {
  Term E = hc_over(lam);
  Term K = E - W;
  refuse_when(K < -1e-12 * E, "no electrons are emitted: the photon energy is below the work function");
  Term K_max = max(K, 0.0);
  Term lam0 = hc_over(W);
  return {{{"E_photon_eV", E / EV},
           {"K_max_eV", K_max / EV},
           {"V_stop", K_max / E_CHARGE},
           {"lambda_threshold", lam0},
           {"lambda_threshold_nm", lam0 * 1e9},
           {"f_threshold", W / H_PLANCK}}};
}

// The photon of wavelength lam scattered through theta, and the electron's
// recoil energy E_in shift / lam', a form that subtracts nothing.
Computed<6> scattered(const Term& lam, const Term& theta) {
  Term lambda_C = Term(H_PLANCK) / (Term(M_ELECTRON) * C_LIGHT);
  Term shift = 2 * lambda_C * pow(sin(theta / 2), 2);
  Term lam_prime = lam + shift;
  Term E_in = hc_over(lam);
  return {{{"lambda_prime", lam_prime},
           {"lambda_prime_pm", lam_prime * 1e12},
           {"shift_pm", shift * 1e12},
           {"E_in_keV", in_kev(E_in)},
           {"E_out_keV", in_kev(hc_over(lam_prime))},
           {"K_electron_keV", in_kev(E_in * shift / lam_prime)}}};
}

}  // namespace

ov::PyResult photon_energy_body(const Term& lam) {
  Body body;
  refuse_unless(0 < lam && isfinite(lam), "the wavelength must be positive");
  return outputs(photon(lam).outputs);
}

ov::PyResult photoelectric_effect_body(const Term& lam, const Term& W) {
  Body body;
  refuse_when(lam <= 0 || W <= 0, "the wavelength and the work function must be positive");
  return outputs(photoelectrons(lam, W).outputs);
}

ov::PyResult compton_scattering_body(const Term& lam, const Term& theta) {
  Body body;
  refuse_when(lam <= 0, "the wavelength must be positive");
  refuse_unless(0 <= theta && theta <= PI, "the scattering angle must lie between 0 and 180 degrees");
  return outputs(scattered(lam, theta).outputs);
}

}  // namespace brellan
