// Zeta, the incomplete gamma integral and the factorial.
#include "engine/numlib/zetagamma.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gmpxx.h>

#include "engine/mp/kernels.h"
#include "engine/script/math.h"

namespace ov {

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// B_2j / (2j)! for j = 1 .. 10.
constexpr double kBernoulliOverFactorial[10] = {
    1.0 / 12.0,
    -1.0 / 720.0,
    1.0 / 30240.0,
    -1.0 / 1209600.0,
    1.0 / 47900160.0,
    -691.0 / 1307674368000.0,
    1.0 / 74724249600.0,
    -3617.0 / 10670622842880000.0,
    (43867.0 / 798.0) / 6402373705728000.0,
    (-174611.0 / 330.0) / 2432902008176640000.0,
};

PyError order_error() { return err_unsupported("mpmath.gammainc of an order <= 0"); }

// A numeric argument as a multiprecision number: value_to_mpf where it
// converts, else the double conversion (whose error is returned).
PyResultOf<MpFloat> arg_mpf(const Value& v) {
  if (std::optional<MpFloat> m = value_to_mpf(v)) return std::move(*m);
  OV_TRY(double d, value_to_f64(v));
  return MpFloat::from_double(d, 64);
}

MpFloat mp_ui(unsigned long v, std::uint64_t w) {
  MpFloat r(w);
  mpfr_set_ui(r.raw(), v, MPFR_RNDN);
  return r;
}

// A small per-thread memo of f(x) rounded to `prec` bits, keyed by the exact
// value of x and the precision: a hit returns the very number a fresh
// evaluation would. The sums over many orders ask for Gamma(a) of the same
// orders, and for ln x of the same x, again and again.
class ValueMemo {
 public:
  template <class Eval>
  const MpFloat& get(const MpFloat& x, std::uint64_t prec, Eval&& eval) {
    for (const Entry& e : entries_)
      if (e.prec == prec && mpfr_equal_p(e.key.raw(), x.raw())) return e.value;
    if (entries_.size() >= kCapacity) entries_.clear();
    MpFloat value(prec);
    eval(value.raw(), x.raw());
    entries_.push_back({x, prec, std::move(value)});
    return entries_.back().value;
  }

 private:
  static constexpr std::size_t kCapacity = 160;
  struct Entry {
    MpFloat key;
    std::uint64_t prec;
    MpFloat value;
  };
  std::vector<Entry> entries_;
};

// Gamma(a) at w bits, nearest (a finite and positive).
const MpFloat& gamma_at(const MpFloat& a, std::uint64_t w) {
  thread_local ValueMemo memo;
  return memo.get(a, w, [](mpfr_ptr r, mpfr_srcptr v) { mpfr_gamma(r, v, MPFR_RNDN); });
}

// ln x at w bits, nearest (x finite and positive).
const MpFloat& log_at(const MpFloat& x, std::uint64_t w) {
  thread_local ValueMemo memo;
  return memo.get(x, w, [](mpfr_ptr r, mpfr_srcptr v) { mpfr_log(r, v, MPFR_RNDN); });
}

// x^a e^-x at w bits, the exponent a ln x - x formed with room for its size.
MpFloat gamma_prefactor(const MpFloat& a, const MpFloat& x, std::uint64_t w) {
  long ex = std::max<long>(0, mpfr_get_exp(x.raw()));
  long ea = std::max<long>(0, mpfr_get_exp(a.raw()));
  std::uint64_t wt = w + 64 + static_cast<std::uint64_t>(std::max(ex, ea));
  MpFloat t = log_at(x, wt);
  mpfr_mul(t.raw(), t.raw(), a.raw(), MPFR_RNDN);
  mpfr_sub(t.raw(), t.raw(), x.raw(), MPFR_RNDN);
  MpFloat r(w);
  mpfr_exp(r.raw(), t.raw(), MPFR_RNDN);
  return r;
}

// x at w bits when that holds it exactly, so that the operations of a loop
// at w bits see operands of one precision and take MPFR's short paths; x
// itself otherwise. Either way every operation rounds the same exact value.
class AtWidth {
 public:
  AtWidth(const MpFloat& x, std::uint64_t w) : x_(&x) {
    if (x.prec() != w && mpfr_min_prec(x.raw()) <= static_cast<mpfr_prec_t>(w)) {
      copy_.emplace(w);
      mpfr_set(copy_->raw(), x.raw(), MPFR_RNDN);  // exact
      x_ = &*copy_;
    }
  }
  mpfr_srcptr raw() const { return x_->raw(); }

