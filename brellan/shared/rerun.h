// Formulas written once for doubles and multiprecision numbers alike, for
// steps that can leave the range of normal doubles although the results do
// not: m c^2 of a huge mass overflows, the square of a tiny speed underflows,
// e^-x past x = 708 loses its digits. They run on doubles first, with the
// processor's overflow and underflow flags cleared; where a step raised one,
// whatever that run met (a refusal or an error an overflowed step caused
// included) is undone, and they run once more on the inputs as multiprecision
// numbers of kRerunDigits digits, whose exponent has no such bound. An input
// that is a multiprecision number already (a number typed beyond or below
// the doubles, a speed close to c) sends them to that run at once. Each
// number that run gives is rounded once to its double: 0.0 below the
// subnormals, infinity (which an answer shows as null) beyond the largest.
//
// The flag test relies on the order of the steps: the flags are read by
// out-of-line calls, and every operation of a formula that can overflow or
// underflow is the runtime's, out of line too (the notation inlines on
// Floats only square roots and comparisons, which cannot, and the build
// links without link-time optimisation), so the compiler cannot move one
// across the test. A formula tests its values with the runtime's own
// comparisons (0 < x, not plain code), which read a multiprecision number as
// it is. The flags the caller had raised before are kept.
#pragma once

#include <cstddef>
#include <iterator>

#include "brellan/shared/body.h"
#include "brellan/shared/wide_math.h"

namespace brellan {

// The digits of the run on multiprecision numbers: a double's 17 and room
// for a formula's cancellations.
inline constexpr int kRerunDigits = 40;

// What formulas give: the body's outputs, in the package's order.
template <std::size_t N>
struct Computed {
  Output outputs[N];
};

namespace rerun {

// The overflow and underflow flags as they were, cleared until the scope
// ends, when they are raised again as they were (whatever the scope raised
// is its own). Out of line, and a few nanoseconds: it reads and writes the
// SSE control register (and the x87 status word, which only a long double
// raises, through the slow path).
class RangeFlagScope {
 public:
  RangeFlagScope() noexcept;
  ~RangeFlagScope();
  RangeFlagScope(const RangeFlagScope&) = delete;
  RangeFlagScope& operator=(const RangeFlagScope&) = delete;

 private:
  unsigned saved_;
};

// Whether a step since the scope began overflowed or underflowed (a result
// tiny and inexact); out of line.
bool range_flags_raised() noexcept;

// Whether x is a finite Float, a number of another kind or a List of such:
// the doubles' run decides for an input that is not finite.
bool finite(const Term& x);
// Whether x is a multiprecision number, or a List or Tuple that holds one.
bool wide_value(const Term& x);
inline bool wide(const Term& x) { return !(x.ok() && x.value().is_float()) && wide_value(x); }
// x as a multiprecision number of the working precision when it is a Float
// (each item of a List); any other value as it is.
Term widened(const Term& x);
// x rounded once to its nearest double when it is a multiprecision number
// (each item of a List); any other value as it is.
Term narrowed(const Term& x);

template <std::size_t N>
Computed<N> narrowed(Computed<N> c) {
  for (Output& o : c.outputs) o.value = narrowed(o.value);
  return c;
}

// Whether the doubles' run must give way: it left the normal doubles, or met
// an overflow error; not a work-limit failure, which a second run would meet
// again.
bool left_the_doubles(const Body::Trial& trial);

}  // namespace rerun

// Formulas(inputs...) on the Float inputs as multiprecision numbers of
// kRerunDigits digits, each number it gives rounded once to its double. A
// formula calls it itself where its doubles lose to rounding what
// multiprecision numbers keep (a difference of nearly equal numbers).
template <auto Formulas, class... In>
auto on_wider_numbers(const In&... inputs) {
  PrecisionRegion digits("workdps", Term(kRerunDigits));
  return rerun::narrowed(Formulas(rerun::widened(inputs)...));
}

// Formulas(inputs...) on doubles; run once more on the inputs as
// multiprecision numbers where that run left the normal doubles, unless an
// input is not finite or the body had failed before; at once on them where
// an input is a multiprecision number. Formulas gives a Term or a
// Computed<N>.
template <auto Formulas, class... In>
auto computed(const In&... inputs) {
  rerun::RangeFlagScope flags;
  if (!Body::halted() && (rerun::wide(inputs) || ...)) [[unlikely]]
    return on_wider_numbers<Formulas>(inputs...);
  Body::Trial trial;
  auto result = Formulas(inputs...);
  if (rerun::left_the_doubles(trial) && (rerun::finite(inputs) && ...)) [[unlikely]] {
    trial.undo();
    result = on_wider_numbers<Formulas>(inputs...);
  }
  return result;
}

}  // namespace brellan
