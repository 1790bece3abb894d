// A particle meeting a potential step, a rectangular barrier, and the
// triangular barrier that a field makes at a metal surface (field emission
// in the WKB approximation).
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "brellan/shared/constants.h"
#include "brellan/shared/scaled.h"
#include "brellan/wells/tunnelling.h"
#include "engine/mp/mpfloat.h"

namespace brellan {

namespace {

// The barrier's factor sinh(x)/x below the top (q > 0) or sin(x)/x above it,
// by its series 1 +- x^2/6 when x is below 1e-6.
Scaled barrier_factor(const Scaled& q, const Scaled& x_scaled) {
  const bool small = x_scaled < 1e-6;
  const Term x = x_scaled;
  if (small) return 0 < q ? Scaled(1 + x * x / 6) : Scaled(1 + -x * x / 6);
  return 0 < q ? Scaled(sinh(x) / x) : Scaled(sin(x) / x);
}

// Above the top, a phase k a beyond this (in radians) is taken from the exact
// inputs, not from its double, whose last units would move sin(k a) by more
// than 1e-11.
constexpr double kLongPhase = 0x1p16;

// sin^2(k a) above the top, with k a = a sqrt(2 m (E - V0)) 2 pi/h formed at
// 128 bits below its unit (h the exact 6.62607015e-34 J s), so that the phase
// of a long barrier is that of the given inputs to the last digit shown.
double long_phase_sine_squared(double E, double V0, double a, double m) {
  // k a is below 2^(size) (1/hbar is below 2^113).
  const long size = std::ilogb(a) + (std::ilogb(m) + std::ilogb(E) + 3) / 2 + 114;
  const std::uint64_t p = static_cast<std::uint64_t>(std::max(0L, size)) + 128;
  ov::MpFloat x = ov::MpFloat::from_double(E, p);
  mpfr_sub_d(x.raw(), x.raw(), V0, MPFR_RNDN);
  mpfr_mul_d(x.raw(), x.raw(), m, MPFR_RNDN);
  mpfr_mul_2ui(x.raw(), x.raw(), 1, MPFR_RNDN);
  mpfr_sqrt(x.raw(), x.raw(), MPFR_RNDN);
  mpfr_mul_d(x.raw(), x.raw(), a, MPFR_RNDN);
  mpfr_mul_2ui(x.raw(), x.raw(), 1, MPFR_RNDN);
  const ov::MpFloat pi = ov::mp_const_pi(p);
  mpfr_mul(x.raw(), x.raw(), pi.raw(), MPFR_RNDN);
  const ov::MpFloat h = ov::mpf_from_decimal("6.62607015e-34", p);
  mpfr_div(x.raw(), x.raw(), h.raw(), MPFR_RNDN);
  mpfr_sin(x.raw(), x.raw(), MPFR_RNDN);
  const double s = mpfr_get_d(x.raw(), MPFR_RNDN);
  return s * s;
}

const char* barrier_regime(const Term& E, const Term& V0) {
  if (holds(E < V0)) return "tunnelling (E < V0)";
  if (holds(E == V0)) return "E = V0";
  return "over the barrier (E > V0)";
}

}  // namespace

ov::PyResult step_potential_body(Term E, Term V0) {
  Body body;
  refuse_unless(0 < E && 0 < V0, "the energy and the step height must be positive");
  if (holds(E <= V0))
    return outputs({{"R", 1.0}, {"T", 0.0}, {"k2_over_k1", 0.0}, {"regime", "total reflection (E <= V0)"}});
  // r = k2/k1. R = ((1 - r)/(1 + r))^2 with 1 - r = (V0/E)/(1 + r), which
  // does not cancel when E is far above the step.
  Term r = sqrt((E - V0) / E);
  Term w = 1 + r;
  return outputs({{"R", pow(V0 / E / w / w, 2)},
                  {"T", 4 * r / pow(w, 2)},
                  {"k2_over_k1", r},
                  {"regime", "partial transmission (E > V0)"}});
}

// With q = 2m(V0 - E)/hbar^2 and x = sqrt(|q|) a (kappa a below the top, k a
// above it). A thick barrier (x > 30 below the top) uses T in powers of
// e^(-2x), which underflows instead of overflowing; elsewhere the factor
// V0 - E of the textbook formula is cancelled, so that E = V0 needs no case.
// q, x and the transmission's terms are scaled: V0^2, m a^2 and hbar^2 leave
// the range of a double for extreme inputs whose T and R do not.
ov::PyResult barrier_transmission_body(Term E, Term V0, Term a, Term m) {
  Body body;
  refuse_when(E <= 0 || V0 <= 0 || a <= 0 || m <= 0,
              "the energy, barrier height, width and mass must be positive");
  Scaled q = Scaled(2) * m * (V0 - E) / (Scaled(HBAR) * HBAR);
  Scaled x = sqrt(abs(q)) * a;
  Scaled T = 0.0;
  Scaled R = 0.0;
  if (0 < q && 30 < x) {
    Term decay = exp(-2 * Term(x));
    Scaled g = Scaled(16) * E * (V0 - E) / (Scaled(V0) * V0) * decay / pow(1 - decay, 2);
    T = g / (1 + g);
    R = Scaled(1) / (1 + g);
  } else if (q < 0 && kLongPhase < x) {
    // u = V0^2 sin^2(k a)/(4E(E - V0)), the phase from the exact inputs.
    const double sine_squared = long_phase_sine_squared(Scaled(E).to_double(), Scaled(V0).to_double(),
                                                        Scaled(a).to_double(), Scaled(m).to_double());
    Scaled u = Scaled(V0) * V0 * sine_squared / (Scaled(4) * E * (E - V0));
    T = Scaled(1) / (1 + u);
    R = u / (1 + u);
  } else {
    Scaled s = barrier_factor(q, x);
    Scaled u = Scaled(V0) * V0 * (Scaled(2) * m * a * a / (Scaled(HBAR) * HBAR)) * s * s / (Scaled(4) * E);
    T = Scaled(1) / (1 + u);
    R = u / (1 + u);
  }
  const char* regime = barrier_regime(E, V0);
  Term kappa_a = 0 < q ? Term(x) : Term(0.0);
  return outputs({{"T", T}, {"R", R}, {"kappa_a", kappa_a}, {"regime", regime}});
}

// The exponent (4/3) sqrt(2 m_e) W^(3/2)/(e hbar F) of exp(-2 integral kappa
// dx) over the barrier W - eFx. The exponent and the width are scaled:
// W^(3/2) and e hbar F leave the range of a double for extreme inputs whose
// results do not.
ov::PyResult wkb_field_emission_body(Term W, Term F) {
  Body body;
  refuse_when(W <= 0 || F <= 0, "the barrier height (work function) and the field must be positive");
  Scaled exponent = Scaled(4) * sqrt(Term(2) * M_ELECTRON) * pow(Scaled(W), 1.5) / (Scaled(3) * E_CHARGE * HBAR * F);
  return outputs({{"exponent", exponent},
                  {"T", exp(-Term(exponent))},
                  // From the exponent, finite when T underflows.
                  {"log10_T", -exponent / Scaled(log(Term(10)))},
                  {"width", Scaled(W) / (Scaled(E_CHARGE) * F)},
                  {"width_nm", Scaled(W) / (Scaled(E_CHARGE) * F) * 1e9}});
}

}  // namespace brellan
