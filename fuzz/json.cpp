// Reads arbitrary bytes as JSON. A document that reads must write back to
// text that reads again to an equal value and writes identically.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/base/json.h"
#include "engine/base/unicode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const ov::JsonParse first = ov::parse_json(text);
  if (!first.ok()) {
    if (first.error.line == 0 || first.error.column == 0 || first.error.description.empty()) std::abort();
    return 0;
  }
  if (!ov::uni::valid_utf8(text)) std::abort();
  const std::string dumped = first.value->dump();
  const ov::JsonParse second = ov::parse_json(dumped);
  if (!second.ok()) std::abort();
  if (!(*second.value == *first.value)) std::abort();
  if (second.value->dump() != dumped) std::abort();
  // Numbers convert without failing.
  if (first.value->is_number() && !first.value->to_double()) std::abort();
  return 0;
}
