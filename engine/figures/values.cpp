/*
 * Reads numbers and short texts out of outputs and inputs, and builds changed copies of a
 * request's inputs for solving again. Numeric readers pass through finite_number, so infinities,
 * NaN and values of other kinds end as an empty result instead of reaching a figure. In the other
 * direction, a sweep value is first written as text in the form of the input it replaces and then
 * put into a copied input list. The functions keep no state between calls.
 */
#include "engine/figures/values.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/base/num.h"
#include "engine/base/unicode.h"
#include "engine/figures/clone.h"
#include "engine/figures/complex.h"
#include "engine/figures/shown_number.h"
#include "engine/figures/text.h"

namespace ov::fig {
namespace {

constexpr std::size_t kMaxShortText = 48;
constexpr std::size_t kMaxListedNumbers = 400;
constexpr std::size_t kShownListNumbers = 4;

// The unit after a number, joined by a no-break space: a caption never
// breaks between them.
std::string unit_suffix(const std::string& unit) {
  // The unit "1" is treated like no unit. Otherwise the result brings its own leading space, so
  // callers append it directly.
  if (unit.empty() || unit == "1") return {};
  return "\u00A0" + unit;
}

// The first numbers of a list of finite numbers.
std::string list_text(const std::vector<Json>& numbers, const std::string& unit) {
  std::string out = "[";
  const std::size_t shown = std::min(numbers.size(), kShownListNumbers);
  for (std::size_t i = 0; i < shown; ++i) {
    if (i) out += ", ";
    out += shown_decimal(numbers[i].as_number_text(), 4, unit);
  }
  // A list of four is shown whole; a fifth number adds the dots and is not shown itself.
  if (numbers.size() > kShownListNumbers) out += ", ...";
  out += "]";
  return out;
}

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

std::string replace_minus_signs(std::string_view text) {
  static constexpr std::string_view kMinus = "\u2212";
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    if (text.substr(i).starts_with(kMinus)) {
      out += '-';
      // The sign takes several bytes in UTF-8 and becomes one, so offsets into the result do not
      // fit the original text.
      i += kMinus.size();
    } else {
      out += text[i++];
    }
  }
  return out;
}

// The end of the number at the start of `s` (sign, digits and points, an
// exponent only when digits follow it); 0 when the run holds no digit.
std::size_t number_end(std::string_view s) {
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  const std::size_t run = i;
  bool digit = false;
  while (i < s.size() && (is_ascii_digit(s[i]) || s[i] == '.')) digit |= is_ascii_digit(s[i++]);
  if (i == run || !digit) return 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    // Without digits after the letter, the end stays before it: "5eV" ends after 5 and leaves eV
    // as the unit, while "2e3 m" takes 2e3 as the number.
    std::size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    const std::size_t digits = j;
    while (j < s.size() && is_ascii_digit(s[j])) ++j;
    if (j > digits) i = j;
  }
  return i;
}

std::string join_numbers(const std::vector<double>& values, std::size_t from, std::size_t to,
                         std::string_view separator) {
  std::string out;
  for (std::size_t i = from; i < to; ++i) {
    if (i > from) out += separator;
    out += float_repr(values[i]);
  }
  return out;
}

std::string entry_sample_text(const SweepCandidate& candidate, double x) {
  std::vector<double> values = candidate.list_values;
  // An entry index past the end leaves the list unchanged.
  if (*candidate.entry < values.size()) values[*candidate.entry] = x;
  if (!candidate.row_length) return join_numbers(values, 0, values.size(), ", ");
  // A row length of 0 would keep the loop below from advancing. Four values with row length 2 come
  // out in the form "1 2; 3 4".
  const std::size_t row = std::max<std::size_t>(*candidate.row_length, 1);
  std::string out;
  for (std::size_t start = 0; start < values.size(); start += row) {
    if (start) out += "; ";
    out += join_numbers(values, start, std::min(start + row, values.size()), " ");
  }
  return out;
}

// The forms are tried in order: a number inside a longer text, one entry of a list, a whole
// number, and last a decimal with the unit as written.
std::string sample_text(const SweepCandidate& candidate, double x) {
  if (candidate.text_form) {
    const TextForm& form = *candidate.text_form;
    // Only the bytes from start to end are replaced. In "n = 5 items" with start 4 and end 5, x =
    // 7.6 gives "n = 8 items".
    return form.text.substr(0, form.start) + std::to_string(round_to_int64(x)) + form.text.substr(form.end);
  }
  if (candidate.entry) return entry_sample_text(candidate, x);
  if (candidate.integer) return std::to_string(round_to_int64(x));
  std::string out = float_repr(x);
  if (!candidate.written_unit.empty()) out += " " + candidate.written_unit;
  return out;
}

