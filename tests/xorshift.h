// The generator of the tests that compare a route with another on random
// inputs: Marsaglia's xorshift64, deterministic from its starting state, so a failing
// case comes back on every run.
#pragma once

#include <cstdint>

namespace ov::testing_random {

struct Xorshift64 {
  std::uint64_t state;
  std::uint64_t operator()() {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  }
};

}  // namespace ov::testing_random
