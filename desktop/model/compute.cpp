/*
 * Carries a filled-in form to the engine and its answer back to the window. build_request() writes
 * the request text together with a typed copy of the inputs, run_capability() times the solve, and
 * read_response() combines the answer, that copy and the model's description into a result. What a
 * row sends is decided in sent_input() alone, which build_request() and previous_inputs() share,
 * so the list of changed inputs agrees with what was really sent. Figures are a separate later
 * step that starts from the request text run_capability() hands back.
 */
#include "desktop/model/compute.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "brellan/model.h"
#include "engine/base/num.h"
#include "engine/base/unicode.h"
#include "engine/core/quantity.h"
#include "engine/core/request_value.h"
#include "engine/core/solve_json.h"
#include "engine/figures/entry.h"
#include "engine/figures/explain.h"

namespace tamsel {

namespace {

using Members = std::vector<ov::Json::Member>;

// A repeated name keeps its first position and takes the later value.
void put_member(Members& members, const std::string& name, ov::Json value) {
  // Members is a list, not a map, so that entries stay in the form's order; a, b, a ends as a, b
  // with the second value of a.
  for (auto& [existing, v] : members) {
    if (existing == name) {
      v = std::move(value);
      return;
    }
  }
  members.emplace_back(name, std::move(value));
}

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

// Only `text` is folded, so `lower` must already be in lower case.
bool equals_ignoring_ascii_case(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lower[i]) return false;
  }
  return true;
}

// An optional sign and one or more digits, written as a JSON integer: no
// leading zeros, no plus sign; "-0" stays.
std::optional<ov::Json> integer_value(std::string_view text) {
  bool negative = false;
  std::string_view digits = text;
  if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) {
    negative = digits[0] == '-';
    digits.remove_prefix(1);
  }
  if (digits.empty()) return std::nullopt;
  for (char c : digits)
    if (!is_ascii_digit(c)) return std::nullopt;
  // Works on the text and never on a machine integer, so a long number cannot overflow. "+007" has
  // its first nonzero digit at 2 and becomes "7"; "-000" has none and becomes "-0".
  const std::size_t first = digits.find_first_not_of('0');
  std::string number = negative ? "-" : "";
  number += first == std::string_view::npos ? std::string_view("0") : digits.substr(first);
  return ov::Json::number_text(std::move(number));
}

