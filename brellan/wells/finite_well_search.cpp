// The finite well's root finder: the even- and odd-parity conditions of its
// states as script Functions, and their roots on a bracket, found on doubles
// by TOMS 748 and the end of a bisection, or by the bisection alone.
#include <boost/math/policies/policy.hpp>
#include <boost/math/tools/toms748_solve.hpp>

#include <cstdint>
#include <span>

#include "brellan/wells/tunnelling.h"
#include "engine/script/builtins.h"

namespace brellan {

namespace {

// f(x), the call of a Function value with one argument.
Term call(const Term& f, const Term& x) {
  return notation::apply([&] {
    const ov::Value args[1] = {x.value()};
    return ov::call_value(f.value(), args);
  });
}

// TOMS 748 only narrows the bracket: the root is the double that the halving
// replayed inside what it leaves finds, wherever it stops, so its limits set
// the number of calls of f, never the root. Its tolerance is the tightest
// eps_tolerance has, 4 epsilon relative: it stops with a bracket of 2 to 7
// units of the last place after at most 8 calls, over every state of wells
// from z0 = 2^-27 to 200 (the wells' roots test), and the halving takes 1 to
// 5 more, about 10 in all. A looser one hands calls to the halving, which
// gains one bit a call where TOMS 748 gains several: about 10.7 calls a
// root at 45 bits, 14.6 at 40. The calls TOMS 748 may make, five times the
// most a root has taken, bound a search that f's rounding slows; the halving
// goes on from the bracket it has reached.
constexpr std::uintmax_t kInterpolatingCalls = 40;
// Boost.Math's errors as values, as a body has no exception boundary (its
// failures are PyResult values). Of them TOMS 748 raises only the domain
// error, for a and b out of order or f(a) and f(b) of one sign, which
// bracketed_root rules out before the call: it would come back as a NaN
// bracket.
using ErrorsAsValues = boost::math::policies::policy<
    boost::math::policies::domain_error<boost::math::policies::errno_on_error>,
    boost::math::policies::pole_error<boost::math::policies::errno_on_error>,
    boost::math::policies::overflow_error<boost::math::policies::errno_on_error>,
    boost::math::policies::evaluation_error<boost::math::policies::errno_on_error>>;
// What a call of f inside TOMS 748 charges beside f's own operations: its
// interpolation's arithmetic, about that of a script step of this many
// operations.
constexpr std::uint64_t kInterpolationCharges = 20;
// What a halving charges, as bisect_root's does: the midpoint (a sum and a
// product) and its two tests; a midpoint where f is taken adds the sign tests.
constexpr std::uint64_t kHalvingCharges = 4;
constexpr std::uint64_t kSignTestCharges = 3;

// f taken at doubles for the search: its value as a double while f gives
// Floats and the body has not failed; from then on 0.0, which ends TOMS 748
// as a root would. The samples only steer the search (Newton's steps give
// the root its bound), so they carry none.
class Sampled {
 public:
  explicit Sampled(const Term& f) : f_(f) {}
  double operator()(double z) {
    if (!usable()) return 0.0;
    const Route::Steering steering;
    Term y = call(f_, z);
    if (!y.ok() || !y.value().is_float()) {
      floats_ = false;
      return 0.0;
    }
    return y.value().as_float();
  }
  // Whether every call so far gave a Float and the body has not failed.
  bool usable() const { return floats_ && !Body::halted(); }

