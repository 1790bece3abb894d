// The answer card of a capability page: the outcome's caption, then every
// output value (copyable with all its digits), the summary, the assumptions
// and the time the computation took, or the message of an unsolved result.
#pragma once

#include <string>
#include <string_view>

#include "desktop/look/visuals.h"
#include "desktop/model/records.h"

namespace tamsel {

// The caption of an outcome code; "Not computed" for any code it does not
// name.
std::string_view outcome_caption(std::string_view outcome);

// "{t} ms": two decimals below 1, one below 100, none from 100 on.
std::string timing_text(double elapsed_ms);

// The value as shown: whole up to 1500 characters, else its first 1500
// characters, a space and "…".
std::string shown_value_text(std::string_view text);

// What "Copy" puts on the clipboard: every digit, then " " and the unit when
// there is one.
std::string copied_text(const ResultRow& row);

void answer_view(const ComputeResult& result, const Palette& palette);

}  // namespace tamsel
