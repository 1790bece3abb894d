// The finite square well: its bound states as roots of the even- and
// odd-parity conditions, script Functions, found by TOMS 748 and the end of
// a bisection.
#include <boost/math/policies/policy.hpp>
#include <boost/math/tools/toms748_solve.hpp>

#include <cstdint>
#include <optional>
#include <span>

#include "brellan/shared/body_ops.h"
#include "brellan/shared/constants.h"
#include "brellan/shared/rerun.h"
#include "brellan/wells/tunnelling.h"
#include "engine/script/builtins.h"
#include "engine/script/methods.h"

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
// as a root would.
class Sampled {
 public:
  explicit Sampled(const Term& f) : f_(f) {}
  double operator()(double z) {
    if (!usable()) return 0.0;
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

// z sin z - sqrt(max(z0^2 - z^2, 0)) cos z.
ov::PyResult even_state(const ov::Value& z0_value, std::span<const ov::Value> args) {
  Body body;
  const Term z0 = z0_value;
  const Term z = first_argument(args);
  Term s = sin(z);
  Term t = z * s;
  Term d = z0 * z0 - z * z;
  Term r = sqrt(max(d, 0.0));
  Term c = cos(z);
  return as_result(t - r * c);
}

// z cos z + sqrt(max(z0^2 - z^2, 0)) sin z.
ov::PyResult odd_state(const ov::Value& z0_value, std::span<const ov::Value> args) {
  Body body;
  const Term z0 = z0_value;
  const Term z = first_argument(args);
  Term c = cos(z);
  Term t = z * c;
  Term d = z0 * z0 - z * z;
  Term r = sqrt(max(d, 0.0));
  Term s = sin(z);
  return as_result(t + r * s);
}

// len(x).
template <notation::TermLike A>
auto len(A&& x) {
  return notation::unary<notation::Call<&ov::builtin_len>>(std::forward<A>(x));
}

// The number of states: the smallest n from 1 up with n pi/2 not below z0.
Term state_count(const Term& z0) {
  Term n = 1;
  while (holds(n * PI / 2 < z0)) n = n + 1;
  return n;
}

// The equation of state k + 1 (k from 0): even for even k, the ground state
// even.
Term state_equation(const Term& k, const Term& z0) {
  Term even = mod(k, 2) == 0;
  if (Body::halted()) return Term::stand_in();
  return holds(even) ? even_state_equation(z0.value()) : odd_state_equation(z0.value());
}

// The root z of each state in ascending order: state k + 1 in the bracket
// [k pi/2, min((k + 1) pi/2, z0)].
Term state_roots(const Term& n, const Term& z0) {
  Term zs = ov::list_from_vec({});
  const std::optional<std::int64_t> count = machine_int(n);
  for (std::int64_t i = 0; count && i < *count && !Body::halted(); ++i) {
    const Term k = static_cast<int>(i);
    Term lo = k * PI / 2;
    Term hi = min((k + 1) * PI / 2, z0);
    if (holds(z0 <= lo)) break;
    Term f = state_equation(k, z0);
    Term z = bracketed_root(f, lo, hi);
    if (Body::halted()) break;
    Term appended = ov::method_call(zs.value(), "append", {z.value()});
  }
  return zs;
}

// The well strength z0 = (a/2) sqrt(2 m V0)/hbar: 2 m V0 leaves the doubles
// for extreme inputs whose z0 does not.
Term strength(const Term& V0, const Term& a, const Term& m) { return a / 2 * wide_sqrt(2 * m * V0) / HBAR; }

// E = 2 hbar^2 z^2/(m a^2) of a root, in eV; m a^2 leaves the doubles for
// extreme inputs whose energies do not.
Term energy_eV(const Term& z, const Term& m, const Term& a) {
  return Term(2.0) * HBAR * HBAR * z * z / (m * a * a) / EV;
}

// Below this strength the one state's root z = z0 (1 - z0^2/2 + ...) and its
// energy V0 (z/z0)^2 = V0 (1 - z0^2 + ...) are z0 and V0 to every digit of a
// double, where the state equations have lost the digits the bisection needs.
constexpr double kWeakWell = 0x1p-27;

// An energy in J in eV: beyond the doubles for a depth above 2.9e289 J.
Term in_eV(const Term& E) { return E / EV; }

// The List of one energy.
Term single(const Term& E_eV) {
  if (!E_eV.ok()) return E_eV;
  return ov::list_from_vec({E_eV.value()});
}

}  // namespace

ov::Value even_state_equation(const ov::Value& z0) {
  return ov::function_value([z0](std::span<const ov::Value> args) { return even_state(z0, args); });
}

ov::Value odd_state_equation(const ov::Value& z0) {
  return ov::function_value([z0](std::span<const ov::Value> args) { return odd_state(z0, args); });
}

ov::PyResult bisect_root(Term f, Term lo, Term hi) {
  Body body;
  Term flo = call(f, lo);
  for (int halving = 0; halving < 200 && !Body::halted(); ++halving) {
    Term mid = 0.5 * (lo + hi);
    if (holds(mid <= lo || hi <= mid) || Body::halted()) break;
    Term fmid = call(f, mid);
    if (holds((fmid < 0) == (flo < 0))) {
      lo = mid;
      flo = fmid;
    } else {
      hi = mid;
    }
  }
  return as_result(0.5 * (lo + hi));
}

ov::PyResult bracketed_root(Term f, Term lo, Term hi) {
  Body body;
  if (!finite_float(lo) || !finite_float(hi) || !(lo.value().as_float() < hi.value().as_float()))
    return bisect_root(f, lo, hi);
  Sampled sampled(f);
  const double a = lo.value().as_float();
  const double b = hi.value().as_float();
  const double fa = sampled(a);
  const double fb = sampled(b);
  if (Body::halted()) return Body::first_error();
  if (!sampled.usable() || !((fa < 0 && 0 < fb) || (0 < fa && fb < 0))) return bisect_root(f, lo, hi);
  std::uintmax_t calls = kInterpolatingCalls;
  const auto [near_a, near_b] = boost::math::tools::toms748_solve(
      [&](double z) { return charge_operations(kInterpolationCharges) ? sampled(z) : 0.0; }, a, b, fa, fb,
      boost::math::tools::eps_tolerance<double>(), calls, ErrorsAsValues());
  if (!sampled.usable()) {
    if (Body::halted()) return Body::first_error();
    return bisect_root(f, lo, hi);
  }
  // An error TOMS 748 reported leaves the root to the bisection alone.
  if (!(a <= near_a && near_a <= near_b && near_b <= b)) return bisect_root(f, lo, hi);
  const double z = replayed_halving(sampled, a, b, fa < 0, near_a, near_b);
  if (Body::halted()) return Body::first_error();
  if (!sampled.usable()) return bisect_root(f, lo, hi);
  return ov::Value::from_float(z);
}

ov::PyResult finite_square_well_body(Term V0, Term a, Term m) {
  Body body;
  refuse_when(V0 <= 0 || a <= 0 || m <= 0, "the depth, width and mass must be positive");
  Term z0 = computed<strength>(V0, a, m);
  refuse_when(200 < z0, "the well holds more than 127 bound states; give a shallower or narrower well");
  Term n = state_count(z0);
  // The highest state within a relative 1e-9 of the top: its energy is not
  // determined.
  refuse_when(abs(z0 - (n - 1) * PI / 2) <= 1e-9 * z0 && 1 < n,
              "a bound state sits exactly at the top of the well; its energy is not determined to the stated "
              "precision");
  Term energies_eV = holds(z0 < kWeakWell)
                         ? single(computed<in_eV>(V0))
                         : list_of(state_roots(n, z0), [&](const Term& z) { return computed<energy_eV>(z, m, a); });
  return outputs({{"n_bound", to_float(len(energies_eV))},
                  {"E1_eV", item(energies_eV, 0)},
                  {"energies_eV", energies_eV},
                  {"z0", z0}});
}

}  // namespace brellan
