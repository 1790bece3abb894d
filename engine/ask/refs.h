// Capability references: capability keys with their display names, as the
// question reader lists the capabilities a question could have meant.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/base/json.h"

namespace ov {
struct Package;
}

namespace ov::ask {

// The name and kind ("formula" or "procedure") of the first relation, else
// the first procedure, with the key; ("", "") when there is none.
std::pair<std::string, std::string> capability_name_kind(const Package& package, std::string_view key);

// One {"capability", "name"} object per key, in order; "name" is "" for a
// key the package does not have.
std::vector<Json> capability_refs(const Package& package, std::span<const std::string> keys);

}  // namespace ov::ask
