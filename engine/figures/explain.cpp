#include "engine/figures/explain.h"

#include <cmath>
#include <utility>
#include <vector>

#include "engine/figures/shown_number.h"

namespace ov::fig {

namespace {

bool ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool ascii_digit(char c) { return c >= '0' && c <= '9'; }

// The member `key` of the result when it is an object; null when it is
// absent or not an object (which counts as an empty map).
const Json* result_map(const Json& result, std::string_view key) {
  if (!result.is_object()) return nullptr;
  const Json* m = result.find(key);
  return (m != nullptr && m->is_object()) ? m : nullptr;
}

const Json* lookup(const Json* map, std::string_view name) {
  return map == nullptr ? nullptr : map->find(name);
}

// The unit text of an entry; "1" counts as no unit.
std::string unit_text(const Json& entry) {
  const Json* unit = entry.find("unit");
  std::string text;
  if (unit == nullptr || unit->is_null()) {
    return text;
  }
  text = unit->is_string() ? unit->as_string() : unit->dump();
  if (text == "1") text.clear();
  return text;
}

// A whole number as written; any other in 6 significant digits, or in as
// many as tell it from a landmark of its unit (0, 1, the speed of light)
// where those would read as that value.
std::optional<std::string> number_text(const Json& v, std::string_view unit) {
  const std::string_view text = v.as_number_text();
  if (text.find_first_of(".eE") == std::string_view::npos) {
    if (text == "-0") return std::string("0");
    return std::string(text);
  }
  if (!v.to_double()) return std::nullopt;
  return shown_decimal(text, 6, unit);
}

struct CountedNoun {
  std::string_view one;
  std::string_view many;
};

// The noun a placeholder's "NAME|one|many" counts: both forms non-empty, for a
// kind that writes a value. An empty noun when the text names no noun; none
// when its bars do not give two forms.
std::optional<CountedNoun> counted_noun(std::string_view text, PlaceholderKind kind) {
  const std::size_t bar = text.find('|');
  if (bar == std::string_view::npos) return CountedNoun{};
  const std::size_t second = text.find('|', bar + 1);
  if (kind == PlaceholderKind::Unit || second == std::string_view::npos) return std::nullopt;
  const CountedNoun noun{text.substr(bar + 1, second - bar - 1), text.substr(second + 1)};
  if (noun.one.empty() || noun.many.empty() || noun.many.find('|') != std::string_view::npos) return std::nullopt;
  return noun;
}

}  // namespace

std::optional<Placeholder> parse_placeholder(std::string_view rest) {
  // The kind is everything before the first colon; no kind is longer than
  // four bytes, so a colon further on cannot end one.
  const std::size_t colon = rest.substr(0, 5).find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const std::string_view kind_text = rest.substr(0, colon);
  PlaceholderKind kind;
  if (kind_text == "in") {
    kind = PlaceholderKind::In;
  } else if (kind_text == "out") {
    kind = PlaceholderKind::Out;
  } else if (kind_text == "val") {
    kind = PlaceholderKind::Val;
  } else if (kind_text == "unit") {
    kind = PlaceholderKind::Unit;
  } else {
    return std::nullopt;
  }
  const std::size_t close = rest.find('}', colon + 1);
  if (close == std::string_view::npos) return std::nullopt;
  std::string_view name = rest.substr(colon + 1, close - colon - 1);
  const std::optional<CountedNoun> noun = counted_noun(name, kind);
  if (!noun) return std::nullopt;
  name = name.substr(0, name.find('|'));
  if (name.empty() || !(ascii_letter(name[0]) || name[0] == '_')) return std::nullopt;
  for (char c : name) {
    if (!(ascii_letter(c) || ascii_digit(c) || c == '_')) return std::nullopt;
  }
  return Placeholder{kind, name, close + 1, noun->one, noun->many};
}

namespace {

// The entry a placeholder names, and whether it is one of the inputs.
struct FoundEntry {
  const Json* entry = nullptr;
  bool entered = false;
};

FoundEntry find_entry(const Placeholder& ph, const Json* inputs, const Json* outputs) {
  switch (ph.kind) {
    case PlaceholderKind::In: return {lookup(inputs, ph.name), true};
    case PlaceholderKind::Out: return {lookup(outputs, ph.name), false};
    case PlaceholderKind::Val:
    case PlaceholderKind::Unit: break;
  }
  if (const Json* entry = lookup(outputs, ph.name)) return {entry, false};
  return {lookup(inputs, ph.name), true};
}

// The text of an entry's value in its unit, as value_text shows it; but an
// entered decimal whose 6 digits would read as a landmark it is not is
// echoed as it was typed.
std::optional<std::string> entry_value_text(const Json& value, bool entered, std::string_view unit) {
  const bool decimal = value.is_number() && value.as_number_text().find_first_of(".eE") != std::string_view::npos;
  if (entered && decimal && value.to_double()) return echoed_decimal(value.as_number_text(), 6, unit);
  return value_text(value, unit);
}

// Appends what a placeholder fills in; false when it cannot be filled.
bool fill_placeholder(std::string& out, const Placeholder& ph, const Json* inputs, const Json* outputs) {
  const auto [entry, entered] = find_entry(ph, inputs, outputs);
  if (entry == nullptr || !entry->is_object()) return false;
  const std::string unit = unit_text(*entry);
  if (ph.kind == PlaceholderKind::Unit) {
    out += unit;
    return !unit.empty();
  }
  const Json* value = entry->find("value");
  const std::optional<std::string> text = value ? entry_value_text(*value, entered, unit) : std::nullopt;
  if (!text) return false;
  out += *text;
  if (!unit.empty()) {
    out += ' ';
    out += unit;
  }
  if (!ph.one.empty()) {
    out += ' ';
    out += *text == "1" ? ph.one : ph.many;
  }
  return true;
}

}  // namespace

std::optional<std::string> fill_explanation(std::string_view tmpl, const Json& result) {
  const Json* inputs = result_map(result, "inputs");
  const Json* outputs = result_map(result, "outputs");
  std::string out;
  out.reserve(tmpl.size() + 32);
  bool complete = true;
  std::size_t pos = 0;
  while (true) {
    const std::size_t brace = tmpl.find('{', pos);
    if (brace == std::string_view::npos) {
      out += tmpl.substr(pos);
      break;
    }
    out += tmpl.substr(pos, brace - pos);
    const std::optional<Placeholder> ph = parse_placeholder(tmpl.substr(brace + 1));
    if (!ph) {
      out += '{';
      pos = brace + 1;
      continue;
    }
    pos = brace + 1 + ph->consumed;
    // The whole template is scanned even after a placeholder fails.
    if (!fill_placeholder(out, *ph, inputs, outputs)) complete = false;
  }
  if (!complete) return std::nullopt;
  return out;
}

namespace {

// A complex number written as {"re": x, "im": y}: "x + yi" (none when a part
// is not a number); not applicable to any other value.
std::optional<std::optional<std::string>> complex_text(const Json& value, std::string_view unit) {
  if (!value.is_object() || value.members().size() != 2) return std::nullopt;
  const Json* re = value.find("re");
  const Json* im = value.find("im");
  if (re == nullptr || im == nullptr) return std::nullopt;
  if (!re->is_number() || !im->is_number()) return std::optional<std::string>();
  const std::optional<double> r = re->to_double();
  const std::optional<double> i = im->to_double();
  if (!r || !i) return std::optional<std::string>();
  std::string out = shown_decimal(re->as_number_text(), 6, unit);
  out += std::signbit(*i) && !std::isnan(*i) ? " - " : " + ";
  std::string_view magnitude = im->as_number_text();
  if (magnitude.starts_with('-')) magnitude.remove_prefix(1);
  out += shown_decimal(magnitude, 6, unit);
  out += 'i';
  return std::optional<std::string>(std::move(out));
}

// The text of a value that holds no other value; none for null.
std::optional<std::string> leaf_text(const Json& value, std::string_view unit) {
  if (auto c = complex_text(value, unit)) return std::move(*c);
  switch (value.type()) {
    case Json::Type::Null: return std::nullopt;
    case Json::Type::Bool: return std::string(value.as_bool() ? "yes" : "no");
    case Json::Type::Number: return number_text(value, unit);
    case Json::Type::String: return value.as_string();
    case Json::Type::Array:
    case Json::Type::Object: break;
  }
  return std::nullopt;
}

bool is_container(const Json& value) {
  return value.is_array() || (value.is_object() && !complex_text(value, {}));
}

}  // namespace

std::optional<std::string> value_text(const Json& root, std::string_view unit) {
  // A loop rather than recursion: no nesting depth can exhaust the stack.
  // The text is whole, at any length: whoever shows it cuts what is visible
  // (an answer row shows 1,500 characters), never what is copied or filled
  // into an explanation.
  std::string out;
  auto put = [&](std::string_view piece) { out += piece; };
  std::vector<std::pair<const Json*, std::size_t>> open;
  const Json* next = &root;
  while (true) {
    if (next) {
      if (is_container(*next)) {
        put(next->is_array() ? "[" : "{");
        open.emplace_back(next, 0);
      } else {
        std::optional<std::string> t = leaf_text(*next, unit);
        if (!t) return std::nullopt;
        put(*t);
      }
      next = nullptr;
    }
    if (open.empty()) break;
    auto& [node, i] = open.back();
    const bool array = node->is_array();
    if (i == (array ? node->items().size() : node->members().size())) {
      put(array ? "]" : "}");
      open.pop_back();
      continue;
    }
    if (i) put(", ");
    if (array) {
      next = &node->items()[i];
    } else {
      const Json::Member& m = node->members()[i];
      put(m.first);
      put(": ");
      next = &m.second;
    }
    ++i;
  }
  return out;
}

}  // namespace ov::fig
