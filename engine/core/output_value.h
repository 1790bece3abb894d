// A computed output as it travels from the model to the answer: its symbol,
// its JSON value (a finite double kept as the double and its text) and the
// unit of its declared kind.
#pragma once

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/base/json.h"
#include "engine/base/num.h"

namespace ov {

struct OutputSpec;

// The JSON value of a computed output. A finite double, the commonest
// output, is kept as the double with its text (its float_repr) beside it, so
// that no JSON node is made for it; any other value is held as JSON.
class ResultJson {
 public:
  ResultJson() = default;  // null
  ResultJson(Json json) : json_(std::move(json)) {}  // NOLINT: any JSON value is a result
  // What Json::number(v) holds: the double's float_repr, or null when v is
  // not finite.
  static ResultJson number(double v) {
    ResultJson r;
    r.assign_number(v);
    return r;
  }
  // Makes this number(v) in place.
  void assign_number(double v) {
    json_ = Json();
    size_ = 0;
    if (!std::isfinite(v)) return;
    source_ = v;
    size_ = static_cast<std::uint8_t>(write_float_repr(text_, v) - text_);
  }

  bool is_number() const { return from_double() || json_.is_number(); }
  // As Json::to_double and Json::source_double of json().
  std::optional<double> to_double() const { return from_double() ? std::optional<double>(source_) : json_.to_double(); }
  std::optional<double> source_double() const {
    return from_double() ? std::optional<double>(source_) : json_.source_double();
  }
  // The number's text; only for a number.
  std::string_view as_number_text() const { return from_double() ? std::string_view(text_, size_) : json_.as_number_text(); }
  // The text of a value made from a finite double; empty for any other.
  std::string_view double_text() const { return std::string_view(text_, size_); }
  // The value as a JSON value of its own.
  Json json() const { return from_double() ? Json::number(source_, as_number_text()) : json_; }
  // Compact JSON text, as json().dump_to(out) and json().dump() write it.
  void dump_to(std::string& out) const {
    if (from_double())
      out.append(text_, size_);
    else
      json_.dump_to(out);
  }
  std::string dump() const {
    std::string out;
    dump_to(out);
    return out;
  }

 private:
  bool from_double() const { return size_ != 0; }

  Json json_;
  double source_ = 0;
  std::uint8_t size_ = 0;  // the length of text_; 0 when json_ holds the value
  char text_[kMaxFloatReprSize] = {};
};

// One computed output: symbol, JSON value (numbers as decimal text), unit.
struct OutputValue {
  OutputValue(std::string symbol_, ResultJson value_, std::string unit_, const OutputSpec* declared_ = nullptr)
      : symbol(std::move(symbol_)), value(std::move(value_)), unit(std::move(unit_)), declared(declared_) {}
  // An output of that symbol whose value (null) and unit (empty) are set later.
  explicit OutputValue(std::string_view symbol_) : symbol(symbol_) {}

  std::string symbol;
  ResultJson value;
  std::string unit;
  // The procedure's declared output of this symbol, when the engine matched
  // one: its symbol and unit are this output's (the answer writes them from
  // the JSON text the package prepared for it).
  const OutputSpec* declared = nullptr;
};

}  // namespace ov
