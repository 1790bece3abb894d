// Complex values among an answer's outputs, their display text, and the
// order in which a sweep visits its samples.
#pragma once

#include <complex>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/json.h"

namespace ov::fig {

// A JSON number (imaginary part 0) or an object whose "re" and "im" members
// are JSON numbers; both parts finite. None for anything else.
std::optional<std::complex<double>> read_complex(const Json& value);

// "1 - 2i" with 4 significant digits; the real part alone when the imaginary
// part is zero of either sign.
std::string complex_text(double re, double im);
inline std::string complex_text(std::complex<double> z) { return complex_text(z.real(), z.imag()); }

// The ends first, then the midpoints of ever finer intervals: 0, n-1, then
// breadth-first bisection. Every index below n appears exactly once.
std::vector<std::size_t> bisection_order(std::size_t n);

}  // namespace ov::fig
