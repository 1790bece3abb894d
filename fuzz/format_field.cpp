// Reads arbitrary bytes as a format field and formats an integer, a big
// integer and a double with it. Each either gives a text or fails with a
// runtime error; nothing else happens.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/base/unicode.h"
#include "engine/script/format.h"
#include "engine/script/value.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view field(reinterpret_cast<const char*>(data), size);
  if (!ov::uni::valid_utf8(field)) return 0;
  ov::parse_format_spec(field);
  for (const ov::Value& v : {ov::Value::from_int(-1234567), ov::Value::from_float(-0.0),
                             ov::Value::from_float(6.02214076e23), ov::Value::from_float(NAN),
                             ov::bigint_to_value(mpz_class("-123456789012345678901234567890")),
                             ov::value_from_str("t\u00e9xt"), ov::Value::from_bool(true)}) {
    ov::PyResult r = ov::format_value(v, field);
    if (r.ok() && !r->is_str()) std::abort();
  }
  return 0;
}
