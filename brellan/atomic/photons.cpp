// Photon energy, the photoelectric effect and Compton scattering.
#include "brellan/atomic/photons.h"

#include "brellan/shared/constants.h"
#include "brellan/shared/scaled.h"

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

// The energy E = h c / x of a photon in eV, or in keV: E over the unit while E
// is a normal double; below them E has lost digits, and the energy comes from
// h c over the unit, divided by x.
Term photon_in_ev(const Term& x, const Term& E) {
  Body body;
  if (!normal_float(E)) return Term(H_PLANCK) * C_LIGHT / EV / x;
  return E / EV;
}
Term photon_in_kev(const Term& x, const Term& E) {
  Body body;
  if (!normal_float(E)) return Term(H_PLANCK) * C_LIGHT / (Term(1000.0) * EV) / x;
  return in_kev(E);
}

// The Compton shift 2 lambda_C sin^2(theta/2) in pm; where the shift in metres
// lies below the normal doubles, from the sine s = sin(theta/2) itself, whose
// square may lie there too.
Term shift_in_pm(const Term& shift, const Term& lambda_C, const Term& theta) {
  Body body;
  if (normal_float(shift)) return shift * 1e12;
  Term s = sin(theta / 2);
  return 2 * lambda_C * 1e12 * s * s;
}

// The recoil energy E_in shift / lam' in keV. Where the shift or the energy in
// joules lies below the normal doubles it is h c 2 lambda_C s^2 / (lam lam')
// over the unit, s = sin(theta/2), formed with the exponents kept apart.
Term recoil_in_kev(const Term& recoil, const Term& shift, const Term& lambda_C, const Term& theta,
                   const Term& lam, const Term& lam_prime) {
  Body body;
  if (normal_float(shift) && normal_float(recoil)) return in_kev(recoil);
  Term s = sin(theta / 2);
  return Scaled(H_PLANCK) * C_LIGHT * 2 * lambda_C * s * s / 1000.0 / EV / lam / lam_prime;
}

}  // namespace

ov::PyResult photon_energy_body(Term lam) {
  Body body;
  refuse_unless(0 < lam && isfinite(lam), "the wavelength must be positive");
  Term E = hc_over(lam);
  return outputs({{"E", E}, {"E_eV", photon_in_ev(lam, E)}, {"f", Term(C_LIGHT) / lam}, {"p", Term(H_PLANCK) / lam}});
}

ov::PyResult photoelectric_effect_body(Term lam, Term W) {
  Body body;
  refuse_when(lam <= 0 || W <= 0, "the wavelength and the work function must be positive");
  Term E = hc_over(lam);
  // A photon energy below the normal doubles has lost digits: the energies
  // are then worked in eV, where they are normal doubles (the electronvolt in
  // joules and the charge e in coulombs are the same number, so the kinetic
  // energy in eV is the stopping potential in volts).
  const bool in_ev = !normal_float(E);
  if (in_ev) E = photon_in_ev(lam, E);
  Term K = in_ev ? Term(E - W / EV) : Term(E - W);
  // The photon energy may fall short of W by one part in 10^12 of itself.
  refuse_when(K < -1e-12 * E, "no electrons are emitted: the photon energy is below the work function");
  Term K_max = max(K, 0.0);
  Term lam0 = hc_over(W);
  return outputs({{"E_photon_eV", in_ev ? E : Term(E / EV)},
                  {"K_max_eV", in_ev ? K_max : Term(K_max / EV)},
                  {"V_stop", in_ev ? K_max : Term(K_max / E_CHARGE)},
                  {"lambda_threshold", lam0},
                  {"lambda_threshold_nm", lam0 * 1e9},
                  {"f_threshold", W / H_PLANCK}});
}

ov::PyResult compton_scattering_body(Term lam, Term theta) {
  Body body;
  refuse_when(lam <= 0, "the wavelength must be positive");
  refuse_unless(0 <= theta && theta <= PI, "the scattering angle must lie between 0 and 180 degrees");
  Term lambda_C = Term(H_PLANCK) / (Term(M_ELECTRON) * C_LIGHT);
  Term shift = 2 * lambda_C * pow(sin(theta / 2), 2);
  Term lam_prime = lam + shift;
  Term E_in = hc_over(lam);
  Term E_out = hc_over(lam_prime);
  // The recoil energy E_in - E_out, in a form that subtracts nothing.
  Term recoil = E_in * shift / lam_prime;
  return outputs({{"lambda_prime", lam_prime},
                  {"lambda_prime_pm", lam_prime * 1e12},
                  {"shift_pm", shift_in_pm(shift, lambda_C, theta)},
                  {"E_in_keV", photon_in_kev(lam, E_in)},
                  {"E_out_keV", photon_in_kev(lam_prime, E_out)},
                  {"K_electron_keV", recoil_in_kev(recoil, shift, lambda_C, theta, lam, lam_prime)}});
}

}  // namespace brellan
