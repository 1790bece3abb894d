// A question in words turned into what the window acts on: a reading of a
// capability with the values read from it, or a notice with the closest
// capabilities.
#pragma once

#include <string>
#include <string_view>

#include "desktop/model/records.h"
#include "engine/base/json.h"

namespace tamsel {

// Reads a question through the reader seam (desktop/model/search_glue.h). Never
// fails: every outcome becomes a reading or a notice.
AskResult ask(std::string_view question);

// The form entry for one input value of an ask outcome.
struct EntryText {
  std::string value;
  std::string unit;
};
EntryText value_and_unit(const ov::Json& value);

}  // namespace tamsel
