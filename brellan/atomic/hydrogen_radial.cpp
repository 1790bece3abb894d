// Radial probabilities and expectation values of hydrogen-like bound states.
//
// With rho = 2 Z r / (n a0) the radial density r^2 R_nl^2 dr is a constant
// times rho^(2l+2) e^-rho L(rho)^2 drho, L the associated Laguerre polynomial
// of degree n - l - 1 and order 2l + 1. Term m of L^2 (the coefficient of
// rho^m) adds its coefficient times gamma(2l + 3 + m, X) to the integral up to
// X = 2 Z R / (n a0), and its coefficient times Gamma(2l + 3 + m, X) to the
// integral beyond; the two add up to the integral over all radii, and the
// normalisation cancels in the ratios. Each probability is its own integral
// over the whole, so neither is one minus the other: a tiny one keeps its
// digits. The orders are consecutive, so each incomplete gamma function is
// evaluated once and the others follow by recurrence. The terms alternate,
// so the sums carry bits of their own beyond the run's (kGuardBits and more,
// below), and each probability's bound adds their error to what the error of
// X makes of it.
#include "brellan/atomic/hydrogen.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <optional>
#include <utility>
#include <vector>

#include <gmpxx.h>

#include "brellan/shared/checks.h"
#include "brellan/shared/constants.h"
#include "engine/mp/mpfloat.h"
#include "engine/numlib/zetagamma.h"
#include "engine/script/builtins.h"

