// Larmor precession of a spin-1/2 in a static field: omega_L = |gamma| B,
// <sigma_x> = cos(omega_L t) and P(+x) = cos^2(omega_L t / 2) for a spin that
// starts along +x. The ratios are the decimals the table writes.
#include <utility>
#include <vector>

#include "brellan/qubits/gates_ops.h"
#include "brellan/qubits/spin.h"

namespace brellan {

namespace {

using ov::Value;

// The gyromagnetic-ratio magnitudes (rad/s/T) by particle, each as the
// decimal it is written with and as the double of the table.
struct Gyromagnetic {
  const char* particle;
  const char* decimal;
  double value;
};
constexpr Gyromagnetic kGyromagnetic[] = {
    {"electron", "176085962784", 176085962784.0},
    {"proton", "267522187.08", 267522187.08},
};

// The ratio of a particle: the decimal of its table entry. Another value
// fails as the table's lookup fails.
Term gyromagnetic_ratio(const Term& particle) {
  for (const Gyromagnetic& g : kGyromagnetic)
    if (holds(particle == g.particle)) return decimal(g.decimal);
  if (Body::halted()) return Term::stand_in();
  return item(Term(gyromagnetic_ratios()), particle);
}

// omega_L, f_L, Sx_mean = cos(omega t) and P_plus_x = cos^2(omega t / 2) of
// a particle of gyromagnetic ratio gamma in the field B; each cosine is 0.0
// within the rounding of its phase.
Computed<4> precessing(const Term& gamma, const Term& B, const Term& t) {
  Term omega = gamma * B;
  Term phase = omega * t;
  Term half_phase = phase / 2;
  Term half_cosine = gates::zero_within_rounding(cos(half_phase), half_phase);
  return {{{"omega_L", omega},
           {"f_L", omega / (Term(2) * PI)},
           {"Sx_mean", gates::zero_within_rounding(cos(phase), phase)},
           {"P_plus_x", pow(half_cosine, 2)}}};
}

}  // namespace

const Value& gyromagnetic_ratios() {
  thread_local const Value table = [] {
    std::vector<ov::DictPair> pairs;
    for (const Gyromagnetic& g : kGyromagnetic)
      pairs.emplace_back(ov::value_from_str(g.particle), Value::from_float(g.value));
    return ov::dict_from_pairs(std::move(pairs));
  }();
  return table;
}

ov::PyResult larmor_precession_body(const Term& particle, const Term& B, const Term& t) {
  Body body;
  refuse_when(B <= 0 || t < 0, "the field must be positive and the time non-negative");
  Term gamma = gyromagnetic_ratio(particle);
  return outputs(precessing(gamma, B, t).outputs);
}

}  // namespace brellan
