// Values against a reference computed once with 50 or more digits (mpmath):
// the reference rounded to the 12 significant digits an answer shows.
#pragma once

#include <charconv>
#include <string>
#include <string_view>
#include <system_error>

namespace brellan::testing_cases {

// x with 12 significant digits, as "d.ddddddddddde±XX".
inline std::string twelve_digits(double x) {
  char buf[40];
  auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific, 11);
  return std::string(buf, r.ptr);
}

// A reference given as decimal text (any number of digits), as the nearest
// double: a text below the double range reads as 0.
inline double reference(std::string_view text) {
  double x = 0.0;
  auto r = std::from_chars(text.data(), text.data() + text.size(), x);
  if (r.ec == std::errc::result_out_of_range) return 0.0;
  return x;
}

}  // namespace brellan::testing_cases