 private:
  const MpFloat* x_;
  std::optional<MpFloat> copy_;
};

// The sum of the series of the lower integral gamma(a, x) for 0 < x < a + 1,
// x^a e^-x sum_k x^k / (a (a+1) ... (a+k)), without its factor x^a e^-x;
// every term is positive.
MpFloat lower_series_sum(const MpFloat& a, const MpFloat& x, std::uint64_t w) {
  MpFloat term(w), sum(w), ap(w);
  const MpFloat one = mp_ui(1, w);
  const AtWidth xw(x, w);
  mpfr_ui_div(term.raw(), 1, a.raw(), MPFR_RNDN);
  mpfr_set(sum.raw(), term.raw(), MPFR_RNDN);
  mpfr_set(ap.raw(), a.raw(), MPFR_RNDN);
  // A whole order below 2^62 keeps every a + k whole and exact in a word: the
  // division by a word rounds the same exact quotient, faster.
  const bool whole = mpfr_integer_p(a.raw()) && mpfr_cmp_ui_2exp(a.raw(), 1, 62) < 0;
  unsigned long ap_word = whole ? mpfr_get_ui(a.raw(), MPFR_RNDN) : 0;
  const long stop = -static_cast<long>(w) - 4;
  for (int k = 0; k < 10000000; ++k) {
    mpfr_mul(term.raw(), term.raw(), xw.raw(), MPFR_RNDN);
    if (whole) {
      mpfr_div_ui(term.raw(), term.raw(), ++ap_word, MPFR_RNDN);
    } else {
      mpfr_add(ap.raw(), ap.raw(), one.raw(), MPFR_RNDN);
      mpfr_div(term.raw(), term.raw(), ap.raw(), MPFR_RNDN);
    }
    mpfr_add(sum.raw(), sum.raw(), term.raw(), MPFR_RNDN);
    if (mpfr_zero_p(term.raw()) || mpfr_get_exp(term.raw()) - mpfr_get_exp(sum.raw()) < stop) break;
  }
  return sum;
}

// The lower integral gamma(a, x) for 0 < x < a + 1 by its series.
MpFloat lower_series(const MpFloat& a, const MpFloat& x, std::uint64_t w) {
  MpFloat r = gamma_prefactor(a, x, w);
  mpfr_mul(r.raw(), r.raw(), lower_series_sum(a, x, w).raw(), MPFR_RNDN);
  return r;
}

// The continued fraction of the upper integral Gamma(a, x) for x >= a + 1
// (modified Lentz), without its factor x^a e^-x. The small whole numbers the
// steps add and subtract are held at w bits too, for the same reason as
// AtWidth.
MpFloat upper_fraction_value(const MpFloat& a, const MpFloat& x, std::uint64_t w) {
  const long tiny_exp = -static_cast<long>(2 * w) - 200;
  MpFloat tiny = mp_ui(1, w);
  mpfr_mul_2si(tiny.raw(), tiny.raw(), tiny_exp, MPFR_RNDN);
  const MpFloat one = mp_ui(1, w), two = mp_ui(2, w);
  const AtWidth aw(a, w);
  MpFloat b(w), c(w), d(w), h(w), an(w), del(w), t(w), iw(w);
  mpfr_add_ui(b.raw(), x.raw(), 1, MPFR_RNDN);
  mpfr_sub(b.raw(), b.raw(), a.raw(), MPFR_RNDN);
  mpfr_ui_div(c.raw(), 1, tiny.raw(), MPFR_RNDN);
  mpfr_div(d.raw(), one.raw(), b.raw(), MPFR_RNDN);
  mpfr_set(h.raw(), d.raw(), MPFR_RNDN);
  // |del - 1| a few units of the last place: a step that changes nothing may
  // still round d c one unit away from 1 (for an x far beyond the order, d
  // and c are 1/b and b), so a stricter test need never hold.
  const long stop = -static_cast<long>(w) + 3;
  for (unsigned long i = 1; i < 10000000; ++i) {
    // an = -i (i - a); i, below 2^24, is exact at w > 32 bits.
    mpfr_set_ui(iw.raw(), i, MPFR_RNDN);
    mpfr_sub(an.raw(), iw.raw(), aw.raw(), MPFR_RNDN);
    mpfr_mul_ui(an.raw(), an.raw(), i, MPFR_RNDN);
    mpfr_neg(an.raw(), an.raw(), MPFR_RNDN);
    mpfr_add(b.raw(), b.raw(), two.raw(), MPFR_RNDN);
    mpfr_mul(d.raw(), an.raw(), d.raw(), MPFR_RNDN);
    mpfr_add(d.raw(), d.raw(), b.raw(), MPFR_RNDN);
    if (mpfr_cmpabs(d.raw(), tiny.raw()) < 0) mpfr_set(d.raw(), tiny.raw(), MPFR_RNDN);
    mpfr_div(d.raw(), one.raw(), d.raw(), MPFR_RNDN);
    mpfr_div(t.raw(), an.raw(), c.raw(), MPFR_RNDN);
    mpfr_add(c.raw(), b.raw(), t.raw(), MPFR_RNDN);
    if (mpfr_cmpabs(c.raw(), tiny.raw()) < 0) mpfr_set(c.raw(), tiny.raw(), MPFR_RNDN);
    mpfr_mul(del.raw(), d.raw(), c.raw(), MPFR_RNDN);
    mpfr_mul(h.raw(), h.raw(), del.raw(), MPFR_RNDN);
    mpfr_sub(t.raw(), del.raw(), one.raw(), MPFR_RNDN);
    if (mpfr_zero_p(t.raw()) || mpfr_get_exp(t.raw()) < stop) break;
  }
  return h;
}

// The upper integral Gamma(a, x) for x >= a + 1 by its continued fraction.
MpFloat upper_fraction(const MpFloat& a, const MpFloat& x, std::uint64_t w) {
  MpFloat r = gamma_prefactor(a, x, w);
  mpfr_mul(r.raw(), r.raw(), upper_fraction_value(a, x, w).raw(), MPFR_RNDN);
  return r;
}

// One end of the integral: the lower part gamma(a, x) or the upper part
// Gamma(a, x), whichever is computed directly, and which one it is.
struct GammaEnd {
  enum class Kind { Zero, Full, Lower, Upper, NaN } kind;
  MpFloat part;  // gamma(a, x) for Lower, Gamma(a, x) for Upper
};

GammaEnd gamma_end(const MpFloat& a, const MpFloat& x, std::uint64_t w) {
  if (x.is_nan()) return {GammaEnd::Kind::NaN, MpFloat(w)};
  if (mpfr_sgn(x.raw()) <= 0) return {GammaEnd::Kind::Zero, MpFloat(w)};
  if (x.is_inf()) return {GammaEnd::Kind::Full, MpFloat(w)};
  MpFloat a1(a.prec() + 64);
  mpfr_add_ui(a1.raw(), a.raw(), 1, MPFR_RNDN);
  if (mpfr_less_p(x.raw(), a1.raw())) return {GammaEnd::Kind::Lower, lower_series(a, x, w)};
  return {GammaEnd::Kind::Upper, upper_fraction(a, x, w)};
}

}  // namespace

