// Reads arbitrary bytes as a solve request to the built-in model. Every
// answer must be one compact JSON object with a known outcome and a message;
// a request too large or too deep is refused, never read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "brellan/model.h"
#include "engine/base/json.h"
#include "engine/core/solve_json.h"
#include "engine/script/worklimit.h"
#include "fuzz/fixture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const ov::Package& package = brellan::get_model().package;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string answer = ov::solve_json(package, text);
  const ov::JsonParse parsed = ov::parse_json(answer);
  if (!parsed.ok() || !parsed.value->is_object()) std::abort();
  const ov::Json* outcome = parsed.value->find("outcome");
  const ov::Json* message = parsed.value->find("message");
  if (!fuzzing::is_outcome_code(outcome)) std::abort();
  if (!message || !message->is_string()) std::abort();
  if (outcome->as_string() != "SOLVED" && outcome->as_string() != "INTERNAL_ERROR" && message->as_string().empty())
    std::abort();
  return 0;
}
