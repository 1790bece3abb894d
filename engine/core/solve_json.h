// The JSON interface: a request as JSON text in, the Answer's compact JSON
// out, keeping this thread's record of the last solved request.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "engine/base/json.h"
#include "engine/core/pack.h"
#include "engine/core/solve.h"

namespace ov {

// A solve request as read from its JSON form.
struct Request {
  std::string key;
  RequestInputs inputs;
  std::optional<std::string> target;
};

// The largest request text solve_json reads, and the deepest nesting of
// arrays and objects in it; beyond either it answers INVALID_INPUT unread.
inline constexpr std::size_t kMaxRequestBytes = std::size_t{1} << 20;
inline constexpr std::size_t kMaxRequestDepth = 64;

// Request text in, Answer JSON out; keeps this thread's LastSolved.
std::string solve_json(const Package& package, std::string_view text);
// The request's key, inputs and target as solve takes them.
Request read_request(const Json& request);
// The compact JSON of [key, inputs, target]; the empty text when writing fails.
std::string request_fingerprint(const Json& request);

namespace test_hooks {
// Replaces the writer of request fingerprints on this thread (null restores
// the standard writer); lets tests make writing fail. Returns the old one.
using JsonWriter = std::string (*)(const Json&);
JsonWriter set_fingerprint_writer(JsonWriter writer);
}  // namespace test_hooks

}  // namespace ov