// ---- Zeta ----------------------------------------------------------------------

PyResultOf<double> zeta_f64(double s) {
  if (s == 1.0) return err_value("zeta(1) is a pole");
  if (s < 1.0) return err_unsupported("mpmath.zeta for s <= 1");
  if (s > 60.0) return 1.0 + std::pow(2.0, -s) + std::pow(3.0, -s);
  const double n = 12.0;
  double sum = 0.0;
  for (int k = 11; k >= 1; --k) sum += std::pow(static_cast<double>(k), -s);
  sum += std::pow(n, 1.0 - s) / (s - 1.0) + std::pow(n, -s) / 2.0;
  double np = std::pow(n, -1.0 - s);
  double rising = s;
  for (int j = 1; j <= 10; ++j) {
    sum += kBernoulliOverFactorial[j - 1] * rising * np;
    rising *= (s + 2.0 * j - 1.0) * (s + 2.0 * j);
    np /= 144.0;
  }
  return sum;
}

// ---- Incomplete gamma, double precision -------------------------------------------

GammaPQ gamma_pq(double a, double x) {
  if (x <= 0.0) return {0.0, 1.0};
  if (x == kInf) return {1.0, 0.0};
  F64Result lgr = lgamma_f64(a);
  double lg = lgr.ok() ? lgr.value : kInf;
  double pre = std::exp(a * std::log(x) - x - lg);
  if (x < a + 1.0) {
    double ap = a;
    double term = 1.0 / a;
    double sum = term;
    for (int n = 0; n < 100000; ++n) {
      ap += 1.0;
      term = term * x / ap;
      sum += term;
      if (std::fabs(term) < std::fabs(sum) * 1e-17) break;
    }
    double p = pre * sum;
    return {p, 1.0 - p};
  }
  const double fpmin = 1e-300;
  double b = x + 1.0 - a;
  double c = 1.0 / fpmin;
  double d = 1.0 / b;
  double h = d;
  for (int i = 1; i < 100000; ++i) {
    double an = -i * (i - a);
    b += 2.0;
    d = an * d + b;
    if (std::fabs(d) < fpmin) d = fpmin;
    d = 1.0 / d;
    c = b + an / c;
    if (std::fabs(c) < fpmin) c = fpmin;
    double del = d * c;
    h *= del;
    if (std::fabs(del - 1.0) < 1e-17) break;
  }
  double q = pre * h;
  return {1.0 - q, q};
}