const InputDescriptor* find_descriptor(const std::vector<InputDescriptor>& descriptors, std::string_view symbol) {
  for (const InputDescriptor& d : descriptors)
    if (d.symbol == symbol) return &d;
  return nullptr;
}

}  // namespace

std::optional<double> finite_number(const Json& value) {
  if (!value.is_number()) return std::nullopt;
  const std::optional<double> x = value.to_double();
  if (!x || !std::isfinite(*x)) return std::nullopt;
  return x;
}

std::optional<std::vector<double>> json_number_list(const std::vector<Json>& items) {
  std::vector<double> out;
  out.reserve(items.size());
  for (const Json& item : items) {
    const std::optional<double> x = finite_number(item);
    // One unusable item rejects the whole list; an empty list is accepted and gives an empty
    // vector.
    if (!x) return std::nullopt;
    out.push_back(*x);
  }
  return out;
}

std::optional<double> output_number(const std::vector<OutputEntry>& entries, const OutputSelector& selector) {
  const OutputEntry* e = find_output(entries, selector.symbol);
  if (!e) return std::nullopt;
  if (!selector.is_entry()) return finite_number(e->value);
  // The selector's index counts from 0. An entry selector on a value that is not an array gives
  // nothing.
  if (!e->value.is_array() || selector.index >= e->value.items().size()) return std::nullopt;
  return finite_number(e->value.items()[selector.index]);
}

// Follows the same path as output_number, so both accept the same outputs, but returns the
// number's text instead of a double.
std::optional<std::string_view> output_number_text(const std::vector<OutputEntry>& entries,
                                                   const OutputSelector& selector) {
  const OutputEntry* e = find_output(entries, selector.symbol);
  if (!e) return std::nullopt;
  const Json* value = &e->value;
  if (selector.is_entry()) {
    if (!value->is_array() || selector.index >= value->items().size()) return std::nullopt;
    value = &value->items()[selector.index];
  }
  if (!finite_number(*value)) return std::nullopt;
  return value->as_number_text();
}

std::optional<std::string> json_short_text(const Json& value) {
  if (value.is_bool()) return std::string(value.as_bool() ? "yes" : "no");
  if (!value.is_string()) return std::nullopt;
  // The limit counts characters, so a text with accented letters is not cut off earlier for its
  // extra bytes.
  const std::size_t n = uni::count_chars(value.as_string());
  if (n == 0 || n > kMaxShortText) return std::nullopt;
  return value.as_string();
}

std::optional<std::string> output_entry_text(const OutputEntry& entry) {
  const std::string head = entry.symbol + " = ";
  if (finite_number(entry.value))
    return head + shown_decimal(entry.value.as_number_text(), 4, entry.unit) + unit_suffix(entry.unit);
  if (entry.value.is_object()) {
    // An object that is not a complex number runs on to the end and gives nothing, because
    // json_short_text takes booleans and strings only.
    if (const auto z = read_complex(entry.value)) return head + complex_text(*z);
  }
  if (entry.value.is_array()) {
    const auto& items = entry.value.items();
    // The length is tested first, so a very long list is refused without reading its items.
    if (items.empty() || items.size() > kMaxListedNumbers) return std::nullopt;
    if (!json_number_list(items)) return std::nullopt;
    return head + list_text(items, entry.unit) + unit_suffix(entry.unit);
  }
  if (const auto text = json_short_text(entry.value)) return head + *text;
  return std::nullopt;
}

std::optional<std::string> input_value_text(const EngineValue& value) {
  switch (value.kind()) {
    case EngineValue::Kind::Text: return value.as_text();
    case EngineValue::Kind::Int: return std::to_string(value.as_int());
    case EngineValue::Kind::Float: return float_repr(value.as_float());
    // JSON values are handled below: booleans and strings become text, while numbers, lists and
    // objects give nothing.
    case EngineValue::Kind::Json: break;
  }
  const Json& j = value.as_json();
  if (j.is_bool()) return std::string(j.as_bool() ? "true" : "false");
  if (j.is_string()) return j.as_string();
  return std::nullopt;
}

namespace {

// A quantity's number as written and its unit text; none when the text is
// not a number followed by a unit.
std::optional<std::pair<std::string, std::string>> quantity_texts(std::string_view text) {
  std::string s = replace_minus_signs(uni::trim(text));
  const std::size_t end = number_end(s);
  if (end == 0) return std::nullopt;
  const std::string_view unit = uni::trim(std::string_view(s).substr(end));
  // An operator or parenthesis after the number marks an expression. In "3 + 4" the number ends
  // after 3 and the rest starts with +, so it is not taken for a quantity.
  if (!unit.empty() && std::string_view("(*+-/^").find(unit.front()) != std::string_view::npos)
    return std::nullopt;
  // The unit is a view into s and has to be copied before s is cut and moved.
  std::string unit_text(unit);
  s.resize(end);
  return std::pair{std::move(s), std::move(unit_text)};
}

}  // namespace

