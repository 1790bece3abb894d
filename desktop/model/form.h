// The capability form: one row per input of a capability, prefilled with the
// worked example of the model description so that Compute works at once.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "desktop/model/model_data.h"
#include "desktop/model/records.h"
#include "engine/core/pack.h"

namespace tamsel {

// The form of the built-in model's capability (relations first, then
// procedures; exact key), or none when the package has neither. Initialises
// the model on first use.
std::optional<CapabilityForm> build_form(std::string_view key);

// The same over a given package and description.
std::optional<CapabilityForm> build_form(const ov::Package& package, const ModelDescription& description,
                                         std::string_view key);

// The unit of the package's kind of that name, or the empty text when the
// package does not list it.
std::string kind_unit_of(const ov::Package& package, std::string_view kind);

}  // namespace tamsel
