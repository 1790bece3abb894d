// Comparing read values: numeric equality of lists and tokens, whether a
// value read from a question matches the value a documented question
// expects, which inputs two variants of a documented question change, and
// where two token lists differ.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "engine/ask/tokens.h"
#include "engine/core/coerce.h"
#include "engine/base/json.h"
#include "engine/core/units.h"

namespace ov::ask {

// a and b are finite and abs(a - b) <= tol * max(abs(a), abs(b), 1e-300).
bool near_equal(double a, double b, double tol);

// Numbers as finite doubles within 1e-9, lists item by item; anything else is
// unequal.
bool json_numbers_equal(const Json& a, const Json& b);

// Same length; Number tokens by value within 1e-9, other tokens by text.
bool tokens_equal(std::span<const WordToken> a, std::span<const WordToken> b);

// Whether a value read from a question matches the value a documented
// question expects (numbers within 1e-6; texts that read as lists as lists;
// in SI mode both must be objects with a number "si").
bool values_match(const Json& a, const Json& b, bool si_mode);

// A read engine input as a JSON value; a non-finite Float becomes null.
Json engine_value_to_json(const EngineValue& value);

// The symbols of the input map a whose value does not match b's, then the
// symbols of b that a lacks; no symbol twice. Anything but an object counts
// as an empty map.
std::vector<std::string> changed_inputs(const Json& a, const Json& b, bool si_mode);

// The positions start <= i < end where the token texts differ. Both lists
// must hold at least `end` tokens.
std::vector<std::size_t> differing_positions(std::span<const WordToken> a, std::span<const WordToken> b,
                                             std::size_t start, std::size_t end);

bool dimension_equal(const Dimension& a, const Dimension& b);
bool is_dimensionless(const Dimension& d);

}  // namespace ov::ask
