// A particle meeting a potential step, a rectangular barrier, and the
// triangular barrier that a field makes at a metal surface (field emission
// in the WKB approximation).
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include "brellan/shared/constants.h"
#include "brellan/shared/rerun.h"
#include "brellan/wells/tunnelling.h"
#include "engine/mp/mpfloat.h"

namespace brellan {

namespace {

constexpr char kSinh[] = "sinh";

// sinh(x): math's of a Float, mpmath's at the working precision of a
// multiprecision number, which math's would round to a double.
template <notation::TermLike A>
auto wide_sinh(A&& x) {
  return notation::unary<notation::MathOrMpmath<ov::MathFn::Sinh, kSinh>>(std::forward<A>(x));
}

// The barrier's factor sinh(x)/x below the top (q > 0) or sin(x)/x above it,
// by its series 1 +- x^2/6 when x is below 1e-6.
Term barrier_factor(const Term& q, const Term& x) {
  if (holds(x < 1e-6)) return holds(0 < q) ? Term(1 + x * x / 6) : Term(1 + -x * x / 6);
  return holds(0 < q) ? Term(wide_sinh(x) / x) : Term(wide_sin(x) / x);
}

// Above the top, a phase k a beyond this (in radians) is taken from the exact
// inputs, not from its double, whose last units would move sin(k a) by more
// than 1e-11.
constexpr double kLongPhase = 0x1p16;
// On multiprecision numbers, so is a phase from this on: hbar's double would
// move it by more than the inputs as given do (sin(k a) near a resonance).
constexpr double kWidePhase = 1.0;
// The bits a long phase is formed with below its unit: sin(k a) is then
// that of the given inputs to far below the digits shown.
constexpr long kPhaseGuardBits = 128;

// Planck's constant as the SI defines it, exactly: the decimal that the
// model's constant is the nearest double to, and reads back as. A long
// phase divides by h, and the double's own last unit would move it by more
// than a radian.
ov::MpFloat exact_planck(std::uint64_t bits) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, H_PLANCK.value).ptr;
  *end = '\0';
  return ov::mpf_from_decimal(text, bits);
}

// x at `bits` bits, rounded once: a Float, or a multiprecision number (an
// input typed beyond the doubles' digits, or one widened from its double).
ov::MpFloat at_bits(const Term& x, std::uint64_t bits) {
  ov::MpFloat out(bits);
  if (is_wide(x))
    mpfr_set(out.raw(), x.value().mpf().raw(), MPFR_RNDN);
  else
    mpfr_set_d(out.raw(), x.ok() && x.value().is_float() ? x.value().as_float() : 0.0, MPFR_RNDN);
  return out;
}

// The exponent e of a positive x = f 2^e, 1 <= f < 2.
long binary_exponent(const Term& x) { return static_cast<long>(mpfr_get_exp(at_bits(x, 64).raw())) - 1; }

// Whether a multiprecision number is a binary number it holds exactly: a
// double's 53 bits, or 32 bits fewer than it keeps (a double widened, a
// power of two typed in full). A number rounded when it was read has its
// last 32 bits all zero one time in 2^32.
bool held_exactly(const ov::MpFloat& x) {
  const mpfr_prec_t used = mpfr_min_prec(x.raw());
  return used <= 53 || used + 32 <= static_cast<mpfr_prec_t>(x.prec());
}

// The most significant digits taken for a number typed beyond or below the
// doubles: well inside the 48 its 160 bits hold.
constexpr std::size_t kTypedDigits = 40;

// The decimal of `digits` significant digits nearest x, as "<digits>e<n>";
// empty where MPFR gives none.
std::string nearest_decimal(const ov::MpFloat& x, std::size_t digits) {
  mpfr_exp_t exponent = 0;
  char* text = mpfr_get_str(nullptr, &exponent, 10, digits, x.raw(), MPFR_RNDN);
  if (!text) return {};
  std::string decimal = std::string(text) + "e" + std::to_string(exponent - static_cast<mpfr_exp_t>(digits));
  mpfr_free_str(text);
  return decimal;
}

