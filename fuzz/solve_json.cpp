// Reads arbitrary bytes as a solve request to the built-in model. Every
// answer must be one compact JSON object with a known outcome and a message;
// a request too large or too deep is refused, never read. No request ends in
// an internal error, and a solved answer always carries its value.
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
  const ov::Json checked = fuzzing::checked_answer(answer);
  const std::string& outcome = checked.find("outcome")->as_string();
  if (outcome == "INTERNAL_ERROR") std::abort();
  if (outcome == "SOLVED") {
    const ov::Json* value = checked.find("value");
    if (value == nullptr || !value->is_number()) std::abort();
  } else if (checked.find("message")->as_string().empty()) {
    std::abort();
  }
  return 0;
}
