// The finite square well: its bound states as roots of the even- and
// odd-parity conditions, found on doubles by the search of
// finite_well_search.cpp, kept for the runs on more bits that follow, and
// taken on by Newton's steps on each run's numbers. A run on more bits after
// the request's run on doubles takes on only the roots whose energies' digits
// that run left in doubt, and the other energies as it found them.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "brellan/shared/body_ops.h"
#include "brellan/shared/constants.h"
#include "brellan/shared/range_flags.h"
#include "brellan/shared/shown.h"
#include "brellan/wells/tunnelling.h"
#include "engine/mp/numbers.h"
#include "engine/script/worklimit.h"

namespace brellan {

namespace {

// x's nearest double, read as plain code: where a search on doubles starts.
double nearest_double(const Term& x) {
  if (!x.ok()) return 0.0;
  const ov::PyResultOf<double> d = ov::value_to_f64(x.value());
  return d.ok() ? d.value() : 0.0;
}

// A well of strength up to 200, the most the body takes, holds at most this
// many states.
constexpr int kMostStates = 128;

// The number of states: the smallest n from 1 up with n pi/2 not below z0.
// The tests n pi/2 < z0 hold up to some n and fail from there on; they are
// taken from z0/(pi/2) on doubles, rounded up, and n moves from there, so
// that only the tests beside z0, the only ones that can be in doubt, are
// made.
Term state_count(const Term& z0) {
  const double quarters = std::ceil(nearest_double(z0) / (PI.value / 2));
  int n = quarters >= 1 && quarters <= kMostStates ? static_cast<int>(quarters) : 1;
  while (holds(Term(n) * PI / 2 < z0)) ++n;
  while (n > 1 && !Body::halted() && !holds(Term(n - 1) * PI / 2 < z0)) --n;
  return Term(n);
}

// The equation of state k + 1 (k from 0) with the well strength z0 as a
// double, for the search: even for even k, the ground state even.
ov::Value searched_equation(std::int64_t k, double z0) {
  const ov::Value strength = ov::Value::from_float(z0);
  return k % 2 == 0 ? even_state_equation(strength) : odd_state_equation(strength);
}

// ---- Newton's steps ---------------------------------------------------------------

// Newton's steps take a root on from the search's double. On the half period
// [k pi/2, (k + 1) pi/2] that holds state k + 1 the state's condition is z =
// z0 |c(z)| with c = cos (even) or sin (odd), the square of the equation's
// without its square root: g(z) = z0 |c(z)| - z has a slope -(1 + z0
// |c'(z)|) of at least 1 in size and a curvature of at most z0 there. The
// steps take z0 as a point, so that g's bound is its own rounding, and each
// z they reach as a point too, whose distance from the root they bound
// apart.
Term condition(const Term& z0, bool even, const Term& z) {
  Term c = even ? Term(abs(cos(z))) : Term(abs(sin(z)));
  return z0 * c - z;
}

// The half period of state k + 1 as the doubles of its ends, k pi/2 and
// (k + 1) pi/2, as the runtime forms them on doubles.
struct HalfPeriod {
  double lo, hi;
  bool holds(double z) const { return lo <= z && z <= hi; }
};
HalfPeriod half_period(std::int64_t k) {
  return {static_cast<double>(k) * PI.value / 2, static_cast<double>(k + 1) * PI.value / 2};
}

// The size of g's slope at z on doubles, 1 + z0 |c'(z)|, and a bound of its
// error as a share of it, against the slope at the run's z and z0: z and z0
// each within half a unit of their doubles, the sine or cosine within a unit
// of 2^-52 (|c'| is at most 1 and moves no faster than z), and two
// roundings.
struct Slope {
  double size = 1;
  double error = 0;
  // The least the slope's size can be at z: at least 1.
  double least() const { return std::max(1.0, size * (1 - error)); }
};
Slope slope_at(double z0, bool even, double z) {
  const double size = 1 + z0 * std::fabs(even ? std::sin(z) : std::cos(z));
  const double reach = 0x1p-53 * (z0 * (3 + std::fabs(z)) + 2 * size);
  return {size, reach / size * (1 + 0x1p-20)};
}

// x's error as a distance: its bound in units of the run, times its size.
double error_of(const Term& x) { return bound::absolute({x.value(), x.bound()}) * Route::unit(); }

// How far the root lies from z, g = g(z) known: within G/|g'| of it, G being
// |g| with its error, and |g'| being at least 1 between z and the root and,
// as it changes by at most z0 on the way, at least the slope at z less z0 G.
double distance_from(const Term& g, const Slope& s, double z0) {
  if (!g.ok()) return bound::kUnknown;
  const double G = (bound::magnitude(g.value()) + error_of(g)) * (1 + 0x1p-20);
  const double d = G / std::max(1.0, s.least() - z0 * G) * (1 + 0x1p-50);
  return std::isfinite(d) ? d : bound::kUnknown;
}

// How far the root lies from next = z + dz, a step from a z within `before`
// of it with dz the move g/|g'| on doubles: the exact step's z0 before^2/(2
// |g'|), the move's error (its bound, and the slope's share of it) and
// next's own rounding.
double distance_after(const Term& dz, const Term& next, double before, const Slope& s, double z0) {
  if (!dz.ok() || !next.ok()) return bound::kUnknown;
  const double exact_step = z0 * before * before / (2 * s.least());
  const double move = error_of(dz) + bound::magnitude(dz.value()) * s.error / (1 - s.error);
  const double rounding = bound::magnitude(next.value()) * Route::unit();
  const double d = (exact_step + move + rounding) * (1 + 0x1p-20);
  return std::isfinite(d) ? d : bound::kUnknown;
}

// The most steps a root takes: from a double's 53 bits each step doubles the
// bits, past kMostBits in eight.
constexpr int kMostNewtonSteps = 12;

// How near the steps take a root, in units of the run's rounding of it. On
// doubles a few: the search's double stands as it is, where a step would
// move it by an ulp or two and leave an error no smaller. On more bits 2^48:
// twelve digits of an energy need far fewer bits than the run has, one step
// from the doubles' root reaches that at 128 bits, and a rerun for a digit
// still in doubt, on more bits, takes the root on by all of them.
double units_left(std::uint64_t bits) { return bits <= 53 ? 8.0 : 0x1p48; }

// A root taken on from a start: the z reached, the bound of its distance
// from the root, and g's slope at the last z where g was taken.
struct Reached {
  Term z;
  double distance = bound::kUnknown;
  Slope slope;
};

// One round of Newton's steps on state k + 1's root: g at z, which may show
// z near enough (within `near` of itself), or else a step. Whether the root
// is to be taken on further. A z outside the half period has no bound.
bool stepped(Reached& r, const Term& strength, bool even, double z0, const HalfPeriod& period, double near) {
  const double z = nearest_double(r.z);
  if (!period.holds(z)) return false;
  r.slope = slope_at(z0, even, z);
  Term g = condition(strength, even, r.z);
  r.distance = std::min(r.distance, distance_from(g, r.slope, z0));
  if (!(r.distance > near * std::fabs(z)) || r.distance == bound::kUnknown || Body::halted()) return false;
  Term dz = g / r.slope.size;
  Term next = r.z + dz;
  r.distance = distance_after(dz, next, r.distance, r.slope, z0);
  next.set_bound(0);
  r.z = std::move(next);
  return r.distance > near * bound::magnitude(r.z.value());
}

// State k + 1's root from `start`, a double near it: Newton's steps until
// it is near enough to the root (units_left), each decided by values alone,
// so that a run without bounds takes the same steps. z0's error moves the
// root by a share of itself of at most z0's own over 1 + z0 |c'(z)| (from z
// = z0 |c(z)|), added once at the end (the steps' formula would count it
// twice, in g and in its slope).
Term refined_root(const Term& z0, std::int64_t k, double start) {
  const bool even = k % 2 == 0;
  const Term strength(z0.value(), 0.0);
  const double z0_size = bound::magnitude(z0.value());
  const HalfPeriod period = half_period(k);
  const double near = units_left(Route::bits()) * Route::unit();
  Reached r{Term(start), bound::kUnknown, Slope{}};
  for (int i = 0; i < kMostNewtonSteps && stepped(r, strength, even, z0_size, period, near); ++i) {
  }
  if (Body::halted()) return r.z;
  if (!period.holds(nearest_double(r.z))) r.distance = bound::kUnknown;
  r.z.set_bound(z0.bound() / r.slope.least() * (1 + 0x1p-20));
  const double size = bound::magnitude(r.z.value());
  return with_error(std::move(r.z), r.distance / size);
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
// the search), and the work it charged.
FoundRoot searched_root(std::int64_t k, double z0) {
  const Route::Run on_doubles(false);
  const HalfPeriod period = half_period(k);
  const double lo = period.lo;
  const double hi = z0 < period.hi ? z0 : period.hi;
  const std::uint64_t before = ov::WORK_COUNT;
  const Term found = bracketed_root(searched_equation(k, z0), lo, hi);
  return {nearest_double(found), ov::WORK_COUNT - before};
}

// State k + 1's root as a double: the one kept for this well, its search's
// work charged again, or a new search's, kept for the runs that follow where
// it is the kept strength's own (each kept root is the one its search finds
// for that strength).
std::optional<double> root_start(KeptSearch& kept, std::int64_t k, double z0) {
  const std::size_t at = static_cast<std::size_t>(k);
  if (at < kept.roots.size()) {
    if (!charge_operations(kept.roots[at].work)) return std::nullopt;
    return kept.roots[at].z;
  }
  const FoundRoot found = searched_root(k, z0);
  if (Body::halted()) return std::nullopt;
  if (kept.roots.size() == at && kept.strength == z0) kept.roots.push_back(found);
  return found.z;
}

// ---- The energies of the run on doubles, taken by the runs after it --------------

// Each state's energy as the request's run on doubles found it, with its
// bound in units of 2^-53, for the runs on more bits after it
// (Route::after_doubles): where its digits were certain on doubles they are
// as certain on any run, its value and bound being the same, and no run
// takes its root on again.
struct EnergyOnDoubles {
  double value = 0;
  double bound = bound::kUnknown;
};
struct FoundOnDoubles {
  // The run reached every state's energy, without leaving the doubles'
  // normal range (beyond which their bounds do not hold).
  bool whole = false;
  std::vector<EnergyOnDoubles> energies;
};
thread_local FoundOnDoubles found_on_doubles;

// Whether the running run is the request's run on doubles that keeps
// bounds (not the self-check's replay of it), whose energies are kept.
bool keeps_energies() { return !Route::exact() && Route::bounded(); }

// Forgets the energies found before: a run after this run on doubles takes
// none of another request's.
void forget_found() {
  if (keeps_energies()) found_on_doubles.whole = false;
}

// Keeps the energies of `count` states that the run on doubles found.
[[gnu::noinline]] void keep_found(const std::vector<Term>& energies, std::int64_t count) {
  if (!keeps_energies()) return;
  FoundOnDoubles& found = found_on_doubles;
  found.energies.clear();
  if (Body::halted() || static_cast<std::int64_t>(energies.size()) != count || range_flags_raised()) return;
  found.energies.reserve(energies.size());
  for (const Term& E : energies) {
    if (!E.value().is_float()) return;
    found.energies.push_back({E.value().as_float(), E.bound_on_doubles()});
  }
  found.whole = true;
}

// The energy of each of `count` states as the run on doubles found it, on a
// run after it, where that run showed its digits certain, and none for the
// others; on any other run, none at all (an empty list).
[[gnu::noinline]] std::vector<std::optional<Term>> energies_found(std::int64_t count) {
  const FoundOnDoubles& found = found_on_doubles;
  if (!Route::after_doubles() || !found.whole || static_cast<std::int64_t>(found.energies.size()) != count) return {};
  std::vector<std::optional<Term>> taken(found.energies.size());
  const std::int64_t finer = static_cast<std::int64_t>(Route::bits()) - 53;
  for (std::size_t i = 0; i < taken.size(); ++i) {
    Term E(ov::Value::from_float(found.energies[i].value), bound::Radius(found.energies[i].bound).times_pow2(finer));
    if (shown_certain(E.value(), E.radius())) taken[i] = std::move(E);
  }
  return taken;
}

// Whether state k + 1's energy was taken as the run on doubles found it.
bool taken_at(const std::vector<std::optional<Term>>& taken, std::int64_t k) {
  const auto at = static_cast<std::size_t>(k);
  return at < taken.size() && taken[at];
}

// The root z of each of `count` states in ascending order, but those whose
// energies were taken, found on doubles and refined on the run's numbers.
// State k + 1 lies above k pi/2 for each k below the count, which has
// decided so.
std::vector<Term> state_roots(std::int64_t count, const std::vector<std::optional<Term>>& taken, const Term& z0) {
  std::vector<Term> zs;
  const double z0_double = nearest_double(z0);
  KeptSearch& kept = kept_search;
  if (!kept_for(kept, z0_double, Route::bits())) kept = KeptSearch{z0_double, {}};
  for (std::int64_t k = 0; k < count && !Body::halted(); ++k) {
    if (taken_at(taken, k)) continue;
    const std::optional<double> start = root_start(kept, k, z0_double);
    if (!start) break;
    zs.push_back(refined_root(z0, k, *start));
  }
  return zs;
}

// The energies of the states in order: those taken, and between them the
// energies of the roots taken on, in order, up to the first root not reached.
[[gnu::noinline]] std::vector<Term> with_taken(std::vector<Term> of_roots,
                                                std::vector<std::optional<Term>>& taken) {
  std::vector<Term> energies;
  energies.reserve(taken.size());
  std::size_t next_root = 0;
  for (std::optional<Term>& E : taken) {
    if (E) energies.push_back(std::move(*E));
    else if (next_root < of_roots.size()) energies.push_back(std::move(of_roots[next_root++]));
    else break;
  }
  return energies;
}

// The well strength z0 = (a/2) sqrt(2 m V0)/hbar.
Term strength(const Term& V0, const Term& a, const Term& m) { return a / 2 * sqrt(2 * m * V0) / HBAR; }

// E = 2 hbar^2 z^2/(m a^2) of a root, in eV: the factor 2 hbar^2/(m a^2)/eV,
// the same for every state, times z^2.
Term energy_factor(const Term& m, const Term& a) { return Term(2.0) * HBAR * HBAR / (m * a * a) / EV; }
Term energy_eV(const Term& factor, const Term& z) { return factor * z * z; }

// Below this strength the one state's root z = z0 (1 - z0^2/2 + ...) and its
// energy V0 (z/z0)^2 = V0 (1 - z0^2 + ...) are z0 and V0 to every digit of a
// double, where the state equations have lost the digits the search needs:
// the energy is V0, within z0^2 of itself.
constexpr double kWeakWell = 0x1p-27;

// A List of energies, with its bound against the largest (each energy's
// error within it), and each energy's own bound, by which it shows its
// digits.
std::vector<bound::Radius> energy_bounds(const std::vector<Term>& energies) {
  std::vector<bound::Radius> bounds;
  bounds.reserve(energies.size());
  for (const Term& E : energies) bounds.push_back(E.radius());
  return bounds;
}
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
  const std::int64_t count = machine_int(n).value_or(0);
  std::vector<std::optional<Term>> taken = energies_found(count);
  const std::vector<Term> zs = state_roots(count, taken, z0);
  const Term factor = energy_factor(m, a);
  std::vector<Term> energies;
  for (const Term& z : zs) energies.push_back(energy_eV(factor, z));
  if (!taken.empty()) energies = with_taken(std::move(energies), taken);
  keep_found(energies, count);
  return energies;
}

}  // namespace

ov::PyResult finite_square_well_body(const Term& V0, const Term& a, const Term& m) {
  Body body;
  forget_found();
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
                  {"energies_eV", energy_list(energies), energy_bounds(energies)},
                  {"z0", z0}});
}

}  // namespace brellan
