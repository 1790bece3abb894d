// Request input values as the engine receives them, and their text forms in
// messages.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/base/json.h"

namespace ov {

// One request input value.
struct EngineValue {
  enum class Kind : std::uint8_t { Json, Text, Int, Float };
  // Json holds null, a boolean, an array or an object (or, when a caller
  // built it so, a number or a string).
  using Data = std::variant<Json, std::string, std::int64_t, double>;
  Data data;
  // The number as the request wrote it, kept only for a Float made from a
  // JSON number that no double holds: one that does not read as a finite
  // double (its value is NaN), so that a message quotes "1e400" rather than
  // "nan", and a nonzero one below the subnormals (its value is 0). The
  // number input is then the number written.
  std::string written;

  Kind kind() const { return static_cast<Kind>(data.index()); }
  static EngineValue json(Json v) { return {Data(std::in_place_index<0>, std::move(v)), {}}; }
  static EngineValue text(std::string s) { return {Data(std::in_place_index<1>, std::move(s)), {}}; }
  static EngineValue integer(std::int64_t i) { return {Data(std::in_place_index<2>, i), {}}; }
  static EngineValue floating(double x, std::string written = {}) {
    return {Data(std::in_place_index<3>, x), std::move(written)};
  }
  const Json& as_json() const { return std::get<0>(data); }
  const std::string& as_text() const { return std::get<1>(data); }
  std::int64_t as_int() const { return std::get<2>(data); }
  double as_float() const { return std::get<3>(data); }
};

// A JSON number becomes Int when its text reads as a signed 64-bit integer,
// else Float (NaN when the text does not read or reads as an infinity, with
// the text kept as written, and 0 with the text kept for a nonzero number
// below the subnormals); a string becomes Text; everything else stays Json.
EngineValue json_to_engine_value(const Json& v);
// The same for a JSON number given by its text.
EngineValue number_engine_value(std::string_view written);
// The Float of a JSON number that is not an Int: its text and its double
// (none when it does not read).
EngineValue decimal_engine_value(std::string_view written, std::optional<double> d);

// The texts that messages quote for request values: None, True, False,
// numbers, 'quoted' texts, [lists] and {'objects': ...} as Python writes them.
// A text longer than kQuotedValueChars characters is cut there and ends in "…".
std::string json_value_text(const Json& v);
inline constexpr std::size_t kQuotedValueChars = 200;
// A text cut to kQuotedValueChars characters and "…" when it is longer.
std::string cut_quoted(std::string text);
// "'{name}' is not an input of {key}. It takes: {takes}." with the name cut
// as cut_quoted cuts it.
std::string not_an_input_message(std::string name, std::string_view key, std::string_view takes);
// "unknown capability '{key}'" with the key cut as cut_quoted cuts it.
std::string unknown_capability_message(std::string_view key);
// More bytes than kQuotedValueChars characters can take: a writer may stop
// once its text is this long, since it will be cut anyway.
inline constexpr std::size_t kQuotedStopBytes = 4 * kQuotedValueChars + 4;
// As json_value_text; a Text is quoted.
std::string engine_value_text(const EngineValue& v);
// As engine_value_text, except that a Text is shown unchanged. A Float that
// kept its written text shows that text.
std::string engine_value_plain_text(const EngineValue& v);
// "[...]" around the quoted texts of the values.
std::string engine_value_list_text(const std::vector<EngineValue>& items);
// The items of a value read as a list: a JSON array's elements (converted
// like request values) or a JSON object's member names; none otherwise.
std::optional<std::vector<EngineValue>> engine_value_items(const EngineValue& v);

}  // namespace ov
