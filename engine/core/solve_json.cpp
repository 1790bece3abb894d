#include "engine/core/solve_json.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <exception>
#include <utility>

#include "engine/core/answer_storage.h"
#include "engine/core/bracket_count.h"
#include "engine/core/last_solved.h"
#include "engine/core/plain_request.h"
#include "engine/script/worklimit.h"

namespace ov {
namespace {

thread_local test_hooks::JsonWriter fingerprint_writer = nullptr;
thread_local std::optional<LastSolved> last_solved_cell;

const Json& member_or_null(const Json& obj, std::string_view key) {
  static const Json kNull;
  const Json* m = obj.find_last(key);
  return m ? *m : kNull;
}

// The compact JSON of [key, inputs, target], written without building the
// array.
std::string standard_fingerprint(const Json& request) {
  std::string out;
  out.reserve(128);
  out += '[';
  member_or_null(request, "key").dump_to(out);
  out += ',';
  member_or_null(request, "inputs").dump_to(out);
  out += ',';
  member_or_null(request, "target").dump_to(out);
  out += ']';
  return out;
}

std::string decimal(std::uint64_t v) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// The answer to a request text that is not JSON.
std::string unrecognized_format_json(const JsonError& error) {
  std::string message = "not a JSON request: " + error.description;
  if (error.line != 0)
    message += " at line " + decimal(error.line) + " column " + decimal(error.column);
  std::string out = "{\"outcome\":";
  append_json_string(out, outcome_code(Outcome::UnrecognizedFormat));
  out += ",\"message\":";
  append_json_string(out, message);
  out += '}';
  return out;
}

// The deepest nesting of arrays and objects in a JSON text, counted without
// reading it; the scan stops as soon as `limit` is passed.
std::size_t nesting_depth(std::string_view text, std::size_t limit) {
  std::size_t depth = 0, deepest = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size() && deepest <= limit; ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\') ++i;
      else if (c == '"') in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return deepest;
}

// The refusal of a request too large to read, before it is read.
std::optional<Answer> oversized_request(std::string_view text) {
  if (text.size() > kMaxRequestBytes)
    return make_answer(Outcome::InvalidInput, "the request is larger than 1 MiB (" + decimal(kMaxRequestBytes) +
                                                  " bytes) and is not read.");
  return std::nullopt;
}

// The refusal of a request too deep to read into a JSON tree, before it is
// read. Few brackets cannot nest deeper than the limit (a count that exists
// only for speed); only more are followed.
std::optional<Answer> overdeep_request(std::string_view text) {
  if (opening_brackets(text) > kMaxRequestDepth && nesting_depth(text, kMaxRequestDepth) > kMaxRequestDepth)
    return make_answer(Outcome::InvalidInput, "the request nests arrays and objects deeper than " +
                                                  decimal(kMaxRequestDepth) + " levels and is not read.");
  return std::nullopt;
}

}  // namespace

Request read_request(const Json& request) {
  Request r;
  const Json& inputs = member_or_null(request, "inputs");
  if (inputs.is_array()) {
    r.inputs.reserve(inputs.items().size());
    for (const Json& element : inputs.items()) {
      std::string symbol;
      Json value;
      if (element.is_array()) {
        const auto& items = element.items();
        if (!items.empty() && items[0].is_string()) symbol = items[0].as_string();
        if (items.size() >= 2) value = items[1];
      }
      r.inputs.emplace_back(std::move(symbol), json_to_engine_value(value));
    }
  } else if (inputs.is_object()) {
    r.inputs.reserve(inputs.members().size());
    for (const auto& [name, value] : inputs.members()) r.inputs.emplace_back(name, json_to_engine_value(value));
  }
  const Json& key = member_or_null(request, "key");
  if (key.is_string()) r.key = key.as_string();
  const Json& target = member_or_null(request, "target");
  if (target.is_string()) r.target = target.as_string();
  return r;
}

std::string request_fingerprint(const Json& request) {
  try {
    if (!fingerprint_writer) return standard_fingerprint(request);
    return fingerprint_writer(Json::array({member_or_null(request, "key"), member_or_null(request, "inputs"),
                                           member_or_null(request, "target")}));
  } catch (const std::exception&) {
    return {};
  }
}

const std::optional<LastSolved>& last_solved() { return last_solved_cell; }

namespace {

// Drops the last solved record, keeping the storage of its lists for the
// next answer.
void drop_last_solved() {
  if (!last_solved_cell) return;
  answer_storage::keep(std::move(*last_solved_cell));
  last_solved_cell.reset();
}

// A request text read: by the plain reader, which exists only for speed and
// reads the common request as the general reader would, or by the general
// reader from the JSON tree.
struct RequestRead {
  std::optional<PlainRequest> plain;
  JsonParse parsed;
  Request general;