PyResultOf<double> gammainc_f64(double a, double x0, double x1) {
  if (!(a > 0.0)) return order_error();
  GammaPQ e0 = gamma_pq(a, x0);
  GammaPQ e1 = gamma_pq(a, x1);
  F64Result g = gamma_f64(a);
  if (!g.ok()) return err_overflow();
  if (e0.p < 0.5) return g.value * (e1.p - e0.p);
  return g.value * (e0.q - e1.q);
}

// ---- Incomplete gamma, working precision ------------------------------------------------

PyResultOf<MpFloat> gammainc_mp(const MpFloat& a, const MpFloat& x0, const MpFloat& x1, std::uint64_t prec) {
  mp_thread_init();
  if (a.is_nan() || mpfr_sgn(a.raw()) <= 0) return order_error();
  const std::uint64_t w = prec + 32;
  MpFloat r(w);
  if (x0.is_nan() || x1.is_nan()) return r;  // NaN
  GammaEnd e0 = gamma_end(a, x0, w);
  GammaEnd e1 = gamma_end(a, x1, w);
  // Gamma(a), needed only when a lower part is taken from an upper one or
  // the other way round.
  std::optional<MpFloat> g;
  auto full = [&]() -> PyResultOf<MpFloat> {
    if (!g) {
      g = gamma_at(a, w);
    }
    if (g->is_inf() || g->is_nan()) return err_overflow();
    return *g;
  };
  // One side of the integral at an end: from 0 (the lower side) or to
  // infinity (the upper side). Zero where the end leaves that side nothing,
  // Gamma(a) where it gives it all, the end's own part when it computed that
  // side, else Gamma(a) less the other side's part.
  using Kind = GammaEnd::Kind;
  auto side = [&](const GammaEnd& e, Kind nothing, Kind all, Kind own) -> PyResultOf<MpFloat> {
    if (e.kind == own) return e.part;
    if (e.kind == all) return full();
    MpFloat z(w);
    if (e.kind == nothing) {
      mpfr_set_zero(z.raw(), 1);
      return z;
    }
    OV_TRY(MpFloat gv, full());
    mpfr_sub(z.raw(), gv.raw(), e.part.raw(), MPFR_RNDN);
    return z;
  };
  auto lower = [&](const GammaEnd& e) { return side(e, Kind::Zero, Kind::Full, Kind::Lower); };
  auto upper = [&](const GammaEnd& e) { return side(e, Kind::Full, Kind::Zero, Kind::Upper); };
  if (e0.kind == GammaEnd::Kind::Zero || e0.kind == GammaEnd::Kind::Lower) {
    OV_TRY(MpFloat l1, lower(e1));
    OV_TRY(MpFloat l0, lower(e0));
    mpfr_sub(r.raw(), l1.raw(), l0.raw(), MPFR_RNDN);
  } else {
    OV_TRY(MpFloat u0, upper(e0));
    OV_TRY(MpFloat u1, upper(e1));
    mpfr_sub(r.raw(), u0.raw(), u1.raw(), MPFR_RNDN);
  }
  MpFloat out(prec);
  mpfr_set(out.raw(), r.raw(), MPFR_RNDN);
  return out;
}

