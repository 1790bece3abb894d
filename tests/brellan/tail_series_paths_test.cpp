// The tail series of the blackbody band fraction takes its steps in doubles
// where that gives what the script's steps give: over thousands of random
// arguments across the accepted range, and under work limits that stop it
// anywhere, both ways end with the same value to the bit, the same error
// and the same charges.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>

#include "brellan/statistical/radiation.h"
#include "engine/script/value.h"
#include "engine/script/worklimit.h"

namespace {

struct Run {
  bool ok;
  std::uint64_t bits;  // the Float's bits, or 0
  std::string error;
  std::uint64_t work;
};

Run tail(double x, bool in_script, std::uint64_t budget = ov::WORK_UNLIMITED) {
  brellan::set_tail_series_in_script(in_script);
  const std::uint64_t before = ov::WORK_COUNT;
  ov::PyResult r = ov::Value::none();
  {
    ov::WorkBudget limit(budget);
    r = brellan::planck_tail_integral(ov::Value::from_float(x));
  }
  const std::uint64_t work = ov::WORK_COUNT - before;
  brellan::set_tail_series_in_script(false);
  if (!r.ok()) return {false, 0, r.error().message, work};
  return {true, std::bit_cast<std::uint64_t>(r.value().as_float()), "", work};
}

void expect_same(const Run& quick, const Run& script, const std::string& what) {
  EXPECT_EQ(quick.ok, script.ok) << what;
  EXPECT_EQ(quick.bits, script.bits) << what;
  EXPECT_EQ(quick.error, script.error) << what;
  EXPECT_EQ(quick.work, script.work) << what;
}

TEST(TailSeriesPaths, DoublesAndScriptStepsAgreeToTheBit) {
  std::mt19937_64 random(60);
  // x = h c / (lambda k T) from 1, where the exponential series starts, to
  // far past the point where e^-x is 0.
  std::uniform_real_distribution<double> exponent(0.0, 3.2);
  for (int i = 0; i < 3000; ++i) {
    const double x = std::pow(10.0, exponent(random));
    expect_same(tail(x, false), tail(x, true), "x = " + std::to_string(x));
  }
  for (double x : {1.0, std::nextafter(1.0, 2.0), 2.5, 36.0, 745.0, 746.0, 1e5, 1e300})
    expect_same(tail(x, false), tail(x, true), "x = " + std::to_string(x));
}

TEST(TailSeriesPaths, AWorkLimitStopsBothAtTheSameStep) {
  std::mt19937_64 random(54);
  std::uniform_real_distribution<double> exponent(0.0, 2.0);
  for (int i = 0; i < 40; ++i) {
    const double x = std::pow(10.0, exponent(random));
    const std::uint64_t work = tail(x, true).work;
    std::uniform_int_distribution<std::uint64_t> budget(0, work);
    for (int j = 0; j < 25; ++j) {
      const std::uint64_t b = budget(random);
      expect_same(tail(x, false, b), tail(x, true, b), "x = " + std::to_string(x) + ", budget " + std::to_string(b));
    }
  }
}

}  // namespace
