// The finite square well: its bound states as roots of the even- and
// odd-parity conditions, script Functions, found on doubles by TOMS 748 and
// the end of a bisection, and then by Newton's steps on the run's numbers.
#include <boost/math/policies/policy.hpp>
#include <boost/math/tools/toms748_solve.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "brellan/shared/body_ops.h"
#include "brellan/shared/constants.h"
#include "brellan/wells/tunnelling.h"
#include "engine/mp/numbers.h"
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

// The number of states: the smallest n from 1 up with n pi/2 not below z0.
Term state_count(const Term& z0) {
  Term n = 1;
  while (holds(n * PI / 2 < z0)) n = n + 1;
  return n;
}

// x's nearest double, read as plain code: where a search on doubles starts.
double nearest_double(const Term& x) {
  if (!x.ok()) return 0.0;
  const ov::PyResultOf<double> d = ov::value_to_f64(x.value());
  return d.ok() ? d.value() : 0.0;
}

// The equation of state k + 1 (k from 0) with the well strength z0 as a
// double, for the search: even for even k, the ground state even.
ov::Value searched_equation(std::int64_t k, double z0) {
  const ov::Value strength = ov::Value::from_float(z0);
  return k % 2 == 0 ? even_state_equation(strength) : odd_state_equation(strength);
}

// Newton's steps take a root on, from the search's double, to the run's
// bits. On the bracket of state k + 1 the state's condition is z = z0 |c(z)|
// with c = cos (even) or sin (odd), the square of the equation's without its
// square root: g(z) = z0 |c(z)| - z has a slope -(z0 |c'(z)| + 1) of at
// least 1 in size and a curvature of at most z0, so that a step from a z
// within e of the root lands within z0 e^2/2 of it, and the root lies within
// |g(z)| of any z. The step is the move g/|g'|, whose error is its own share
// of the new z.
Term condition(const Term& z0, bool even, const Term& z) {
  Term c = even ? Term(abs(cos(z))) : Term(abs(sin(z)));
  return z0 * c - z;
}
Term newton_move(const Term& z0, bool even, const Term& z, const Term& g) {
  Term c_slope = even ? Term(abs(sin(z))) : Term(abs(cos(z)));
  return g / (1 + z0 * c_slope);
}

// The most steps a root takes: from a double's 53 bits each step doubles the
// bits, past kMostBits in eight.
constexpr int kMostNewtonSteps = 12;
// A z whose g is within this many units of the run's bits of it is taken as
// it is, within |g| of the root: the search's double on doubles, where a
// step would move it by an ulp or two and leave an error no smaller.
constexpr double kUnitsLeftAsTheyAre = 8;

// State k + 1's root from z, a double near it: steps until g shows z within a
// few units of the run's bits of the root, with |g| and its bound as the
// error, or until the next step would move it by less than a unit, with the
// error the last step left (z0 times the square of its move, over 2). The
// decisions read values alone, so that a run without bounds takes the same
// steps. The steps take z0 as a point, so that their bound is their own
// rounding; z0's error moves the root by a share of itself of at most z0's
// own over 1 + z0 |c'(z)| (from z = z0 |c(z)|), which is added once at the
// end (the formula would count it twice, in its numerator and its
// denominator).
Term refined_root(const Term& z0, std::int64_t k, double start) {
  const bool even = k % 2 == 0;
  const Term strength(z0.value(), 0.0);
  Term z = start;  // a point, exact
  const double z0_size = bound::magnitude(z0.value());
  double left = bound::kUnknown;
  for (int i = 0; i < kMostNewtonSteps && !Body::halted(); ++i) {
    Term g = condition(strength, even, z);
    const double unit_of_z = std::ldexp(bound::magnitude(z.value()), -static_cast<int>(Route::bits()));
    if (g.ok() && bound::magnitude(g.value()) <= kUnitsLeftAsTheyAre * unit_of_z) {
      left = bound::magnitude(g.value()) + bound::absolute({g.value(), g.bound()}) * Route::unit();
      break;
    }
    Term dz = newton_move(strength, even, z, g);
    Term next = z + dz;
    // The move's error weighed against the new z (the rule of doubles for
    // terms of one sign would take the move's relative bound whole).
    if (next.ok()) next.set_bound(bound::sum_general({z.value(), z.bound()}, {dz.value(), dz.bound()}, next.value()));
    const double moved = bound::magnitude(dz.value());
    z = std::move(next);
    left = z0_size * moved * moved / 2;
    if (left <= std::ldexp(bound::magnitude(z.value()), -static_cast<int>(Route::bits()))) break;
  }
  if (Body::halted()) return z;
  const double root = nearest_double(z);
  const double slope = std::fabs(even ? std::sin(root) : std::cos(root));
  z.set_bound(z.bound() + z0.bound() / (1 + z0_size * slope) * (1 + 0x1p-20));
  return with_error(z, left / bound::magnitude(z.value()));
}

