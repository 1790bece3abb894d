// The exact values a run on more bits knows. A typed decimal that no binary
// number holds ("400 nm", "0.01 eV") is read rounded, and so is a sum,
// product or quotient of such inputs: two numbers made alike from them
// ("1.5e-323" against "1e-323" plus "5e-324", 0.3 times 0.1 against 0.1
// times 0.3) tie at every precision, and no bound tells a tie of exact
// values from a difference of digits left out. A run notes each input it
// read from its decimal and each sum, difference, product and quotient of
// numbers it knows exactly, and finds their fractions when a decision asks:
// a comparison of two of them left open by the bounds takes its exact
// truth, and a sum or difference that cancelled is the exact result at once
// (an exact zero where it is one), so that a tie of exact numbers is decided
// on the first run of more bits and only a tie of numbers no fraction holds
// is left open.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "brellan/shared/bound.h"
#include "engine/script/value.h"

namespace ov {
struct TypedNumber;
}

namespace brellan::exact_values {

// Notes that `read` is the reading of `typed` on this run (kept while the
// run's arguments live).
void note(const ov::Value& read, const ov::TypedNumber& typed);

namespace detail {
extern constinit thread_local std::size_t noted;   // the numbers noted on this run
extern constinit thread_local std::size_t inputs;  // the inputs among them, noted first
void forget_from(std::size_t first) noexcept;
}  // namespace detail

// Forgets the values of the run before; each run notes its own. (At a
// glance where none is noted, as on every run on doubles.)
inline void clear() noexcept {
  if (detail::noted != 0) detail::forget_from(0);
}
// Forgets the steps' results noted, keeping the inputs: a run made again
// from the same arguments notes its steps as the first did.
inline void forget_steps() noexcept {
  if (detail::noted != detail::inputs) detail::forget_from(detail::inputs);
}
// Whether this run noted any number, at a glance.
inline bool any_noted() noexcept { return detail::noted != 0; }
// Whether a step of operands of bounds ea and eb may be of numbers known
// exactly, at a glance: some are noted, or both bounds are zero.
inline bool may_know(bound::Radius ea, bound::Radius eb) noexcept { return any_noted() || (ea.zero() && eb.zero()); }

// A rational step of two numbers.
enum class Step : std::uint8_t { Sum, Difference, Product, Quotient };

// The exact result of a step, rounded once to the run's bits, and whether
// that rounding is exact.
struct Rounded {
  ov::Value value;
  bool exact = false;
};

// Notes r, the result of `step` of a and b on this run, where each operand
// is an input noted, a result noted, or a number whose bound is zero: its
// fraction is then found when a decision asks for it. A sum or difference
// that cancelled more than a few bits, where the number rounded may hold
// nothing of the exact result, is the exact result at once, rounded to
// `bits` (and noted in its place); none for any other.
std::optional<Rounded> rational(Step step, const ov::Value& a, bound::Radius ea, const ov::Value& b,
                                bound::Radius eb, const ov::Value& r, std::uint64_t bits);

// Notes r = -a where a is known exactly as above (a negation is exact, its
// bound a's).
void negated(const ov::Value& a, bound::Radius ea, const ov::Value& r);

// The sum r of `terms`, each known exactly as above, where it cancelled as
// above: the exact sum, rounded once to `bits`, and noted; none otherwise.
std::optional<Rounded> sum(std::span<const bound::Operand> terms, const ov::Value& r, std::uint64_t bits);

// The sign of a - b (-1, 0 or 1) of two numbers known exactly as above;
// none where either is not.
std::optional<int> order(const ov::Value& a, bound::Radius ea, const ov::Value& b, bound::Radius eb);

}  // namespace brellan::exact_values