std::optional<std::pair<double, std::string>> read_quantity(std::string_view text) {
  auto texts = quantity_texts(text);
  if (!texts) return std::nullopt;
  const std::optional<double> x = parse_decimal(texts->first);
  if (!x || !std::isfinite(*x)) return std::nullopt;
  return std::pair{*x, std::move(texts->second)};
}

// Accepts exactly what read_quantity accepts, but keeps the digits as written, with a typographic
// minus already turned into "-".
std::optional<std::string> quantity_number_text(std::string_view text) {
  auto texts = quantity_texts(text);
  if (!texts) return std::nullopt;
  const std::optional<double> x = parse_decimal(texts->first);
  if (!x || !std::isfinite(*x)) return std::nullopt;
  return std::move(texts->first);
}

std::int64_t round_to_int64(double x) {
  if (std::isnan(x)) return 0;
  const double r = std::round(x);
  // This bound is 2^63, one above the largest int64, so it is excluded with >=. The lower limit
  // -2^63 is itself representable, hence the plain <. Converting a double outside the range would
  // be undefined.
  if (r >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
  if (r < -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(r);
}

// The replaced input becomes text even if it was a number before. Order and the other values are
// kept, and a symbol that is not present yields an unchanged copy.
RequestInputs inputs_with_sample(InputsView inputs, const SweepCandidate& candidate, double x) {
  RequestInputs out;
  out.reserve(inputs.size());
  for (const auto& [symbol, value] : inputs) {
    if (symbol == candidate.symbol)
      out.emplace_back(symbol, EngineValue::text(sample_text(candidate, x)));
    else
      out.emplace_back(symbol, clone_engine_value(value));
  }
  return out;
}

RequestInputs inputs_with_text(InputsView inputs, std::string_view symbol, std::string_view text) {
  RequestInputs out;
  out.reserve(inputs.size());
  for (const auto& [name, value] : inputs) {
    if (name == symbol)
      out.emplace_back(name, EngineValue::text(std::string(text)));
    else
      out.emplace_back(name, clone_engine_value(value));
  }
  return out;
}

std::vector<std::size_t> spread_positions(std::size_t n, std::size_t count) {
  std::vector<std::size_t> out;
  if (count >= n) {
    for (std::size_t i = 1; i <= n; ++i) out.push_back(i);
    return out;
  }
  // Returns the last position alone, and also keeps count - 1 from being zero in the division
  // below.
  if (count <= 1) return {n};
  for (std::size_t i = 0; i < count; ++i) {
    // Positions count from 1 and include both ends: n = 10 and count = 3 give 1, 5, 10, the middle
    // one rounded down.
    const std::size_t p = i * (n - 1) / (count - 1) + 1;
    if (out.empty() || out.back() != p) out.push_back(p);
  }
  return out;
}

// Drops a candidate only when its whole value, written out, equals a node name and its input is a
// number or a vector. With a node named "3", the value 3 is dropped and 3.5 is kept.
bool keep_sweep_candidate(const std::vector<std::string>& node_names,
                          const std::vector<InputDescriptor>& descriptors, const SweepCandidate& candidate) {
  const double v = candidate.value;
  if (!std::isfinite(v) || v != std::trunc(v)) return true;
  const std::string text = std::to_string(round_to_int64(v));
  if (std::find(node_names.begin(), node_names.end(), text) == node_names.end()) return true;
  const InputDescriptor* d = find_descriptor(descriptors, candidate.symbol);
  return !(d && (d->type == "number" || d->type == "vector"));
}

void order_by_score(std::vector<ScoredCandidate>& candidates) {
  std::stable_sort(candidates.begin(), candidates.end(), [](const ScoredCandidate& a, const ScoredCandidate& b) {
    // NaN compares false with everything, which would break the ordering std::stable_sort
    // requires, so NaN scores are placed last explicitly. Equal scores keep their order.
    const bool a_nan = std::isnan(a.second), b_nan = std::isnan(b.second);
    if (a_nan || b_nan) return !a_nan && b_nan;
    return a.second > b.second;
  });
}

std::string selector_label(const OutputSelector& selector) {
  if (!selector.is_entry()) return selector.symbol;
  // The stored index counts from 0 and the label from 1: index 2 of x reads x[3].
  return selector.symbol + "[" + std::to_string(selector.index + 1) + "]";
}

std::vector<std::string> prefix_labels(const std::vector<std::size_t>& positions, std::string_view text) {
  std::vector<std::string> out;
  out.reserve(positions.size());
  // Positions are character counts, turned into byte offsets before cutting. A prefix longer than
  // 6 characters keeps its end: the 8 characters abcdefgh become ..efgh.
  for (std::size_t n : positions) out.push_back(shorten_left(text.substr(0, uni::byte_offset(text, n)), 6));
  return out;
}

}  // namespace ov::fig
