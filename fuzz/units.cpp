// Reads arbitrary bytes as a unit expression. A unit that reads has a finite,
// non-zero factor and a finite offset; a failure is one of the reader's six
// messages.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/base/unicode.h"
#include "engine/core/units.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (!ov::uni::valid_utf8(text)) return 0;  // unit texts come from JSON strings
  const ov::Fallible<ov::Unit> u = ov::read_unit(text);
  if (u.ok()) {
    if (!std::isfinite(u->factor) || u->factor == 0 || !std::isfinite(u->offset)) std::abort();
    return 0;
  }
  const std::string& e = u.error();
  const std::string given(text);
  if (e == "empty or oversized unit" || e == "unbalanced parenthesis" ||
      e == "an offset unit cannot be combined with another unit" ||
      e == "an offset unit cannot be raised to a power" || e == "not a unit: " + given ||
      e.rfind("unknown unit: ", 0) == 0)
    return 0;
  std::abort();
}
