// The re module's engine messages and errors.
#include "engine/script/re_engine.h"

#include <utility>

namespace ov::re_detail {

// Turns engine error codes and module failures into text; a code the engine reports no text for
// still yields a message with its number.
std::string engine_message(int code) {
  PCRE2_UCHAR buf[256];
  // The size counts code units, which are single bytes at width 8.
  int n = pcre2_get_error_message(code, buf, sizeof buf);
  if (n < 0) return "regular expression engine error " + std::to_string(code);
  return std::string(reinterpret_cast<const char*>(buf), static_cast<std::size_t>(n));
}

PyError re_error(std::string_view what) {
  std::string m = "re.error: ";
  m += what;
  return err_other(std::move(m));
}

bool is_ascii_digits(std::string_view s) {
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace ov::re_detail
