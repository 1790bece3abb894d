// The first use of the model in a fresh process: threads that ask at the
// same moment share one read of the package.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "brellan/model.h"

TEST(ModelFirstUse, ConcurrentCallersShareOneRead) {
  ASSERT_EQ(brellan::package_reads(), 0);
  std::vector<const brellan::Model*> got(16);
  std::vector<std::thread> threads;
  for (int i = 0; i < 16; ++i) threads.emplace_back([&got, i] { got[i] = &brellan::get_model(); });
  for (auto& t : threads) t.join();
  for (const auto* m : got) EXPECT_EQ(m, got[0]);
  EXPECT_EQ(brellan::package_reads(), 1);
  EXPECT_EQ(got[0]->package.procedures.size(), 75u);  // every capability of the model
}
