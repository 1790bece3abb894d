// Quadrature (tanh-sinh on finite intervals, adaptive Gauss-Kronrod where an
// end is infinite) and the working-precision sum.
#include "engine/numlib/quad.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <numbers>
#include <vector>

#include "engine/mp/lambdify.h"
#include "engine/mp/mpfloat.h"

namespace ov {

namespace {

// Integrates a script function over consecutive pairs of points and adds the pieces. mp_quad sends
// a pair of finite ends to tanh_sinh and other pairs to quad_infinite, which maps an infinite tail
// onto (0, 1) and passes it to quad_adaptive. Samples are taken through quad_integrand_at, so real
// and complex results both travel as Cx, and a failing call ends the integration except at nodes
// that rounded onto an end. mp_fsum stands apart: it adds values in MPFR and shares only the
// working precision.
constexpr double kHalfPi = std::numbers::pi / 2;

struct Cx {
  double re = 0.0;
  double im = 0.0;
};

Cx operator+(Cx a, Cx b) { return {a.re + b.re, a.im + b.im}; }
Cx operator-(Cx a, Cx b) { return {a.re - b.re, a.im - b.im}; }
Cx operator*(double s, Cx a) { return {s * a.re, s * a.im}; }
double modulus(Cx a) { return std::hypot(a.re, a.im); }

using Integrand = std::function<PyResultOf<Cx>(double)>;

// One call of the script integrand at x.
PyResultOf<Cx> quad_integrand_at(const Value& f, double x) {
  if (!f.is_function()) return err_type("object is not callable");
  Value arg = Value::from_float(x);
  OV_TRY(Value r, call_value(f, std::span<const Value>(&arg, 1)));
  if (r.is_complex()) {
    std::optional<std::complex<double>> z = value_to_complex(r);
    return Cx{z->real(), z->imag()};
  }
  OV_TRY(double d, value_to_f64(r));
  return Cx{d, 0.0};
}

// A tanh-sinh node: inside the pair the integrand's failures count; a node
// that rounded onto an end (or beyond) counts as 0 when it fails or is not
// finite.
PyResultOf<Cx> quad_integrand_inside(const Value& f, double a, double b, double x) {
  // The pair may run downwards, so the ends are ordered before the test.
  const double lo = std::min(a, b);
  const double hi = std::max(a, b);
  // With a = 0, b = 1 and delta = 2^-60, b - C * delta is 1 - 2^-61, which rounds to 1: f is then
  // called at the end itself, where an integrable singularity may fail.
  if (lo < x && x < hi) return quad_integrand_at(f, x);
  PyResultOf<Cx> r = quad_integrand_at(f, x);
  if (!r.ok()) return Cx{};
  if (!std::isfinite(r->re) || !std::isfinite(r->im)) return Cx{};
  return r;
}

// Neumaier's compensated sum of one component.
void neumaier(double& s, double& comp, double term) {
  double t = s + term;
  if (!(std::fabs(term) <= std::fabs(s))) {  // |term| > |s|, or unordered
    comp += (term - t) + s;
  } else {
    // Taking t from the larger operand first recovers what rounding dropped: s = 1 and term =
    // 1e-20 give t = 1 and add 1e-20 to comp. The caller must add comp to the sum at the end.
    comp += (s - t) + term;
  }
  s = t;
}

double nan_skipping_max(double x, double y) {
  if (std::isnan(x)) return y;
  if (std::isnan(y)) return x;
  return std::max(x, y);
}

// Substitutes x = (a + b) / 2 + C tanh(pi/2 sinh t) and applies the trapezoidal rule in t, halving
// the step h at each level d until the error estimate reaches eps or d reaches dmax.
PyResultOf<Cx> tanh_sinh(const Value& f, double a, double b, std::uint64_t P) {
  // P = 53 gives eps = 2^-55 and a node cutoff of 2^-63. For P above about 1072 eps underflows to
  // 0, so only a zero estimate or dmax ends the loop.
  const double eps = std::ldexp(1.0, -static_cast<int>(std::min<std::uint64_t>(P, 4000)) - 2);
  const double tol = std::ldexp(1.0, -static_cast<int>(std::min<std::uint64_t>(P, 4000)) - 10);
  // P = 53 allows 6 levels, P = 120 allows 8.
  const int dmax = 6 + static_cast<int>(std::floor(std::max(0.0, std::log2(static_cast<double>(P) / 30.0))));
  const double d3 = -static_cast<double>(P);
  // Negative when b < a, which flips the sign of the weights and so of the result, while the nodes
  // still fall between the ends.
  const double C = (b - a) / 2.0;
  std::vector<Cx> levels;
  double A = 0.0;
  for (int d = 1;; ++d) {
    const double h = std::ldexp(1.0, -d);
    Cx S;
    Cx comp;
    double abs_sum = 0.0;
    if (d == 1) {
      OV_TRY(Cx fm, quad_integrand_at(f, (a + b) / 2.0));
      S = (C * kHalfPi) * fm;
      abs_sum = std::fabs(C * kHalfPi) * modulus(fm);
    }
    // Level 1 takes t = 0.5, 1, 1.5 and so on, besides the centre. Later levels visit only the odd
    // multiples of h, as the even ones are in the previous level: d = 2 takes 0.25, 0.75, 1.25.
    const double step = d == 1 ? h : std::ldexp(1.0, 1 - d);
    const std::int64_t jmax = 20 * (std::int64_t{1} << d);
    for (std::int64_t j = 0; j <= jmax; ++j) {
      const double t = h + static_cast<double>(j) * step;
      const double u = kHalfPi * std::sinh(t);
      // This is 1 - tanh(u) without the cancellation, so nodes crowding an end keep their distance
      // from it accurately.
      const double delta = 2.0 / (std::exp(2.0 * u) + 1.0);
      if (delta <= tol) break;
      const double cu = std::cosh(u);
      const double w = C * kHalfPi * std::cosh(t) / (cu * cu);
      OV_TRY(Cx f1, quad_integrand_inside(f, a, b, b - C * delta));
      OV_TRY(Cx f2, quad_integrand_inside(f, a, b, a + C * delta));
      Cx term = w * (f1 + f2);
      neumaier(S.re, comp.re, term.re);
      neumaier(S.im, comp.im, term.im);
      abs_sum += std::fabs(w) * (modulus(f1) + modulus(f2));
    }
    Cx R = S + comp;
    // The previous level was scaled by its own step 2h; dividing by 2h gives back its plain sum,
    // so no earlier node is evaluated again. A follows the same rule for the absolute values.
    if (d >= 2) R = R + (1.0 / (2.0 * h)) * levels.back();
    R = h * R;
    A = d >= 2 ? h * (abs_sum + A / (2.0 * h)) : h * abs_sum;
    levels.push_back(R);
    if (d == 1) continue;
    double err;
    const std::size_t n = levels.size();
    if (n == 2) {
      err = modulus(levels[1] - levels[0]);
    } else {
      const Cx& r0 = levels[n - 1];
      const Cx& r1 = levels[n - 2];
      const Cx& r2 = levels[n - 3];
      if (r0.re == r1.re && r0.im == r1.im && r1.re == r2.re && r1.im == r2.im) {
        err = 0.0;
      } else {
        const double e1 = modulus(r0 - r1);
        const double e2 = modulus(r0 - r2);
        const double D1 = std::log10(e1);
        const double D2 = std::log10(e2);
        // Extrapolates the error exponent from the last two differences, no lower than -P. With e1
        // = 1e-9 and e2 = 1e-5 the candidates are 81 / -5 = -16.2 and -18; the larger, truncated,
        // gives err = 1e-16.
        double mx = nan_skipping_max(nan_skipping_max(D1 * D1 / D2, 2.0 * D1), d3);
        if (std::isnan(mx)) mx = 0.0;
        const double D4 = std::min(0.0, mx);
        double tr = std::trunc(D4);
        std::int32_t nexp = 0;
        if (!std::isnan(tr)) {
          // Converting an out-of-range double to an integer is undefined, and tr can be infinite,
          // so it is clamped first.
          tr = std::clamp(tr, -2147483648.0, 2147483647.0);
          nexp = static_cast<std::int32_t>(tr);
        }
        err = std::pow(10.0, static_cast<double>(nexp));
      }
      double M = modulus(r0);
      if (!std::isnan(A)) M = std::max(M, A);
      M = std::max(M, 2.2250738585072014e-308);
      // Double rounding noise can keep the estimate above eps for ever, so levels that agree this
      // closely are accepted. M includes the absolute sum A, so an integral that cancels to nearly
      // 0 is judged by the size of its terms.
      if (modulus(r0 - r1) <= 1e-14 * M && modulus(r0 - r2) <= 1e-13 * M) err = std::min(err, eps);
    }
    // At dmax the last level is returned without an error, however large err still is.
    if (err <= eps || d >= dmax) return levels.back();
  }
}

struct Estimate {
  Cx value;
  double error = 0.0;
};

struct QuadPanel {
  double a = 0.0;
  double b = 0.0;
  Cx value;
  double error = 0.0;
};

// Kronrod nodes (largest first) and weights, with the Gauss weights of the
// nodes that the 7-point rule shares.
constexpr double kXk[7] = {0.9914553711208126, 0.9491079123427585, 0.8648644233597691, 0.7415311855993945,
                           0.5860872354676911, 0.4058451513773972, 0.2077849550078985};
constexpr double kWk[7] = {0.02293532201052922, 0.06309209262997855, 0.1047900103222502, 0.1406532597155259,
                           0.1690047266392679, 0.1903505780647854, 0.2044329400752989};
constexpr double kWkCentre = 0.20948214108472782;
constexpr double kWg[3] = {0.1294849661688697, 0.2797053914892767, 0.3818300505051189};  // nodes 2, 4, 6
constexpr double kWgCentre = 0.4179591836734694;

// Applies the 15-point Kronrod rule and takes its distance from the embedded 7-point Gauss rule as
// the error. The outermost node lies at 0.9914 of the half-width, which keeps samples off the
// ends, where a mapped tail would divide by t = 0.
PyResultOf<Estimate> quad_gauss_kronrod(const Integrand& g, double lo, double hi) {
  const double c = (lo + hi) / 2.0;
  const double r = (hi - lo) / 2.0;
  OV_TRY(Cx fc, g(c));
  Cx K = kWkCentre * fc;
  Cx G = kWgCentre * fc;
  for (int i = 0; i < 7; ++i) {
    OV_TRY(Cx f1, g(c - r * kXk[i]));
    OV_TRY(Cx f2, g(c + r * kXk[i]));
    Cx s = f1 + f2;
    K = K + kWk[i] * s;
    // The odd indices 1, 3, 5 are the nodes shared with the Gauss rule and use kWg[0], kWg[1],
    // kWg[2].
    if (i % 2 == 1) G = G + kWg[i / 2] * s;
  }
  Cx diff = r * (K - G);
  return Estimate{r * K, std::fabs(diff.re) + std::fabs(diff.im)};
}

// IEEE-754 total order key of a double.
std::int64_t total_order_key(double x) {
  auto bits = std::bit_cast<std::int64_t>(x);
  // Flipping the low 63 bits of a negative puts larger magnitudes lower; -0.0 gets key -1, just
  // below 0.0 with key 0.
  return bits < 0 ? bits ^ std::numeric_limits<std::int64_t>::max() : bits;
}

// Bisects the panel with the largest error until the summed error is within 1e-14 of the value.
// The panels cover [lo, hi] without overlap whenever sums() runs.
PyResultOf<Estimate> quad_adaptive(const Integrand& g, double lo, double hi) {
  std::vector<QuadPanel> panels;
  panels.reserve(1);
  OV_TRY(Estimate first, quad_gauss_kronrod(g, lo, hi));
  panels.push_back({lo, hi, first.value, first.error});
  int bisections = 0;
  auto sums = [&]() {
    Estimate e;
    for (const QuadPanel& p : panels) {
      e.value = e.value + p.value;
      e.error += p.error;
    }
    return e;
  };
  for (;;) {
    Estimate total = sums();
    if (total.error <= std::max(1e-14 * modulus(total.value), 1e-300)) return total;
    std::size_t worst = 0;
    for (std::size_t i = 1; i < panels.size(); ++i) {
      // In this order a positive NaN lies above infinity, so a panel with a NaN error is split
      // first; a plain comparison would pass over it. Ties go to the later panel.
      if (total_order_key(panels[i].error) >= total_order_key(panels[worst].error)) worst = i;
    }
    QuadPanel p = panels[worst];
    panels[worst] = panels.back();
    panels.pop_back();
    const double m = (p.a + p.b) / 2.0;
    // False once no double lies strictly between the ends, or when an end is NaN; splitting could
    // not progress, so the sum is returned as it stands.
    if (p.a < m && m < p.b) {
      OV_TRY(Estimate left, quad_gauss_kronrod(g, p.a, m));
      OV_TRY(Estimate right, quad_gauss_kronrod(g, m, p.b));
      panels.push_back({p.a, m, left.value, left.error});
      panels.push_back({m, p.b, right.value, right.error});
      if (++bisections >= 4000) return sums();
    } else {
      OV_TRY(Estimate again, quad_gauss_kronrod(g, p.a, p.b));
      panels.push_back({p.a, p.b, again.value, again.error});
      return sums();
    }
  }
}

// The substituted integrands of an infinite end: g(t) = f(end -/+ (1-t)/t) / t^2.
Integrand quad_upper_tail(const Value& f, double end) {
  // The lambda refers to f, so the Integrand must not outlive it. t = 1 is the finite end and t
  // near 0 is far out: t = 0.25 samples end + 3 with the factor 16.
  return [&f, end](double t) -> PyResultOf<Cx> {
    const double s = (1.0 - t) / t;
    OV_TRY(Cx v, quad_integrand_at(f, end + s));
    return Cx{v.re / (t * t), v.im / (t * t)};
  };
}

Integrand quad_lower_tail(const Value& f, double end) {
  return [&f, end](double t) -> PyResultOf<Cx> {
    const double s = (1.0 - t) / t;
    OV_TRY(Cx v, quad_integrand_at(f, end - s));
    return Cx{v.re / (t * t), v.im / (t * t)};
  };
}

PyResultOf<Estimate> quad_infinite(const Value& f, double a, double b) {
  if (a == b) return Estimate{};
  // After this swap a < b, so an infinite a is -infinity and an infinite b is +infinity, as the
  // choice of tails below assumes.
  if (a > b) {
    OV_TRY(Estimate e, quad_infinite(f, b, a));
    return Estimate{-1.0 * e.value, e.error};
  }
  const bool ainf = std::isinf(a);
  const bool binf = std::isinf(b);
  if (ainf && binf) {
    OV_TRY(Estimate lower, quad_adaptive(quad_lower_tail(f, 0.0), 0.0, 1.0));
    OV_TRY(Estimate upper, quad_adaptive(quad_upper_tail(f, 0.0), 0.0, 1.0));
    return Estimate{lower.value + upper.value, lower.error + upper.error};
  }
  if (ainf) return quad_adaptive(quad_lower_tail(f, b), 0.0, 1.0);
  if (binf) return quad_adaptive(quad_upper_tail(f, a), 0.0, 1.0);
  return quad_adaptive([&f](double x) { return quad_integrand_at(f, x); }, a, b);
}

}  // namespace

PyResult mp_quad(const Value& f, const Value& points) {
  OV_TRY(std::vector<Value> items, value_iter(points));
  OV_TRY(std::vector<double> pts, values_to_f64s_next(items));
  if (pts.size() < 2) return err_type("quad needs at least two points");
  const std::uint64_t P = get_precision();
  Cx total;
  for (std::size_t k = 0; k + 1 < pts.size(); ++k) {
    const double a = pts[k];
    const double b = pts[k + 1];
    // A repeated point adds nothing, and f is not called for it.
    if (a == b) continue;
    if (std::isfinite(a) && std::isfinite(b)) {
      OV_TRY(Cx part, tanh_sinh(f, a, b, P));
      total = total + part;
    } else {
      OV_TRY(Estimate part, quad_infinite(f, a, b));
      total = total + part.value;
    }
  }
  if (total.im == 0.0) return Value::from_float(total.re);
  return Value::from_complex(total.re, total.im);
}

std::optional<PyResult> mp_fsum(std::span<const Value> items) {
  const std::uint64_t P = get_precision();
  if (P <= 53) return std::nullopt;
  MpFloat acc(P + 64);
  // A new MpFloat holds NaN, which would spoil every addition; starting from +0 also makes the sum
  // of no items 0.
  mpfr_set_zero(acc.raw(), 1);
  for (const Value& v : items) {
    std::optional<MpFloat> x = value_to_mpf(v);
    if (!x) return PyResult(err_type("fsum of a non-number"));
    mpfr_add(acc.raw(), acc.raw(), x->raw(), MPFR_RNDN);
  }
  MpFloat out(P);
  mpfr_set(out.raw(), acc.raw(), MPFR_RNDN);
  return PyResult(mpf_to_value(std::move(out)));
}

}  // namespace ov
