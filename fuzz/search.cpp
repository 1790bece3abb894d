// Reads arbitrary bytes as a capability search query on the built-in
// package. The search must always answer with a JSON array (valid UTF-8,
// whatever the query) of hits with their six members in order.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "brellan/model.h"
#include "engine/ask/search.h"
#include "engine/base/json.h"
#include "fuzz/fixture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const ov::Package& package = brellan::get_model().package;
  const std::string_view query(reinterpret_cast<const char*>(data), size);
  const std::string text = ov::ask::capability_search(package, query, 20);
  const ov::JsonParse parsed = ov::parse_json(text);
  if (!parsed.ok() || !parsed.value->is_array()) std::abort();
  for (const ov::Json& hit : parsed.value->items())
    if (!fuzzing::has_members(hit, {"key", "name", "kind", "topic", "score", "snippet"})) std::abort();
  return 0;
}
