// The thread's kept payload blocks: reuse within a size class, the bound per
// class, and threads that end with blocks kept.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "engine/script/value.h"

using namespace ov;

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kKeepsBlocks = false;  // every payload is its own heap block there
#else
constexpr bool kKeepsBlocks = true;
#endif

}  // namespace

TEST(BoxBlocks, AReleasedBlockServesTheNextPayloadOfItsSizeClassOnly) {
  if (!kKeepsBlocks) GTEST_SKIP() << "blocks are not kept under the address sanitizer";
  void* p16 = box_blocks::take(16);
  box_blocks::give(p16, 16);
  void* p17 = box_blocks::take(17);  // the next class up
  EXPECT_NE(p17, p16);
  EXPECT_EQ(box_blocks::take(1), p16);  // 1..16 bytes share a class
  box_blocks::give(p16, 1);
  box_blocks::give(p17, 32);  // 17..32 bytes share the next
  EXPECT_EQ(box_blocks::take(32), p17);
  box_blocks::give(p17, 17);

  // A payload's block is taken again by the next payload of its class,
  // whatever its kind (a Str's 48 bytes and a List's 40 share a class).
  std::vector<Value> items = {Value::from_int(7), value_from_str("kept")};
  const RcBox* str_box;
  {
    Value s = value_from_str("released");
    str_box = s.payload();
  }
  Value list = list_from_vec(std::move(items));
  EXPECT_EQ(list.payload(), str_box);
  ASSERT_EQ(list.list_items().size(), 2u);
  EXPECT_EQ(list.list_items()[1].as_str(), "kept");
}

TEST(BoxBlocks, AThreadKeepsAtMostItsBoundPerClassAndEndsCleanly) {
  if (!kKeepsBlocks) GTEST_SKIP() << "blocks are not kept under the address sanitizer";
  std::uint32_t kept_strs = 0, kept_tiny = 0;
  std::thread worker([&] {
    std::vector<Value> many;
    for (std::uint32_t i = 0; i < 3 * box_blocks::kKeep; ++i) many.push_back(value_from_str("x"));
    many.clear();
    kept_strs = box_blocks::t_shelves[box_blocks::class_of(sizeof(StrBox))].count;
    kept_tiny = box_blocks::t_shelves[0].count;
    // Made again from the kept blocks, then kept again when the thread ends.
    for (std::uint32_t i = 0; i < box_blocks::kKeep; ++i) many.push_back(value_from_str("y"));
    EXPECT_EQ(many.back().as_str(), "y");
  });
  worker.join();
  EXPECT_EQ(kept_strs, box_blocks::kKeep);
  EXPECT_EQ(kept_tiny, 0u);
}
