// Numbers of every kind as doubles and as counts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/mp/numbers.h"

namespace ov {
namespace {

TEST(ValuesToOrders, OrdersSaturate) {
  // 2.7 is cut to 2, negative and NaN items become 0, and 1e30 stops at 2^64 - 1.
  std::vector<Value> items = {Value::from_float(2.7), Value::from_int(-1), Value::from_float(1e30),
                              Value::from_float(NAN)};
  EXPECT_EQ(*values_to_orders_next(items), (std::vector<std::uint64_t>{2, 0, 18446744073709551615u, 0}));
  // One item that is no number fails the whole conversion, although the item before it is valid.
  std::vector<Value> bad = {Value::from_int(1), value_from_str("a")};
  PyResultOf<std::vector<std::uint64_t>> r = values_to_orders_next(bad);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), err_type("a number is required"));
}

}  // namespace
}  // namespace ov
