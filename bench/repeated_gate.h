// A gate list of one gate written n times, as the benchmarks of long lists
// send it.
#pragma once

#include <string>
#include <string_view>

namespace bench {

// `gate` n times, each followed by a blank.
inline std::string repeated(std::string_view gate, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) {
    out += gate;
    out += ' ';
  }
  return out;
}

}  // namespace bench
