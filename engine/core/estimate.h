// Magnitude and sign estimates over the engine's expression trees: whether a
// computed value can be trusted, and its decimal exponent and sign estimated
// from the tree's structure where the value itself overflows or underflows.
#pragma once

#include <optional>

#include "engine/core/formula.h"

namespace ov {

// The value is known to better than its own size.
bool is_significant(const ExprNode& node, const Bindings& b);
// The value's decimal exponent is known to within half a decade.
bool magnitude_is_reliable(const ExprNode& node, const Bindings& b);
// log10 of the modulus of the complex value.
std::optional<double> log10_magnitude(const ExprNode& node, const Bindings& b);
// The decimal exponent of the value, estimated structurally.
std::optional<double> estimate_log10(const ExprNode& node, const Bindings& b);
// +1.0 or -1.0 when the sign is determined.
std::optional<double> sign_of(const ExprNode& node, const Bindings& b);
// A log1p node occurs anywhere in the tree.
bool contains_log1p(const ExprNode& node);

}  // namespace ov
