// The declaration behind a request input: the first input descriptor of its
// symbol, and the request value coerced by that declaration. Figures read
// vector, matrix and edges inputs this way and pass over, without a message,
// every value that does not coerce.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/coerce.h"
#include "engine/core/request_value.h"
#include "engine/figures/context.h"

namespace ov::fig {

// The first descriptor whose symbol equals `symbol`; null when none.
const InputDescriptor* find_descriptor(const std::vector<InputDescriptor>& descriptors, std::string_view symbol);

// The value coerced by the declaration of the symbol's first descriptor; none
// when there is no such descriptor, it carries no declaration, or the value
// does not coerce.
std::optional<CoercedInput> coerce_declared(const std::vector<InputDescriptor>& descriptors,
                                            std::string_view symbol, const EngineValue& value);

}  // namespace ov::fig