 private:
  const Term& f_;
  bool floats_ = true;
};

// bisect_root's halving of [lo, hi] on doubles, its steps the runtime's on
// Floats, f(lo) negative or not as lo_negative, with f taken only at the
// midpoints inside [a, b], which holds the root: a midpoint below a has f of
// the sign of f(lo), one above b the other sign.
double replayed_halving(Sampled& f, double lo, double hi, bool lo_negative, double a, double b) {
  for (int halving = 0; halving < 200 && charge_operations(kHalvingCharges); ++halving) {
    const double mid = 0.5 * (lo + hi);
    if (mid <= lo || hi <= mid) break;
    bool like_lo = mid < a;
    if (a <= mid && mid <= b) {
      const double f_mid = f(mid);
      if (!f.usable() || !charge_operations(kSignTestCharges)) break;
      like_lo = (f_mid < 0) == lo_negative;
    } else if (b < mid) {
      like_lo = false;
    }
    (like_lo ? lo : hi) = mid;
  }
  return 0.5 * (lo + hi);
}

// The first argument of a call, None when there is none.
Term first_argument(std::span<const ov::Value> args) { return args.empty() ? ov::Value::none() : args[0]; }

// The state equation of a parity: z sin z - sqrt(max(z0^2 - z^2, 0)) cos z
// for the even states, z cos z + sqrt(max(z0^2 - z^2, 0)) sin z for the odd
// ones; the function of z that leads is taken first.
template <bool kEven>
ov::PyResult state_equation_at(const ov::Value& z0_value, std::span<const ov::Value> args) {
  Body body;
  const Term z0 = z0_value;
  const Term z = first_argument(args);
  Term lead;
  if constexpr (kEven) lead = sin(z);
  else lead = cos(z);
  Term t = z * lead;
  Term d = z0 * z0 - z * z;
  Term r = sqrt(max(d, 0.0));
  Term other;
  if constexpr (kEven) other = cos(z);
  else other = sin(z);
  if constexpr (kEven) return as_result(t - r * other);
  else return as_result(t + r * other);
}

// The running body's first error as a step's result: what a search returns
// to its caller once it has failed.
Term first_error() { return Term(ov::PyResult(Body::first_error())); }

}  // namespace

ov::Value even_state_equation(const ov::Value& z0) {
  return ov::function_value([z0](std::span<const ov::Value> args) { return state_equation_at<true>(z0, args); });
}

ov::Value odd_state_equation(const ov::Value& z0) {
  return ov::function_value([z0](std::span<const ov::Value> args) { return state_equation_at<false>(z0, args); });
}

Term bisect_root(Term f, Term lo, Term hi) {
  Body body;
  Term flo = call(f, lo);
  for (int halving = 0; halving < 200 && !Body::halted(); ++halving) {
    Term mid = 0.5 * (lo + hi);
    if (prefers(mid <= lo || hi <= mid) || Body::halted()) break;
    Term fmid = call(f, mid);
    if (prefers((fmid < 0) == (flo < 0))) {
      lo = mid;
      flo = fmid;
    } else {
      hi = mid;
    }
  }
  // A root of f as its arithmetic has it, to the bracket's last digit.
  if (Body::halted()) return first_error();
  return notation::undecided(0.5 * (lo + hi));
}

Term bracketed_root(Term f, Term lo, Term hi) {
  Body body;
  if (!finite_float(lo) || !finite_float(hi) || !(lo.value().as_float() < hi.value().as_float()))
    return bisect_root(f, lo, hi);
  Sampled sampled(f);
  const double a = lo.value().as_float();
  const double b = hi.value().as_float();
  const double fa = sampled(a);
  const double fb = sampled(b);
  if (Body::halted()) return first_error();
  if (!sampled.usable() || !((fa < 0 && 0 < fb) || (0 < fa && fb < 0))) return bisect_root(f, lo, hi);
  std::uintmax_t calls = kInterpolatingCalls;
  const auto [near_a, near_b] = boost::math::tools::toms748_solve(
      [&](double z) { return charge_operations(kInterpolationCharges) ? sampled(z) : 0.0; }, a, b, fa, fb,
      boost::math::tools::eps_tolerance<double>(), calls, ErrorsAsValues());
  if (!sampled.usable()) {
    if (Body::halted()) return first_error();
    return bisect_root(f, lo, hi);
  }
  // An error TOMS 748 reported leaves the root to the bisection alone.
  if (!(a <= near_a && near_a <= near_b && near_b <= b)) return bisect_root(f, lo, hi);
  const double z = replayed_halving(sampled, a, b, fa < 0, near_a, near_b);
  if (Body::halted()) return first_error();
  if (!sampled.usable()) return bisect_root(f, lo, hi);
  return notation::undecided(Term(z));
}

}  // namespace brellan
