#include "brellan/qubits/gates_angle.h"

#include <gmpxx.h>
#include <mpfr.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include "brellan/shared/exact.h"
#include "brellan/shared/rounded.h"
#include "brellan/qubits/gates_ops.h"
#include "engine/mp/mpfloat.h"
#include "engine/script/fraction.h"

namespace brellan {

namespace {

// The radians the parts write: the number, times pi, over the denominator,
// negated for a "-"; on doubles the double of each number.
Term radians_of(const AngleParts& parts) {
  if (Body::halted()) return Term::stand_in();
  Term v = parts.number.empty() ? Term(1) : decimal(parts.number);
  if (parts.pi) v = v * PI;
  if (!parts.denominator.empty()) v = v / decimal(parts.denominator);
  return parts.minus ? Term(-v) : v;
}

// The multiple of pi the parts write, as an exact fraction: the number (1
// without one) over the denominator, negated for a "-"; None where the text
// has no pi.
Term turns_of(const AngleParts& parts) {
  if (Body::halted() || !parts.pi) return Term();
  Term q = parts.number.empty() ? Term(1) : Term(exact::fraction(Term(ov::value_from_str(parts.number))));
  if (!parts.denominator.empty()) q = q / exact::fraction(Term(ov::value_from_str(parts.denominator)));
  return parts.minus ? Term(-q) : q;
}

// ---- The cosine and sine of an exact angle, rounded once -------------------------------
//
// A gate's cosine and sine are computed on 64 bits more than the run's from
// its exact angle, and each is rounded once to the run's numbers (a unit of
// their last place at most, and mostly less): the run's own cosine and sine
// of its rounded angle would carry that rounding, the function's allowance
// and the angle's error besides, several units each, which a list of
// hundreds of gates adds up gate by gate.

constexpr std::uint64_t kMoreBits = 64;
// The angles so computed: below 2^20 rad (a larger one is reduced at the
// cost of its bits; the run's own functions serve it).
constexpr mpfr_exp_t kLargestExponent = 20;

// reach += a unit of v's last place, where v (or what made it) rounded:
// false for a zero that rounded, whose unit is no guide.
bool add_unit(ov::MpFloat& reach, const ov::MpFloat& v, int rounded) {
  if (rounded == 0) return true;
  if (!mpfr_regular_p(v.raw())) return false;
  ov::MpFloat unit(64);
  mpfr_set_ui_2exp(unit.raw(), 1, mpfr_get_exp(v.raw()) - static_cast<mpfr_exp_t>(v.prec()), MPFR_RNDU);
  mpfr_add(reach.raw(), reach.raw(), unit.raw(), MPFR_RNDU);
  return true;
}

// The angle q pi (of_pi) or q radians on `bits` bits, and the reach of the
// exact angle from it: a multiple of pi less its whole turns, pi and the
// product each rounded once (q < 2 times half a unit of pi, and half a unit
// of the product, within a unit of each). None for an angle of 2^20 rad or
// more.
bool angle_on(ov::MpFloat& x, ov::MpFloat& reach, const mpq_class& q, bool of_pi) {
  mpfr_set_zero(reach.raw(), 1);
  if (!of_pi) {
    const int rounded = mpfr_set_q(x.raw(), q.get_mpq_t(), MPFR_RNDN);
    if (mpfr_regular_p(x.raw()) && mpfr_get_exp(x.raw()) > kLargestExponent) return false;
    return add_unit(reach, x, rounded);
  }
  // The even whole number at most q: 2 floor(q / 2).
  mpz_class turns;
  mpz_fdiv_q(turns.get_mpz_t(), q.get_num().get_mpz_t(), q.get_den().get_mpz_t());
  mpz_fdiv_q_2exp(turns.get_mpz_t(), turns.get_mpz_t(), 1);
  const mpq_class within = q - mpq_class(2 * turns);
  ov::MpFloat pi(x.prec());
  const int pi_rounded = mpfr_const_pi(pi.raw(), MPFR_RNDN);
  const int rounded = mpfr_mul_q(x.raw(), pi.raw(), within.get_mpq_t(), MPFR_RNDN);
  return add_unit(reach, pi, pi_rounded) && add_unit(reach, x, rounded);
}

// (cos, sin) of the angle, each rounded once to the run's numbers: each
// moves by at most as much as the angle, and rounds on its own besides. None
// for a zero angle, whose sine keeps the sign its text gives it on the run.
std::optional<Amplitude> rounded_trig(const mpq_class& q, bool of_pi) {
  if (sgn(q) == 0) return std::nullopt;
  const std::uint64_t bits = Route::bits() + kMoreBits;
  ov::MpFloat x(bits), x_reach(64), c(bits), s(bits), c_reach(64), s_reach(64);
  if (!angle_on(x, x_reach, q, of_pi)) return std::nullopt;
  // MPFR's ternary of both: that of the sine plus 4 times that of the cosine.
  const int rounded = mpfr_sin_cos(s.raw(), c.raw(), x.raw(), MPFR_RNDN);
  mpfr_set(c_reach.raw(), x_reach.raw(), MPFR_RNDU);
  mpfr_set(s_reach.raw(), x_reach.raw(), MPFR_RNDU);
  if (!add_unit(c_reach, c, rounded >> 2) || !add_unit(s_reach, s, rounded & 3)) return std::nullopt;
  std::optional<Term> cos_term = rounded_to_run(c, c_reach);
  std::optional<Term> sin_term = rounded_to_run(s, s_reach);
  if (!cos_term || !sin_term) return std::nullopt;
  return Amplitude{std::move(*cos_term), std::move(*sin_term)};
}

// Those made on this thread, by the angle's text, its half and the run's
// bits, for the runs of a solve (its run on doubles, the self-check's
// replay of it) and the solves after it that take the angle again: enough
// for the runs of two lists of distinct angles, and forgotten all at once
// beyond.
struct TrigKey {
  AngleParts parts;
  bool half = false;
  std::uint64_t bits = 0;
  bool operator==(const TrigKey&) const = default;
};
struct TrigKeyHash {
  std::size_t operator()(const TrigKey& k) const noexcept {
    const std::hash<std::string> text;
    return text(k.parts.number) ^ (text(k.parts.denominator) * 31) ^ (k.bits * 0x9E3779B97F4A7C15ull) ^
           (std::size_t{k.half} << 1) ^ std::size_t{k.parts.pi} ^ (std::size_t{k.parts.minus} << 2);
  }
};
constexpr std::size_t kKeptTrig = 2048;

// (cos, sin) of the angle the parts write (of half of it), each rounded
// once to the run's numbers from its exact fraction `exact()` (of pi for
// `of_pi`, or of a radian); the run's cos and sin of its angle x where that
// cannot be made.
template <class Exact>
Amplitude trig_of(const Term& x, const AngleParts& parts, bool half, bool of_pi, Exact exact) {
  if (!x.ok()) return {cos(x), sin(x)};
  thread_local std::unordered_map<TrigKey, Amplitude, TrigKeyHash> kept;
  TrigKey key{parts, half, Route::bits()};
  if (const auto found = kept.find(key); found != kept.end()) return found->second;
  const std::optional<mpq_class> q = exact();
  std::optional<Amplitude> made = q ? rounded_trig(*q, of_pi) : std::nullopt;
  if (!made) return {cos(x), sin(x)};
  if (kept.size() >= kKeptTrig) kept.clear();
  kept.emplace(std::move(key), *made);
  return std::move(*made);
}

// A decimal text as an exact fraction (the runtime's Fraction reader).
std::optional<mpq_class> decimal_fraction(const std::string& text) {
  ov::PyResultOf<mpq_class> q = ov::fraction_from_text(text);
  if (!q.ok()) return std::nullopt;
  return std::move(q).value();
}

// The radians the parts write, as an exact fraction (halved for `half`);
// none over a zero denominator.
std::optional<mpq_class> exact_radians(const AngleParts& parts, bool half) {
  std::optional<mpq_class> q = parts.number.empty() ? mpq_class(1) : decimal_fraction(parts.number);
  if (!q) return std::nullopt;
  if (!parts.denominator.empty()) {
    const std::optional<mpq_class> d = decimal_fraction(parts.denominator);
    if (!d || sgn(*d) == 0) return std::nullopt;
    *q /= *d;
  }
  if (half) *q /= 2;
  if (parts.minus) *q = -*q;
  return q;
}

// (cos, sin) of m quarter turns, m an exact fraction (the angle the parts
// write, or half of it): of m less whole turns (m mod 4), exactly where
// that is a whole number of quarter turns (a quarter turn's cosine is 0,
// which pi's rounding would not make it).
Amplitude quarter_turns(const Term& m, const AngleParts& parts, bool half) {
  Term r = mod(m, 4);
  if (holds(exact::whole(r))) {
    static constexpr int kCos[] = {1, 0, -1, 0};
    const int k = static_cast<int>(machine_int(int_of(r)).value_or(0) & 3);
    return {Term(kCos[k]), Term(kCos[(k + 3) & 3])};
  }
  Term x = mpf(r) * PI / 2;
  return trig_of(x, parts, half, true, [&]() -> std::optional<mpq_class> {
    std::optional<mpq_class> q = r.ok() ? ov::value_to_ratio(r.value()) : std::nullopt;
    if (q) *q /= 2;
    return q;
  });
}

}  // namespace

void GateAngle::read() {
  read_.get([&] {
    Term angle = radians_of(parts_);
    return Read{std::move(angle), turns_of(parts_)};
  });
}

const Amplitude& GateAngle::trig(bool half) {
  return (half ? half_ : whole_).get([&] {
    if (!gates::is_none(turns())) return quarter_turns(half ? turns() : Term(2 * turns()), parts_, half);
    Term x = half ? Term(radians() / 2) : radians();
    return trig_of(x, parts_, half, false, [&] { return exact_radians(parts_, half); });
  });
}

}  // namespace brellan
