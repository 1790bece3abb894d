// The methods of Str values (all but "translate", which the method
// dispatcher handles): searching, counting, splitting, joining, stripping,
// padding, case conversion and character-class tests.
//
// Positions and lengths count characters (Unicode scalar values), never
// bytes. Methods take positional arguments only; extra ones are ignored.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "engine/script/value.h"

namespace ov {

// The widest text that zfill, ljust, rjust and center build: a wider
// request fails with Unsupported "a width beyond 1048576".
inline constexpr std::int64_t kMaxStrWidth = 1048576;

// text.name(args...). Unsupported "str.{}" for a name that is not a method.
PyResult str_method(std::string_view text, std::string_view name, std::span<const Value> args);

}  // namespace ov
