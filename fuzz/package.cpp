// Reads arbitrary bytes as a model package. The reader either gives a package
// or a message; it never stops the process.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/core/pack.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const ov::Fallible<ov::Package> p = ov::read_package(text);
  if (!p.ok() && p.error().empty()) std::abort();
  return 0;
}