namespace brellan {

namespace {

// The sums alternate and their terms exceed them by many orders of
// magnitude for many nodes (by up to 2^120 at thirty): they carry
// kGuardBits beyond the run's precision, and where the cancellation a sum
// shows would leave fewer than kSpareBits beyond it, they are formed again
// with the bits it lacks and kGuardBits more, at most kRetries times. What
// is still lost then is in the bound, and the route runs again on more bits.
constexpr std::uint64_t kGuardBits = 144;
constexpr long kSpareBits = 24;
constexpr int kRetries = 3;
// Beyond X_far (far_end below) the probability beyond X is below
// 2^-far_bits: 2^-1102, half the smallest double's 2^-1075 and a little
// more, so that it shows as 0 and the probability within as 1; on runs of
// more than 1053 bits, 2^-49 of their unit, so that its bound is a double.
long far_bits(std::uint64_t bits) { return std::max(1102L, static_cast<long>(bits) + 49); }

// a_k = (-1)^k C(n + l, nr - k) / k! for k = 0 ... nr, the coefficients of
// the Laguerre polynomial in ascending powers, times nr!: whole numbers, the
// common factor cancelling in both probabilities. Each k counts as three
// operations (n + l, nr - k and the product).
std::vector<mpz_class> laguerre_coefficients(std::int64_t n, std::int64_t l) {
  const std::int64_t nr = n - l - 1, top = n + l;
  std::vector<mpz_class> a(static_cast<std::size_t>(nr + 1));
  mpz_class falling = 1;  // nr! / k!, from k = nr down
  for (std::int64_t k = nr; k >= 0; --k) {
    if (!charge_operations(3)) return {};
    mpz_class& a_k = a[static_cast<std::size_t>(k)];
    mpz_bin_uiui(a_k.get_mpz_t(), static_cast<unsigned long>(top), static_cast<unsigned long>(nr - k));
    a_k *= falling;
    if (k % 2) a_k = -a_k;
    falling *= static_cast<unsigned long>(k);
  }
  return a;
}

// c_m = sum of a_i a_j over i + j = m, for m = 0 ... 2 nr: the coefficients
// of L^2, exact (times (nr!)^2). A product and a sum count for each pair.
std::vector<mpz_class> squared_coefficients(const std::vector<mpz_class>& a) {
  if (a.empty() || !charge_operations(2 * a.size() * a.size())) return {};
  // Each pair i < j twice, then the squares.
  std::vector<mpz_class> c(2 * a.size() - 1);
  for (std::size_t i = 0; i < a.size(); ++i)
    for (std::size_t j = i + 1; j < a.size(); ++j) mpz_addmul(c[i + j].get_mpz_t(), a[i].get_mpz_t(), a[j].get_mpz_t());
  for (mpz_class& c_m : c) c_m *= 2;
  for (std::size_t i = 0; i < a.size(); ++i) mpz_addmul(c[2 * i].get_mpz_t(), a[i].get_mpz_t(), a[i].get_mpz_t());
  return c;
}

// The polynomial's coefficients and their orders: the density is
// rho^(2l+2) e^-rho (sum of a_k rho^k)^2, and c its square's coefficients.
struct Density {
  std::int64_t l = 0;
  std::vector<mpz_class> a, c;
};

// A sum at q bits, and the bits its cancellation cost: how far its largest
// term lies above it.
struct WeightedSum {
  ov::MpFloat value;
  long lost = 0;
};

// sum of c_m g_m at q bits (g_m none: c_m x^m, by powers of x).
WeightedSum weighted_sum(const std::vector<mpz_class>& c, const std::vector<ov::MpFloat>* g, const ov::MpFloat& x,
                         std::uint64_t q) {
  WeightedSum s{ov::MpFloat(q)};
  mpfr_set_zero(s.value.raw(), 1);
  ov::MpFloat term(q), power(q);
  mpfr_set_ui(power.raw(), 1, MPFR_RNDN);
  long largest = 0;
  bool any = false;
  for (std::size_t m = 0; m < c.size(); ++m) {
    mpfr_set_z(term.raw(), c[m].get_mpz_t(), MPFR_RNDN);
    mpfr_mul(term.raw(), term.raw(), g ? (*g)[m].raw() : power.raw(), MPFR_RNDN);
    if (!g) mpfr_mul(power.raw(), power.raw(), x.raw(), MPFR_RNDN);
    if (mpfr_zero_p(term.raw())) continue;
    mpfr_add(s.value.raw(), s.value.raw(), term.raw(), MPFR_RNDN);  // a NaN stays NaN
    if (!mpfr_regular_p(term.raw())) continue;
    largest = any ? std::max(largest, static_cast<long>(mpfr_get_exp(term.raw()))) : mpfr_get_exp(term.raw());
    any = true;
  }
  if (!any) return s;
  if (mpfr_zero_p(s.value.raw())) {
    s.lost = static_cast<long>(q);  // cancelled altogether
  } else if (mpfr_regular_p(s.value.raw())) {
    s.lost = std::max(0L, largest - static_cast<long>(mpfr_get_exp(s.value.raw())));
  }
  return s;
}

struct Integrals {
  WeightedSum inside;
  WeightedSum outside;
  std::uint64_t bits = 0;
};

// Both integrals at q bits: every order's lower and upper incomplete gamma
// function from one evaluation each.
std::optional<Integrals> integrals_at(const Density& d, const ov::MpFloat& X, std::uint64_t q) {
  const ov::MpFloat lowest = ov::MpFloat::from_i64(2 * d.l + 3, q);
  std::optional<ov::GammaOrders> g = plain_step([&] { return ov::gamma_orders(lowest, d.c.size(), X, q); });
  if (!g) return std::nullopt;
  return Integrals{weighted_sum(d.c, &g->lower, X, q), weighted_sum(d.c, &g->upper, X, q), q};
}

// The integrals within and beyond X, each keeping kSpareBits beyond the
// run's precision after its cancellation where kRetries allow. Each nonzero
// term counts as the nine operations it stands for: its power 2l + 2 + m
// (three), its coefficient as a multiprecision number, the order, and a
// product and a sum for each integral.
std::optional<Integrals> integrals(const Density& d, const ov::MpFloat& X) {
  const auto nonzero = static_cast<std::uint64_t>(
      std::count_if(d.c.begin(), d.c.end(), [](const mpz_class& q) { return sgn(q) != 0; }));
  if (Body::halted() || !charge_operations(9 * nonzero)) return std::nullopt;
  const long wanted = static_cast<long>(Route::bits()) + kSpareBits;
  std::uint64_t q = Route::bits() + kGuardBits;
  for (int attempt = 0;; ++attempt) {
    std::optional<Integrals> r = integrals_at(d, X, q);
    if (!r) return std::nullopt;
    const long spare = static_cast<long>(q) - std::max(r->inside.lost, r->outside.lost);
    if (spare >= wanted || attempt == kRetries) return r;
    q += static_cast<std::uint64_t>(wanted - spare) + kGuardBits;
  }
}

// The relative error of a sum of `count` terms at q bits after its
// cancellation, in units of the run's rounding (2^-bits, q beyond bits):
// each term (an order's integral, within a unit of q bits for each step of
// its recurrence, times a coefficient rounded once) within count + 4 units
// of its size, and each addition one unit of the running sum, against the
// sum that is 2^-lost of the largest term.
double sum_error(const WeightedSum& s, std::size_t count, std::uint64_t q) {
  // Every term below the multiprecision numbers' range: nothing a total of
  // it shows (the share itself is their 0, ratio_of below).
  if (mpfr_zero_p(s.value.raw()) && s.lost == 0) return 0;
  if (!mpfr_regular_p(s.value.raw())) return bound::kUnknown;
  const double n = static_cast<double>(count);
  const long beyond = static_cast<long>(q) - static_cast<long>(Route::bits());
  return std::ldexp(n * (2 * n + 4), static_cast<int>(s.lost + 1 - beyond));
}

// The bits of the density below: a bound's factor needs a few digits only,
// and their rounding is covered where it is read (ratio_of).
constexpr std::uint64_t kSensitivityBits = 64;

// X times the density at X, X^(2l+3) e^-X L(X)^2, at q bits: how much of
// itself a probability changes with X, once divided by it. Where L(X) cancels
// beyond these bits, the sum of |a_k| X^k stands for |L(X)|, which it
// exceeds.
ov::MpFloat density_times_x(const Density& d, const ov::MpFloat& X, std::uint64_t q) {
  WeightedSum L = weighted_sum(d.a, nullptr, X, q);
  if (L.lost + 8 > static_cast<long>(q)) {
    std::vector<mpz_class> magnitudes(d.a);
    for (mpz_class& a_k : magnitudes) a_k = abs(a_k);
    L = weighted_sum(magnitudes, nullptr, X, q);
  }
  ov::MpFloat r(q), e(q);
  mpfr_sqr(r.raw(), L.value.raw(), MPFR_RNDN);
  mpfr_pow_ui(e.raw(), X.raw(), static_cast<unsigned long>(2 * d.l + 3), MPFR_RNDN);
  mpfr_mul(r.raw(), r.raw(), e.raw(), MPFR_RNDN);
  mpfr_neg(e.raw(), X.raw(), MPFR_RNDN);
  mpfr_exp(e.raw(), e.raw(), MPFR_RNDN);
  mpfr_mul(r.raw(), r.raw(), e.raw(), MPFR_RNDN);
  return r;
}

// k as a double no smaller than it, read without a step outside the normal
// doubles (whose range flag would send a run on doubles on to more bits):
// 2^-1000 for less, infinity for more than 2^1000.
double bounded_double(const ov::MpFloat& k) {
  if (mpfr_zero_p(k.raw())) return 0;
  if (!mpfr_number_p(k.raw()) || mpfr_get_exp(k.raw()) > 1000) return std::numeric_limits<double>::infinity();
  if (mpfr_get_exp(k.raw()) < -1000) return 0x1p-1000;
  return mpfr_get_d(k.raw(), MPFR_RNDU);
}

// x rounded once to the run's bits: the double it equals where those are a
// double's 53 and it lies among the normal doubles (as the run's other
// numbers are held), else the multiprecision number, which holds a ratio far
// below the doubles as well.
ov::Value of_run_bits(const ov::MpFloat& x) {
  const std::uint64_t bits = Route::bits();
  // Read as a double only within the normal doubles' exponents, where no
  // step of the reading can raise the underflow flag (nor round twice).
  if (bits == 53 && mpfr_regular_p(x.raw()) && mpfr_get_exp(x.raw()) > -1021 && mpfr_get_exp(x.raw()) <= 1023)
    return ov::Value::from_float(mpfr_get_d(x.raw(), MPFR_RNDN));
  ov::MpFloat r(bits);
  mpfr_set(r.raw(), x.raw(), MPFR_RNDN);
  return ov::mpf_value(std::move(r));
}

// part / whole as a number of the run's bits, rounded once, its bound the
// relative error `error` of the ratio (in units of the run's rounding) and
// the error of X, whose relative change moves it by `sensitivity` times the
// change.
Term ratio_of(const ov::MpFloat& part, const ov::MpFloat& whole, double error, const ov::MpFloat& x_density,
              const Term& X) {
  // A share below the multiprecision numbers' range (2^-2^31, a tiny X to
  // the power 2l + 3) is their 0, within far less of it than any number
  // shows: the least bound.
  if (mpfr_zero_p(part.raw()) && mpfr_number_p(whole.raw()) && !mpfr_zero_p(whole.raw()))
    return Term(ov::Value::from_float(0.0), std::numeric_limits<double>::denorm_min());
  ov::MpFloat p(part.prec()), k(64);
  mpfr_div(p.raw(), part.raw(), whole.raw(), MPFR_RNDN);
  mpfr_div(k.raw(), x_density.raw(), part.raw(), MPFR_RNDU);
  // The density's few steps at kSensitivityBits round it by well under
  // 2^-50 of itself.
  const double sensitivity = bounded_double(k) * (1 + 0x1p-50);
  const double e = error + (X.bound() == 0 ? 0.0 : sensitivity * X.bound()) + 1;
  return Term(of_run_bits(p), e);
}

struct Probabilities {
  Term inside;
  Term outside;
};

// Both probabilities from the integrals at X.
Probabilities from_integrals(const Density& d, const Term& X) {
  std::optional<ov::MpFloat> x = ov::value_to_mpf(X.value());
  if (!x) {
    Body::fail(ov::err_type("gammainc of a non-number"));
    return {Term::stand_in(), Term::stand_in()};
  }
  std::optional<Integrals> parts = integrals(d, *x);
  if (!parts) return {Term::stand_in(), Term::stand_in()};
  const std::uint64_t q = parts->bits;
  ov::MpFloat total(q);
  mpfr_add(total.raw(), parts->inside.value.raw(), parts->outside.value.raw(), MPFR_RNDN);
  // The two integrals are positive: their sum is within the larger error,
  // and it and each quotient round once more.
  const double e_in = sum_error(parts->inside, d.c.size(), q), e_out = sum_error(parts->outside, d.c.size(), q);
  const double e_total =
      std::max(e_in, e_out) + std::ldexp(1.0, 1 - static_cast<int>(q - Route::bits()));
  const ov::MpFloat xd = density_times_x(d, *x, kSensitivityBits);
  return {ratio_of(parts->inside.value, total, e_in + e_total, xd, X),
          ratio_of(parts->outside.value, total, e_out + e_total, xd, X)};
}

// Where the integral beyond X is below 2^-far_bits of the whole: L^2 is at
// most (sum of |a_k| rho^k)^2 = sum of C_m rho^m, and beyond twice the
// highest order A = 2l + 3 + 2nr, Gamma(A, X) <= 2 X^(A-1) e^-X, so that
// the share beyond X is below 2 (sum of C_m) X^(A-1) e^-X, the whole being
// a whole number. A threshold of the method, not a value: plain doubles.
double far_end(const Density& d) {
  double magnitudes = 0;
  for (const mpz_class& a_k : d.a) magnitudes += std::fabs(a_k.get_d());
  const double highest = static_cast<double>(2 * d.l + 2 + static_cast<std::int64_t>(d.c.size()));
  const double needed = static_cast<double>(far_bits(Route::bits())) + 1 + 2 * std::log2(magnitudes);
  double X = 2 * highest;
  while (X * std::numbers::log2e - (highest - 1) * std::log2(X) <= needed) X *= 2;
  return X;
}

// A bound no smaller than this (in units of 2^-53) keeps the test of the
// digits a double shows from underflowing, which would raise the flag too;
// the share within the far end takes it on doubles, far above its own.
constexpr double kLeastShownBound = 0x1p-900;

// 2^-far_bits in units of the run's rounding, 2^(bits - far_bits), from
// 2^-1049 on doubles to 2^-49: a power of two made of its bits, since
// forming a subnormal one by arithmetic might raise the underflow flag that
// sends a run on doubles on to more bits.
double far_share() {
  const long k = static_cast<long>(Route::bits()) - far_bits(Route::bits());
  if (k >= -1022) return std::bit_cast<double>(static_cast<std::uint64_t>(k + 1023) << 52);
  return std::bit_cast<double>(std::uint64_t{1} << (k + 1074));
}

// P within X and beyond.
Probabilities inside_and_outside(const Term& n, std::int64_t l, const Term& Z, const Term& R, Density d) {
  Body body;
  d.l = l;
  Term X = 2 * Z * R / (n * A0);
  if (Body::halted()) return {Term::stand_in(), Term::stand_in()};
  // Beyond the far end a share below the doubles lies outside: its bound is
  // absolute (the run's units of it), the share within as far from 1.
  if (prefers(far_end(d) < X)) {
    const double share = far_share();
    return {Term(ov::Value::from_float(1.0), std::max(share, kLeastShownBound)),
            Term(ov::Value::from_float(0.0), share)};
  }
  return from_integrals(d, X);
}

// Refuses unless n >= 1, Z >= 1 and 0 <= l < n, naming the first that fails
// in that order.
void require_orbital_number(const Term& n, const Term& l, const Term& Z) {
  require_whole(n, "n");
  require_whole(Z, "Z");
  refuse_unless(0 <= l && l < n, "the orbital quantum number must satisfy 0 <= l <= n - 1");
}

}  // namespace

ov::PyResult hydrogen_radial_probability_body(const Term& n, const Term& l, const Term& Z, const Term& R) {
  Body body;
  require_orbital_number(n, l, Z);
  refuse_when(R <= 0, "the radius must be positive");
  const std::optional<std::int64_t> n_whole = machine_int(n), l_whole = machine_int(l);
  Density d;
  if (n_whole && l_whole) {
    d.a = laguerre_coefficients(*n_whole, *l_whole);
    d.c = squared_coefficients(d.a);
  }
  auto [P, Q] = inside_and_outside(n, l_whole.value_or(0), Z, R, std::move(d));
  return outputs({{"P_inside", P}, {"P_outside", Q}, {"R_a0", R / A0}});
}

ov::PyResult hydrogen_radial_expectations_body(const Term& n, const Term& l, const Term& Z) {
  Body body;
  require_orbital_number(n, l, Z);
  // Whole numbers up to the one true division each.
  Term n2 = n * n;
  Term L = l * (l + 1);
  Term r = (3 * n2 - L) / (2 * Z);
  Term r2 = n2 * (5 * n2 + 1 - 3 * L) / (2 * Z * Z);
  Term inv = Z / n2;
  // <r^2> - <r>^2 = (n^2 (n^2 + 2) - l^2 (l + 1)^2) / (4 Z^2): r2 - r * r of
  // the rounded means would cancel their leading digits where l = n - 1.
  Term spread = (n2 * (n2 + 2) - L * L) / (4 * Z * Z);
  return outputs({{"r_mean_a0", r},
                  {"r2_mean_a0sq", r2},
                  {"inv_r_mean_per_a0", inv},
                  {"r_mean", r * A0},
                  {"dr_a0", sqrt(spread)}});
}

}  // namespace brellan
