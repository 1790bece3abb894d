/*
 * Computes each constant's defining value at a requested number of bits, and turns a Constant into
 * the Value a run works with. Plain decimals are parsed from text, pi and zeta values are taken
 * from the multiprecision library, and derived values are worked out with extra bits and then
 * rounded. constant_value reaches these functions through the pointer held in each Constant, only
 * when Route is exact, and keeps the results in a list per thread.
 */
#include "brellan/shared/constants.h"

#include <mpfr.h>

#include <string_view>
#include <vector>

#include "brellan/shared/body.h"
#include "brellan/shared/run_state.h"

namespace brellan::constants {

namespace {

// Each value is formed at `bits` plus guard bits and rounded once.
constexpr std::uint64_t kGuard = 16;

// The precision of the new number, not that of x, sets where mpfr_set rounds, so this is the step
// that drops the guard bits.
ov::MpFloat rounded(const ov::MpFloat& x, std::uint64_t bits) {
  ov::MpFloat r(bits);
  mpfr_set(r.raw(), x.raw(), MPFR_RNDN);
  return r;
}

ov::MpFloat decimal(std::string_view text, std::uint64_t bits) { return ov::mpf_from_decimal(text, bits); }

ov::MpFloat wide_pi(std::uint64_t bits) { return ov::mp_const_pi(bits + kGuard); }

// The root of x = n (1 - e^-x) above zero, by Newton's steps from the
// double's root.
ov::MpFloat wien_root(unsigned n, double start, std::uint64_t bits) {
  const std::uint64_t w = bits + kGuard;
  ov::MpFloat x(w), e(w), f(w), df(w);
  // x = 0 also solves the equation, so the start must lie near the positive root. With bits = 200,
  // w is 216 and the loop runs for right = 50, 100, 200 and 400: four steps, one more than the
  // doubling needs.
  mpfr_set_d(x.raw(), start, MPFR_RNDN);
  // Each step doubles the right bits: from 50, enough steps for w.
  for (std::uint64_t right = 50; right < 2 * w; right *= 2) {
    mpfr_neg(e.raw(), x.raw(), MPFR_RNDN);
    mpfr_exp(e.raw(), e.raw(), MPFR_RNDN);          // e^-x
    mpfr_ui_sub(f.raw(), 1, e.raw(), MPFR_RNDN);     // 1 - e^-x
    mpfr_mul_ui(f.raw(), f.raw(), n, MPFR_RNDN);
    mpfr_sub(f.raw(), x.raw(), f.raw(), MPFR_RNDN);  // x - n (1 - e^-x)
    // The derivative reuses e^-x, so e must stay untouched since the exponential. Near the roots
    // used here it is about 0.97 for n = 5 and 0.82 for n = 3, well away from zero for the
    // division.
    mpfr_mul_ui(df.raw(), e.raw(), n, MPFR_RNDN);
    mpfr_ui_sub(df.raw(), 1, df.raw(), MPFR_RNDN);   // 1 - n e^-x
    mpfr_div(f.raw(), f.raw(), df.raw(), MPFR_RNDN);
    mpfr_sub(x.raw(), x.raw(), f.raw(), MPFR_RNDN);
  }
  return rounded(x, bits);
}

ov::MpFloat zeta(unsigned long numerator, unsigned long denominator, std::uint64_t bits) {
  // The argument has 64 bits whatever the result's precision, so the quotient must be exact in
  // binary; 1/3 would cap the accuracy of the result. A single correctly rounded call gives the
  // result, so no guard bits are needed.
  ov::MpFloat s(64), r(bits);
  mpfr_set_ui(s.raw(), numerator, MPFR_RNDN);
  mpfr_div_ui(s.raw(), s.raw(), denominator, MPFR_RNDN);  // 3/2 and 3 are exact
  mpfr_zeta(r.raw(), s.raw(), MPFR_RNDN);
  return r;
}

}  // namespace

ov::MpFloat pi(std::uint64_t bits) { return ov::mp_const_pi(bits); }

ov::MpFloat hbar(std::uint64_t bits) {
  ov::MpFloat h = decimal("6.62607015e-34", bits + kGuard);
  ov::MpFloat p = wide_pi(bits);
  // Doubling only changes the exponent, so 2 pi carries no rounding beyond that of pi.
  mpfr_mul_2ui(p.raw(), p.raw(), 1, MPFR_RNDN);
  mpfr_div(h.raw(), h.raw(), p.raw(), MPFR_RNDN);
  return rounded(h, bits);
}

ov::MpFloat k_b(std::uint64_t bits) { return decimal("1.380649e-23", bits); }
ov::MpFloat zeta_3_2(std::uint64_t bits) { return zeta(3, 2, bits); }
ov::MpFloat h_planck(std::uint64_t bits) { return decimal("6.62607015e-34", bits); }
ov::MpFloat c_light(std::uint64_t bits) { return decimal("299792458", bits); }

ov::MpFloat pi4_over_15(std::uint64_t bits) {
  ov::MpFloat p = wide_pi(bits);
  mpfr_pow_ui(p.raw(), p.raw(), 4, MPFR_RNDN);
  mpfr_div_ui(p.raw(), p.raw(), 15, MPFR_RNDN);
  return rounded(p, bits);
}

// 2 pi^5 k^4 / (15 h^3 c^2).
ov::MpFloat sigma_sb(std::uint64_t bits) {
  // The powers multiply the relative errors of pi, k and h by 5, 4 and 3; together with the
  // roundings of the steps this costs only a few of the 16 guard bits.
  const std::uint64_t w = bits + kGuard;
  ov::MpFloat p = wide_pi(bits), k = decimal("1.380649e-23", w), h = decimal("6.62607015e-34", w);
  ov::MpFloat c = decimal("299792458", w);
  mpfr_pow_ui(p.raw(), p.raw(), 5, MPFR_RNDN);
  mpfr_mul_ui(p.raw(), p.raw(), 2, MPFR_RNDN);
  mpfr_pow_ui(k.raw(), k.raw(), 4, MPFR_RNDN);
  mpfr_mul(p.raw(), p.raw(), k.raw(), MPFR_RNDN);
  // From here h gathers the whole denominator, 15 h^3 c^2, while p already holds the numerator.
  mpfr_pow_ui(h.raw(), h.raw(), 3, MPFR_RNDN);
  mpfr_sqr(c.raw(), c.raw(), MPFR_RNDN);
  mpfr_mul(h.raw(), h.raw(), c.raw(), MPFR_RNDN);
  mpfr_mul_ui(h.raw(), h.raw(), 15, MPFR_RNDN);
  mpfr_div(p.raw(), p.raw(), h.raw(), MPFR_RNDN);
  return rounded(p, bits);
}

ov::MpFloat r_inf(std::uint64_t bits) { return decimal("10973731.568157", bits); }
ov::MpFloat a0(std::uint64_t bits) { return decimal("5.29177210544e-11", bits); }
ov::MpFloat ev(std::uint64_t bits) { return decimal("1.602176634e-19", bits); }
ov::MpFloat alpha(std::uint64_t bits) { return decimal("0.0072973525643", bits); }
ov::MpFloat m_electron(std::uint64_t bits) { return decimal("9.1093837139e-31", bits); }
ov::MpFloat mev(std::uint64_t bits) { return decimal("1.602176634e-13", bits); }
ov::MpFloat m_p(std::uint64_t bits) { return decimal("1.67262192595e-27", bits); }
ov::MpFloat r_gas(std::uint64_t bits) { return decimal("8.31446261815324", bits); }
ov::MpFloat n_a(std::uint64_t bits) { return decimal("6.02214076e23", bits); }
ov::MpFloat u_kg(std::uint64_t bits) { return decimal("1.66053906892e-27", bits); }
ov::MpFloat mu_b(std::uint64_t bits) { return decimal("9.2740100657e-24", bits); }
ov::MpFloat u_mev(std::uint64_t bits) { return decimal("931.49410372", bits); }
ov::MpFloat zeta_3(std::uint64_t bits) { return zeta(3, 1, bits); }
ov::MpFloat wien_x_wavelength(std::uint64_t bits) { return wien_root(5, 4.965114231744276, bits); }
ov::MpFloat wien_x_frequency(std::uint64_t bits) { return wien_root(3, 2.8214393721220787, bits); }

}  // namespace brellan::constants

namespace brellan {

namespace {

// The constants' defining values made on this thread, by constant and
// precision: a rerun asks for the same few again and again.
struct KeptConstant {
  // The function's address is the key, so EV and E_CHARGE, which share one function, share an
  // entry at equal precision.
  ov::MpFloat (*exact)(std::uint64_t);
  std::uint64_t bits;
  ov::Value value;
};

constexpr std::size_t kKeptConstants = 64;

}  // namespace

ov::Value constant_value(Constant c) {
  if (!Route::exact()) return ov::Value::from_float(c.value);
  thread_local std::vector<KeptConstant> kept;
  const std::uint64_t bits = Route::bits();
  for (const KeptConstant& k : kept)
    if (k.exact == c.exact && k.bits == bits) return k.value;
  // A 65th distinct pair empties the whole list, which bounds both memory and the linear search; a
  // dropped constant is simply computed again.
  if (kept.size() >= kKeptConstants) kept.clear();
  kept.push_back({c.exact, bits, ov::mpf_value(c.exact(bits))});
  return kept.back().value;
}

}  // namespace brellan
