// Whether a text holds a part, and how many times: the checks on the bodies,
// captions and titles the figures draw.
#pragma once

#include <cstddef>
#include <string>

namespace ov::fig::testing {

inline bool has(const std::string& s, const std::string& what) { return s.find(what) != std::string::npos; }

inline std::size_t count(const std::string& s, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + 1)) ++n;
  return n;
}

}  // namespace ov::fig::testing