// ---- Incomplete gamma over consecutive orders ------------------------------------------

namespace {

// Whether x is a positive finite number: the ends the recurrences serve.
bool ordinary_end(const MpFloat& x) { return !x.is_nan() && !x.is_inf() && mpfr_sgn(x.raw()) > 0; }

// a + k, exact for the whole and half-whole orders the sums use.
MpFloat order_plus(const MpFloat& a, std::size_t k, std::uint64_t w) {
  MpFloat b(std::max<std::uint64_t>(w, a.prec() + 64));
  mpfr_add_ui(b.raw(), a.raw(), static_cast<unsigned long>(k), MPFR_RNDN);
  return b;
}

// The integral from x0 to x1 for each order on its own: the ends where
// x^b e^-x has no use (NaN, 0 or below, infinity).
PyResultOf<std::vector<MpFloat>> orders_one_by_one(const MpFloat& a, std::size_t count, const MpFloat& x0,
                                                   const MpFloat& x1, std::uint64_t prec) {
  std::vector<MpFloat> out;
  out.reserve(count);
  for (std::size_t k = 0; k < count; ++k) {
    OV_TRY(MpFloat g, gammainc_mp(order_plus(a, k, prec), x0, x1, prec));
    out.push_back(std::move(g));
  }
  return out;
}

// gamma(b, x) and Gamma(b, x) at w bits for a positive finite x, as asked,
// and x^b e^-x, the factor of both: the part the series or the continued
// fraction gives directly, the other one as its complement in Gamma(b).
struct OrderStart {
  MpFloat lower;
  MpFloat upper;
  MpFloat factor;
};

PyResultOf<OrderStart> order_start(const MpFloat& b, const MpFloat& x, std::uint64_t w, bool want_lower,
                                   bool want_upper) {
  OrderStart s{MpFloat(w), MpFloat(w), gamma_prefactor(b, x, w)};
  MpFloat b1(b.prec() + 64);
  mpfr_add_ui(b1.raw(), b.raw(), 1, MPFR_RNDN);
  const bool series = mpfr_less_p(x.raw(), b1.raw());
  MpFloat& direct = series ? s.lower : s.upper;
  MpFloat& other = series ? s.upper : s.lower;
  mpfr_mul(direct.raw(), s.factor.raw(),
           (series ? lower_series_sum(b, x, w) : upper_fraction_value(b, x, w)).raw(), MPFR_RNDN);
  if (series ? want_upper : want_lower) {
    const MpFloat& whole = gamma_at(b, w);
    if (whole.is_inf() || whole.is_nan()) return err_overflow();
    mpfr_sub(other.raw(), whole.raw(), direct.raw(), MPFR_RNDN);
  }
  return s;
}

// 2 (a + k) as a word, for whole and half-whole orders well below 2^60: the
// steps of the recurrences then multiply and divide by words, which rounds
// the same exact results faster.
struct TwiceOrder {
  bool whole = false;
  unsigned long twice_a = 0;
  TwiceOrder(const MpFloat& a, std::size_t count) {
    MpFloat t(a.prec() + 1);
    mpfr_mul_2ui(t.raw(), a.raw(), 1, MPFR_RNDN);
    whole = mpfr_integer_p(t.raw()) && mpfr_cmp_ui_2exp(t.raw(), 1, 60) < 0 && count < (std::size_t{1} << 40);
    if (whole) twice_a = mpfr_get_ui(t.raw(), MPFR_RNDN);
  }
  unsigned long at(std::size_t k) const { return twice_a + 2 * static_cast<unsigned long>(k); }
};

// The bits carried beyond prec: the rounding of one step each.
std::uint64_t recurrence_width(std::size_t count, std::uint64_t prec) {
  return prec + 32 + static_cast<std::uint64_t>(std::bit_width(count));
}

// gamma(a + k, x) for k = count - 1 down to 0 from g = gamma(a + count - 1, x)
// and t = x^(a + count - 1) e^-x, rounded to prec bits.
std::vector<MpFloat> descend(const MpFloat& a, std::size_t count, const MpFloat& x, MpFloat& g, MpFloat& t,
                             std::uint64_t prec) {
  const TwiceOrder twice(a, count);
  MpFloat b(g.prec()), inverse_x(g.prec() + 32);
  mpfr_ui_div(inverse_x.raw(), 1, x.raw(), MPFR_RNDN);
  std::vector<MpFloat> out(count, MpFloat(prec));
  for (std::size_t k = count; k-- > 0;) {
    mpfr_set(out[k].raw(), g.raw(), MPFR_RNDN);
    if (k == 0) break;
    mpfr_mul(t.raw(), t.raw(), inverse_x.raw(), MPFR_RNDN);
    mpfr_add(g.raw(), g.raw(), t.raw(), MPFR_RNDN);
    if (twice.whole) {  // g / b = 2 g / 2b, 2b a word
      mpfr_mul_2ui(g.raw(), g.raw(), 1, MPFR_RNDN);
      mpfr_div_ui(g.raw(), g.raw(), twice.at(k - 1), MPFR_RNDN);
    } else {
      mpfr_add_ui(b.raw(), a.raw(), static_cast<unsigned long>(k - 1), MPFR_RNDN);
      mpfr_div(g.raw(), g.raw(), b.raw(), MPFR_RNDN);
    }
  }
  return out;
}

// Gamma(a + k, x) for k = 0 ... count - 1 from g = Gamma(a, x) and
// t = x^a e^-x, rounded to prec bits.
std::vector<MpFloat> ascend(const MpFloat& a, std::size_t count, const MpFloat& x, MpFloat& g, MpFloat& t,
                            std::uint64_t prec) {
  const TwiceOrder twice(a, count);
  MpFloat b(g.prec());
  std::vector<MpFloat> out(count, MpFloat(prec));
  for (std::size_t k = 0; k < count; ++k) {
    mpfr_set(out[k].raw(), g.raw(), MPFR_RNDN);
    if (k + 1 == count) break;
    if (twice.whole) {  // b g = 2b g / 2, 2b a word
      mpfr_mul_ui(g.raw(), g.raw(), twice.at(k), MPFR_RNDN);
      mpfr_div_2ui(g.raw(), g.raw(), 1, MPFR_RNDN);
    } else {
      mpfr_add_ui(b.raw(), a.raw(), static_cast<unsigned long>(k), MPFR_RNDN);
      mpfr_mul(g.raw(), g.raw(), b.raw(), MPFR_RNDN);
    }
    mpfr_add(g.raw(), g.raw(), t.raw(), MPFR_RNDN);
    mpfr_mul(t.raw(), t.raw(), x.raw(), MPFR_RNDN);
  }
  return out;
}

PyResultOf<std::vector<MpFloat>> lower_orders(const MpFloat& a, std::size_t count, const MpFloat& x,
                                              std::uint64_t prec) {
  const std::uint64_t w = recurrence_width(count, prec);
  OV_TRY(OrderStart start, order_start(order_plus(a, count - 1, w), x, w, true, false));
  return descend(a, count, x, start.lower, start.factor, prec);
}

PyResultOf<std::vector<MpFloat>> upper_orders(const MpFloat& a, std::size_t count, const MpFloat& x,
                                              std::uint64_t prec) {
  const std::uint64_t w = recurrence_width(count, prec);
  OV_TRY(OrderStart start, order_start(a, x, w, false, true));
  return ascend(a, count, x, start.upper, start.factor, prec);
}

}  // namespace

