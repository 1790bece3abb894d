// Reads arbitrary bytes as a Python pattern (before the first NUL byte) and a
// short text to search (after it); the first byte picks the flags. Compiling
// and searching either succeed or fail with a re.error or Unsupported, within
// the engine's limits.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/base/unicode.h"
#include "engine/script/re.h"

namespace {

bool expected_error(const ov::PyError& e) {
  if (e.kind == ov::PyErrorKind::Unsupported) return true;
  return e.kind == ov::PyErrorKind::Other && e.message.rfind("re.error: ", 0) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const std::int64_t kFlags[] = {0, ov::kReIgnoreCase, ov::kReMultiline, ov::kReDotAll, ov::kReVerbose,
                                        ov::kReIgnoreCase | ov::kReMultiline | ov::kReDotAll | ov::kReVerbose};
  const std::int64_t flags = kFlags[data[0] % 6];
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::size_t nul = rest.find('\0');
  const std::string_view pattern = rest.substr(0, nul);
  std::string_view subject = nul == std::string_view::npos ? std::string_view() : rest.substr(nul + 1);
  if (subject.size() > 64) subject = subject.substr(0, 64);
  // Script texts are whole UTF-8.
  if (!ov::uni::valid_utf8(pattern) || !ov::uni::valid_utf8(subject)) return 0;
  auto compiled = ov::re_compile(pattern, flags);
  if (!compiled) {
    if (!expected_error(compiled.error())) std::abort();
    return 0;
  }
  for (std::string_view method : {"search", "match", "fullmatch"}) {
    ov::PyResult m = ov::re_match(**compiled, method, ov::value_from_str(subject), 0);
    if (!m && !expected_error(m.error())) std::abort();
  }
  ov::PyResult all = ov::re_findall(**compiled, ov::value_from_str(subject), 0);
  if (!all && !expected_error(all.error())) std::abort();
  return 0;
}
