#include "engine/core/request_value.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "engine/base/num.h"
#include "engine/script/value.h"

namespace ov {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

std::string decimal(std::int64_t v) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

}  // namespace

EngineValue json_to_engine_value(const Json& v) {
  switch (v.type()) {
    case Json::Type::Number: {
      if (auto i = v.to_int64()) return EngineValue::integer(*i);
      auto d = v.to_double();
      return EngineValue::floating(d && std::isfinite(*d) ? *d : kNaN);
    }
    case Json::Type::String:
      return EngineValue::text(v.as_string());
    default:
      return EngineValue::json(v);
  }
}

std::string json_value_text(const Json& v) {
  switch (v.type()) {
    case Json::Type::Null: return "None";
    case Json::Type::Bool: return v.as_bool() ? "True" : "False";
    case Json::Type::Number: {
      if (auto i = v.to_int64()) return decimal(*i);
      auto d = v.to_double();
      return float_repr(d && std::isfinite(*d) ? *d : kNaN);
    }
    case Json::Type::String: return str_repr(v.as_string());
    case Json::Type::Array: {
      std::string out = "[";
      bool first = true;
      for (const Json& item : v.items()) {
        if (!first) out += ", ";
        first = false;
        out += json_value_text(item);
      }
      return out + "]";
    }
    case Json::Type::Object: {
      std::string out = "{";
      bool first = true;
      for (const auto& [name, value] : v.members()) {
        if (!first) out += ", ";
        first = false;
        out += str_repr(name);
        out += ": ";
        out += json_value_text(value);
      }
      return out + "}";
    }
  }
  return "None";
}

std::string engine_value_plain_text(const EngineValue& v) {
  switch (v.kind()) {
    case EngineValue::Kind::Json: return json_value_text(v.as_json());
    case EngineValue::Kind::Text: return v.as_text();
    case EngineValue::Kind::Int: return decimal(v.as_int());
    case EngineValue::Kind::Float: return float_repr(v.as_float());
  }
  return {};
}

std::string engine_value_text(const EngineValue& v) {
  if (v.kind() == EngineValue::Kind::Text) return str_repr(v.as_text());
  return engine_value_plain_text(v);
}

std::string engine_value_list_text(const std::vector<EngineValue>& items) {
  std::string out = "[";
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i) out += ", ";
    out += engine_value_text(items[i]);
  }
  return out + "]";
}

std::optional<std::vector<EngineValue>> engine_value_items(const EngineValue& v) {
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
    for (const auto& m : j.members()) out.push_back(EngineValue::text(m.first));
    return out;
  }
  return std::nullopt;
}

}  // namespace ov
