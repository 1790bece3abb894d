// The finite square well: its bound states as roots of the even- and
// odd-parity conditions, found on doubles by the search of
// finite_well_search.cpp, kept for the runs on more bits that follow, and
// taken on by Newton's steps on each run's numbers.
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "brellan/shared/body_ops.h"
#include "brellan/shared/constants.h"
#include "brellan/wells/tunnelling.h"
#include "engine/mp/numbers.h"
#include "engine/script/worklimit.h"

namespace brellan {

namespace {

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

// ---- The roots found on doubles, kept ---------------------------------------------

// The doubles a search found for the states of one well, kept on the thread
// for the runs that follow: the route's run on more bits and the proof check
// take Newton's steps on from them rather than searching again. Each root
// keeps the work its search charged, which a run that takes it charges
// again, so that a run's work is the same whether it searched or not.
struct FoundRoot {
  double z = 0;
  std::uint64_t work = 0;
};
struct KeptSearch {
  double strength = std::numeric_limits<double>::quiet_NaN();  // z0 as a double
  std::vector<FoundRoot> roots;                                // state k + 1 at k
};
thread_local KeptSearch kept_search;

// A run on more bits takes the roots found for a strength within this share
// of its own: z0 on doubles and z0 read from the exact inputs lie a few
// units of a double apart, a root moves by no larger share of itself than
// z0 does, and Newton's steps take a start that near on as they take the
// doubles' own.
constexpr double kNearStrength = 0x1p-40;

// Whether the kept roots serve the strength z0 (a double) on a run of this
// many bits: on doubles only those found for z0 itself, which its own search
// would find again, so that its digits, its route and its work never depend
// on what ran before; on more bits those of a strength near it.
bool kept_for(const KeptSearch& kept, double z0, std::uint64_t bits) {
  if (kept.strength == z0) return true;
  return bits > 53 && std::fabs(kept.strength - z0) <= kNearStrength * std::fabs(z0);
}

// State k + 1's root on its bracket [k pi/2, min((k + 1) pi/2, z0)] as a
// double, found on doubles whatever the run's bits (its samples only steer
// the search), and the work it charged. The bracket's ends are the doubles
// of k pi/2 and (k + 1) pi/2 the runtime forms on doubles.
FoundRoot searched_root(std::int64_t k, double z0) {
  const Route::Run on_doubles(false);
  const double lo = static_cast<double>(k) * PI.value / 2;
  const double top = static_cast<double>(k + 1) * PI.value / 2;
  const double hi = z0 < top ? z0 : top;
  const std::uint64_t before = ov::WORK_COUNT;
  const Term found = bracketed_root(searched_equation(k, z0), lo, hi);
  return {nearest_double(found), ov::WORK_COUNT - before};
}

// State k + 1's root as a double: the one kept for this well, its search's
// work charged again, or a new search's, kept for the runs that follow.
std::optional<double> root_start(KeptSearch& kept, std::int64_t k, double z0) {
  const std::size_t at = static_cast<std::size_t>(k);
  if (at < kept.roots.size()) {
    if (!charge_operations(kept.roots[at].work)) return std::nullopt;
    return kept.roots[at].z;
  }
  const FoundRoot found = searched_root(k, z0);
  if (Body::halted()) return std::nullopt;
  if (kept.roots.size() == at) kept.roots.push_back(found);
  return found.z;
}

// The root z of each state in ascending order, found on doubles and refined
// on the run's numbers. State k + 1 lies above k pi/2 for each k below the
// count, which has decided so.
std::vector<Term> state_roots(const Term& n, const Term& z0) {
  std::vector<Term> zs;
  const std::optional<std::int64_t> count = machine_int(n);
  const double z0_double = nearest_double(z0);
  KeptSearch& kept = kept_search;
  if (!kept_for(kept, z0_double, Route::bits())) kept = KeptSearch{z0_double, {}};
  for (std::int64_t k = 0; count && k < *count && !Body::halted(); ++k) {
    const std::optional<double> start = root_start(kept, k, z0_double);
    if (!start) break;
    zs.push_back(refined_root(z0, k, *start));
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

}  // namespace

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
