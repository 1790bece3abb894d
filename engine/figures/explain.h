// Explanation texts: a capability's template filled from the request's
// inputs and the answer's outputs, all or nothing, and the display text of a
// JSON value.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "engine/base/json.h"

namespace ov::fig {

// The four placeholders: {in:NAME}, {out:NAME}, {val:NAME} (outputs, then
// inputs) and {unit:NAME} (the unit alone). The first three may count a noun:
// {in:n|photon|photons} writes the value, then the first words when the value
// is written "1" ("1 photon"), else the second ("2 photons").
enum class PlaceholderKind { In, Out, Val, Unit };

struct Placeholder {
  PlaceholderKind kind = PlaceholderKind::In;
  std::string_view name;
  std::size_t consumed = 0;  // bytes after the opening brace, through the closing one
  std::string_view one;      // the counted noun's words after a value of 1; empty when none is counted
  std::string_view many;     // and after any other value
};

// Reads a placeholder from the text that follows an opening brace. None when
// the text does not begin with a well-formed placeholder.
std::optional<Placeholder> parse_placeholder(std::string_view rest);

// The template with every placeholder filled from `result`'s "inputs" and
// "outputs" objects (entries {"value": ..., "unit": ...}); none when any
// placeholder cannot be filled. Values are written by value_text in their
// entry's unit, but for an input's decimal that 6 digits would show as a
// landmark it is not: that one is echoed as typed ("0.999999991"). Text
// outside placeholders, braces included, is copied unchanged.
std::optional<std::string> fill_explanation(std::string_view tmpl, const Json& result);

// The display text of a JSON value, whole at any length: numbers in 6
// significant digits (whole numbers as written), or in as many as tell them
// from a landmark of `unit` (0; 1 and -1 where the unit is empty or "1", the
// speed of light in a unit of speed) where 6 would read as that value,
// booleans "yes"/"no", strings unquoted, lists and objects in brackets and
// braces, {"re","im"} objects as complex numbers. None for null, or for a
// container holding a value without text.
std::optional<std::string> value_text(const Json& value, std::string_view unit = {});

}  // namespace ov::fig
