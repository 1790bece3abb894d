// The process-wide cache of ask indexes: at most 64, keyed by the package's
// address and a fingerprint of its contents, the oldest dropped first. An
// index is built outside the lock, so two threads that miss at once may
// both build one; both entries are equivalent.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/ask/index.h"

namespace ov {
struct Package;
}

namespace ov::ask {

inline constexpr std::size_t kAskCacheEntries = 64;

// SipHash-1-3 (keys 0) over the model, the version, the number of forms,
// the relation keys and each procedure's key, name, number of templates and
// number of inputs.
std::uint64_t package_fingerprint(const Package& package);

// The shared index of the package, built on the first call for its address
// and fingerprint. The package must outlive the process's use of the cache
// (the built-in package lives until the process ends). Never fails.
std::shared_ptr<const AskIndex> ask_index_for(const Package& package);

// How many indexes the cache has built in this process.
int ask_index_builds();

}  // namespace ov::ask