// Whether the decimal of `digits` significant digits nearest x lies within
// two units of x's last bit: the reading of a decimal rounds once, and a
// unit's factor of 1000 or 1e6 once more.
bool decimal_reads_as(const ov::MpFloat& x, std::size_t digits) {
  const std::string decimal = nearest_decimal(x, digits);
  if (decimal.empty()) return false;
  ov::MpFloat gap(x.prec() + 64);
  mpfr_strtofr(gap.raw(), decimal.c_str(), nullptr, 10, MPFR_RNDN);
  mpfr_sub(gap.raw(), gap.raw(), x.raw(), MPFR_RNDN);
  return mpfr_zero_p(gap.raw()) ||
         mpfr_get_exp(gap.raw()) <= mpfr_get_exp(x.raw()) - static_cast<mpfr_exp_t>(x.prec()) + 1;
}

// The decimal of fewest significant digits (at most kTypedDigits) that x
// was read from; none when x lies near none. Reading rounds a decimal of a
// few digits to a number that no other decimal of as few digits comes near,
// and every longer decimal nearest x reads as x too, so the fewest digits
// are found by halving.
std::optional<std::string> typed_decimal(const ov::MpFloat& x) {
  if (!decimal_reads_as(x, kTypedDigits)) return std::nullopt;
  std::size_t fewest = 1;
  std::size_t most = kTypedDigits;
  while (fewest < most) {
    const std::size_t middle = (fewest + most) / 2;
    if (decimal_reads_as(x, middle))
      most = middle;
    else
      fewest = middle + 1;
  }
  return nearest_decimal(x, fewest);
}

// An input of a long phase at the phase's bits, and whether it is the
// number given or only a number typed beyond or below the doubles as held.
struct PhaseInput {
  ov::MpFloat value;
  bool told;
};

// x at `bits` bits as it was given: a Float, or a multiprecision number
// held exactly, as it is; a number typed beyond or below the doubles read
// again from its decimal, whose digits its 160 bits hold only to about
// 1e-48. Where that decimal cannot be told (a number typed with more than
// kTypedDigits digits, or in a unit whose factor no double holds, as eV or
// nm), the number held, which is the one typed to a double's precision.
PhaseInput phase_input(const Term& x, std::uint64_t bits) {
  if (!is_wide(x) || held_exactly(x.value().mpf())) return {at_bits(x, bits), true};
  const std::optional<std::string> decimal = typed_decimal(x.value().mpf());
  if (!decimal) return {at_bits(x, bits), false};
  ov::MpFloat out(bits);
  mpfr_strtofr(out.raw(), decimal->c_str(), nullptr, 10, MPFR_RNDN);
  return {std::move(out), true};
}

// Whether an input not told may move a long phase by more than 2^-56 rad: it
// lies within a relative 2^-52 of the number typed, which moves k a by that
// times k a times its weight, 1/2 for m, 1 for a, E/(2(E - V0)) for E and
// V0/(2(E - V0)) for V0; each bounded here by a power of two.
bool phase_untold(const PhaseInput& E, const PhaseInput& V0, const PhaseInput& a, const PhaseInput& m,
                  const ov::MpFloat& difference, const ov::MpFloat& phase) {
  // Below a long phase the number held, within a double's rounding of the
  // one typed, moves it no more than a double input's own rounding does.
  if (mpfr_cmp_d(phase.raw(), kLongPhase) <= 0) return false;
  const mpfr_exp_t d = mpfr_get_exp(difference.raw());
  const struct {
    const PhaseInput& input;
    mpfr_exp_t weight;
  } inputs[] = {{E, mpfr_get_exp(E.value.raw()) - d}, {V0, mpfr_get_exp(V0.value.raw()) - d}, {a, 0}, {m, -1}};
  for (const auto& [input, weight] : inputs)
    if (!input.told && mpfr_get_exp(phase.raw()) + weight - 52 > -56) return true;
  return false;
}

