// Ordered JSON values: object members keep document order (duplicates too),
// numbers keep their decimal text exactly as written. Values are immutable
// and may be shared between threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ov {

class Json {
 public:
  enum class Type : std::uint8_t { Null, Bool, Number, String, Array, Object };
  using Member = std::pair<std::string, Json>;

  Json();  // null
  static Json null();
  static Json boolean(bool b);
  // A number from its JSON text; the caller vouches that the text follows the
  // JSON number grammar (the reader's own tokens always do).
  static Json number_text(std::string text);
  static Json number(std::int64_t v);
  // A finite double as its shortest round-trip text (float_repr); a non-finite
  // double has no JSON text and gives null.
  static Json number(double v);
  // The same when the text is already written: the caller vouches that repr
  // is float_repr(v) of a finite v.
  static Json number(double v, std::string_view repr);
  static Json string(std::string s);
  static Json array(std::vector<Json> items);
  static Json object(std::vector<Member> members);

  Type type() const;
  bool is_null() const { return type() == Type::Null; }
  bool is_bool() const { return type() == Type::Bool; }
  bool is_number() const { return type() == Type::Number; }
  bool is_string() const { return type() == Type::String; }
  bool is_array() const { return type() == Type::Array; }
  bool is_object() const { return type() == Type::Object; }

  // Accessors: calling one for another type is a programming error and throws
  // std::logic_error.
  bool as_bool() const;
  std::string_view as_number_text() const;  // valid while this value lives
  const std::string& as_string() const;
  const std::vector<Json>& items() const;
  const std::vector<Member>& members() const;

  // The first member named key, or null when this is not an object or has none.
  const Json* find(std::string_view key) const;
  // The last member named key (the reading rule of readers that let a later
  // duplicate win).
  const Json* find_last(std::string_view key) const;

  // The number's text read as a double, correctly rounded: +-inf when it
  // overflows, +-0.0 when it underflows. None when this is not a number.
  std::optional<double> to_double() const;
  // The double a number was made from by number(double) (its text is that
  // double's float_repr); none for any other number and for a non-number.
  std::optional<double> source_double() const;
  // The number's text when it reads exactly as a signed 64-bit integer
  // (digits only, no fraction or exponent, in range).
  std::optional<std::int64_t> to_int64() const;

  // Compact JSON text: numbers from their text, strings escaped as JSON needs.
  std::string dump() const;
  void dump_to(std::string& out) const;

  // Structural equality: same types, same number texts, same members in order.
  friend bool operator==(const Json& a, const Json& b);

 private:
  struct Node;
  explicit Json(std::shared_ptr<const Node> node);
  std::shared_ptr<const Node> node_;  // null for the JSON null
};

struct JsonError {
  std::string description;  // e.g. "EOF while parsing an object"
  std::size_t line = 0;     // 1-based
  std::size_t column = 0;   // 1-based, counted in characters
};

struct JsonParse {
  std::optional<Json> value;
  JsonError error;  // meaningful when value is empty
  bool ok() const { return value.has_value(); }
};

// Strict JSON: one value, only white space after it, valid UTF-8, no depth
// limit (the reader is iterative).
JsonParse parse_json(std::string_view text);

// Appends s as a JSON string literal (with quotes).
void append_json_string(std::string& out, std::string_view s);
// How many bytes s starts with that a JSON string literal holds as they are
// (s.size() when it needs no escape).
std::size_t json_plain_prefix(std::string_view s);

// The high bit of each of the eight bytes at p that does not go into a JSON
// string as it is (below 0x20, a quote, a backslash, 0x80 and above). Only
// a byte after one that needs a look can be flagged wrongly, so the lowest
// flag marks the first such byte exactly (bytes in text order, on a
// little-endian machine).
inline std::uint64_t json_bytes_to_look_at(const char* p) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  constexpr std::uint64_t kHigh = 0x8080808080808080ull;
  std::uint64_t w;
  std::memcpy(&w, p, sizeof w);
  const auto has_zero = [](std::uint64_t v) { return (v - kOnes) & ~v & kHigh; };
  return (w & kHigh) | ((w - kOnes * 0x20) & ~w & kHigh) | has_zero(w ^ (kOnes * '"')) |
         has_zero(w ^ (kOnes * '\\'));
}

// Whether the eight bytes at p go into a JSON string as they are and need no
// UTF-8 check: none is below 0x20, a quote, a backslash or a byte of 0x80 and
// above.
inline bool plain_json_word(const char* p) { return json_bytes_to_look_at(p) == 0; }

}  // namespace ov
