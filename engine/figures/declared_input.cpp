/*
 * Finds a symbol's descriptor by linear search and coerces a request value by the declaration it
 * holds. Each failure becomes an empty result.
 */
#include "engine/figures/declared_input.h"

#include <algorithm>
#include <utility>

namespace ov::fig {

const InputDescriptor* find_descriptor(const std::vector<InputDescriptor>& descriptors, std::string_view symbol) {
  const auto it = std::find_if(descriptors.begin(), descriptors.end(),
                               [&](const InputDescriptor& d) { return d.symbol == symbol; });
  // The pointer refers into the caller's vector, so it must not outlive that vector or a
  // reallocation of it.
  return it == descriptors.end() ? nullptr : &*it;
}

std::optional<CoercedInput> coerce_declared(const std::vector<InputDescriptor>& descriptors,
                                            std::string_view symbol, const EngineValue& value) {
  const InputDescriptor* d = find_descriptor(descriptors, symbol);
  if (!d || !d->declaration) return std::nullopt;
  CoerceResult r = coerce_input(*d->declaration, value);
  if (!r.ok()) return std::nullopt;
  return std::move(r).value();
}

}  // namespace ov::fig
