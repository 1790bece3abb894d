#include "brellan/qubits/gates_angle.h"

#include <gmpxx.h>
#include <mpfr.h>

#include <climits>
#include <optional>
#include <utility>

#include "brellan/shared/exact.h"
#include "brellan/shared/rounded.h"
#include "brellan/qubits/gates_ops.h"
#include "engine/mp/mpfloat.h"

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

// The cosine and sine on more bits, each with the reach of its exact value.
struct OnMoreBits {
  ov::MpFloat c, s, c_reach, s_reach;
  explicit OnMoreBits(std::uint64_t bits) : c(bits), s(bits), c_reach(64), s_reach(64) {
    mpfr_set_zero(c_reach.raw(), 1);
    mpfr_set_zero(s_reach.raw(), 1);
  }
};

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

// (cos, sin) of the angle q pi: cos(2 pi n / u) of n = the numerator
// modulo u = twice the denominator, an exact argument. None where u passes
// a machine word.
std::optional<OnMoreBits> of_pi_multiple(const mpq_class& q, std::uint64_t bits) {
  mpz_class u = 2 * q.get_den();
  if (!mpz_fits_ulong_p(u.get_mpz_t())) return std::nullopt;
  mpz_class n;
  mpz_fdiv_r(n.get_mpz_t(), q.get_num().get_mpz_t(), u.get_mpz_t());
  ov::MpFloat x(64);
  mpfr_set_z(x.raw(), n.get_mpz_t(), MPFR_RNDN);  // exact: n < u fits 64 bits
  OnMoreBits t(bits);
  const unsigned long turn = mpz_get_ui(u.get_mpz_t());
  const int c_rounded = mpfr_cosu(t.c.raw(), x.raw(), turn, MPFR_RNDN);
  const int s_rounded = mpfr_sinu(t.s.raw(), x.raw(), turn, MPFR_RNDN);
  if (!add_unit(t.c_reach, t.c, c_rounded) || !add_unit(t.s_reach, t.s, s_rounded)) return std::nullopt;
  return t;
}

// (cos, sin) of the angle q radians, q rounded to the bits first: each
// moves by at most as much as the angle did. None for an angle of 2^20
// rad or more.
std::optional<OnMoreBits> of_radians(const mpq_class& q, std::uint64_t bits) {
  ov::MpFloat x(bits);
  const int x_rounded = mpfr_set_q(x.raw(), q.get_mpq_t(), MPFR_RNDN);
  if (mpfr_regular_p(x.raw()) && mpfr_get_exp(x.raw()) > kLargestExponent) return std::nullopt;
  OnMoreBits t(bits);
  const int c_rounded = mpfr_cos(t.c.raw(), x.raw(), MPFR_RNDN);
  const int s_rounded = mpfr_sin(t.s.raw(), x.raw(), MPFR_RNDN);
  if (!add_unit(t.c_reach, t.c, c_rounded) || !add_unit(t.s_reach, t.s, s_rounded) ||
      !add_unit(t.c_reach, x, x_rounded) || !add_unit(t.s_reach, x, x_rounded))
    return std::nullopt;
  return t;
}

// (cos, sin) of an angle as an exact fraction q, of pi or of a radian, each
// rounded once to the run's numbers; the run's cos and sin of its angle x
// where that cannot be made.
Amplitude trig_of(const Term& x, const mpq_class& q, bool of_pi) {
  if (!x.ok()) return {cos(x), sin(x)};
  const std::uint64_t bits = Route::bits() + kMoreBits;
  std::optional<OnMoreBits> t = of_pi ? of_pi_multiple(q, bits) : of_radians(q, bits);
  if (t) {
    std::optional<Term> c = rounded_to_run(t->c, t->c_reach);
    std::optional<Term> s = rounded_to_run(t->s, t->s_reach);
    if (c && s) return {std::move(*c), std::move(*s)};
  }
  return {cos(x), sin(x)};
}

// A decimal text as an exact fraction.
mpq_class decimal_fraction(const std::string& text) {
  std::string digits;
  std::size_t after_point = 0;
  bool point = false;
  for (const char ch : text) {
    if (ch == '.') {
      point = true;
      continue;
    }
    digits += ch;
    after_point += point;
  }
  mpz_class scale;
  mpz_ui_pow_ui(scale.get_mpz_t(), 10, after_point);
  mpq_class q(mpz_class(digits, 10), scale);
  q.canonicalize();
  return q;
}

// The radians the parts write, as an exact fraction (halved for `half`);
// none over a zero denominator.
std::optional<mpq_class> exact_radians(const AngleParts& parts, bool half) {
  mpq_class q = parts.number.empty() ? mpq_class(1) : decimal_fraction(parts.number);
  if (!parts.denominator.empty()) {
    const mpq_class d = decimal_fraction(parts.denominator);
    if (sgn(d) == 0) return std::nullopt;
    q /= d;
  }
  if (half) q /= 2;
  if (parts.minus) q = -q;
  return q;
}

// (cos, sin) of m quarter turns, m an exact fraction: of m less whole turns
// (m mod 4), exactly where that is a whole number of quarter turns (a
// quarter turn's cosine is 0, which pi's rounding would not make it).
Amplitude quarter_turns(const Term& m) {
  Term r = mod(m, 4);
  if (holds(exact::whole(r))) {
    static constexpr int kCos[] = {1, 0, -1, 0};
    const int k = static_cast<int>(machine_int(int_of(r)).value_or(0) & 3);
    return {Term(kCos[k]), Term(kCos[(k + 3) & 3])};
  }
  Term x = mpf(r) * PI / 2;
  if (!r.ok()) return {cos(x), sin(x)};
  const std::optional<mpq_class> q = ov::value_to_ratio(r.value());
  return q ? trig_of(x, *q / 2, true) : Amplitude{cos(x), sin(x)};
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
    if (!gates::is_none(turns())) return quarter_turns(half ? turns() : Term(2 * turns()));
    Term x = half ? Term(radians() / 2) : radians();
    const std::optional<mpq_class> q = exact_radians(parts_, half);
    return q ? trig_of(x, *q, false) : Amplitude{cos(x), sin(x)};
  });
}

}  // namespace brellan
