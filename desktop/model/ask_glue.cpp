/*
 * Turns a typed question into a reading when the reader's JSON outcome names a capability, and
 * into a notice with suggestions otherwise. ask() trims the text, gets the outcome through the
 * reader seam and picks between reading_of() and notice_of(), which collect their fields with
 * small lookup helpers. Those helpers answer a missing member or one of the wrong type with null,
 * empty text or an empty list, so an incomplete outcome still gives a result. value_and_unit()
 * stands apart as the converter from one JSON input to the text a form row holds.
 */
#include "desktop/model/ask_glue.h"

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "desktop/model/model_data.h"
#include "desktop/model/search_glue.h"
#include "engine/ask/outcome.h"
#include "engine/base/unicode.h"

namespace tamsel {

namespace {

// Limits a reading's alternatives and a notice's hits alike.
constexpr std::size_t kRowsShown = 6;
// The outcome of a complete reading left unsolved.
constexpr std::string_view kRead = "READ";
// A capability that ranks below the first 20 hits gets the score 0.
constexpr std::size_t kScoreHits = 20;

constexpr std::string_view kBlankQuestion = "Type a question, e.g. one of the worked examples.";
constexpr std::string_view kNotRead =
    "No model reads this question. Try other words, use a worked example's wording, or search on the left.";

// Null for anything but an object, so callers can look into a value without checking its type
// first.
const ov::Json* member(const ov::Json& object, std::string_view key) {
  return object.is_object() ? object.find(key) : nullptr;
}

// The pointer leads into `object` and is good only while that JSON lives.
const std::string* text_at(const ov::Json& object, std::string_view key) {
  const ov::Json* value = member(object, key);
  return value != nullptr && value->is_string() ? &value->as_string() : nullptr;
}

std::string text_or_empty(const ov::Json& object, std::string_view key) {
  const std::string* text = text_at(object, key);
  return text != nullptr ? *text : std::string();
}

// The result is a reference, so the empty list must outlive the call; hence the static.
const std::vector<ov::Json>& items_at(const ov::Json& object, std::string_view key) {
  static const std::vector<ov::Json> none;
  const ov::Json* value = member(object, key);
  return value != nullptr && value->is_array() ? value->items() : none;
}

// The length of the number at the start of s (0 when there is none): a sign,
// a run of digits and points, and an exponent that follows at least one
// character of the run. It holds at least one digit.
std::size_t number_prefix(std::string_view s) {
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  std::size_t pos = (!s.empty() && (s[0] == '+' || s[0] == '-')) ? 1 : 0;
  const std::size_t run_start = pos;
  bool has_digit = false;
  while (pos < s.size() && (digit(s[pos]) || s[pos] == '.')) has_digit |= digit(s[pos++]);
  // A lone sign or point is no number.
  if (!has_digit) return 0;
  // The exponent counts only when a digit follows it: "1.5e-3" is taken whole (6 characters),
  // while "2em" stops after "2".
  if (pos > run_start && pos < s.size() && (s[pos] == 'e' || s[pos] == 'E')) {
    std::size_t exp = pos + 1;
    if (exp < s.size() && (s[exp] == '+' || s[exp] == '-')) ++exp;
    const std::size_t digits_start = exp;
    while (exp < s.size() && digit(s[exp])) ++exp;
    if (exp > digits_start) pos = exp;
  }
  return pos;
}

// Splits only at white space: "0.8 c" gives n = 3, so value "0.8" and unit "c"; "500nm" stays
// whole as the value with an empty unit.
EntryText text_entry(std::string_view text) {
  const std::string_view t = ov::uni::trim(text);
  const std::size_t n = number_prefix(t);
  if (n > 0 && n < t.size()) {
    std::size_t after = n;
    if (ov::uni::is_white_space(ov::uni::next_char(t, after))) {
      const std::string_view unit = ov::uni::trim(t.substr(n));
      if (!unit.empty()) return {std::string(t.substr(0, n)), std::string(unit)};
    }
  }
  return {std::string(t), {}};
}

// Null counts as a scalar too.
bool is_scalar(const ov::Json& v) { return !v.is_array() && !v.is_object(); }

// Texts go in without quotes, everything else as JSON: [1, "a", true] becomes "1, a, true".
std::string joined_list(const std::vector<ov::Json>& items) {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const ov::Json& item = items[i];
    if (i > 0) out += ", ";
    if (item.is_string())
      out += item.as_string();
    else
      item.dump_to(out);
  }
  return out;
}

// The search score of the capability among the first hits for the question;
// 0 when it is not among them.
float reading_score(std::string_view question, const std::string& key) {
  // The reading itself carries no score, so a search is run for it; the first hit with the key
  // decides, even when its score is missing or not a number.
  const ov::JsonParse hits = ov::parse_json(reader_seam().capability_search(question, kScoreHits));
  if (!hits.ok() || !hits.value->is_array()) return 0.0f;
  for (const ov::Json& hit : hits.value->items()) {
    const std::string* hit_key = text_at(hit, "key");
    if (hit_key == nullptr || *hit_key != key) continue;
    const ov::Json* score = member(hit, "score");
    const std::optional<double> value = score != nullptr ? score->to_double() : std::nullopt;
    return value ? score_to_float(*value) : 0.0f;
  }
  return 0.0f;
}

// The request's inputs win; the outcome's own "inputs" are read only when the request has no such
// object.
std::vector<ReadInput> read_inputs(const ov::Json& outcome) {
  const ov::Json* request = member(outcome, "request");
  const ov::Json* inputs = request != nullptr ? member(*request, "inputs") : nullptr;
  if (inputs == nullptr || !inputs->is_object()) inputs = member(outcome, "inputs");
  std::vector<ReadInput> read;
  if (inputs == nullptr || !inputs->is_object()) return read;
  for (const auto& [symbol, value] : inputs->members()) {
    EntryText entry = value_and_unit(value);
    read.push_back({symbol, std::move(entry.value), std::move(entry.unit)});
  }
  return read;
}

std::optional<std::string> asked_target(const ov::Json& outcome) {
  const ov::Json* request = member(outcome, "request");
  const std::string* target = request != nullptr ? text_at(*request, "target") : nullptr;
  if (target == nullptr) return std::nullopt;
  return *target;
}

// The rows of the outcome's alternatives that name a capability, in order.
std::vector<HitRow> alternative_rows(const ov::Json& outcome) {
  std::vector<HitRow> rows;
  for (const ov::Json& alternative : items_at(outcome, "alternatives")) {
    const std::string* key = text_at(alternative, "capability");
    // The outcome gives alternatives no score, so the row gets 0.
    if (key != nullptr) rows.push_back(hit_row(kModelId, *key, text_or_empty(alternative, "name"), "", 0.0f));
  }
  return rows;
}

bool same_capability(const HitRow& a, const HitRow& b) { return a.model_id == b.model_id && a.key == b.key; }

// At most 6 alternatives, none the capability itself, none repeated.
std::vector<HitRow> distinct_alternatives(std::vector<HitRow> rows, const HitRow& capability) {
  std::vector<HitRow> kept;
  for (HitRow& row : rows) {
    // Counted on the kept rows, so skipped ones use up no place: for capability A the alternatives
    // A, B, B, C leave B and C.
    if (kept.size() == kRowsShown) break;
    if (same_capability(row, capability)) continue;
    auto same = [&row](const HitRow& k) { return same_capability(row, k); };
    if (std::any_of(kept.begin(), kept.end(), same)) continue;
    kept.push_back(std::move(row));
  }
  return kept;
}

std::vector<std::string> needed(const ov::Json& outcome) {
  std::vector<std::string> needs;
  for (const ov::Json& item : items_at(outcome, "needs")) {
    if (item.is_string()) needs.push_back(item.as_string());
  }
  return needs;
}

AskReading reading_of(std::string_view question, const ov::Json& outcome, const std::string& key) {
  AskReading reading;
  // Must be set before the alternatives, which are filtered against it.
  reading.capability = hit_row(kModelId, key, text_or_empty(outcome, "name"), "", reading_score(question, key));
  reading.inputs = read_inputs(outcome);
  reading.target = asked_target(outcome);
  reading.alternatives = distinct_alternatives(alternative_rows(outcome), reading.capability);
  reading.outcome = text_or_empty(outcome, "outcome");
  const ov::Json* answer = member(outcome, "answer");
  // A complete reading counts as answered though nothing was solved yet. Any other outcome needs
  // an answer that is not null, and an ambiguous one stays unanswered even with one.
  reading.answered = reading.outcome == kRead ||
                     (reading.outcome != "AMBIGUOUS" && answer != nullptr && !answer->is_null());
  reading.message = text_or_empty(outcome, "message");
  reading.needs = needed(outcome);
  return reading;
}

AskNotice notice_of(std::string_view question, const ov::Json& outcome) {
  AskNotice notice;
  notice.hits = alternative_rows(outcome);
  // The search runs only when the outcome offers no alternatives of its own.
  if (notice.hits.empty()) notice.hits = search(question, kRowsShown);
  if (notice.hits.size() > kRowsShown) notice.hits.resize(kRowsShown);
  const std::string message = text_or_empty(outcome, "message");
  // Only an ambiguous outcome's message reaches the user; other outcomes get the fixed text.
  const bool ambiguous = text_or_empty(outcome, "outcome") == "AMBIGUOUS";
  notice.message = ambiguous && !message.empty() ? message : std::string(kNotRead);
  return notice;
}

}  // namespace

