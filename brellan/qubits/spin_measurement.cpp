// A spin-1/2 measured along an axis, Larmor precession in a static field and
// Rabi oscillation of a driven two-level system, in double precision.
//
// A value that can come out as a mere rounding of its inputs near zero (a
// cosine of a phase, a small probability) is shown as 0 only where that
// rounding could make it. Each body's formulas run on the route of rerun.h:
// a step that leaves the normal doubles (a square of a tiny angle, a phase
// beyond the double range) sends them to multiprecision numbers, which an
// angle typed beyond or below the doubles takes at once. The Larmor phase
// omega t and the Rabi phase W t/2 are formed again from the inputs, with as
// many bits as their size and the digits shown need (brellan/qubits/phase.h),
// wherever their rounding in doubles could reach those digits; the Larmor
// phase first by putting back the part its products lost, which is exact and
// cheap, and at many bits only where even that could reach them.
#include <mpfr.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "brellan/qubits/gates_ops.h"
#include "brellan/qubits/mp_functions.h"
#include "brellan/qubits/phase.h"
#include "brellan/qubits/spin.h"
#include "brellan/shared/rerun.h"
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

// A table entry's decimal less its double, exactly (-11/838860800 for the
// proton's, 0 for the electron's whole number), one per entry in the
// table's order.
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

