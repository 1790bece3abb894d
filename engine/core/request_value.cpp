/*
 * Turns the JSON values of a request into EngineValue and writes them back as text for messages,
 * in Python's notation. Numbers become an integer when they fit 64 bits and a double otherwise,
 * and both number readers end in decimal_engine_value, which decides whether the written text must
 * be kept. The text writers rely on that: a Float with a non-empty written text is quoted from it,
 * not from its double. Long texts go through cut_quoted, and the writers of nested values and
 * lists stop early because the rest would be cut anyway.
 */
#include "engine/core/request_value.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "engine/base/num.h"
#include "engine/base/unicode.h"
#include "engine/core/typed_number.h"
#include "engine/script/value.h"

namespace ov {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

std::string decimal(std::int64_t v) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

constexpr std::size_t kStopBytes = kQuotedStopBytes;

void append_scalar_text(std::string& out, const Json& v) {
  switch (v.type()) {
    case Json::Type::Null: out += "None"; return;
    case Json::Type::Bool: out += v.as_bool() ? "True" : "False"; return;
    case Json::Type::Number: {
      // The integer reading comes first, so that 3 is written as "3" and not in the form of a
      // float.
      if (auto i = v.to_int64()) {
        out += decimal(*i);
        return;
      }
      auto d = v.to_double();
      out += float_repr(d && std::isfinite(*d) ? *d : kNaN);
      return;
    }
    case Json::Type::String: out += str_repr(v.as_string()); return;
    case Json::Type::Array:
    // json_value_text opens arrays and objects itself and passes only scalars here.
    case Json::Type::Object: return;
  }
}

}  // namespace

std::string cut_quoted(std::string text) {
  // A character takes at least one byte, so a text of at most 200 bytes is short enough without
  // counting its characters.
  if (text.size() <= kQuotedValueChars || uni::count_chars(text) <= kQuotedValueChars) return text;
  // The limit is in characters but resize takes bytes, hence the conversion.
  text.resize(uni::byte_offset(text, kQuotedValueChars));
  return text + "\u2026";
}

std::string not_an_input_message(std::string name, std::string_view key, std::string_view takes) {
  std::string out = "'";
  // Only the name is cut; the list of inputs is shown whole.
  out += cut_quoted(std::move(name));
  out += "' is not an input of ";
  out += key;
  out += ". It takes: ";
  out += takes;
  out += '.';
  return out;
}

std::string unknown_capability_message(std::string_view key) {
  return "unknown capability '" + cut_quoted(std::string(key)) + "'";
}

EngineValue decimal_engine_value(std::string_view written, std::optional<double> d) {
  if (!d || !std::isfinite(*d)) return EngineValue::floating(kNaN, std::string(written));
  // Below the subnormals: the double is 0, the number is not.
  if (*d == 0.0 && !TypedNumber::plain(written).zero()) return EngineValue::floating(*d, std::string(written));
  // The written text stays empty, which tells the text writers to print the double. "0.0" ends
  // here, while "1e-400" kept its text above.
  return EngineValue::floating(*d);
}

EngineValue number_engine_value(std::string_view written) {
  const std::size_t digits_from = !written.empty() && written[0] == '-' ? 1 : 0;
  // False for an empty text or a lone minus, where no digit follows.
  bool all_digits = digits_from < written.size();
  std::uint64_t magnitude = 0;  // exact while there are at most 18 digits
  for (std::size_t k = digits_from; k < written.size() && all_digits; ++k) {
    all_digits = written[k] >= '0' && written[k] <= '9';
    // For a character that is no digit, or after too many digits, this may wrap, which is defined
    // for unsigned numbers; the result is then not used.
    magnitude = magnitude * 10 + static_cast<std::uint64_t>(written[k] - '0');
  }
  // Eighteen digits stay below 10^18, well inside int64, so neither the cast nor the negation can
  // overflow. "-42" gives magnitude 42 and then -42.
  if (all_digits && written.size() - digits_from <= 18) {
    const auto i = static_cast<std::int64_t>(magnitude);
    return EngineValue::integer(digits_from ? -i : i);
  }
  // Longer numbers may still fit: 9223372036854775807 becomes an integer, while
  // 9223372036854775808 overflows and goes on as a Float.
  if (all_digits) {
    std::int64_t i = 0;
    auto r = std::from_chars(written.data(), written.data() + written.size(), i);
    if (r.ec == std::errc() && r.ptr == written.data() + written.size()) return EngineValue::integer(i);
  }
  return decimal_engine_value(written, parse_decimal(written));
}

