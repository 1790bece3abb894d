// The order operators < and <= of the script runtime, identity (Python's
// `is`), and the built-ins min() and max().
//
// The runtime has no operation for > or >=: a > b is value_lt(b, a) and
// a >= b is value_le(b, a). Both operators charge one unit of the work limit
// before anything else; value_is charges nothing.
#pragma once

#include <span>

#include "engine/script/value.h"

namespace ov {

// a < b as a Bool value, or an error.
PyResult value_lt(const Value& a, const Value& b);
// a <= b as a Bool value, or an error.
PyResult value_le(const Value& a, const Value& b);
// Python's `is`; never fails.
bool value_is(const Value& a, const Value& b);
// Every item of s is == to some item of t (both Sets).
bool set_is_subset(const Value& s, const Value& t);
// min() or max() of the arguments (at least one): with one argument its
// items, with several the arguments themselves. The first of equal items
// wins.
PyResult builtin_min_max(std::span<const Value> args, bool want_max);

}  // namespace ov
