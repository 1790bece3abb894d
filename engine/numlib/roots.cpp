// Bisection and polynomial roots.
#include "engine/numlib/roots.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>

#include "engine/numlib/library.h"
#include "engine/script/arith.h"
#include "engine/script/cmath.h"
#include "engine/script/pow.h"

namespace ov {

namespace {

// Finds zeros in two ways. mpmath_findroot halves a bracket around a sign change, while
// polyroots_f64 and durand_kerner_mp refine all roots of a polynomial together, starting from
// powers of 0.4 + 0.9i, then set negligible parts to zero, sort and build the list. polyroots_mpf
// converts the coefficients for durand_kerner_mp and returns nullopt for input it declines. The
// helpers form two sets: CPair arithmetic in doubles, and MpComplex arithmetic rounded to a given
// width w.
PyError bracket_error() { return err_unsupported("mpmath.findroot without a bracket"); }

// A zero takes the sign of its sign bit, so mpmath_findroot tests for 0.0 before it compares
// signs.
double sign_of(double v) {
  if (std::isnan(v)) return std::numeric_limits<double>::quiet_NaN();
  return std::signbit(v) ? -1.0 : 1.0;
}

// ---- Double-precision complex helpers --------------------------------------------

CPair cadd(CPair a, CPair b) { return {a.re + b.re, a.im + b.im}; }
CPair csub(CPair a, CPair b) { return {a.re - b.re, a.im - b.im}; }

// Smith's division; a zero divisor gives infinities or NaN (callers avoid it).
CPair cdiv(CPair a, CPair b) {
  // Dividing by the larger part keeps |r| <= 1 and avoids squaring b, which could overflow. For 1
  // / (3 + 4i), r = 0.75 and d = 6.25, giving 0.12 - 0.16i.
  if (std::fabs(b.re) >= std::fabs(b.im)) {
    double r = b.im / b.re;
    double d = b.re + b.im * r;
    return {(a.re + a.im * r) / d, (a.im - a.re * r) / d};
  }
  double r = b.re / b.im;
  double d = b.re * r + b.im;
  return {(a.re * r + a.im) / d, (a.im * r - a.re) / d};
}

// x^2 + y^2 with each square formed exactly as a sum of two doubles.
double two_prod_sum_sq(double x, double y) {
  double xx = x * x;
  // fma rounds only once, so ex is the exact error of xx as long as nothing underflows; cabs_safe
  // scales its input to ensure that for the larger part.
  double ex = std::fma(x, x, -xx);
  double yy = y * y;
  double ey = std::fma(y, y, -yy);
  return (xx + yy) + (ex + ey);
}

// Overflow-safe modulus.
double cabs_safe(CPair z) {
  double re = z.re;
  double im = z.im;
  if (std::isinf(re) || std::isinf(im)) return std::numeric_limits<double>::infinity();
  if (std::isnan(re) || std::isnan(im)) return std::numeric_limits<double>::quiet_NaN();
  double m = std::max(std::fabs(re), std::fabs(im));
  // Squares of parts above 2^500 could overflow and those below 2^-500 could underflow, so both
  // are scaled by 2^700 towards 1 and the root is scaled back.
  if (m > 0x1p500) {
    return std::ldexp(std::sqrt(two_prod_sum_sq(std::ldexp(re, -700), std::ldexp(im, -700))), 700);
  }
  if (m < 0x1p-500) {
    return std::ldexp(std::sqrt(two_prod_sum_sq(std::ldexp(re, 700), std::ldexp(im, 700))), -700);
  }
  return std::sqrt(two_prod_sum_sq(re, im));
}

// Evaluates a polynomial given highest degree first; c must not be empty. Coefficients 1, -3, 2 at
// z = 3 step through 1, 0, 2.
CPair horner(const std::vector<CPair>& c, CPair z) {
  CPair acc = c[0];
  for (std::size_t k = 1; k < c.size(); ++k) acc = cadd(complex_mul(acc, {z.re, z.im}), c[k]);
  return acc;
}

Value root_value(double re, double im) {
  if (im == 0.0) return Value::from_float(re);
  return Value::from_complex(re, im);
}

// The stable order of roots: by |im|, then re, in the total order of doubles.
bool total_less(double a, double b) {
  if (a < b) return true;
  if (a > b) return false;
  // Puts -0.0 before 0.0. A NaN is less than nothing here, but polyroots_f64 rejects non-finite
  // roots before it sorts.
  if (a == b) return std::signbit(a) && !std::signbit(b);
  return false;
}

// ---- Working-precision helpers ------------------------------------------------------

MpFloat mp_zero(std::uint64_t w) {
  MpFloat z(w);
  mpfr_set_zero(z.raw(), 1);
  return z;
}

MpComplex mpc_add(const MpComplex& a, const MpComplex& b, std::uint64_t w, bool subtract) {
  MpComplex r{MpFloat(w), MpFloat(w)};
  if (subtract) {
    mpfr_sub(r.re.raw(), a.re.raw(), b.re.raw(), MPFR_RNDN);
    mpfr_sub(r.im.raw(), a.im.raw(), b.im.raw(), MPFR_RNDN);
  } else {
    mpfr_add(r.re.raw(), a.re.raw(), b.re.raw(), MPFR_RNDN);
    mpfr_add(r.im.raw(), a.im.raw(), b.im.raw(), MPFR_RNDN);
  }
  return r;
}

MpFloat exact_mul(const MpFloat& x, const MpFloat& y) {
  // The product of a p-bit and a q-bit number fits in p + q bits, so the multiplication does not
  // round.
  MpFloat r(x.prec() + y.prec() + 64);
  mpfr_mul(r.raw(), x.raw(), y.raw(), MPFR_RNDN);
  return r;
}

// With the four products exact, each part of the result is rounded just once, even where the two
// products nearly cancel.
MpComplex mpc_mul(const MpComplex& a, const MpComplex& b, std::uint64_t w) {
  MpFloat ac = exact_mul(a.re, b.re), bd = exact_mul(a.im, b.im);
  MpFloat ad = exact_mul(a.re, b.im), bc = exact_mul(a.im, b.re);
  MpComplex r{MpFloat(w), MpFloat(w)};
  mpfr_sub(r.re.raw(), ac.raw(), bd.raw(), MPFR_RNDN);
  mpfr_add(r.im.raw(), ad.raw(), bc.raw(), MPFR_RNDN);
  return r;
}

// Computes x times the conjugate of y over |y|^2. The sums are cut to w + 10 bits and only the
// final quotients are rounded to nearest at w bits. A zero y returns the error that
// durand_kerner_mp relies on to skip equal estimates.
PyResultOf<MpComplex> mpc_div(const MpComplex& x, const MpComplex& y, std::uint64_t w) {
  MpFloat a2 = exact_mul(y.re, y.re), b2 = exact_mul(y.im, y.im);
  MpFloat D(w + 10);
  mpfr_add(D.raw(), a2.raw(), b2.raw(), MPFR_RNDZ);
  if (D.is_zero()) return err_zero_division();
  MpFloat p1 = exact_mul(x.re, y.re), p2 = exact_mul(x.im, y.im);
  MpFloat p3 = exact_mul(x.im, y.re), p4 = exact_mul(x.re, y.im);
  MpFloat nre(w + 10), nim(w + 10);
  mpfr_add(nre.raw(), p1.raw(), p2.raw(), MPFR_RNDZ);
  mpfr_sub(nim.raw(), p3.raw(), p4.raw(), MPFR_RNDZ);
  MpComplex r{MpFloat(w), MpFloat(w)};
  mpfr_div(r.re.raw(), nre.raw(), D.raw(), MPFR_RNDN);
  mpfr_div(r.im.raw(), nim.raw(), D.raw(), MPFR_RNDN);
  return r;
}

MpFloat mpc_abs(const MpComplex& z, std::uint64_t w) {
  MpFloat r(w);
  // With one part zero the modulus is the other part's absolute value, which needs no squaring or
  // root.
  if (z.im.is_zero()) {
    mpfr_abs(r.raw(), z.re.raw(), MPFR_RNDN);
    return r;
  }
  if (z.re.is_zero()) {
    mpfr_abs(r.raw(), z.im.raw(), MPFR_RNDN);
    return r;
  }
  MpFloat a2 = exact_mul(z.re, z.re), b2 = exact_mul(z.im, z.im);
  MpFloat s(w + 4);
  mpfr_add(s.raw(), a2.raw(), b2.raw(), MPFR_RNDZ);
  mpfr_sqrt(r.raw(), s.raw(), MPFR_RNDN);
  return r;
}

const MpFloat& mp_max_of(const std::vector<MpFloat>& xs) {
  const MpFloat* best = &xs[0];
  for (std::size_t i = 1; i < xs.size(); ++i) {
    // Comparisons with NaN are false: a NaN in first place stays the maximum, one further on is
    // passed over. xs must not be empty.
    if (mpfr_greater_p(xs[i].raw(), best->raw())) best = &xs[i];
  }
  return *best;
}

struct RootRecord {
  MpComplex z;
  // Set when the imaginary part was cleared; it decides whether the root is returned as a
  // multiprecision real or as a Complex.
  bool real = false;
};

bool root_less(const RootRecord& a, const RootRecord& b) { return mpf_cmp(a.z, b.z); }

void sort_roots(std::vector<RootRecord>& roots) {
  if (roots.size() > 20) {
    std::stable_sort(roots.begin(), roots.end(), root_less);
    return;
  }
  for (std::size_t i = 1; i < roots.size(); ++i) {
    std::size_t j = i;
    // Moves a root only past strictly greater ones, so equal roots keep their order, as with the
    // stable_sort used above 20 roots.
    while (j > 0 && root_less(roots[j], roots[j - 1])) {
      std::swap(roots[j], roots[j - 1]);
      --j;
    }
  }
}

}  // namespace

// ---- findroot -----------------------------------------------------------------------

PyResult mpmath_findroot(const Value& f, const Value& bracket) {
  OV_TRY(std::vector<Value> items, value_iter(bracket));
  if (items.size() != 2) return bracket_error();
  OV_TRY(double a, value_to_f64(items[0]));
  OV_TRY(double b, value_to_f64(items[1]));
  OV_TRY(double fa, call_function_f64(f, a));
  OV_TRY(double fb, call_function_f64(f, b));
  // An end that is already a root is returned here; the sign test below could otherwise reject the
  // bracket.
  if (fa == 0.0) return Value::from_float(a);
  if (fb == 0.0) return Value::from_float(b);
  if (sign_of(fa) == sign_of(fb)) return err_unsupported("mpmath.findroot: no sign change in the bracket");
  for (int step = 0; step < 200; ++step) {
    const double m = (a + b) * 0.5;
    // The midpoint is no longer strictly inside once a and b are neighbouring doubles, so no
    // better answer exists. min and max allow a bracket given in descending order.
    if (m <= std::min(a, b) || m >= std::max(a, b)) return Value::from_float(m);
    OV_TRY(double fm, call_function_f64(f, m));
    if (fm == 0.0) return Value::from_float(m);
    // Keeps the sign change between a and b: a moves only to points with the sign of fa. For x^2 -
    // 2 on [1, 2], f(1.5) = 0.25 differs in sign from f(1) = -1, so b becomes 1.5.
    if (sign_of(fm) == sign_of(fa)) {
      a = m;
      fa = fm;
    } else {
      b = m;
    }
  }
  // Reached when 200 halvings did not bring a and b to neighbouring doubles, which can happen for
  // a root near 0, where doubles lie much denser.
  return Value::from_float((a + b) * 0.5);
}

// ---- polyroots in double precision ----------------------------------------------------

PyResult polyroots_f64(std::span<const Value> coefficients) {
  std::vector<CPair> c;
  c.reserve(coefficients.size());
  for (const Value& v : coefficients) {
    if (v.is_complex()) {
      std::optional<std::complex<double>> z = value_to_complex(v);
      c.push_back({z->real(), z->imag()});
    } else {
      OV_TRY(double x, value_to_f64(v));
      c.push_back({x, 0.0});
    }
  }
  if (c.empty()) return list_from_vec({});
  // Only the leading coefficient is tested, as everything below divides by it. A lone 0 gives an
  // empty list; a longer list that starts with 0 fails even when later coefficients are not zero.
  if (c[0].re == 0.0 && c[0].im == 0.0) {
    if (c.size() == 1) return list_from_vec({});
    return err_value("Input to polyroots must not be the zero polynomial");
  }
  if (c.size() == 1) return list_from_vec({});
  const std::size_t n = c.size() - 1;
  // A copy, because the loop overwrites c[0] in its first pass and the remaining divisions still
  // need the original value.
  const CPair lead = c[0];
  for (CPair& x : c) x = cdiv(x, lead);
  c[0] = {1.0, 0.0};
  double M = 1.0;
  for (const CPair& x : c) M = std::max(M, cabs_safe(x));
  // The stopping size grows with the largest monic coefficient: 2, -6, 4 becomes 1, -3, 2, so M =
  // 3 and the tolerance is 3e-15.
  const double tolerance = 1e-15 * M;
  std::vector<CPair> z(n);
  std::vector<double> corr(n, 1.0);
  for (std::size_t k = 0; k < n; ++k) {
    // The starting points are 1, 0.4 + 0.9i, -0.65 + 0.72i and so on: distinct, and not mirrored
    // in the real axis, so the estimates can separate.
    PyResultOf<CPair> pk = complex_pow({0.4, 0.9}, {static_cast<double>(k), 0.0});
    z[k] = pk.ok() ? *pk : CPair{1.0, 0.0};
  }
  for (int sweep = 0; sweep < 200; ++sweep) {
    double largest = 0.0;
    for (double e : corr) largest = std::max(largest, e);
    if (largest < tolerance) break;
    // Each estimate moves by p(z_k) over the product of its differences from the others. Estimates
    // already moved in this sweep are used at once.
    for (std::size_t k = 0; k < n; ++k) {
      CPair num = horner(c, z[k]);
      CPair den{1.0, 0.0};
      for (std::size_t j = 0; j < n; ++j) {
        if (j == k) continue;
        CPair d = csub(z[k], z[j]);
        // Two equal estimates would make the divisor zero, so that factor is left out.
        if (d.re == 0.0 && d.im == 0.0) continue;
        den = complex_mul(den, d);
      }
      CPair w = cdiv(num, den);
      z[k] = csub(z[k], w);
      corr[k] = cabs_safe(w);
    }
  }
  // Newton polishing on the monic polynomial.
  std::vector<CPair> dc(n);
  for (std::size_t k = 0; k < n; ++k) {
    // The derivative's coefficients, also highest degree first: 1, -3, 2 gives 2, -3.
    double power = static_cast<double>(n - k);
    dc[k] = {c[k].re * power, c[k].im * power};
  }
  for (std::size_t k = 0; k < n; ++k) {
    for (int step = 0; step < 3; ++step) {
      CPair p = horner(c, z[k]);
      CPair dp = horner(dc, z[k]);
      // The derivative vanishes at a multiple root, where a Newton step would divide by zero; the
      // estimate then stays as it is.
      if (dp.re == 0.0 && dp.im == 0.0) continue;
      CPair corr_k = cdiv(p, dp);
      if (!std::isfinite(corr_k.re) || !std::isfinite(corr_k.im)) break;
      z[k] = csub(z[k], corr_k);
    }
  }
  for (const CPair& r : z) {
    // Only infinite or NaN estimates fail. Estimates still moving after 200 sweeps have passed
    // through polishing and are returned.
    if (!std::isfinite(r.re) || !std::isfinite(r.im)) return err_unsupported("polyroots did not converge");
  }
  for (CPair& r : z) {
    const double m = cabs_safe(r);
    if (m < 1e-14) {
      r = {0.0, 0.0};
      continue;
    }
    // Clears rounding residue so that a real root comes out as a Float: for 3 + 2e-11i, t is 3e-10
    // and the imaginary part becomes 0.
    const double t = 1e-10 * std::max(m, 1.0);
    if (std::fabs(r.im) < t) {
      r.im = 0.0;
    } else if (std::fabs(r.re) < t) {
      r.re = 0.0;
    }
  }
  // Real roots come first, then pairs by growing |im|. The conjugates 1 + 2i and 1 - 2i tie
  // exactly and keep the order the iteration left them in.
  std::stable_sort(z.begin(), z.end(), [](const CPair& x, const CPair& y) {
    const double ax = std::fabs(x.im), ay = std::fabs(y.im);
    if (total_less(ax, ay)) return true;
    if (total_less(ay, ax)) return false;
    return total_less(x.re, y.re);
  });
  std::vector<Value> out;
  out.reserve(n);
  for (const CPair& r : z) out.push_back(root_value(r.re, r.im));
  return list_from_vec(std::move(out));
}

// ---- polyroots at working precision ---------------------------------------------------

std::optional<PyResult> polyroots_mpf(std::span<const Value> coefficients) {
  const std::uint64_t p = get_precision();
  std::vector<MpCoefficient> c;
  c.reserve(coefficients.size());
  for (const Value& v : coefficients) {
    if (v.is_complex()) {
      std::optional<std::complex<double>> z = value_to_complex(v);
      // 64 bits hold any double exactly, so the conversion loses nothing.
      c.push_back({MpFloat::from_double(z->real(), 64), MpFloat::from_double(z->imag(), 64), true});
      continue;
    }
    if (!(v.is_bool() || v.is_int() || v.is_bigint() || v.is_float() || v.is_fraction() || v.is_mpf())) {
      return std::nullopt;
    }
    std::optional<MpFloat> x = value_to_mpf(v);
    if (!x) return std::nullopt;
    c.push_back({std::move(*x), MpFloat::from_double(0.0, 64), false});
  }
  if (c.empty() || (c.size() == 1 && c[0].re.is_zero() && c[0].im.is_zero())) {
    return PyResult(err_value("Input to polyroots must not be the zero polynomial"));
  }
  if (c.size() == 1) return PyResult(list_from_vec({}));
  // Placed after the constant case, so a single nonzero coefficient still gets its empty list
  // above 1000 bits.
  if (p > 1000) return std::nullopt;
  return durand_kerner_mp(p, c, p + 10, 50);
}

PyResult durand_kerner_mp(std::uint64_t P, const std::vector<MpCoefficient>& c, std::uint64_t W, int sweeps) {
  mp_thread_init();
  const std::size_t n = c.size() - 1;
  // The tolerance is formed as a double, which can hold 2^(1-P) only up to P = 1075; beyond that
  // it would be 0 and the convergence test could not pass.
  MpFloat tol = MpFloat::from_double(std::ldexp(1.0, 1 - static_cast<int>(P)), 64);
  // Monic coefficients.
  std::vector<MpComplex> a;
  a.reserve(n + 1);
  const MpCoefficient& c0 = c[0];
  // With a leading 1 the coefficients are copied at their own precision and take no rounding from
  // a division.
  if (mpfr_cmp_ui(c0.re.raw(), 1) == 0 && c0.im.is_zero()) {
    for (const MpCoefficient& k : c) a.push_back({k.re, k.im});
  } else if (c0.complex) {
    MpComplex lead{c0.re, c0.im};
    for (const MpCoefficient& k : c) {
      OV_TRY(MpComplex q, mpc_div({k.re, k.im}, lead, W));
      a.push_back(std::move(q));
    }
  } else {
    // mpfr_div would give infinity or NaN here rather than an error, so zero is tested first. The
    // complex branch gets the same error from mpc_div.
    if (c0.re.is_zero()) return err_zero_division();
    for (const MpCoefficient& k : c) {
      MpComplex q{MpFloat(W), mp_zero(W)};
      mpfr_div(q.re.raw(), k.re.raw(), c0.re.raw(), MPFR_RNDN);
      if (k.complex) mpfr_div(q.im.raw(), k.im.raw(), c0.re.raw(), MPFR_RNDN);
      a.push_back(std::move(q));
    }
  }
  std::vector<MpComplex> r;
  std::vector<MpFloat> e;
  r.reserve(n);
  for (std::size_t k = 0; k < n; ++k) {
    PyResultOf<CPair> pk = complex_pow({0.4, 0.9}, {static_cast<double>(k), 0.0});
    CPair z = pk.ok() ? *pk : CPair{1.0, 0.0};
    r.push_back({MpFloat::from_double(z.re, 64), MpFloat::from_double(z.im, 64)});
    e.push_back(MpFloat::from_double(1.0, 64));
  }
  for (int s = 1; s <= sweeps; ++s) {
    // Tested before each sweep, so convergence reached in the last sweep is only seen by the check
    // after the loop.
    if (mpfr_less_p(mp_max_of(e).raw(), tol.raw())) break;
    for (std::size_t i = 0; i < n; ++i) {
      MpComplex p = r[i];
      MpComplex x = a[0];
      for (std::size_t k = 1; k <= n; ++k) x = mpc_add(mpc_mul(x, p, W), a[k], W, false);
      for (std::size_t j = 0; j < n; ++j) {
        if (j == i) continue;
        MpComplex d = mpc_add(p, r[j], W, true);
        // Divides p(r_i) by each difference in turn instead of forming their product. For equal
        // estimates mpc_div fails and x is left unchanged, which skips that factor.
        PyResultOf<MpComplex> q = mpc_div(x, d, W);
        if (q.ok()) x = std::move(*q);
      }
      r[i] = mpc_add(p, x, W, true);
      e[i] = mpc_abs(x, W);
    }
  }
  // mpfr_less_p is false for NaN, so the extra test lets a NaN maximum through instead of
  // reporting NoConvergence.
  if (!mpfr_less_p(mp_max_of(e).raw(), tol.raw()) && !mp_max_of(e).is_nan()) return err_other("NoConvergence");
  std::vector<RootRecord> roots;
  roots.reserve(n);
  for (MpComplex& z : r) {
    // The modulus must be taken before z is moved into rec on the next line.
    MpFloat m = mpc_abs(z, W);
    RootRecord rec{std::move(z), false};
    MpFloat aim(rec.z.im.prec()), are(rec.z.re.prec());
    mpfr_abs(aim.raw(), rec.z.im.raw(), MPFR_RNDN);
    mpfr_abs(are.raw(), rec.z.re.raw(), MPFR_RNDN);
    // The tolerance is absolute here, 2^-99 for P = 100. A root below it becomes a real 0, a small
    // imaginary part makes the root real, and a small real part is cleared but leaves the root
    // Complex.
    if (mpfr_less_p(m.raw(), tol.raw())) {
      mpfr_set_zero(rec.z.re.raw(), 1);
      mpfr_set_zero(rec.z.im.raw(), 1);
      rec.real = true;
    } else if (mpfr_less_p(aim.raw(), tol.raw())) {
      mpfr_set_zero(rec.z.im.raw(), 1);
      rec.real = true;
    } else if (mpfr_less_p(are.raw(), tol.raw())) {
      mpfr_set_zero(rec.z.re.raw(), 1);
    }
    roots.push_back(std::move(rec));
  }
  if (n >= 2) sort_roots(roots);
  std::vector<Value> out;
  out.reserve(n);
  for (RootRecord& rec : roots) {
    if (rec.real) {
      MpFloat v(P);
      mpfr_set(v.raw(), rec.z.re.raw(), MPFR_RNDN);
      out.push_back(mpf_to_value(std::move(v)));
    } else {
      MpFloat re(P), im(P);
      mpfr_set(re.raw(), rec.z.re.raw(), MPFR_RNDN);
      mpfr_set(im.raw(), rec.z.im.raw(), MPFR_RNDN);
      // A Complex value is built from doubles, so non-real roots come back in double precision
      // while real ones keep all P bits.
      out.push_back(Value::from_complex(mpf_to_f64(re), mpf_to_f64(im)));
    }
  }
  return list_from_vec(std::move(out));
}

}  // namespace ov
