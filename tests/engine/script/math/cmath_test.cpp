/*
 * Runs cmath_call, which takes a function name and one script value, through three tables of
 * inputs. The first compares both parts of a complex result exactly, down to the sign of a zero;
 * the second allows a few units of rounding for the general kernels. The third compares text: show
 * turns a value or an error into one line, so refusals, booleans, angles and polar pairs fit a
 * single table. Rows pass integers and floats as well as complex numbers, since a real argument
 * has to be accepted too.
 */
#include "engine/script/cmath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>

#include "tests/engine/script/math/values.h"

namespace ov {
namespace {

using namespace mathtest;

constexpr double kPi = std::numbers::pi;

Value C(double re, double im) { return Value::from_complex(re, im); }

// Bitwise equality, so that the signs of zeros count.
void expect_pair(const PyResult& r, double re, double im, const char* what) {
  // A failed ASSERT leaves this helper alone, so the loop that calls it still goes on to the next
  // row.
  ASSERT_TRUE(r.ok()) << what << ": " << error_kind_name(r.error());
  ASSERT_TRUE(r.value().is_complex()) << what;
  double got_re = r.value().complex_re();
  double got_im = r.value().complex_im();
  // The == alone would accept -0.0 for 0.0, hence the signbit test beside it. A NaN equals
  // nothing, so a NaN part fails here.
  EXPECT_TRUE(got_re == re && std::signbit(got_re) == std::signbit(re)) << what << " re " << got_re << " vs " << re;
  EXPECT_TRUE(got_im == im && std::signbit(got_im) == std::signbit(im)) << what << " im " << got_im << " vs " << im;
}

TEST(CmathCall, ExactCases) {
  struct Case {
    const char* name;
    Value z;
    double re;
    double im;
  };
  // On a branch cut the sign of a zero imaginary part picks the side: sqrt of -1 gives 1j, but of
  // -1-0j gives -1j. In the large acos rows the magnitude wanted is log(2e308), and 2e308 is past
  // the largest double, so it is written as log(5e307) + log(4), with 1.3862943611198906 for
  // log(4).
  const Case cases[] = {
      {"sqrt", Value::from_int(-1), 0.0, 1.0},
      {"sqrt", C(-1, -0.0), 0.0, -1.0},
      {"sqrt", Value::from_int(0), 0.0, 0.0},
      {"sqrt", C(-0.0, -0.0), 0.0, -0.0},
      {"sqrt", C(4, 0), 2.0, 0.0},
      {"exp", C(0, kPi), -1.0, 1.2246467991473532e-16},
      {"exp", Value::from_int(0), 1.0, 0.0},
      {"log", Value::from_int(-1), 0.0, kPi},
      {"log", C(1e-310, 1e-310), -713.4548052378742, 0.7853981633974483},
      {"atanh", Value::from_int(2), 0.5493061443340549, 1.5707963267948966},
      {"acos", Value::from_int(2), 0.0, -1.3169578969248166},
      {"acos", C(-1e308, 0), kPi, -(std::log(5e307) + 1.3862943611198906)},
      {"acos", C(1e308, -0.0), 0.0, -(std::log(5e307) + 1.3862943611198906)},
      {"acos", C(1e308, -1.0), 1e-308, std::log(5e307) + 1.3862943611198906},
      {"tanh", C(800, 1), 1.0, 0.0},
  };
  for (const Case& c : cases) expect_pair(cmath_call(c.name, c.z), c.re, c.im, c.name);
}

TEST(CmathCall, KernelsAgainstReferenceValues) {
  struct Case {
    const char* name;
    double x, y;
    double re, im;
  };
  // Several rows sit where a direct formula breaks down. For cosh at 710.2, e^710.2 overflows
  // although half of it, about 1.4e308, still fits; atanh at 1+1e-160j lies next to its pole, and
  // the sqrt row has subnormal parts.
  const Case cases[] = {
      {"sin", 1, 1, 1.2984575814159773, 0.6349639147847361},
      {"cos", 1, 1, 0.8337300251311491, -0.9888977057628651},
      {"tan", 1, 2, 0.0338128260798967, 1.0147936161466335},
      {"asin", 0.3, 2, 0.13360214054359706, 1.4516490266745097},
      {"atan", 0.3, 2, 1.474902255801544, 0.5302493029870837},
      {"acosh", 0.3, 2, 1.4516490266745097, 1.4371941862512996},
      {"asinh", 1e308, 1, 709.889355822726, 1e-308},
      {"log10", 3, 4, 0.6989700043360187, 0.4027191962733731},
      {"cosh", 710.2, 1, 7.371364266682287e+307, 1.1480219650176113e+308},
      {"sqrt", 1e-320, 1e-320, 1.0986779977260263e-160, 4.5508732733903664e-161},
      {"atanh", 1, 1e-160, 184.55338102980363, 0.7853981633974483},
      {"atanh", 1e200, 1, 1e-200, 1.5707963267948966},
      {"log", 1e308, 1e308, 709.542782232446, 0.7853981633974483},
      {"sinh", -1, 0.5, -1.0313360742545512, 0.7397922644560138},
  };
  for (const Case& c : cases) {
    PyResult r = cmath_call(c.name, C(c.x, c.y));
    ASSERT_TRUE(r.ok()) << c.name;
    // EXPECT_DOUBLE_EQ accepts a difference of up to 4 units in the last place and does not tell
    // -0.0 from 0.0.
    EXPECT_DOUBLE_EQ(r.value().complex_re(), c.re) << c.name;
    EXPECT_DOUBLE_EQ(r.value().complex_im(), c.im) << c.name;
  }
}

TEST(CmathCall, Refusals) {
  struct Case {
    const char* name;
    Value z;
    const char* expect;
  };
  // The name in a message can differ from the one called: cos reports cmath.cosh and log10 reports
  // cmath.log. An unknown name is refused before its argument is looked at, so foo with a string
  // gives Unsupported, not Type. Unlike the kernels, phase and polar accept infinities and NaN,
  // but polar still overflows when the modulus does, as at 1.5e308+1.5e308j, whose modulus is
  // about 2.1e308.
  const Case cases[] = {
      {"cos", C(kInf, 0), "Unsupported(\"cmath.cosh of an infinite or nan argument\")"},
      {"exp", Value::from_float(kNaN), "Unsupported(\"cmath.exp of an infinite or nan argument\")"},
      {"log10", C(0, kInf), "Unsupported(\"cmath.log of an infinite or nan argument\")"},
      {"sqrt", C(-kInf, 0), "Unsupported(\"cmath.sqrt of an infinite or nan argument\")"},
      {"sin", C(kNaN, 0), "Unsupported(\"cmath.sinh of an infinite or nan argument\")"},
      {"tan", C(0, kNaN), "Unsupported(\"cmath.tanh of an infinite or nan argument\")"},
      {"asin", C(kInf, 0), "Unsupported(\"cmath.asinh of an infinite or nan argument\")"},
      {"atan", C(kInf, 0), "Unsupported(\"cmath.atanh of an infinite or nan argument\")"},
      {"acos", C(kInf, 0), "Unsupported(\"cmath.acos of an infinite or nan argument\")"},
      {"acosh", C(kInf, 0), "Unsupported(\"cmath.acosh of an infinite or nan argument\")"},
      {"log", Value::from_int(0), "Value(\"math domain error\")"},
      {"log10", C(-0.0, -0.0), "Value(\"math domain error\")"},
      {"atanh", Value::from_int(1), "Value(\"math domain error\")"},
      {"atanh", Value::from_int(-1), "Value(\"math domain error\")"},
      {"exp", Value::from_int(710), "Overflow"},
      {"cos", C(0, 720), "Overflow"},
      {"sinh", C(720, 1), "Overflow"},
      {"polar", C(1.5e308, 1.5e308), "Overflow"},
      {"foo", value_from_str("x"), "Unsupported(\"cmath.foo\")"},
      {"exp", value_from_str("x"), "Type(\"unsupported operand for exp\")"},
      {"phase", Value::from_int(-1), "3.141592653589793"},
      {"phase", C(-1, -0.0), "-3.141592653589793"},
      {"phase", C(kNaN, 1), "nan"},
      {"polar", C(0, 1), "(1.0, 1.5707963267948966)"},
      {"polar", C(kInf, kNaN), "(inf, nan)"},
      {"polar", C(kNaN, 1), "(nan, nan)"},
      {"isnan", C(1, kNaN), "True"},
      {"isnan", C(1, kInf), "False"},
      {"isfinite", C(kInf, 0), "False"},
      {"isfinite", Value::from_float(2.5), "True"},
  };
  for (const Case& c : cases) EXPECT_EQ(show(cmath_call(c.name, c.z)), c.expect) << c.name << " " << value_repr(c.z);
}

}  // namespace
}  // namespace ov
