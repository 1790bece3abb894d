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
// so the sums carry bits of their own (kGuardBits and more, below).
#include "brellan/atomic/hydrogen.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include <gmpxx.h>

#include "brellan/shared/checks.h"
#include "brellan/shared/constants.h"
#include "brellan/shared/rerun.h"
#include "engine/numlib/library.h"
#include "engine/mp/mpfloat.h"
#include "engine/numlib/zetagamma.h"
#include "engine/script/builtins.h"

namespace brellan {

namespace {

using ov::MpFloat;
using ov::Value;

// The digits of the probabilities. The sums alternate and their terms exceed
// them by many orders of magnitude for many nodes: they carry kGuardBits
// beyond the working precision, and where the cancellation a sum shows would
// leave fewer than kKeptBits of it, they are formed again with the bits it
// lacks and kSpareBits more, at most kRetries times.
constexpr int kRadialDigits = 40;
constexpr std::uint64_t kGuardBits = 64;
constexpr long kKeptBits = 80;
constexpr std::uint64_t kSpareBits = 32;
constexpr int kRetries = 3;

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

// A sum of c_m times one integral per order, at q bits, and the bits its
// cancellation cost: how far its largest term lies above it.
struct WeightedSum {
  MpFloat value;
  long lost = 0;
};

WeightedSum weighted_sum(const std::vector<MpFloat>& c, const std::vector<MpFloat>& g, std::uint64_t q) {
  WeightedSum s{MpFloat(q)};
  mpfr_set_zero(s.value.raw(), 1);
  MpFloat term(q);
  long largest = 0;
  bool any = false;
  for (std::size_t m = 0; m < c.size(); ++m) {
    mpfr_mul(term.raw(), c[m].raw(), g[m].raw(), MPFR_RNDN);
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
  MpFloat inside;
  MpFloat outside;
  long lost = 0;
};

// Both integrals at q bits: the coefficients rounded once, every order's
// lower and upper incomplete gamma function from one evaluation each.
std::optional<Integrals> integrals_at(std::int64_t l, const MpFloat& X, const std::vector<mpz_class>& c,
                                      std::uint64_t q) {
  std::vector<MpFloat> cm;
  cm.reserve(c.size());
  for (const mpz_class& c_m : c) {
    cm.emplace_back(q);
    mpfr_set_z(cm.back().raw(), c_m.get_mpz_t(), MPFR_RNDN);
  }
  const MpFloat lowest = MpFloat::from_i64(2 * l + 3, q);
  std::optional<ov::GammaOrders> g = plain_step([&] { return ov::gamma_orders(lowest, c.size(), X, q); });
  if (!g) return std::nullopt;
  WeightedSum in = weighted_sum(cm, g->lower, q), out = weighted_sum(cm, g->upper, q);
  return Integrals{std::move(in.value), std::move(out.value), std::max(in.lost, out.lost)};
}

// The integrals within and beyond X, each keeping at least kKeptBits after
// its cancellation. Each nonzero term counts as the nine operations it
// stands for: its power 2l + 2 + m (three), its coefficient as a
// multiprecision number, the order, and a product and a sum for each
// integral.
std::optional<Integrals> integrals(std::int64_t l, const Term& X, const std::vector<mpz_class>& c) {
  const auto nonzero =
      static_cast<std::uint64_t>(std::count_if(c.begin(), c.end(), [](const mpz_class& q) { return sgn(q) != 0; }));
  if (Body::halted() || !charge_operations(9 * nonzero)) return std::nullopt;
  std::optional<MpFloat> x = ov::value_to_mpf(X.value());
  if (!x) {
    Body::fail(ov::err_type("gammainc of a non-number"));
    return std::nullopt;
  }
  std::uint64_t q = ov::get_precision() + kGuardBits;
  for (int attempt = 0;; ++attempt) {
    std::optional<Integrals> r = integrals_at(l, *x, c, q);
    if (!r) return std::nullopt;
    const long spare = static_cast<long>(q) - r->lost;
    if (spare >= kKeptBits || attempt == kRetries) return r;
    q += static_cast<std::uint64_t>(kKeptBits - spare) + kSpareBits;
  }
}

struct Probabilities {
  Term inside;
  Term outside;
};

// P within X and beyond, as Mpf values at kRadialDigits; the working precision
// is raised for this step only.
Probabilities inside_and_outside(const Term& n, std::int64_t l, const Term& Z, const Term& R,
                                 const std::vector<mpz_class>& c) {
  Body body;
  PrecisionRegion region("workdps", kRadialDigits);
  Term X = mpf(Term(2)) * Z * mpf(R) / (n * mpf(Term(A0)));
  std::optional<Integrals> parts = integrals(l, X, c);
  if (!parts) return {Term::stand_in(), Term::stand_in()};
  Term inner(ov::mpf_value(std::move(parts->inside)));
  Term outer(ov::mpf_value(std::move(parts->outside)));
  Term total = inner + outer;
  return {inner / total, outer / total};
}

// R in Bohr radii: R / a0 of a radius typed below the normal doubles keeps
// its digits.
Computed<1> in_bohr_radii(const Term& R) { return {{{"R_a0", R / A0}}}; }

}  // namespace

ov::PyResult require_orbital_number(const Term& n, const Term& l, const Term& Z) {
  Body body;
  Term n_ok = require_positive_whole(n.value(), "n");
  Term Z_ok = require_positive_whole(Z.value(), "Z");
  refuse_unless(0 <= l && l < n, "the orbital quantum number must satisfy 0 <= l <= n - 1");
  return as_result(Term(Value::none()));
}

ov::PyResult hydrogen_radial_probability_body(Term n, Term l, Term Z, Term R) {
  Body body;
  Term valid = require_orbital_number(n, l, Z);
  refuse_when(R <= 0, "the radius must be positive");
  const std::optional<std::int64_t> n_whole = machine_int(n), l_whole = machine_int(l);
  std::vector<mpz_class> c;
  if (n_whole && l_whole) c = squared_coefficients(laguerre_coefficients(*n_whole, *l_whole));
  auto [P, Q] = inside_and_outside(n, l_whole.value_or(0), Z, R, c);
  // Rounded once to their doubles (a tiny P to the subnormal grid too), after
  // the working precision is restored.
  return outputs({{"P_inside", rerun::narrowed(P)},
                  {"P_outside", rerun::narrowed(Q)},
                  computed<in_bohr_radii>(R).outputs[0]});
}

ov::PyResult hydrogen_radial_expectations_body(Term n, Term l, Term Z) {
  Body body;
  Term valid = require_orbital_number(n, l, Z);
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