// A decimal number made of digits, signs, points and exponent letters that
// reads as a finite double, written as its shortest text; but as typed where
// the explanation would show that double in `unit` as another number than
// the one typed ("1e-400" as 0, "0.99999999999999999" as 1).
std::optional<ov::Json> decimal_value(std::string_view text, std::string_view unit) {
  std::string_view body = text;
  if (!body.empty() && (body[0] == '+' || body[0] == '-')) body.remove_prefix(1);
  // Past one optional sign the text must begin like a number, which keeps out "inf", "nan", "e5"
  // and "+-1".
  if (body.empty() || !(is_ascii_digit(body[0]) || body[0] == '.')) return std::nullopt;
  for (char c : body) {
    if (!(is_ascii_digit(c) || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E')) return std::nullopt;
  }
  const std::optional<double> x = ov::parse_decimal(text);
  // A number too large for a double is refused here and ends up as text in explanation_value().
  if (!x || !std::isfinite(*x)) return std::nullopt;
  ov::Json shortest = ov::Json::number(*x);
  // The typed text can be kept only if it is valid JSON by itself. JSON numbers have no leading
  // plus, so "+0.5" is written in its shortest form.
  ov::JsonParse typed = ov::parse_json(text);
  if (typed.ok() && typed.value->is_number() &&
      ov::fig::value_text(*typed.value, unit) != ov::fig::value_text(shortest, unit))
    return std::move(*typed.value);
  return shortest;
}

// A value typed with a unit of its own ("0.8 c", "500 nm", "5 angstrom"):
// its number text and its unit, known to the engine or not; none when the
// text is not a number followed by more text.
struct OwnUnit {
  // Both members view the text passed to own_unit(), which must outlive them.
  std::string_view number;
  std::string_view unit;
};

std::optional<OwnUnit> own_unit(std::string_view value) {
  const ov::EngineValue typed = ov::EngineValue::text(std::string(value));
  const auto split = ov::split_quantity(typed, {});
  // The size check keeps the subtraction below from wrapping around.
  if (!split || split->second.empty() || split->second.size() > value.size()) return std::nullopt;
  // The split's unit views the copy: the same text ends the value.
  const std::string_view unit = value.substr(value.size() - split->second.size());
  // Guards against a unit that is not literally the end of the typed text; the value then counts
  // as having no unit of its own. For "0.8 c" the last character matches "c", and the rest,
  // trimmed, is "0.8".
  if (unit != split->second) return std::nullopt;
  return OwnUnit{ov::uni::trim(value.substr(0, value.size() - unit.size())), unit};
}

// What a row puts into the request: the input's text, and the number and unit
// the explanation is given.
struct SentInput {
  std::string input;
  // Views the row's value and not `input`, so it survives moving `input` away but needs the row to
  // stay alive.
  std::string_view number;
  std::string unit;
};

// None for the target's row and a row whose value is blank: both are left out.
std::optional<SentInput> sent_input(const CapabilityForm& form, const FormRow& row) {
  // The target is the unknown, so its row is skipped even when something is typed in it.
  if (form.target && row.symbol == *form.target) return std::nullopt;
  const std::string_view value = ov::uni::trim(row.value);
  if (value.empty()) return std::nullopt;
  SentInput sent{std::string(value), value, {}};
  // A dimensionless input is sent without looking at the unit box, and its unit stays empty.
  if (row.kind_unit.empty() || row.kind_unit == "1") return sent;
  if (const std::optional<OwnUnit> own = own_unit(value)) {
    // Typed with its unit: sent as typed, the unit box is not added.
    sent.number = own->number;
    sent.unit = std::string(own->unit);
  } else {
    // "500" with "nm" in the box is sent as "500 nm", while the explanation gets the number "500"
    // and the unit "nm". A blank box sends "500" alone.
    sent.unit = std::string(ov::uni::trim(row.unit));
    if (!sent.unit.empty()) sent.input += " " + sent.unit;
  }
  return sent;
}

// The input text a row sends, if it sends one.
std::optional<std::string> sent_text(const CapabilityForm& form, const FormRow& row) {
  std::optional<SentInput> sent = sent_input(form, row);
  return sent ? std::optional<std::string>(std::move(sent->input)) : std::nullopt;
}
// None both when the form has no such row and when the row is left out; previous_inputs() treats
// the two alike.
std::optional<std::string> sent_text(const CapabilityForm& form, std::string_view symbol) {
  for (const FormRow& row : form.rows)
    if (row.symbol == symbol) return sent_text(form, row);
  return std::nullopt;
}

// --- Reading the response -----------------------------------------------------------

std::string string_or_empty(const ov::Json* v) { return v != nullptr && v->is_string() ? v->as_string() : ""; }

}  // namespace

std::vector<ResponseOutput> response_outputs(const ov::Json& response, const std::optional<std::string>& target) {
  std::vector<ResponseOutput> outputs;
  const ov::Json* values = response.find("values");
  if (values != nullptr && values->is_array() && !values->items().empty()) {
    for (const ov::Json& element : values->items()) {
      // An element that is not an array still yields an output, though an empty one, so outputs
      // and elements stay one to one.
      ResponseOutput t;
      if (element.is_array()) {
        const auto& items = element.items();
        if (!items.empty() && items[0].is_string()) t.symbol = items[0].as_string();
        if (items.size() >= 2) {
          t.value = items[1];
          // Tells a value the engine wrote as null from one that is absent: ["E", null] is given,
          // ["E"] is not. result_row() depends on the difference.
          t.given = true;
        }
        if (items.size() >= 3 && items[2].is_string()) t.unit = items[2].as_string();
      }
      outputs.push_back(std::move(t));
    }
    return outputs;
  }
  const ov::Json* value = response.find("value");
  // Without a value there is nothing to show, so the list stays empty.
  if (value == nullptr || value->is_null()) return outputs;
  ResponseOutput t;
  const ov::Json* named = response.find("target");
  if (named != nullptr && named->is_string())
    t.symbol = named->as_string();
  else
    t.symbol = target ? *target : std::string("value");
  t.value = *value;
  t.given = true;
  t.unit = string_or_empty(response.find("unit"));
  outputs.push_back(std::move(t));
  return outputs;
}

ov::Json explanation_data(const ov::Json& explanation_inputs, const std::vector<ResponseOutput>& outputs) {
  Members entries;
  for (const ResponseOutput& t : outputs) {
    // Goes through put_member(), so of two outputs with the same symbol the templates see the
    // later one, while the result rows show both. The unit "1" is kept here; only result_row()
    // drops it.
    put_member(entries, t.symbol, ov::Json::object({{"value", t.value}, {"unit", ov::Json::string(t.unit)}}));
  }
  return ov::Json::object({{"inputs", explanation_inputs}, {"outputs", ov::Json::object(std::move(entries))}});
}

namespace {

// The form's own wording comes first; the description's outputs are asked only for symbols that
// have no row. An unknown symbol has an empty meaning.
std::string meaning_of(std::string_view symbol, const CapabilityForm& form, const CapData* cap) {
  for (const FormRow& row : form.rows)
    if (row.symbol == symbol) return row.meaning;
  if (cap != nullptr) {
    for (const Output& output : cap->outputs)
      if (output.symbol == symbol) return output.meaning;
  }
  return {};
}

// The value in its unit, which tells where its digits must not be cut (a
// speed of 299792368 m/s is not the speed of light).
std::string shown_text(const ov::Json& value, std::string_view unit) {
  // Only a value that was never given gets here as null; result_row() handles the given ones
  // itself.
  if (value.is_null()) return "none";
  if (value.is_bool()) return value.as_bool() ? "true" : "false";
  if (std::optional<std::string> text = ov::fig::value_text(value, unit)) return std::move(*text);
  return value.dump();
}

// The counterpart of shown_text(): a number keeps its full text as the engine wrote it, with no
// rounding for display.
std::string complete_text(const ov::Json& value) {
  if (value.is_number()) return std::string(value.as_number_text());
  if (value.is_string()) return value.as_string();
  return value.dump();
}

ResultRow result_row(const ResponseOutput& t, const CapabilityForm& form, const CapData* cap) {
  if (t.given && t.value.is_null()) {
    // Overflowed: the engine writes a number that is not finite as null; no
    // unit follows the words.
    const std::string text(kBeyondRange);
    return ResultRow{t.symbol, meaning_of(t.symbol, form, cap), text, text, std::string()};
  }
  // The unit "1" marks a dimensionless quantity and would read as a stray digit after the value,
  // so the row leaves it blank.
  return ResultRow{t.symbol, meaning_of(t.symbol, form, cap), shown_text(t.value, t.unit), complete_text(t.value),
                   t.unit == "1" ? std::string() : t.unit};
}

std::string heading_of(const ov::Json& response) {
  std::string name = string_or_empty(response.find("name"));
  const std::string equation = string_or_empty(response.find("equation"));
  // The equation is added only when it says something new: a name equal to its equation appears
  // once.
  if (!equation.empty() && equation != name) return name + ": " + equation;
  return name;
}

std::vector<std::string> assumptions_of(const ov::Json& response) {
  std::vector<std::string> assumptions;
  const ov::Json* list = response.find("assumptions");
  if (list == nullptr || !list->is_array()) return assumptions;
  for (const ov::Json& item : list->items())
    if (item.is_string()) assumptions.push_back(item.as_string());
  return assumptions;
}

// The standard template is tried first. The short one takes over when the standard is absent,
// empty or cannot be filled from the data; with neither, the result has no explanation.
std::optional<std::string> explanation_of(const Explain& templates, const ov::Json& data) {
  for (const std::optional<std::string>* tmpl : {&templates.standard, &templates.short_}) {
    if (!*tmpl || (*tmpl)->empty()) continue;
    if (std::optional<std::string> filled = ov::fig::fill_explanation(**tmpl, data)) return filled;
  }
  return std::nullopt;
}

// --- Timing and the carried model's description ------------------------------------------

double milliseconds_between(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to) {
  const std::int64_t ns = std::chrono::duration_cast<std::chrono::nanoseconds>(to - from).count();
  // A span of zero or less counts as no time.
  if (ns <= 0) return 0.0;
  // Whole seconds and the remainder are converted apart: 1,500,000,000 ns gives 1 and 500,000,000,
  // so 1.5 s and 1500 ms.
  const double seconds = static_cast<double>(ns / 1'000'000'000);
  const double nanos = static_cast<double>(ns % 1'000'000'000);
  return (seconds + nanos / 1e9) * 1000.0;
}

const ModelDescription* description_of(const ModelEntry& entry) {
  const std::optional<std::size_t> position = model_position(entry.id);
  if (!position) return nullptr;
  const ModelDescription& description = model_description(*position);
  // The description found by position must carry the entry's own id, or meanings and templates of
  // another model could be shown. Null makes read_response() do without both.
  return description.id == entry.id ? &description : nullptr;
}

Figure figure_of(const ov::Json& element, bool dark, float scale) {
  Figure figure;
  if (element.is_object()) {
    figure.svg = string_or_empty(element.find("svg"));
    figure.slug = string_or_empty(element.find("slug"));
    figure.title = string_or_empty(element.find("title"));
    figure.caption = string_or_empty(element.find("caption"));
  }
  // A drawing that cannot be prepared leaves the image null but keeps the figure with its texts.
  // The shared pointer lets copies of a figure use the same pixels.
  if (std::optional<RasterImage> image = prepare_svg(figure.svg, dark, scale))
    figure.image = std::make_shared<const RasterImage>(std::move(*image));
  return figure;
}

}  // namespace

// --- The request ------------------------------------------------------------------------

ov::Json explanation_value(std::string_view type, std::string_view text, std::string_view unit) {
  // A choice is its text as written: "01" is a state, not the number 1.
  if (type == "choice") return ov::Json::string(std::string(text));
  // Other words in a boolean row go on to the number checks, so "1" there becomes the integer 1
  // and "maybe" stays text.
  if (type == "boolean") {
    if (equals_ignoring_ascii_case(text, "true")) return ov::Json::boolean(true);
    if (equals_ignoring_ascii_case(text, "false")) return ov::Json::boolean(false);
  }
  // Integers come before decimals so that their digits are kept: "12345678901234567890" would lose
  // some on the way through a double.
  if (std::optional<ov::Json> integer = integer_value(text)) return std::move(*integer);
  if (std::optional<ov::Json> number = decimal_value(text, unit)) return std::move(*number);
  return ov::Json::string(std::string(text));
}

namespace {

// The explanation's value of a row's text: typed by explanation_value, but a
// plain number written with the unit its label names is the number the engine
// reads ("1 GeV/c" for "momentum in GeV/c" is 1, "25 %" for "(or in %)" 0.25).
ov::Json explained_value(const FormRow& row, std::string_view text, std::string_view unit) {
  ov::Json value = explanation_value(row.type, text, unit);
  // The label matters only for number rows whose text did not already become a number.
  if (row.type != "number" || !value.is_string()) return value;
  const ov::EngineValue typed = ov::EngineValue::text(std::string(text));
  // A text the engine reads as a plain number without the label's help is left as typed.
  if (ov::read_plain_number(typed)) return value;
  const std::optional<double> x = ov::read_labelled_number(typed, row.meaning);
  // Text that does not fit the label either stays text.
  return x ? ov::Json::number(*x) : value;
}

}  // namespace

RequestParts build_request(const CapabilityForm& form) {
  Members inputs;
  Members explained;
  for (const FormRow& row : form.rows) {
    std::optional<SentInput> sent = sent_input(form, row);
    if (!sent) continue;
    // Moving the input out is harmless to the next statement, since sent->number views the row and
    // not this string.
    put_member(inputs, row.symbol, ov::Json::string(std::move(sent->input)));
    // The order of the two members matters: braced lists are evaluated left to right, so
    // explained_value() reads the unit before it is moved away.
    put_member(explained, row.symbol,
               ov::Json::object({{"value", explained_value(row, sent->number, sent->unit)},
                                 {"unit", ov::Json::string(std::move(sent->unit))}}));
  }
  // Without a chosen target the member is still written, as null. A form "k" that looks for E from
  // v gives {"key":"k","inputs":{"v":"0.6 c"},"target":"E"}.
  const ov::Json request = ov::Json::object({{"key", ov::Json::string(form.key)},
                                             {"inputs", ov::Json::object(std::move(inputs))},
                                             {"target", form.target ? ov::Json::string(*form.target) : ov::Json()}});
  return RequestParts{request.dump(), ov::Json::object(std::move(explained))};
}

std::vector<std::string> previous_inputs(const CapabilityForm& computed, const CapabilityForm& now) {
  std::vector<std::string> changed;
  if (computed.key != now.key) return changed;
  // Names the old target, since the list describes the form the shown result came from; if that
  // form had none, no "find" entry is added.
  if (computed.target != now.target && computed.target) changed.push_back("find " + *computed.target);
  for (const FormRow& row : computed.rows) {
    // The old target's row sent nothing, so without this skip it could be listed as "empty".
    if (computed.target && row.symbol == *computed.target) continue;
    const std::optional<std::string> before = sent_text(computed, row);
    // Compares the optional texts, so two rows left out are equal. With v sent as "0.6 c" before
    // and "0.8 c" now, the entry is "v = 0.6 c"; the same entry appears when v has since become
    // the target.
    if (before == sent_text(now, row.symbol)) continue;
    changed.push_back(before ? row.symbol + " = " + *before : row.symbol + " empty");
  }
  return changed;
}

// --- The response -----------------------------------------------------------------------

ComputeResult read_response(std::string_view response_text, double elapsed_ms, const ModelDescription* description,
                            const CapabilityForm& form, const ov::Json& explanation_inputs) {
  ov::JsonParse parsed = ov::parse_json(response_text);
  const ov::Json response = parsed.ok() ? std::move(*parsed.value) : ov::Json();
  ComputeResult result;
  const ov::Json* outcome = response.find("outcome");
  // A response with no readable outcome is reported under this name, so the result has an outcome
  // text in every case.
  result.outcome = outcome != nullptr && outcome->is_string() ? outcome->as_string() : "INTERNAL_ERROR";
  result.message = string_or_empty(response.find("message"));
  result.elapsed_ms = elapsed_ms;
  result.solved = result.outcome == "SOLVED";
  // An unsolved result carries just the outcome, the message and the time; rows, heading and
  // explanation keep their defaults.
  if (!result.solved) return result;

  // Null when there is no description, which meaning_of() accepts.
  const CapData* cap = description != nullptr ? description->cap(form.key) : nullptr;
  // One list feeds both the rows and the explanation, so the two speak of the same outputs.
  const std::vector<ResponseOutput> triples = response_outputs(response, form.target);
  for (const ResponseOutput& t : triples) result.rows.push_back(result_row(t, form, cap));
  result.heading = heading_of(response);
  result.assumptions = assumptions_of(response);
  const Explain* templates = description != nullptr ? description->explanation(form.key) : nullptr;
  if (templates != nullptr)
    result.explanation = explanation_of(*templates, explanation_data(explanation_inputs, triples));
  return result;
}

// --- The engine call ----------------------------------------------------------------------

ComputeRun run_capability(const ov::Package& package, const ModelDescription* description,
                          const CapabilityForm& form) {
  // Built before the clock starts, as the response is read after it stops, so the time covers the
  // engine call alone.
  RequestParts request = build_request(form);
  const auto start = std::chrono::steady_clock::now();
  const std::string response = ov::solve_json(package, request.text);
  const auto end = std::chrono::steady_clock::now();
  ComputeResult result =
      read_response(response, milliseconds_between(start, end), description, form, request.explanation_inputs);
  // The request text is moved out last; read_response() needed only the typed inputs. The caller
  // can pass this text on to build_figures().
  return ComputeRun{std::move(result), std::move(request.text)};
}

ComputeRun run_capability(const ModelEntry& entry, const CapabilityForm& form) {
  const brellan::Model& model = brellan::get_model();
  // The entry selects only the description; the package solved is that of the carried model,
  // whichever entry is given.
  return run_capability(model.package, description_of(entry), form);
}

// --- Figures ------------------------------------------------------------------------------

std::vector<Figure> read_figure_list(std::string_view list_text, bool dark, float scale) {
  std::vector<Figure> figures;
  const ov::JsonParse parsed = ov::parse_json(list_text);
  if (!parsed.ok() || !parsed.value->is_array()) return figures;
  // Each element gives one figure, even one that is not an object, so positions match the engine's
  // list.
  for (const ov::Json& element : parsed.value->items()) figures.push_back(figure_of(element, dark, scale));
  return figures;
}

// The entry is not used: the figures come from the carried model's package, as the solve in
// run_capability() does.
std::vector<Figure> build_figures(const ModelEntry&, std::string_view request_text, bool dark, float scale) {
  const brellan::Model& model = brellan::get_model();
  return read_figure_list(ov::fig::figures_request(model.package, request_text), dark, scale);
}

}  // namespace tamsel
