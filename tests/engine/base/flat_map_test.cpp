/*
 * Tests a name-keyed map that iterates in the order names were first inserted. The tests cover
 * insertion of new and repeated names, lookup by exact name, and the handing of one map's storage
 * to another.
 */
#include "engine/base/flat_map.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ov {
namespace {

// Copying through the iterators keeps their order, so comparing the vectors checks order as well
// as content.
std::vector<std::pair<std::string, int>> entries(const FlatNameMap<int>& m) { return {m.begin(), m.end()}; }

TEST(FlatNameMap, KeepsTheOrderOfFirstInsertion) {
  FlatNameMap<int> m;
  EXPECT_TRUE(m.insert_or_assign("b", 1).second);
  EXPECT_TRUE(m.emplace(std::string("a"), 2).second);
  EXPECT_TRUE(m.insert_or_assign(std::string_view("c"), 3).second);
  // A name given again keeps its place: assigned by insert_or_assign, left alone by emplace.
  EXPECT_FALSE(m.insert_or_assign("b", 4).second);
  EXPECT_FALSE(m.emplace("a", 5).second);
  EXPECT_EQ(entries(m), (std::vector<std::pair<std::string, int>>{{"b", 4}, {"a", 2}, {"c", 3}}));
  EXPECT_EQ(m.size(), 3u);
}

TEST(FlatNameMap, FindsByExactName) {
  FlatNameMap<int> m;
  m.emplace("v", 1);
  m.emplace("v0", 2);
  const FlatNameMap<int>& c = m;
  EXPECT_EQ(c.find(std::string_view("v0"))->second, 2);
  EXPECT_EQ(m.find("v")->second, 1);
  // The absent names probe near misses: empty, other case, and one character longer than a stored
  // name.
  for (const char* absent : {"", "V", "v00", "w"}) {
    EXPECT_EQ(c.find(absent), c.end()) << absent;
    EXPECT_FALSE(c.contains(absent)) << absent;
  }
  EXPECT_EQ(c.at("v0"), 2);
  EXPECT_THROW(c.at("x"), std::out_of_range);
  m.find("v")->second = 7;
  EXPECT_EQ(c.at("v"), 7);
}

// A map made of another's entries starts empty, with their storage.
TEST(FlatNameMap, ServesAgainFromTakenEntries) {
  FlatNameMap<int> first;
  first.emplace("a", 1);
  first.emplace("b", 2);
  std::vector<std::pair<std::string, int>> taken = first.take_entries();
  EXPECT_TRUE(first.empty());
  // The capacity is read before the move. One entry fits into the room left by two, so an equal
  // capacity at the end shows that the storage was carried along.
  const std::size_t room = taken.capacity();
  FlatNameMap<int> second(std::move(taken));
  EXPECT_TRUE(second.empty());
  EXPECT_FALSE(second.contains("a"));
  second.emplace("c", 3);
  EXPECT_EQ(entries(second), (std::vector<std::pair<std::string, int>>{{"c", 3}}));
  EXPECT_EQ(second.take_entries().capacity(), room);
}

}  // namespace
}  // namespace ov