// The refusal of a polar angle outside [0, pi] (NaN included).
void require_polar(const Term& angle, const char* symbol) {
  refuse_unless(0 <= angle && angle <= PI,
                std::string(symbol) + " (polar angle) must lie between 0 and 180 degrees");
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

// Whether a probability is at most `bound` (a Float, or a multiprecision
// number of the formulas' rerun).
bool at_most(const Term& p, double bound) {
  if (is_wide(p)) return holds(abs(p) <= bound);
  return gates::magnitude_at_most(p, bound);
}

// cos((theta + theta_n)/2), with the part of the sum that its double lost
// put back (to first order, which is all it needs): near a half turn the
// cosine is small and that part is among its leading digits. (theta -
// theta_n is exact where it is small.) A sum of multiprecision angles keeps
// that part itself.
Term half_sum_cosine(const Term& theta, const Term& theta_n) {
  Body body;
  Term sum = theta + theta_n;
  Term half = sum / 2;
  if (!finite_float(sum) || !finite_float(theta) || !finite_float(theta_n)) return result(wide_cos(half));
  const double lost = gates::lost_in_sum(theta.value().as_float(), theta_n.value().as_float(), sum.value().as_float());
  if (lost == 0.0) return result(cos(half));
  return result(cos(half) - sin(half) * Term(lost / 2));
}

// A small probability of a measurement by the haversine formula, a sum of
// squares without a difference: |r - n|^2 / 4 = sin^2((theta - theta_n)/2)
// + sin(theta) sin(theta_n) sin^2((phi - phi_n)/2) (P_down), and against the
// antipode of n (P_up), cos^2((theta + theta_n)/2) + sin(theta) sin(theta_n)
// cos^2((phi - phi_n)/2). The azimuthal square is |e^(i phi) -+ e^(i phi_n)|^2
// / 4, from each azimuth's own cosine and sine, so that no rounding of
// phi - phi_n enters. The probability is 0.0 where its root lies within the
// rounding of the polar angles: moving the larger by four units of its last
// place moves the root by at least eps max(theta, theta_n).
Term small_probability(const Term& theta, const Term& phi, const Term& theta_n, const Term& phi_n, bool up) {
  Body body;
  Term polar_part = up ? half_sum_cosine(theta, theta_n) : Term(wide_sin((theta - theta_n) / 2));
  Term x = up ? Term(wide_cos(phi) + wide_cos(phi_n)) : Term(wide_cos(phi) - wide_cos(phi_n));
  Term y = up ? Term(wide_sin(phi) + wide_sin(phi_n)) : Term(wide_sin(phi) - wide_sin(phi_n));
  Term azimuthal = (x * x + y * y) / 4;
  Term P = pow(polar_part, 2) + wide_sin(theta) * wide_sin(theta_n) * azimuthal;
  return result(gates::within_rounding(wide_sqrt(P), max(abs(theta), abs(theta_n)) / 4) ? Term(0.0) : P);
}

// max(|theta|, |phi|, |theta_n|, |phi_n|) of the four Float angles, taken
// plainly (it only sizes the rounding of the mean spin).
Term largest_angle(const Term& theta, const Term& phi, const Term& theta_n, const Term& phi_n) {
  double largest = 0.0;
  for (const Term* a : {&theta, &phi, &theta_n, &phi_n}) {
    if (!finite_float(*a)) return max(max(abs(theta), abs(theta_n)), max(abs(phi), abs(phi_n)));
    largest = std::fmax(largest, std::fabs(a->value().as_float()));
  }
  return Term(largest);
}

// The unit vector of unit_vector_from_angles, of multiprecision angles at
// the working precision (math's sine would take them as doubles).
Term wide_unit_vector(const Term& polar, const Term& azimuth) {
  Body body;
  return gates::tuple_of({wide_sin(polar) * wide_cos(azimuth), wide_sin(polar) * wide_sin(azimuth), wide_cos(polar)});
}

// The unit vector of a polar angle and an azimuth, either kind of number.
Term unit_vector(const Term& polar, const Term& azimuth) {
  if (is_wide(polar)) [[unlikely]]
    return wide_unit_vector(polar, azimuth);
  return unit_vector_from_angles(polar.value(), azimuth.value());
}

// P_up, P_down and the mean spin of the state (theta, phi) along the axis
// (theta_n, phi_n). The products of sines underflow for tiny polar angles.
Computed<3> measured(const Term& theta, const Term& phi, const Term& theta_n, const Term& phi_n) {
  Term r = unit_vector(theta, phi);
  Term n = unit_vector(theta_n, phi_n);
  Term c = max(-Term(1.0), min(1.0, gates::dot3(r, n)));
  Term P_up = (1 + c) / 2;
  Term P_down = (1 - c) / 2;
  // At 0.01 and below, (1 +- c)/2 would carry the rounding of c in its leading
  // digits: such a probability comes from the haversine formula instead.
  if (at_most(P_up, 0.01)) {
    P_up = small_probability(theta, phi, theta_n, phi_n, true);
  } else if (at_most(P_down, 0.01)) {
    P_down = small_probability(theta, phi, theta_n, phi_n, false);
  }
  // The mean spin is shown as 0 within the rounding of the angles.
  auto reach = [&] { return largest_angle(theta, phi, theta_n, phi_n) / 4; };
  return {{{"P_up", std::move(P_up)}, {"P_down", std::move(P_down)}, {"expectation", gates::zero_within_rounding(c, reach)}}};
}

// cos(x) of the Larmor phase x = gamma B t / divisor, with gamma the decimal
// of its table entry, formed at the bits the phase needs: the products keep
// every digit the reduction needs and the cosine reduces the phase as it is.
// The working precision is back at its value on entry once this returns.
Term precession_cosine_from_inputs(const Term& particle, const Term& B, const Term& t, const Term& x, int divisor) {
  Body body;
  phases::refuse_too_large(x);
  PrecisionRegion bits("workprec", phases::workprec(phases::bits_for(x)));
  Term omega_t = mpf(gyromagnetic_decimal(particle)) * B * t;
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
    constexpr double kPutBack = phases::kRounding * phases::kRounding;
    if (!phases::settled(p.omega_t, 1.0, c.full, kPutBack))
      c.full = precession_cosine_from_inputs(p.particle, p.B, p.t, p.omega_t, 1);
    if (!phases::settled(p.omega_t, 1.0, c.half, kPutBack))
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

// P_excited = (Omega/W)^2 sin^2(W t/2) with W = sqrt(Omega^2 + Delta^2) and
// the phase formed from the inputs at the bits a phase the size of x (the
// phase as first formed) needs: the product of exact doubles loses nothing
// there, and the sine reduces the phase as it is. P is rounded once; it is
// 0.0 where the sine lies within the rounding of the phase. The working
// precision is back at its value on entry once this returns.
Term excited_from_inputs(const Term& Omega, const Term& Delta, const Term& t, const Term& x) {
  Body body;
  phases::refuse_too_large(x);
  PrecisionRegion bits("workprec", phases::workprec(phases::bits_for(x)));
  Term O = mpf(Omega);
  Term D = mpf(Delta);
  Term W2 = O * O + D * D;
  Term sine = mpfn::of<&mpfn::sin>(wide_sqrt(W2) * t / 2);
  if (gates::within_rounding(sine, x)) return result(Term(0.0));
  return result(rerun::narrowed(O * O / W2 * pow(sine, 2)));
}

// P_max sin^2(W t/2): 0.0 where P_max is 0 (the phase cannot matter), and
// where sin lies within the rounding of the phase. The phase is formed
// again wherever its rounding in doubles could reach the digits shown.
Term excited(const Term& P_max, const Term& W, const Term& Omega, const Term& Delta, const Term& t) {
  Body body;
  if (holds(P_max == 0)) return result(Term(0.0));
  Term x = W * t / 2;
  Term sine = wide_sin(x);
  if (!Body::halted() && !phases::settled(x, 2.0, sine)) return result(excited_from_inputs(Omega, Delta, t, x));
  return result(gates::within_rounding(sine, x) ? Term(0.0) : Term(P_max * pow(sine, 2)));
}

// P_excited, W, P_max and the period of a drive Omega detuned by Delta at
// t; W leaves the doubles where both are near the largest double.
Computed<4> driven(const Term& Omega, const Term& Delta, const Term& t) {
  Term W = hypot_of(Omega, Delta);
  Term P_max = pow(Omega / W, 2);
  return {{{"P_excited", excited(P_max, W, Omega, Delta, t)},
           {"W", W},
           {"P_max", P_max},
           {"period", Term(2) * PI / W}}};
}

}  // namespace

ov::PyResult unit_vector_from_angles(const Value& polar, const Value& azimuth) {
  Body body;
  Term p = polar;
  Term a = azimuth;
  Term x = sin(p) * cos(a);
  Term y = sin(p) * sin(a);
  Term z = cos(p);
  return result(gates::tuple_of({x, y, z}));
}

ov::PyResult spin_half_measurement_body(Term theta, Term phi, Term theta_n, Term phi_n) {
  Body body;
  require_polar(theta, "theta");
  require_polar(theta_n, "theta_n");
  for (const Term* azimuth : {&phi, &phi_n}) phases::refuse_too_large(*azimuth);
  return outputs(computed<measured>(theta, phi, theta_n, phi_n).outputs);
}

const Value& gyromagnetic_ratios() {
  thread_local const Value table = [] {
    std::vector<ov::DictPair> pairs;
    for (const Gyromagnetic& g : kGyromagnetic) pairs.emplace_back(ov::value_from_str(g.particle), Value::from_float(g.value));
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

ov::PyResult rabi_oscillation_body(Term Omega, Term Delta, Term t) {
  Body body;
  refuse_when(Omega <= 0 || t < 0, "the Rabi frequency must be positive and the time non-negative");
  return outputs(computed<driven>(Omega, Delta, t).outputs);
}

}  // namespace brellan