PyResultOf<std::vector<MpFloat>> lower_gamma_orders(const MpFloat& a, std::size_t count, const MpFloat& x,
                                                    std::uint64_t prec) {
  mp_thread_init();
  if (a.is_nan() || mpfr_sgn(a.raw()) <= 0) return order_error();
  if (count == 0) return std::vector<MpFloat>{};
  if (!ordinary_end(x)) return orders_one_by_one(a, count, mp_ui(0, 64), x, prec);
  return lower_orders(a, count, x, prec);
}

PyResultOf<std::vector<MpFloat>> upper_gamma_orders(const MpFloat& a, std::size_t count, const MpFloat& x,
                                                    std::uint64_t prec) {
  mp_thread_init();
  if (a.is_nan() || mpfr_sgn(a.raw()) <= 0) return order_error();
  if (count == 0) return std::vector<MpFloat>{};
  if (!ordinary_end(x)) return orders_one_by_one(a, count, x, MpFloat::from_double(kInf, 64), prec);
  return upper_orders(a, count, x, prec);
}

PyResultOf<GammaOrders> gamma_orders(const MpFloat& a, std::size_t count, const MpFloat& x, std::uint64_t prec) {
  if (count != 1 || !ordinary_end(x) || a.is_nan() || mpfr_sgn(a.raw()) <= 0) {
    OV_TRY(std::vector<MpFloat> lower, lower_gamma_orders(a, count, x, prec));
    OV_TRY(std::vector<MpFloat> upper, upper_gamma_orders(a, count, x, prec));
    return GammaOrders{std::move(lower), std::move(upper)};
  }
  // One order: one evaluation gives both.
  mp_thread_init();
  OV_TRY(OrderStart start, order_start(a, x, recurrence_width(1, prec), true, true));
  GammaOrders r{std::vector<MpFloat>(1, MpFloat(prec)), std::vector<MpFloat>(1, MpFloat(prec))};
  mpfr_set(r.lower[0].raw(), start.lower.raw(), MPFR_RNDN);
  mpfr_set(r.upper[0].raw(), start.upper.raw(), MPFR_RNDN);
  return r;
}