EngineValue json_to_engine_value(const Json& v) {
  switch (v.type()) {
    case Json::Type::Number: {
      if (auto i = v.to_int64()) return EngineValue::integer(*i);
      return decimal_engine_value(v.as_number_text(), v.to_double());
    }
    case Json::Type::String:
      return EngineValue::text(v.as_string());
    default:
      return EngineValue::json(v);
  }
}

std::string json_value_text(const Json& root) {
  std::string out;
  // The arrays and objects being written, each with the index of its next
  // item; a loop rather than recursion, so that no nesting depth can exhaust
  // the stack, and it stops once the text is certainly too long to show whole.
  std::vector<std::pair<const Json*, std::size_t>> open;
  // The value to write now; null means to go on with the innermost open array or object. [1, {"a":
  // null}] comes out as "[1, {'a': None}]".
  const Json* next = &root;
  while (true) {
    if (next) {
      if (next->is_array() || next->is_object()) {
        out += next->is_array() ? '[' : '{';
        open.emplace_back(next, 0);
      } else {
        append_scalar_text(out, *next);
      }
      next = nullptr;
    }
    // Stopping early leaves brackets unclosed, but a text this long has more than 200 characters,
    // so cut_quoted removes its end.
    if (open.empty() || out.size() > kStopBytes) break;
    auto& [node, i] = open.back();
    const bool array = node->is_array();
    // Tested before an item is written, so an empty array closes at once as "[]".
    if (i == (array ? node->items().size() : node->members().size())) {
      out += array ? ']' : '}';
      open.pop_back();
      continue;
    }
    if (i) out += ", ";
    if (array) {
      next = &node->items()[i];
    } else {
      const Json::Member& m = node->members()[i];
      out += str_repr(m.first);
      out += ": ";
      next = &m.second;
    }
    // The index must move on before the next round, where emplace_back may reallocate the list and
    // leave the references node and i dangling.
    ++i;
  }
  return cut_quoted(std::move(out));
}

std::string engine_value_plain_text(const EngineValue& v) {
  switch (v.kind()) {
    case EngineValue::Kind::Json: return json_value_text(v.as_json());
    case EngineValue::Kind::Text: return v.as_text();
    case EngineValue::Kind::Int: return decimal(v.as_int());
    case EngineValue::Kind::Float: return v.written.empty() ? float_repr(v.as_float()) : v.written;
  }
  return {};
}

std::string engine_value_text(const EngineValue& v) {
  // Quoted first and cut afterwards, so a long text ends in the ellipsis without its closing
  // quote.
  if (v.kind() == EngineValue::Kind::Text) return cut_quoted(str_repr(v.as_text()));
  if (v.kind() == EngineValue::Kind::Float && !v.written.empty()) return cut_quoted(v.written);
  return engine_value_plain_text(v);
}

std::string engine_value_list_text(const std::vector<EngineValue>& items) {
  std::string out = "[";
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i) out += ", ";
    out += engine_value_text(items[i]);
    if (out.size() > kStopBytes) break;
  }
  // After an early stop this bracket lies beyond the cut and does not show.
  return cut_quoted(out + "]");
}

std::optional<std::vector<EngineValue>> engine_value_items(const EngineValue& v) {
  // No result means the value is not a list, which differs from an empty list; a Text is not split
  // into items.
  if (v.kind() != EngineValue::Kind::Json) return std::nullopt;
  const Json& j = v.as_json();
  std::vector<EngineValue> out;
  if (j.is_array()) {
    out.reserve(j.items().size());
    for (const Json& item : j.items()) out.push_back(json_to_engine_value(item));
    return out;
  }
  if (j.is_object()) {
    out.reserve(j.members().size());
    // Only the member names are kept, as when Python iterates over a dict.
    for (const auto& m : j.members()) out.push_back(EngineValue::text(m.first));
    return out;
  }
  return std::nullopt;
}

}  // namespace ov
