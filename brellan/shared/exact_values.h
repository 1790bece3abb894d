// The exact values a run on more bits knows. A typed decimal that no binary
// number holds ("400 nm", "0.01 eV") is read rounded, and so is a sum,
// product or quotient of such inputs: two numbers made alike from them
// ("1.5e-323" against "1e-323" plus "5e-324", 0.3 times 0.1 against 0.1
// times 0.3) tie at every precision, and no bound tells a tie of exact
// values from a difference of digits left out. A run keeps the exact
// fraction of each input it read from its decimal and of each sum,
// difference, product and quotient of numbers it knows exactly: such a step
// gives the exact value rounded once (exact where the bits hold it), and a
// comparison of two of them its exact truth, so that a tie of exact numbers
// is decided on the first run of more bits and only a tie of numbers no
// fraction holds is left open.
#pragma once

#include <gmpxx.h>

#include <cstdint>
#include <optional>

#include "brellan/shared/radius.h"
#include "engine/script/value.h"

namespace ov {
struct TypedNumber;
}

namespace brellan::exact_values {

// Forgets the values of the run before; each run notes its own.
void clear() noexcept;
// Forgets the steps' results noted, keeping the inputs: a run made again
// from the same arguments notes its steps as the first did.
void forget_steps() noexcept;
// Notes that `read` is the reading of `typed` on this run (kept while the
// run's arguments live).
void note(const ov::Value& read, const ov::TypedNumber& typed);

// A rational step of two numbers.
enum class Step : std::uint8_t { Sum, Difference, Product, Quotient };

// The exact result of a step, rounded once to the run's bits, and whether
// that rounding is exact.
struct Rounded {
  ov::Value value;
  bool exact = false;
};

// The result of `step` of a and b, each an input noted, a result noted, or a
// number whose bound is zero, rounded to `bits`; it is noted in turn. None
// where either operand is none of these, the exact result is not a number
// (a quotient by zero), or its fraction is too long to be worth keeping.
std::optional<Rounded> rational(Step step, const ov::Value& a, bound::Radius ea, const ov::Value& b,
                                bound::Radius eb, std::uint64_t bits);

// Notes r = -a where a is known exactly as above (a negation is exact, its
// bound a's).
void negated(const ov::Value& a, bound::Radius ea, const ov::Value& r);

// The sum of numbers each known exactly as above, rounded once to `bits`,
// and noted; none where one is not.
class Sum {
 public:
  // Adds x; false (and the sum is none) where it is not known exactly.
  bool add(const ov::Value& x, bound::Radius e);
  std::optional<Rounded> rounded(std::uint64_t bits);

 private:
  mpq_class total_;
  bool known_ = true;
};

// The sign of a - b (-1, 0 or 1) of two numbers known exactly as above;
// none where either is not.
std::optional<int> order(const ov::Value& a, bound::Radius ea, const ov::Value& b, bound::Radius eb);

}  // namespace brellan::exact_values