PyResult mpmath_gammainc(std::span<const Value> args) {
  if (args.empty()) return err_type("gammainc() missing an argument");
  const std::uint64_t prec = get_precision();
  if (prec <= 53) {
    OV_TRY(double a, value_to_f64(args[0]));
    double x0 = 0.0;
    if (args.size() >= 2) {
      OV_TRY(x0, value_to_f64(args[1]));
    }
    double x1 = kInf;
    if (args.size() == 3) {
      OV_TRY(x1, value_to_f64(args[2]));
    }
    OV_TRY(double r, gammainc_f64(a, x0, x1));
    return Value::from_float(r);
  }
  OV_TRY(MpFloat a, arg_mpf(args[0]));
  MpFloat x0 = MpFloat::from_double(0.0, 64);
  if (args.size() >= 2) {
    OV_TRY(x0, arg_mpf(args[1]));
  }
  MpFloat x1 = MpFloat::from_double(kInf, 64);
  if (args.size() == 3) {
    OV_TRY(x1, arg_mpf(args[2]));
  }
  OV_TRY(MpFloat r, gammainc_mp(a, x0, x1, prec));
  return mpf_to_value(std::move(r));
}

// ---- Factorial -----------------------------------------------------------------

namespace {

// r = n! rounded to r's precision. Up to a few thousand the exact whole
// number is cheap and rounds once to the same number the rounded product
// gives; above, MPFR's own factorial spares the huge integer.
void factorial_of_whole(MpFloat& r, unsigned long n) {
  if (n > 4096) {
    mpfr_fac_ui(r.raw(), n, MPFR_RNDN);
    return;
  }
  mpz_class exact;
  mpz_fac_ui(exact.get_mpz_t(), n);
  mpfr_set_z(r.raw(), exact.get_mpz_t(), MPFR_RNDN);
}

}  // namespace

PyResult mpmath_factorial(const Value& v) {
  const std::uint64_t prec = get_precision();
  if (prec <= 53) {
    OV_TRY(double x, value_to_f64(v));
    F64Result g = gamma_f64(x + 1.0);
    if (!g.ok()) return err_value("factorial");
    return Value::from_float(g.value);
  }
  OV_TRY(MpFloat x, arg_mpf(v));
  if (x.is_nan()) {
    F64Result g = gamma_f64(kNaN);
    if (!g.ok()) return err_value("factorial");
    return mpf_to_value(std::move(x));
  }
  MpFloat r(prec);
  if (mpfr_integer_p(x.raw()) && mpfr_sgn(x.raw()) >= 0 && mpfr_cmp_ui(x.raw(), 100000) <= 0) {
    factorial_of_whole(r, mpfr_get_ui(x.raw(), MPFR_RNDN));
  } else {
    MpFloat y(x.prec() + 64);
    mpfr_add_ui(y.raw(), x.raw(), 1, MPFR_RNDN);
    mpfr_gamma(r.raw(), y.raw(), MPFR_RNDN);
  }
  if (r.is_inf() || r.is_nan()) return err_value("factorial");
  return mpf_to_value(std::move(r));
}

}  // namespace ov