// sin^2(k a) above the top, with k a = a sqrt(2 m (E - V0)) 2 pi/h formed at
// kPhaseGuardBits bits below its unit from the inputs as given, so that the
// phase of a long barrier is that of the given inputs to the last digit
// shown; none where an input not told moves a long phase (phase_untold).
std::optional<double> long_phase_sine_squared(const Term& E, const Term& V0, const Term& a, const Term& m) {
  // k a is below 2^(size) (1/hbar is below 2^113).
  const long size = binary_exponent(a) + (binary_exponent(m) + binary_exponent(E) + 3) / 2 + 114;
  const std::uint64_t p = static_cast<std::uint64_t>(std::max(0L, size) + kPhaseGuardBits);
  const PhaseInput E_p = phase_input(E, p), V0_p = phase_input(V0, p), a_p = phase_input(a, p),
                   m_p = phase_input(m, p);
  ov::MpFloat difference(p);
  mpfr_sub(difference.raw(), E_p.value.raw(), V0_p.value.raw(), MPFR_RNDN);
  ov::MpFloat x(p);
  mpfr_mul(x.raw(), difference.raw(), m_p.value.raw(), MPFR_RNDN);
  mpfr_mul_2ui(x.raw(), x.raw(), 1, MPFR_RNDN);
  mpfr_sqrt(x.raw(), x.raw(), MPFR_RNDN);
  mpfr_mul(x.raw(), x.raw(), a_p.value.raw(), MPFR_RNDN);
  mpfr_mul_2ui(x.raw(), x.raw(), 1, MPFR_RNDN);
  const ov::MpFloat pi = ov::mp_const_pi(p);
  mpfr_mul(x.raw(), x.raw(), pi.raw(), MPFR_RNDN);
  const ov::MpFloat h = exact_planck(p);
  mpfr_div(x.raw(), x.raw(), h.raw(), MPFR_RNDN);
  if (phase_untold(E_p, V0_p, a_p, m_p, difference, x)) return std::nullopt;
  mpfr_sin(x.raw(), x.raw(), MPFR_RNDN);
  const double s = mpfr_get_d(x.raw(), MPFR_RNDN);
  return s * s;
}

constexpr const char* kPhaseUntold =
    "k a over the barrier is too large for the digits this program keeps of a number typed beyond or below "
    "the range of doubles";

// u = V0^2 sin^2(k a)/(4E(E - V0)) of a long barrier (or of a phase of a
// radian or more on multiprecision numbers), the phase from the exact
// inputs. Where they cannot be told, u is 0 if even sin^2 = 1 leaves
// R = u/(1 + u) below half the smallest subnormal (T is then 1 and R 0
// whatever the phase); otherwise the inputs are refused.
Term exact_phase_ratio(const Term& E, const Term& V0, const Term& a, const Term& m) {
  const std::optional<double> sine_squared = long_phase_sine_squared(E, V0, a, m);
  if (sine_squared) return V0 * V0 * *sine_squared / (4 * E * (E - V0));
  Term largest = V0 * V0 / (4 * E * (E - V0));
  refuse_unless(2 * largest < std::numeric_limits<double>::denorm_min(), kPhaseUntold);
  return Term(0.0);
}

// u = V0^2 (2 m a^2/hbar^2) s^2/(4E) of the factor s of q and x.
Term short_ratio(const Term& E, const Term& V0, const Term& a, const Term& m, const Term& q, const Term& x) {
  Term s = barrier_factor(q, x);
  return V0 * V0 * (2 * m * a * a / (Term(HBAR) * HBAR)) * s * s / (4 * E);
}

