// Exists only for speed: the common solve request read straight from its
// text, without the JSON tree: an object with a string "key", an optional
// "inputs" object of strings and numbers and an optional "target", a string
// or null (as the window sends it when it names none), each member once and
// every string plain printable ASCII. Every other text, malformed ones
// included, is left to the general reader, which also words the errors. Its
// tests (tests/engine/core/solve/plain_request_test.cpp) compare it with the
// general reader, on random requests among others.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/core/solve_json.h"

namespace ov {

// What read_request gives for such a text, the key left in the text (a key
// is often too long to be kept in a string without an allocation).
struct PlainRequest {
  std::string_view key;  // within the text read, which must outlive it
  RequestInputs inputs;
  std::optional<std::string> target;
  std::string fingerprint;  // as request_fingerprint writes it for this request
};

// The request and its fingerprint; none when the text is not of that form.
std::optional<PlainRequest> read_plain_request(std::string_view text);

// Takes back the inputs of a request once solved: the next request read on
// this thread reads its own into their storage, without a heap block.
void give_back_inputs(RequestInputs&& inputs);

}  // namespace ov
