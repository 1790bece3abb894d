// JSON numbers for the outputs the tests build: from the text as written, or
// from a double.
#pragma once

#include <string>
#include <utility>

#include "engine/base/json.h"

namespace ov::fig::testing {

inline Json num(std::string text) { return Json::number_text(std::move(text)); }

inline Json number(double x) { return Json::number(x); }

}  // namespace ov::fig::testing
