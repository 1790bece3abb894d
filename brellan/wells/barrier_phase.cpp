// The phase k a of a barrier above its top formed from its inputs as given,
// a number typed beyond or below the doubles read back from its decimal.
#include "brellan/wells/barrier_phase.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "brellan/shared/constants.h"
#include "brellan/shared/wide_math.h"
#include "engine/mp/mpfloat.h"

namespace brellan {

namespace {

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

}  // namespace

std::optional<double> exact_phase_sine_squared(const Term& E, const Term& V0, const Term& a, const Term& m) {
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

}  // namespace brellan
