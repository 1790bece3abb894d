#include "engine/core/solve_json.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <exception>
#include <utility>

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

// How many bytes of the text are '[' or '{': a bound on its nesting depth,
// counted eight bytes at a time.
std::size_t opening_brackets(std::string_view text) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
  // '[' is '{' without the 0x20 bit: a byte b is one of them when b | 0x20
  // is '{', i.e. when (b | 0x20) ^ '{' is zero.
  const auto brackets = [](std::uint64_t w) {
    const std::uint64_t v = (w | kOnes * 0x20) ^ (kOnes * '{');
    const std::uint64_t zero = ~(((v & kLow7) + kLow7) | v | kLow7);  // the high bit of each zero byte
    // The eight 0/1 bytes summed into the top byte by one multiplication
    // (without a popcount instruction, std::popcount is a library call).
    return static_cast<std::size_t>(((zero >> 7) * kOnes) >> 56);
  };
  std::size_t count = 0, i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t w;
    std::memcpy(&w, text.data() + i, sizeof w);
    count += brackets(w);
  }
  for (; i < text.size(); ++i) count += (text[i] | 0x20) == '{';
  return count;
}

// The refusal of a request too large or too deep to read, before it is read.
std::optional<Answer> oversized_request(std::string_view text) {
  if (text.size() > kMaxRequestBytes)
    return make_answer(Outcome::InvalidInput, "the request is larger than 1 MiB (" + decimal(kMaxRequestBytes) +
                                                  " bytes) and is not read.");
  // Few brackets cannot nest deeper than the limit; only more are followed.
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

// A request read: the capability, its inputs and the target.
struct SolveRequest {
  const Package& package;
  std::string_view key;
  const RequestInputs& inputs;
  const std::optional<std::string>& target;
};

// Solves a request read, keeps the record and writes the answer; the
// fingerprint is made only when the answer is SOLVED.
template <class Fingerprint>
std::string answer_request(const SolveRequest& request, Fingerprint&& fingerprint_of) {
  last_solved_cell.reset();
  const std::uint64_t work_before = WORK_COUNT;
  LastSolved& record = last_solved_cell.emplace();
  record.answer = solve(request.package, request.key, request.inputs, request.target);
  record.work_units = WORK_COUNT - work_before;
  if (record.answer.outcome == Outcome::Solved) record.fingerprint = fingerprint_of();
  // A SOLVED answer without a fingerprint could never be matched safely (two
  // failed writes would look alike), so it clears the record like any other.
  std::string json = answer_to_json(record.answer);
  if (record.answer.outcome != Outcome::Solved || record.fingerprint.empty()) last_solved_cell.reset();
  return json;
}

}  // namespace

std::string solve_json(const Package& package, std::string_view text) {
  if (auto refusal = oversized_request(text)) {
    last_solved_cell.reset();
    return answer_to_json(*refusal);
  }
  // The common request is read without its JSON tree (unless a test has
  // replaced the fingerprint writer, which only the general route calls).
  if (!fingerprint_writer) {
    if (std::optional<PlainRequest> plain = read_plain_request(text))
      return answer_request(SolveRequest{package, plain->key, plain->inputs, plain->target},
                            [&] { return std::move(plain->fingerprint); });
  }
  JsonParse parsed = parse_json(text);
  if (!parsed.ok()) return unrecognized_format_json(parsed.error);
  const Json& request = *parsed.value;
  const Request r = read_request(request);
  return answer_request(SolveRequest{package, r.key, r.inputs, r.target},
                        [&] { return request_fingerprint(request); });
}

namespace test_hooks {
JsonWriter set_fingerprint_writer(JsonWriter writer) { return std::exchange(fingerprint_writer, writer); }
}  // namespace test_hooks

}  // namespace ov
