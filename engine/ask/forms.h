// Building documented-question templates from the package's forms: for each
// input of an answered form, the token of the question that carries its
// value and how to read it there, kept only when unambiguous and confirmed
// by the form's checks.
#pragma once

#include <optional>

#include "engine/ask/docq.h"
#include "engine/base/json.h"

namespace ov {
struct Package;
}

namespace ov::ask {

// The template of one form (an entry of the package's "forms"), or none for
// a form that cannot serve as one. Never fails.
std::optional<DocQuestion> build_doc_question(const Package& package, const Json& form);

// At most this many checks of a form are examined.
inline constexpr std::size_t kMaxFormChecks = 32;

}  // namespace ov::ask
