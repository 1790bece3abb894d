/*
 * Decides whether two values, token runs or input sets say the same thing despite differences in
 * how they are written. values_match is the centre: it compares numbers with a relative tolerance,
 * reads texts as lists where it can, and leaves the remaining kinds to an exact structural
 * comparison. Lists go back through it item by item, so nested lists follow the same rules.
 * changed_inputs applies it to each named input to report which ones differ.
 */
#include "engine/ask/compare.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string_view>

#include "engine/ask/values.h"

namespace ov::ask {
namespace {

// Stands for an unusable number; near_equal rejects it, so such a number equals nothing, not even
// itself.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kListTol = 1e-9;
constexpr double kMatchTol = 1e-6;

// The number's text as a double; NaN when it does not read or is infinite.
double finite_or_nan(const Json& v) {
  const auto d = v.to_double();
  return d && std::isfinite(*d) ? *d : kNaN;
}

// A text read as a list, also with brackets put around it.
std::optional<Json> text_as_list(const std::string& s) {
  if (auto list = read_list_value(s)) return list;
  return read_list_value(bracketed(s));
}

// Numbers here must have the same text, so 1 and 1.0 differ. values_match handles plain numbers
// and lists before calling this, which leaves the exact rule to values inside objects.
bool same_structure(const Json& a, const Json& b) {
  if (a.type() != b.type()) return false;
  switch (a.type()) {
    case Json::Type::Null: return true;
    case Json::Type::Bool: return a.as_bool() == b.as_bool();
    case Json::Type::Number: return a.as_number_text() == b.as_number_text();
    case Json::Type::String: return a.as_string() == b.as_string();
    case Json::Type::Array: {
      const auto& x = a.items();
      const auto& y = b.items();
      if (x.size() != y.size()) return false;
      for (std::size_t i = 0; i < x.size(); ++i)
        if (!same_structure(x[i], y[i])) return false;
      return true;
    }
    case Json::Type::Object: {
      if (a.members().size() != b.members().size()) return false;
      for (const auto& [name, value] : a.members()) {
        const Json* other = b.find_last(name);
        // Both sides take the last value when a name is repeated.
        if (!other || !same_structure(*a.find_last(name), *other)) return false;
      }
      return true;
    }
  }
  return false;
}

bool lists_match(const Json& a, const Json& b) {
  const auto& x = a.items();
  const auto& y = b.items();
  if (x.size() != y.size()) return false;
  for (std::size_t i = 0; i < x.size(); ++i)
    if (!values_match(x[i], y[i], false)) return false;
  return true;
}

}  // namespace

bool near_equal(double a, double b, double tol) {
  if (!std::isfinite(a) || !std::isfinite(b)) return false;
  // The tolerance is relative to the larger magnitude: at 1e-6, 1000 and 1000.0005 are equal, but
  // 0 and 1e-12 are not, since the difference is the whole scale. The tiny floor keeps the scale
  // above zero when both are zero.
  const double scale = std::max({std::fabs(a), std::fabs(b), 1e-300});
  return std::fabs(a - b) <= tol * scale;
}

bool json_numbers_equal(const Json& a, const Json& b) {
  if (a.is_array() && b.is_array()) {
    const auto& x = a.items();
    const auto& y = b.items();
    if (x.size() != y.size()) return false;
    for (std::size_t i = 0; i < x.size(); ++i)
      if (!json_numbers_equal(x[i], y[i])) return false;
    return true;
  }
  if (a.is_number() && b.is_number()) return near_equal(finite_or_nan(a), finite_or_nan(b), kListTol);
  return false;
}

bool tokens_equal(std::span<const WordToken> a, std::span<const WordToken> b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Two numbers compare by value, so 2.0 equals 2; a number beside any other token compares by
    // text.
    if (a[i].is_number() && b[i].is_number()) {
      if (!near_equal(a[i].value, b[i].value, kListTol)) return false;
    } else if (a[i].text != b[i].text) {
      return false;
    }
  }
  return true;
}

bool values_match(const Json& a, const Json& b, bool si_mode) {
  // In this mode only the numeric si members count, and a side without one never matches.
  if (si_mode) {
    const Json* sa = a.find_last("si");
    const Json* sb = b.find_last("si");
    if (!sa || !sb || !sa->is_number() || !sb->is_number()) return false;
    return near_equal(finite_or_nan(*sa), finite_or_nan(*sb), kMatchTol);
  }
  if (a.is_number()) return b.is_number() && near_equal(finite_or_nan(a), finite_or_nan(b), kMatchTol);
  if (a.is_string() && b.is_string()) {
    auto la = text_as_list(a.as_string());
    auto lb = text_as_list(b.as_string());
    // Both texts must read as lists for this; if just one does, they are compared token by token
    // instead.
    if (la && lb) return lists_match(*la, *lb);
    return tokens_equal(tokenize_words(a.as_string()), tokenize_words(b.as_string()));
  }
  if (a.is_string() && b.is_array()) {
    auto la = text_as_list(a.as_string());
    return la && lists_match(*la, b);
  }
  if (a.is_array() && b.is_string()) {
    auto lb = text_as_list(b.as_string());
    return lb && lists_match(a, *lb);
  }
  if (a.is_array() && b.is_array()) return lists_match(a, b);
  return same_structure(a, b);
}

Json engine_value_to_json(const EngineValue& value) {
  switch (value.kind()) {
    case EngineValue::Kind::Text: return Json::string(value.as_text());
    case EngineValue::Kind::Int: return Json::number(value.as_int());
    case EngineValue::Kind::Float: return Json::number(value.as_float());
    case EngineValue::Kind::Json: break;
  }
  return value.as_json();
}

// Symbols come in the order of a, followed by those found only in b, each listed once. A side that
// is not an object counts as having no inputs, so every symbol of the other is reported.
std::vector<std::string> changed_inputs(const Json& a, const Json& b, bool si_mode) {
  std::vector<std::string> out;
  auto add = [&](const std::string& symbol) {
    if (std::find(out.begin(), out.end(), symbol) == out.end()) out.push_back(symbol);
  };
  if (a.is_object()) {
    for (const auto& [symbol, value] : a.members()) {
      const Json* other = b.is_object() ? b.find_last(symbol) : nullptr;
      if (!other || !values_match(*a.find_last(symbol), *other, si_mode)) add(symbol);
    }
  }
  if (b.is_object()) {
    for (const auto& [symbol, value] : b.members())
      if (!a.is_object() || !a.find(symbol)) add(symbol);
  }
  return out;
}

std::vector<std::size_t> differing_positions(std::span<const WordToken> a, std::span<const WordToken> b,
                                             std::size_t start, std::size_t end) {
  std::vector<std::size_t> out;
  // Tokens past the shorter run are not reported, so a difference in length alone gives no
  // positions. The comparison is by text, which makes 2 and 2.0 differ here although tokens_equal
  // accepts them.
  end = std::min({end, a.size(), b.size()});
  for (std::size_t i = start; i < end; ++i)
    if (a[i].text != b[i].text) out.push_back(i);
  return out;
}

bool dimension_equal(const Dimension& a, const Dimension& b) { return a == b; }

bool is_dimensionless(const Dimension& d) { return d.dimensionless(); }

}  // namespace ov::ask
