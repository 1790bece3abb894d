// Lorentz factor, lab lifetime and mean decay length of a tabulated particle.
#include "brellan/shared/body_ops.h"
#include "brellan/shared/constants.h"
#include "brellan/nuclear/procedures.h"

namespace brellan {

namespace {

// beta gamma c tau; c tau first where beta gamma c alone passes the range.
Term decay_length(const Term& bg, const Term& tau_s) {
  Body body;
  Term L = bg * C_LIGHT * tau_s;
  if (finite_float(L)) return L;
  return bg * (Term(C_LIGHT) * tau_s);
}

}  // namespace

ov::PyResult particle_decay_length_body(Term particle, Term p) {
  Body body;
  refuse_when(p < 0, "the momentum must be non-negative");
  // (display name, mass in MeV/c^2, proper lifetime in ns); exact key match.
  Term row = item(read(&particle_table), particle);
  auto [name, m, tau] = unpack<3>(row);
  Term pm = p * 1000.0;  // MeV/c
  Term bg = pm / m;      // beta gamma = p / (m c)
  Term gamma = hypot(1.0, bg);
  Term tau_s = tau * 1e-09;
  return outputs({{"gamma", gamma},
                  {"beta", bg / gamma},
                  {"beta_gamma", bg},
                  {"lifetime_lab", gamma * tau_s},
                  {"mean_decay_length", decay_length(bg, tau_s)},
                  {"proper_lifetime", tau_s},
                  {"mass_MeV", m}});
}

}  // namespace brellan