  std::string_view key() const { return plain ? plain->key : std::string_view(general.key); }
  const RequestInputs& inputs() const { return plain ? plain->inputs : general.inputs; }
  const std::optional<std::string>& target() const { return plain ? plain->target : general.target; }
  // Made only for a SOLVED answer: the plain reader has it already.
  std::string fingerprint() {
    return plain ? std::move(plain->fingerprint) : request_fingerprint(*parsed.value);
  }
};

// Reads the request text by the plain reader, unless a test has replaced
// the fingerprint writer, which only the general route calls. False when
// the plain reader leaves it to the general one.
bool read_plain_text(std::string_view text, RequestRead& read) {
  if (!fingerprint_writer) read.plain = read_plain_request(text);
  return read.plain.has_value();
}

// Reads the request text into the JSON tree. False when it is not JSON (the
// parse error is in read.parsed).
bool read_general_text(std::string_view text, RequestRead& read) {
  read.parsed = parse_json(text);
  if (!read.parsed.ok()) return false;
  read.general = read_request(*read.parsed.value);
  return true;
}

// Keeps a SOLVED answer as this thread's last solved, with the request's
// fingerprint and the work units it used; any other answer leaves the record
// clear. A SOLVED answer without a fingerprint could never be matched safely
// (two failed writes would look alike), so it is not kept either.
void remember_last_solved(Answer&& answer, RequestRead& request, std::uint64_t work_units) {
  if (answer.outcome != Outcome::Solved) return;
  std::string fingerprint = request.fingerprint();
  if (fingerprint.empty()) return;
  LastSolved& record = last_solved_cell.emplace();  // filled in place: an Answer is large to move
  record.answer = std::move(answer);
  record.fingerprint = std::move(fingerprint);
  record.work_units = work_units;
}

}  // namespace

std::string solve_json(const Package& package, std::string_view text) {
  if (auto refusal = oversized_request(text)) {
    drop_last_solved();
    return answer_to_json(*refusal);
  }
  RequestRead request;
  // A request the plain reader reads nests two levels deep: only one it
  // leaves to the JSON tree may nest too deep.
  if (!read_plain_text(text, request)) {
    if (auto refusal = overdeep_request(text)) {
      drop_last_solved();
      return answer_to_json(*refusal);
    }
    if (!read_general_text(text, request)) return unrecognized_format_json(request.parsed.error);
  }
  drop_last_solved();
  const std::uint64_t work_before = WORK_COUNT;
  Answer answer = solve(package, request.key(), request.inputs(), request.target());
  const std::uint64_t work_units = WORK_COUNT - work_before;
  std::string json = answer_to_json(answer);
  remember_last_solved(std::move(answer), request, work_units);
  if (request.plain) give_back_inputs(std::move(request.plain->inputs));
  return json;
}

namespace test_hooks {
JsonWriter set_fingerprint_writer(JsonWriter writer) { return std::exchange(fingerprint_writer, writer); }
}  // namespace test_hooks

}  // namespace ov
