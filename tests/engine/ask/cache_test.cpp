/*
 * Checks the incremental SipHash and the process-wide cache that hands out a shared index for a
 * package. The hash is compared with known vectors, then with the same input split differently.
 * The cache tests share one cache and one build counter, so they compare counter differences, and
 * each takes its package from a pool that is never freed. Pointer equality tells a cache hit from
 * a new build, which is sound only while the older index is kept alive.
 */
#include "engine/ask/cache.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "engine/ask/siphash.h"
#include "engine/core/pack.h"
#include "tests/engine/ask/package_fixture.h"

namespace ov::ask {
namespace {

// The published SipHash-2-4 vectors: key 00 01 .. 0f, message 00 01 .. n-1.
TEST(SipHash, PublishedVectorsWithTwoAndFourRounds) {
  // Entry n belongs to the message of n bytes, so the 17 entries run from the empty message
  // through whole 8-byte words at 8 and 16, with the partial tails between them.
  const std::uint64_t expected[] = {
      0x726fdb47dd0e0e31, 0x74f839c593dc67fd, 0x0d6c8009d9a94f5a, 0x85676696d7fb7e2d, 0xcf2794e0277187b7,
      0x18765564cd99a68d, 0xcbc9466e58fee3ce, 0xab0200f58b01d137, 0x93f5f5799a932462, 0x9e0082df0ba9e4b0,
      0x7a5dbbc594ddb9f3, 0xf4b32f46226bada7, 0x751e8fbc860ee5fb, 0x14ea5627c0843d90, 0xf723ca908e7af2ee,
      0xa129ca6149be45e5, 0x3f2acc7f57c29bdb};
  std::string message;
  for (std::size_t n = 0; n < std::size(expected); ++n) {
    // The key bytes 00 to 0f enter as two little-endian words, so the first eight bytes read
    // 0x0706050403020100.
    SipHasher whole(2, 4, 0x0706050403020100ULL, 0x0f0e0d0c0b0a0908ULL);
    whole.write(message);
    EXPECT_EQ(whole.finish(), expected[n]) << n;
    // The same bytes written in pieces give the same result.
    SipHasher pieces(2, 4, 0x0706050403020100ULL, 0x0f0e0d0c0b0a0908ULL);
    for (char ch : message) pieces.write(std::string_view(&ch, 1));
    EXPECT_EQ(pieces.finish(), expected[n]) << n;
    // Appended after both checks, so pass n hashes exactly n bytes.
    message += static_cast<char>(n);
  }
}

TEST(SipHash, TextsAndCountsAreFramed) {
  auto texts = [](std::string_view a, std::string_view b) {
    SipHasher h(1, 3, 0, 0);
    h.write_text(a);
    h.write_text(b);
    return h.finish();
  };
  // Without framing both pairs would feed the same bytes, abc.
  EXPECT_NE(texts("ab", "c"), texts("a", "bc"));
  SipHasher count(1, 3, 0, 0), bytes(1, 3, 0, 0);
  count.write_count(0x0102);
  // 0x0102 goes in as eight bytes, low byte first. The length 8 is explicit because the literal
  // contains NUL bytes.
  bytes.write(std::string_view("\x02\x01\0\0\0\0\0\0", 8));
  EXPECT_EQ(count.finish(), bytes.finish());
}

Package base_package() {
  Package p;
  p.model = "fixture";
  p.version = "1.0";
  p.procedures = {fixture::procedure("kinetic_energy", "Kinetic energy", "mechanics", "half m v squared",
                                     {fixture::input("m", "mass"), fixture::input("v", "speed")})};
  p.procedures[0].templates = {"Kinetic energy of {m}"};
  p.relations = {fixture::relation("momentum", "Momentum", "mechanics")};
  p.forms = {Json::string("form")};
  return p;
}

// Packages that go through the cache live until the process ends, so that
// no later package takes their address.
Package& live_package(Package value) {
  // A deque leaves its elements in place when it grows at the end, so references returned earlier
  // stay valid.
  static auto* const kept = new std::deque<Package>;
  return kept->emplace_back(std::move(value));
}

TEST(AskIndexCache, ConsecutiveCallsShareOneIndex) {
  const Package& p = live_package(base_package());
  const int before = ask_index_builds();
  const auto first = ask_index_for(p);
  const auto second = ask_index_for(p);
  EXPECT_EQ(first.get(), second.get());
  EXPECT_EQ(ask_index_builds(), before + 1);
  EXPECT_EQ(first->capabilities.size(), 2u);
}

TEST(AskIndexCache, OldestEntryIsEvicted) {
  Package& p = live_package(base_package());
  // Edits the version in place: the address stays the same and the version alone separates the
  // entries.
  auto with_version = [&](int v) {
    p.version = "v" + std::to_string(v);
    return ask_index_for(p);
  };
  // 64 new entries push out whatever other tests left in the cache.
  std::vector<std::shared_ptr<const AskIndex>> held;
  for (int v = 0; v < 64; ++v) held.push_back(with_version(v));
  const std::shared_ptr<const AskIndex> first = held[0];
  const AskIndex* second = held[1].get();
  held.clear();  // only `first` is still held outside the cache
  int builds = ask_index_builds();
  // Hits do not renew an entry. v0 and v1 are read here, yet they are still the next two to be
  // evicted.
  EXPECT_EQ(with_version(0).get(), first.get());
  EXPECT_EQ(with_version(1).get(), second);
  EXPECT_EQ(ask_index_builds(), builds);

  with_version(64);  // evicts v0
  const auto again = with_version(0);  // builds anew and evicts v1
  // `first` keeps the old index alive, so its address cannot be reused and the inequality proves a
  // rebuild.
  EXPECT_NE(again.get(), first.get());
  EXPECT_EQ(ask_index_builds(), builds + 2);
  EXPECT_EQ(with_version(2)->capabilities.size(), 2u);
  EXPECT_EQ(ask_index_builds(), builds + 2);
  // v1 went when v0 came back, so this is the third miss since `builds` was read: v64, v0, v1.
  with_version(1);
  EXPECT_EQ(ask_index_builds(), builds + 3);
  // The holder of the evicted index still reads it.
  ASSERT_EQ(first->capabilities.size(), 2u);
  EXPECT_EQ(first->capabilities[1].key, "kinetic_energy");
  EXPECT_EQ(first->name_words[1].words, (std::vector<std::string>{"energy", "kinetic"}));
}

struct Change {
  const char* what;
  std::function<void(Package&)> apply;
  // True when the edit must lead to a different index object.
  bool new_index;
};

TEST(AskIndexCache, FingerprintCoversItsFieldsOnly) {
  Package& p = live_package(base_package());
  const std::vector<Change> changes = {
      {"model", [](Package& q) { q.model = "other"; }, true},
      {"version", [](Package& q) { q.version = "2.0"; }, true},
      {"forms count", [](Package& q) { q.forms.push_back(Json::null()); }, true},
      {"relation key", [](Package& q) { q.relations[0].key = "momentum2"; }, true},
      {"procedure key", [](Package& q) { q.procedures[0].key = "ke"; }, true},
      {"procedure name", [](Package& q) { q.procedures[0].name = "Energy of motion"; }, true},
      {"templates count", [](Package& q) { q.procedures[0].templates.push_back("More"); }, true},
      {"inputs count", [](Package& q) { q.procedures[0].inputs.pop_back(); }, true},
      {"kind", [](Package& q) { q.kinds.emplace("mass", Kind{}); }, false},
      {"label", [](Package& q) { q.labels.emplace("speed", Label{"speed", "plain"}); }, false},
      {"terms", [](Package& q) { q.terms = Json::string("terms"); }, false},
      {"form contents", [](Package& q) { q.forms[0] = Json::string("another form"); }, false},
      {"method", [](Package& q) { q.procedures[0].method = "another method"; }, false},
      {"distribution", [](Package& q) { q.distribution = "elsewhere"; }, false},
  };
  for (const Change& change : changes) {
    p = base_package();
    // `before` is held across the second lookup, so a new index cannot land on the old address.
    const auto before = ask_index_for(p);
    change.apply(p);
    const auto after = ask_index_for(p);
    EXPECT_EQ(after.get() != before.get(), change.new_index) << change.what;
  }
}

TEST(AskIndexCache, ThreadsMissingAtOnceEachGetACompleteIndex) {
  const Package& p = live_package(base_package());
  constexpr int kThreads = 8;
  std::vector<std::shared_ptr<const AskIndex>> got(kThreads);
  std::latch start(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i)
    threads.emplace_back([&, i] {
      start.arrive_and_wait();
      // Each thread writes its own element of a vector sized beforehand, so no lock is needed.
      got[i] = ask_index_for(p);
    });
  for (std::thread& t : threads) t.join();
  for (const auto& index : got) {
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(index->capabilities.size(), 2u);
    // Threads that miss together may each build an index, so contents are compared here, not
    // pointers.
    EXPECT_EQ(index->vocabulary, got[0]->vocabulary);
  }
  std::vector<const AskIndex*> later(kThreads);
  threads.clear();
  for (int i = 0; i < kThreads; ++i) threads.emplace_back([&, i] { later[i] = ask_index_for(p).get(); });
  for (std::thread& t : threads) t.join();
  for (const AskIndex* index : later) EXPECT_EQ(index, later[0]);
  // The index that settled in the cache must be one of those handed out in the first round.
  EXPECT_NE(std::find_if(got.begin(), got.end(), [&](const auto& g) { return g.get() == later[0]; }), got.end());
}

}  // namespace
}  // namespace ov::ask
