// The inputs a run on more bits read from their typed text. A typed decimal
// that no binary number holds ("400 nm", "0.01 eV") is read rounded, and two
// read alike tie at every precision: a comparison of them that their bounds
// leave open is taken on their exact values, where those agree with the
// order of the numbers read (a tie of equal inputs included), so that a
// tie of exact inputs is no tie of digits left out.
#pragma once

#include "brellan/shared/radius.h"
#include "engine/script/value.h"

namespace ov {
struct TypedNumber;
}

namespace brellan::exact_inputs {

// Forgets the readings of the run before; each run notes its own.
void clear() noexcept;
// Notes that `read` is the reading of `typed` on this run (kept while the
// run's arguments live).
void note(const ov::Value& read, const ov::TypedNumber& typed);

// Whether the order of a and b (each an input noted, or a number whose
// bound is zero) is the order of their exact values: false where either is
// neither, or where the exact values order otherwise.
bool order_kept(const ov::Value& a, bound::Radius ea, const ov::Value& b, bound::Radius eb);

// Whether r, the difference a - b, is exactly zero: a and b are inputs
// noted whose exact values are equal, and so were read alike.
bool equal_difference(const ov::Value& a, const ov::Value& b, const ov::Value& r);

}  // namespace brellan::exact_inputs
