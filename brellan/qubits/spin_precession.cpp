// Larmor precession of a spin-1/2 in a static field: omega_L = |gamma| B,
// <sigma_x> = cos(omega_L t) and P(+x) = cos^2(omega_L t / 2) for a spin that
// starts along +x.
//
// The phase omega_L t is a product of doubles whose rounding, at 1e8 rad,
// reaches the digits shown. Where it could, the part the products lost is
// put back (exact by fused multiply-adds, with the ratio as the decimal the
// table writes, not its double), and where even that could not hold the
// digits shown the phase is formed again from the inputs with the bits its
// size needs (brellan/qubits/phase.h). The formulas run on the route of
// rerun.h: a field or time typed beyond or below the doubles takes the
// multiprecision run at once.
#include <mpfr.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "brellan/qubits/gates_ops.h"
#include "brellan/qubits/mp_functions.h"
#include "brellan/qubits/phase.h"
#include "brellan/qubits/spin.h"
#include "brellan/shared/rerun.h"
#include "brellan/shared/typed_inputs.h"
#include "engine/mp/mpfloat.h"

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

// Each table entry's decimal less its double (about -1.3e-8 for the
// proton's, 0 for the electron's whole number), to a double's precision, in
// the table's order.
const std::array<double, std::size(kGyromagnetic)>& gyromagnetic_lost() {
  static const std::array<double, std::size(kGyromagnetic)> lost = [] {
    std::array<double, std::size(kGyromagnetic)> out{};
    for (std::size_t i = 0; i < out.size(); ++i) {
      ov::MpFloat x = ov::mpf_from_decimal(kGyromagnetic[i].decimal, 128);
      mpfr_sub_d(x.raw(), x.raw(), kGyromagnetic[i].value, MPFR_RNDN);
      out[i] = mpfr_get_d(x.raw(), MPFR_RNDN);
    }
    return out;
  }();
  return lost;
}

// The table entry of a particle; the table is built only once a call gets
// this far.
Term gyromagnetic_ratio(const Term& particle) {
  if (Body::halted()) return Term::stand_in();
  return item(Term(gyromagnetic_ratios()), particle);
}

// The place of a particle in the table (a particle the table holds: its
// entry was read before); none for another value.
std::optional<std::size_t> gyromagnetic_place(const Term& particle) {
  if (!particle.ok() || !particle.value().is_str()) return std::nullopt;
  for (std::size_t i = 0; i < std::size(kGyromagnetic); ++i)
    if (particle.value().as_str() == std::string_view(kGyromagnetic[i].particle)) return i;
  return std::nullopt;
}

// The decimal of a particle's table entry, as a Str.
Term gyromagnetic_decimal(const Term& particle) {
  const std::optional<std::size_t> i = gyromagnetic_place(particle);
  if (Body::halted() || !i) return Term::stand_in();
  return Term(literal_str(kGyromagnetic[*i].decimal));
}

// cos(x) of the Larmor phase x = gamma B t / divisor, with gamma the decimal
// of its table entry, formed at the bits the phase needs: the products keep
// every digit the reduction needs and the cosine reduces the phase as it is.
// The working precision is back at its value on entry once this returns.
Term precession_cosine_from_inputs(const Term& particle, const Term& B, const Term& t, const Term& x, int divisor) {
  Body body;
  phases::refuse_too_large(x);
  const long bits = phases::bits_for(x);
  PrecisionRegion region("workprec", phases::workprec(bits));
  // The field and time as typed: "0.7 s" is no double, which a phase of
  // 1e11 rad tells.
  Term omega_t = mpf(gyromagnetic_decimal(particle)) * mpf(exact_input(B, "B", bits)) * mpf(exact_input(t, "t", bits));
  Term phase = divisor == 1 ? omega_t : Term(omega_t / divisor);
  return result(rerun::narrowed(mpfn::of<&mpfn::cos>(phase)));
}

// The size of a lost part of a phase below which its cosine is 1 and its
// sine itself in doubles.
constexpr double kSmallLost = 1e-8;
// The operations of the formula that puts a lost part back.
constexpr std::uint64_t kPutBackOperations = 6;

// A Larmor phase: its inputs and the products omega = gamma B and omega t
// as first formed.
struct Precession {
  const Term &particle, &gamma, &B, &t, &omega, &omega_t;
};