AskResult ask(std::string_view question) {
  const std::string_view q = ov::uni::trim(question);
  // A blank question never reaches the reader.
  if (q.empty()) return AskNotice{std::string(kBlankQuestion), {}};
  // Read only: the page solves what was read as a job of its own.
  const ov::ask::DeferSolve read_only;
  // read_only has to be alive during this call, which is why it is a named local and not a
  // temporary.
  const ov::Json outcome = reader_seam().read_question(q);
  if (const std::string* key = text_at(outcome, "capability")) return reading_of(q, outcome, *key);
  return notice_of(q, outcome);
}

EntryText value_and_unit(const ov::Json& value) {
  switch (value.type()) {
    case ov::Json::Type::Null:
      return {};
    case ov::Json::Type::Bool:
      return {value.as_bool() ? "true" : "false", {}};
    case ov::Json::Type::String:
      return text_entry(value.as_string());
    case ov::Json::Type::Array:
      // A flat list becomes comma-separated text, and an empty one an empty value; a list holding
      // a list or an object falls through to compact JSON, as numbers and objects do.
      if (std::all_of(value.items().begin(), value.items().end(), &is_scalar)) return {joined_list(value.items()), {}};
      break;
    default:
      break;
  }
  return {value.dump(), {}};
}

}  // namespace tamsel
