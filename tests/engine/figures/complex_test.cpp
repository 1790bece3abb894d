/*
 * Checks three helpers against expected results: reading a complex number out of JSON, writing one
 * as text, and ordering indices by repeated halving. The cases share no state. A JSON value that
 * does not qualify must give nullopt rather than a partly filled number.
 */
#include "engine/figures/complex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

namespace ov::fig {
namespace {

// Dereferences the parse result unchecked, so the text has to be valid JSON.
Json parsed(std::string_view text) { return *parse_json(text).value; }

TEST(ReadComplex, NumbersAndReImObjects) {
  using C = std::complex<double>;
  const struct {
    const char* json;
    std::optional<C> out;
  } cases[] = {
      {"2.5", C(2.5, 0)},
      {"-0", C(-0.0, 0)},
      {"1e400", std::nullopt},
      {R"({"re": 1, "im": 2, "abs": 2.236})", C(1, 2)},
      {R"({"im": 2, "re": 1})", C(1, 2)},
      {R"({"re": 1})", std::nullopt},
      {R"({"re": "1", "im": 0})", std::nullopt},
      {R"({"re": null, "im": 0})", std::nullopt},
      {R"({"re": 1, "im": -1e999})", std::nullopt},
      {"[1, 2]", std::nullopt},
      {"true", std::nullopt},
      {"\"1+2i\"", std::nullopt},
      {"null", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(read_complex(parsed(c.json)), c.out) << c.json;
}

TEST(ComplexText, RealAloneWhenImaginaryIsZero) {
  EXPECT_EQ(complex_text(3, 0), "3");
  EXPECT_EQ(complex_text(-2, -0.0), "-2");
  EXPECT_EQ(complex_text(1, -2), "1 - 2i");
  EXPECT_EQ(complex_text(0.5, 3), "0.5 + 3i");
  EXPECT_EQ(complex_text(0, 1), "0 + 1i");
  EXPECT_EQ(complex_text({1.23456, -0.5}), "1.235 - 0.5i");
}

TEST(BisectionOrder, EndsFirstThenMidpoints) {
  using V = std::vector<std::size_t>;
  EXPECT_EQ(bisection_order(0), V{});
  EXPECT_EQ(bisection_order(1), (V{0}));
  EXPECT_EQ(bisection_order(2), (V{0, 1}));
  EXPECT_EQ(bisection_order(5), (V{0, 4, 2, 1, 3}));
  EXPECT_EQ(bisection_order(9), (V{0, 8, 4, 2, 6, 1, 3, 5, 7}));
  // Midpoints round down and go level by level: 0 and 11 give 5, then come 2 and 8, then 1, 3, 6,
  // 9, and last 4, 7, 10.
  EXPECT_EQ(bisection_order(12), (V{0, 11, 5, 2, 8, 1, 3, 6, 9, 4, 7, 10}));
  for (std::size_t n = 1; n <= 70; ++n) {
    V order = bisection_order(n);
    ASSERT_EQ(order.size(), n);
    if (n > 1) {
      EXPECT_EQ(order[1], n - 1);
    }
    // Sorted, the order must equal 0 to n - 1, which proves that no index is missing or repeated.
    std::sort(order.begin(), order.end());
    V all(n);
    std::iota(all.begin(), all.end(), std::size_t{0});
    EXPECT_EQ(order, all) << n;
  }
}

}  // namespace
}  // namespace ov::fig