// The root z of each state in ascending order: state k + 1 in the bracket
// [k pi/2, min((k + 1) pi/2, z0)], found on doubles and refined on the run's
// numbers.
std::vector<Term> state_roots(const Term& n, const Term& z0) {
  std::vector<Term> zs;
  const std::optional<std::int64_t> count = machine_int(n);
  const double z0_double = nearest_double(z0);
  for (std::int64_t k = 0; count && k < *count && !Body::halted(); ++k) {
    const Term kk = static_cast<int>(k);
    Term lo = kk * PI / 2;
    Term hi = min((kk + 1) * PI / 2, z0);
    if (holds(z0 <= lo)) break;
    Term found = bracketed_root(searched_equation(k, z0_double), nearest_double(lo), nearest_double(hi));
    if (Body::halted()) break;
    zs.push_back(refined_root(z0, k, nearest_double(found)));
  }
  return zs;
}

// The well strength z0 = (a/2) sqrt(2 m V0)/hbar.
Term strength(const Term& V0, const Term& a, const Term& m) { return a / 2 * sqrt(2 * m * V0) / HBAR; }

// E = 2 hbar^2 z^2/(m a^2) of a root, in eV.
Term energy_eV(const Term& z, const Term& m, const Term& a) {
  return Term(2.0) * HBAR * HBAR * z * z / (m * a * a) / EV;
}

// Below this strength the one state's root z = z0 (1 - z0^2/2 + ...) and its
// energy V0 (z/z0)^2 = V0 (1 - z0^2 + ...) are z0 and V0 to every digit of a
// double, where the state equations have lost the digits the search needs:
// the energy is V0, within z0^2 of itself.
constexpr double kWeakWell = 0x1p-27;

// A List of energies, with its bound against the largest (each energy's
// error within it).
Term energy_list(const std::vector<Term>& energies) {
  if (Body::halted()) return Term::stand_in();
  std::vector<ov::Value> items;
  items.reserve(energies.size());
  bound::ListBound error;
  for (const Term& E : energies) {
    error.add(E.value(), E.bound());
    items.push_back(E.value());
  }
  return Term(ov::list_from_vec(std::move(items)), error.bound());
}

// The energies of the states in eV, ascending.
std::vector<Term> state_energies(const Term& V0, const Term& a, const Term& m, const Term& n, const Term& z0) {
  if (prefers(z0 < kWeakWell)) {
    const double z0_size = bound::magnitude(z0.value());
    return {with_error(V0 / EV, z0_size * z0_size)};
  }
  std::vector<Term> energies;
  for (const Term& z : state_roots(n, z0)) energies.push_back(energy_eV(z, m, a));
  return energies;
}

// The running body's first error as a step's result: what a search returns
// to its caller once it has failed.
Term first_error() { return Term(ov::PyResult(Body::first_error())); }

}  // namespace

ov::Value even_state_equation(const ov::Value& z0) {
  return ov::function_value([z0](std::span<const ov::Value> args) { return even_state(z0, args); });
}

ov::Value odd_state_equation(const ov::Value& z0) {
  return ov::function_value([z0](std::span<const ov::Value> args) { return odd_state(z0, args); });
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

ov::PyResult finite_square_well_body(const Term& V0, const Term& a, const Term& m) {
  Body body;
  refuse_when(V0 <= 0 || a <= 0 || m <= 0, "the depth, width and mass must be positive");
  Term z0 = strength(V0, a, m);
  refuse_when(200 < z0, "the well holds more than 127 bound states; give a shallower or narrower well");
  Term n = state_count(z0);
  // The highest state within a relative 1e-9 of the top: its energy is not
  // determined.
  refuse_when(abs(z0 - (n - 1) * PI / 2) <= 1e-9 * z0 && 1 < n,
              "a bound state sits exactly at the top of the well; its energy is not determined to the stated "
              "precision");
  const std::vector<Term> energies = state_energies(V0, a, m, n, z0);
  if (Body::halted() || energies.empty()) return outputs({{"E1_eV", item(energy_list(energies), 0)}});
  return outputs({{"n_bound", Term(static_cast<double>(energies.size()))},
                  {"E1_eV", energies.front()},
                  {"energies_eV", energy_list(energies)},
                  {"z0", z0}});
}

}  // namespace brellan
