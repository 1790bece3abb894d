// Input coercion: turning a request value into a whole number, a text, a
// truth value, a vector or matrix of doubles, or a list of graph edges, as
// the input's declared type asks.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/base/fallible.h"
#include "engine/core/request_value.h"
#include "engine/core/typed_number.h"

namespace ov {

struct InputSpec;  // engine/core/pack.h

// One edge of a graph input.
struct Edge {
  std::string from;
  std::string to;
  std::optional<double> weight;
  friend bool operator==(const Edge&, const Edge&) = default;
};

// CoercedInput::error of a double that does not hold its number: zero,
// subnormal or infinite where the number is not.
inline constexpr double kNotHeldError = std::numeric_limits<double>::infinity();

// An input after coercion by its declared type.
struct CoercedInput {
  enum class Kind : std::uint8_t { Number, Integer, Text, Boolean, Vector, Matrix, Edges };
  using Data = std::variant<double, std::int64_t, std::string, bool, std::vector<double>,
                            std::vector<std::vector<double>>, std::vector<Edge>>;
  Data data;
  // A Number as the request typed it, where it was typed (see typed_number.h).
  std::optional<TypedNumber> typed;
  // A Number's double is within error * 2^-53 * |double| of the number: 0
  // where it is the number itself (a JSON number, "0.5 m"), about 1 where it
  // was rounded once. Infinite where the double does not hold it at all.
  double error = 0;
  // The components of a Vector as the decimals typed, where one of them is
  // not its double ("0.1", "1e-400"); empty where every one is. A component
  // that is its double has an empty text there.
  std::vector<std::string> typed_items;

  Kind kind() const { return static_cast<Kind>(data.index()); }
  static CoercedInput number(double x, std::optional<TypedNumber> typed = std::nullopt, double error = 0) {
    return {Data(std::in_place_index<0>, x), std::move(typed), error, {}};
  }
  static CoercedInput integer(std::int64_t i) { return {Data(std::in_place_index<1>, i), {}, 0, {}}; }
  static CoercedInput text(std::string s) { return {Data(std::in_place_index<2>, std::move(s)), {}, 0, {}}; }
  static CoercedInput boolean(bool b) { return {Data(std::in_place_index<3>, b), {}, 0, {}}; }
  static CoercedInput vector(std::vector<double> v, std::vector<std::string> typed_items = {}) {
    return {Data(std::in_place_index<4>, std::move(v)), {}, 0, std::move(typed_items)};
  }
  static CoercedInput matrix(std::vector<std::vector<double>> m) {
    return {Data(std::in_place_index<5>, std::move(m)), {}, 0, {}};
  }
  static CoercedInput edges(std::vector<Edge> e) { return {Data(std::in_place_index<6>, std::move(e)), {}, 0, {}}; }

  double as_number() const { return std::get<0>(data); }
  std::int64_t as_integer() const { return std::get<1>(data); }
  const std::string& as_text() const { return std::get<2>(data); }
  bool as_boolean() const { return std::get<3>(data); }
  const std::vector<double>& as_vector() const { return std::get<4>(data); }
  const std::vector<std::vector<double>>& as_matrix() const { return std::get<5>(data); }
  const std::vector<Edge>& as_edges() const { return std::get<6>(data); }
  friend bool operator==(const CoercedInput&, const CoercedInput&) = default;
};

// --- Coercion ----------------------------------------------------------------------

// A coerced input, a message for the user (one sentence without a final
// period, beginning with the input's symbol), or the wrong-shape result of
// a vector, matrix or edges input that is not a list of the expected kind.
class CoerceResult {
 public:
  static CoerceResult ok(CoercedInput v) { return CoerceResult(std::move(v)); }
  static CoerceResult message(std::string m) { return CoerceResult(Failure{std::move(m)}); }
  static CoerceResult wrong_shape() { return CoerceResult(WrongShape{}); }

  bool ok() const { return data_.index() == 0; }
  bool is_message() const { return data_.index() == 1; }
  bool is_wrong_shape() const { return data_.index() == 2; }
  const CoercedInput& value() const& { return std::get<0>(data_); }
  CoercedInput&& value() && { return std::get<0>(std::move(data_)); }
  const std::string& message() const { return std::get<1>(data_).message; }

 private:
  struct WrongShape {};
  explicit CoerceResult(CoercedInput v) : data_(std::in_place_index<0>, std::move(v)) {}
  explicit CoerceResult(Failure f) : data_(std::in_place_index<1>, std::move(f)) {}
  explicit CoerceResult(WrongShape w) : data_(std::in_place_index<2>, w) {}
  std::variant<CoercedInput, Failure, WrongShape> data_;
};

// Coerces a request value by the declared type of the input (text, choice,
// boolean, integer, vector, matrix, edges; numbers are the solve call's own:
// a number input gives "{symbol}: unknown input type 'number'").
CoerceResult coerce_input(const InputSpec& decl, const EngineValue& value);

// One number of a vector, matrix or edge weight, or an integer not written
// as one; the message begins with the symbol.
Fallible<double> read_number(const EngineValue& value, std::string_view symbol);

}  // namespace ov
