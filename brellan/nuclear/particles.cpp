// Lorentz factor, lab lifetime and mean decay length of a tabulated particle.
#include "brellan/shared/constants.h"
#include "brellan/nuclear/procedures.h"

namespace brellan {

namespace {

// The outputs of a particle of mass m (MeV/c^2) and proper lifetime tau (ns)
// with momentum p (GeV/c).
Computed<7> in_flight(const Term& p, const Term& m, const Term& tau) {
  Term pm = p * 1000.0;  // MeV/c
  Term bg = pm / m;      // beta gamma = p / (m c)
  Term gamma = hypot(Term(1.0), bg);
  Term tau_s = tau / 1e9;
  return {{{"gamma", gamma},
           {"beta", bg / gamma},
           {"beta_gamma", bg},
           {"lifetime_lab", gamma * tau_s},
           {"mean_decay_length", bg * C_LIGHT * tau_s},
           {"proper_lifetime", tau_s},
           {"mass_MeV", m}}};
}

}  // namespace

ov::PyResult particle_decay_length_body(const Term& particle, const Term& p) {
  Body body;
  refuse_when(p < 0, "the momentum must be non-negative");
  // The mass in MeV/c^2 and the proper lifetime in ns; exact key match.
  auto [m, tau] = tabled_particle(particle);
  return outputs(in_flight(p, m, tau).outputs);
}

}  // namespace brellan