// The part of gamma B t (gamma the decimal of its table entry) that the
// doubles omega = gamma B and omega t lost: each product's rounding, exact
// by a fused multiply-add, and the decimal less its double, times what
// follows them. None unless every number is a finite Float.
std::optional<double> lost_in_phase(const Precession& p) {
  const std::optional<std::size_t> i = gyromagnetic_place(p.particle);
  for (const Term* x : {&p.gamma, &p.B, &p.t, &p.omega, &p.omega_t})
    if (!finite_float(*x)) return std::nullopt;
  if (!i) return std::nullopt;
  const double gamma = p.gamma.value().as_float(), B = p.B.value().as_float(), t = p.t.value().as_float();
  const double omega = p.omega.value().as_float(), omega_t = p.omega_t.value().as_float();
  const double omega_lost = std::fma(gamma, B, -omega) + gyromagnetic_lost()[*i] * B;
  return std::fma(omega, t, -omega_t) + omega_lost * t;
}

// cos(x) and cos(x/2) of the Larmor phase x as first formed.
struct PrecessionCosines {
  Term full, half;
};

// The cosines with the part e the phase lost put back: cos(x + e) =
// cos x cos e - sin x sin e, with sin x = 2 sin(x/2) cos(x/2) (one sine for
// both); below kSmallLost, cos e is 1 and sin e is e to a double's
// precision. A step on plain doubles (as finite Floats they all are),
// charged as the six operations of its formula.
void put_back(PrecessionCosines& c, const Term& half_phase, double lost) {
  if (!finite_float(c.full) || !finite_float(c.half) || !finite_float(half_phase)) return;
  if (!charge_operations(kPutBackOperations)) return;
  const double full = c.full.value().as_float(), half = c.half.value().as_float();
  const double x = half_phase.value().as_float();
  const double sine_half = std::sin(x);
  if (std::fabs(lost) <= kSmallLost) {
    c.full = Term(full - 2 * sine_half * half * lost);
    c.half = Term(half - sine_half * (lost / 2));
  } else {
    c.full = Term(full * std::cos(lost) - std::sin(2 * x) * std::sin(lost));
    c.half = Term(half * std::cos(lost / 2) - sine_half * std::sin(lost / 2));
  }
}

// cos(omega t) and cos(omega t / 2), each 0.0 within the rounding of its
// inputs. Where the rounding of the phase in doubles could reach the digits
// shown, the part it lost is put back; where even the rounding of that part
// could, the phase is formed again from the inputs.
PrecessionCosines precession_cosines(const Precession& p) {
  Body body;
  Term half_phase = p.omega_t / 2;
  PrecessionCosines c{wide_cos(p.omega_t), wide_cos(half_phase)};
  const bool settled = phases::settled(p.omega_t, 1.0, c.full) && phases::settled(p.omega_t, 1.0, c.half);
  if (!Body::halted() && !settled) {
    if (const std::optional<double> lost = lost_in_phase(p)) put_back(c, half_phase, *lost);
    // The put-back phase is that of the doubles; a number typed as text may
    // differ from its double by more than the digits shown can bear.
    const int typed = typed_as_text(p.B, "B") + typed_as_text(p.t, "t");
    constexpr double kPutBack = phases::kRounding * phases::kRounding;
    if (!(phases::settled(p.omega_t, 1.0, c.full, kPutBack) && phases::typed_settled(p.omega_t, 1.0, c.full, typed)))
      c.full = precession_cosine_from_inputs(p.particle, p.B, p.t, p.omega_t, 1);
    if (!(phases::settled(p.omega_t, 1.0, c.half, kPutBack) && phases::typed_settled(p.omega_t, 1.0, c.half, typed)))
      c.half = precession_cosine_from_inputs(p.particle, p.B, p.t, half_phase, 2);
  }
  return {gates::zero_within_rounding(c.full, p.omega_t), gates::zero_within_rounding(c.half, half_phase)};
}

// omega_L, f_L, Sx_mean = cos(omega t) and P_plus_x = cos^2(omega t / 2) of
// a particle of gyromagnetic ratio gamma in the field B. omega and its phase
// leave the doubles in a strong field or over a long time.
Computed<4> precessing(const Term& particle, const Term& gamma, const Term& B, const Term& t) {
  Term omega = gamma * B;
  Term phase = omega * t;
  PrecessionCosines c = precession_cosines({particle, gamma, B, t, omega, phase});
  return {{{"omega_L", omega},
           {"f_L", omega / (Term(2) * PI)},
           {"Sx_mean", std::move(c.full)},
           {"P_plus_x", pow(c.half, 2)}}};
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

ov::PyResult larmor_precession_body(Term particle, Term B, Term t) {
  Body body;
  refuse_when(B <= 0 || t < 0, "the field must be positive and the time non-negative");
  Term gamma = gyromagnetic_ratio(particle);
  return outputs(computed<precessing>(particle, gamma, B, t).outputs);
}

}  // namespace brellan