// T, R and kappa_a, with q = 2m(V0 - E)/hbar^2 and x = sqrt(|q|) a (kappa a
// below the top, k a above it). A thick barrier (x > 30 below the top) uses
// T in powers of e^(-2x), which underflows instead of overflowing; elsewhere
// the factor V0 - E of the textbook formula is cancelled, so that E = V0
// needs no case. V0^2, m a^2 and hbar^2 leave the doubles for extreme inputs
// whose T and R do not.
Computed<3> transmitted(const Term& E, const Term& V0, const Term& a, const Term& m) {
  Term q = 2 * m * (V0 - E) / (Term(HBAR) * HBAR);
  Term x = wide_sqrt(abs(q)) * a;
  Term kappa_a = holds(0 < q) ? x : Term(0.0);
  if (holds(0 < q && 30 < x)) {
    Term decay = wide_exp(-2 * x);
    Term g = 16 * E * (V0 - E) / (V0 * V0) * decay / pow(1 - decay, 2);
    return {{{"T", g / (1 + g)}, {"R", 1 / (1 + g)}, {"kappa_a", kappa_a}}};
  }
  const bool exact_phase = holds(q < 0) && (holds(kLongPhase < x) || (is_wide(x) && holds(kWidePhase <= x)));
  Term u = exact_phase ? exact_phase_ratio(E, V0, a, m) : short_ratio(E, V0, a, m, q, x);
  return {{{"T", 1 / (1 + u)}, {"R", u / (1 + u)}, {"kappa_a", kappa_a}}};
}

// R, T and k2_over_k1 above a step of height V0 < E. r = k2/k1, and R =
// ((1 - r)/(1 + r))^2 with 1 - r = (V0/E)/(1 + r), which does not cancel
// when E is far above the step. (V0/E)^2 falls below the normal doubles for a
// step lower than about 1e-154 E.
Computed<3> partly_transmitted(const Term& E, const Term& V0) {
  Term r = wide_sqrt((E - V0) / E);
  Term w = 1 + r;
  return {{{"R", pow(V0 / E / w / w, 2)}, {"T", 4 * r / pow(w, 2)}, {"k2_over_k1", r}}};
}

const char* barrier_regime(const Term& E, const Term& V0) {
  if (holds(E < V0)) return "tunnelling (E < V0)";
  if (holds(E == V0)) return "E = V0";
  return "over the barrier (E > V0)";
}

// The exponent (4/3) sqrt(2 m_e) W^(3/2)/(e hbar F) of exp(-2 integral kappa
// dx) over the barrier W - eFx, T, log10 T and the width: W^(3/2) and e hbar
// F leave the doubles for extreme inputs whose results do not.
Computed<5> emitted(const Term& W, const Term& F) {
  Term exponent = 4 * sqrt(Term(2) * M_ELECTRON) * pow(W, 1.5) / (3 * Term(E_CHARGE) * HBAR * F);
  Term width = W / (Term(E_CHARGE) * F);
  return {{{"exponent", exponent},
           {"T", wide_exp(-exponent)},
           // From the exponent, finite when T underflows.
           {"log10_T", -exponent / log(Term(10))},
           {"width", width},
           {"width_nm", width * 1e9}}};
}

}  // namespace

ov::PyResult step_potential_body(Term E, Term V0) {
  Body body;
  refuse_unless(0 < E && 0 < V0, "the energy and the step height must be positive");
  if (holds(E <= V0))
    return outputs({{"R", 1.0}, {"T", 0.0}, {"k2_over_k1", 0.0}, {"regime", "total reflection (E <= V0)"}});
  auto [R, T, r] = computed<partly_transmitted>(E, V0).outputs;
  return outputs({R, T, r, {"regime", "partial transmission (E > V0)"}});
}

ov::PyResult barrier_transmission_body(Term E, Term V0, Term a, Term m) {
  Body body;
  refuse_when(E <= 0 || V0 <= 0 || a <= 0 || m <= 0,
              "the energy, barrier height, width and mass must be positive");
  Computed<3> c = computed<transmitted>(E, V0, a, m);
  return outputs({c.outputs[0], c.outputs[1], c.outputs[2], {"regime", barrier_regime(E, V0)}});
}

ov::PyResult wkb_field_emission_body(Term W, Term F) {
  Body body;
  refuse_when(W <= 0 || F <= 0, "the barrier height (work function) and the field must be positive");
  return outputs(computed<emitted>(W, F).outputs);
}

}  // namespace brellan
