// A number as captions and explanations show it: C's "%g" at a few
// significant digits, except where those digits would read as a landmark the
// number is not: 0, 1 (or -1) for a number of no dimension, and the speed of
// light for a speed. A speed of "0.9999999 c" shown as "1 c", or 299792368
// m/s as "2.99792e+08 m/s", would be the speed of light, a beta of 0.9999999
// shown as 1 the one value a body never reaches, and "1e-400 m/s", whose
// double is 0, would be no speed at all. An answer's number is then shown
// with as many digits as tell it apart ("0.9999999", "1e-400"), read from its
// decimal text rather than from its double; an entered number is echoed as
// it was typed. Pure functions of their arguments.
#pragma once

#include <string>
#include <string_view>

namespace ov::fig {

// A plain decimal text ("0.9999999", "-2.5e-400") in `unit` (empty or "1"
// for a number of no dimension) shown with `digits` significant digits as
// format_number shows its double, or with as many more as tell it from the
// landmark those digits would read as. A text that is not a plain decimal comes back as it is; one
// beyond the doubles ("1e999") shows as format_number shows its infinity.
std::string shown_decimal(std::string_view decimal, unsigned digits, std::string_view unit = {});

// The same for a double.
std::string shown_number(double x, unsigned digits, std::string_view unit = {});

// An entered number's decimal text as the request wrote it: as shown_decimal
// shows it where `digits` digits do not read as a landmark it is not, else
// whole as typed ("0.999999991", not 1).
std::string echoed_decimal(std::string_view decimal, unsigned digits, std::string_view unit = {});

}  // namespace ov::fig
