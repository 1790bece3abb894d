// Formulas whose steps can leave the range of normal doubles although their
// results are ordinary numbers: m c^2 of a huge mass overflows, the square
// of a tiny speed underflows. They run on doubles first and say whether
// every step stayed among the normal doubles; where one did not, they run
// once more on multiprecision numbers of 40 digits, whose exponent has no
// such bound, and each number they give is rounded once to its double.
#pragma once

#include <cmath>
#include <cstddef>
#include <iterator>
#include <limits>
#include <span>
#include <utility>

#include "brellan/body.h"
#include "brellan/wide_math.h"

namespace brellan {

// What formulas give: the body's outputs in order, and whether every step
// they took on doubles stayed among the normal doubles (plain checks,
// counted nowhere; what a run on multiprecision numbers says is not read).
template <std::size_t N>
struct Computed {
  Output outputs[N];
  bool in_range;
};

namespace wide {
// Whether a magnitude is finite, not zero and outside [2^-500, 2^500].
inline bool extreme_magnitude(double a) {
  return a != 0.0 && (a < 0x1p-500 || (a > 0x1p500 && a <= std::numeric_limits<double>::max()));
}
// extreme() of a value that is not a Float.
bool extreme_items(const Term& x);
}  // namespace wide

// Whether the value of every output is a normal_float().
inline bool all_normal(std::span<const Output> xs) {
  for (const Output& x : xs)
    if (!normal_float(x.value)) return false;
  return true;
}
// Whether x is a Float whose square is a normal double.
inline bool square_normal(const Term& x) {
  if (!finite_float(x)) return false;
  const double a = std::fabs(x.value().as_float());
  return a >= 0x1p-511 && a < 0x1p512;
}
// Whether x is a Float equal to zero.
inline bool zero(const Term& x) { return x.ok() && x.value().is_float() && x.value().as_float() == 0.0; }
// Whether x is a multiprecision number.
inline bool is_wide(const Term& x) { return x.ok() && x.value().is_mpf(); }
// Whether x is a finite Float, not zero, of magnitude outside
// [2^-500, 2^500], or a List whose largest item is: squares, products and
// sums of a few such numbers need not be normal doubles.
inline bool extreme(const Term& x) {
  if (!x.ok() || !x.value().is_float()) return wide::extreme_items(x);
  return wide::extreme_magnitude(std::fabs(x.value().as_float()));
}

// x <= 0 of a Float; not 0 < x of a multiprecision number, which <= would
// compare as a double (a tiny positive x as zero).
inline Term not_positive(const Term& x) {
  if (is_wide(x)) [[unlikely]]
    return !(0 < x);
  return x <= 0;
}

// sqrt(a^2 + b^2): math.hypot of Floats, wide_sqrt(a * a + b * b) of
// multiprecision numbers.
Term hypot_of(const Term& a, const Term& b);

namespace wide {

// Whether x is a finite Float, or a List of finite Floats.
bool finite(const Term& x);
// x as a multiprecision number of the working precision (each item of a
// List).
Term widened(const Term& x);
// x rounded to its nearest double when it is a multiprecision number; any
// other value as it is.
Term narrowed(const Term& x);

}  // namespace wide

// Outputs that a run on doubles leaves to the run on multiprecision numbers
// (their values are not read).
template <std::size_t N>
Computed<N> left_to_wide(const OutputSymbol (&symbols)[N]) {
  return [&]<std::size_t... I>(std::index_sequence<I...>) {
    return Computed<N>{{Output{symbols[I], Term(0.0)}...}, false};
  }(std::make_index_sequence<N>());
}

// Formulas(inputs...) (a Computed<N>) on doubles; run once more on the
// inputs as multiprecision numbers where a step left the normal doubles,
// unless the body has failed or an input is not finite (the doubles then
// say what there is to say).
template <auto Formulas, class... In>
auto computed(const In&... inputs) {
  auto result = Formulas(inputs...);
  if (result.in_range || Body::halted() || !(wide::finite(inputs) && ...)) [[likely]]
    return result;
  PrecisionRegion digits("workdps", Term(40));
  auto again = Formulas(wide::widened(inputs)...);
  for (std::size_t i = 0; i < std::size(result.outputs); ++i)
    result.outputs[i].value = wide::narrowed(again.outputs[i].value);
  return result;
}

}  // namespace brellan
