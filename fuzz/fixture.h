// What several fuzz targets share: a small package of their own, read once
// with the target's dispatcher, the outcome codes an answer may carry, and
// the members a JSON record must have in order.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <initializer_list>
#include <string_view>
#include <utility>

#include "engine/base/json.h"
#include "engine/core/pack.h"

namespace fuzzing {

// The package of this text with this dispatcher; a text that does not read
// is the target's own defect.
inline ov::Package read_fixture_package(std::string_view text, ov::NativeDispatcher dispatch) {
  auto read = ov::read_package(text);
  if (!read) std::abort();
  ov::Package package = std::move(read).value();
  package.native = dispatch;
  return package;
}

// Whether v is one of the outcome codes the engine and the reader give.
inline bool is_outcome_code(const ov::Json* v) {
  if (v == nullptr || !v->is_string()) return false;
  for (std::string_view code : {"SOLVED", "NEEDS_INPUT", "INVALID_INPUT", "OUT_OF_SCOPE", "AMBIGUOUS",
                                "INTERNAL_ERROR", "UNRECOGNIZED_FORMAT"})
    if (v->as_string() == code) return true;
  return false;
}

// Whether v is an object of exactly these members, in this order.
inline bool has_members(const ov::Json& v, std::initializer_list<std::string_view> names) {
  if (!v.is_object() || v.members().size() != names.size()) return false;
  std::size_t i = 0;
  for (std::string_view name : names)
    if (v.members()[i++].first != name) return false;
  return true;
}

// The answer text as JSON, which must be an object with an outcome code and a
// message text; anything else is a defect.
inline ov::Json checked_answer(std::string_view answer) {
  ov::JsonParse parsed = ov::parse_json(answer);
  if (!parsed.ok() || !parsed.value->is_object()) std::abort();
  const ov::Json* message = parsed.value->find("message");
  if (!is_outcome_code(parsed.value->find("outcome")) || !message || !message->is_string()) std::abort();
  return std::move(*parsed.value);
}

}  // namespace fuzzing
