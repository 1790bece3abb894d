/*
 * Keeps built indexes in one mutex-guarded list so that questions about an unchanged package share
 * a single index. A request fingerprints the package, searches the list, and on a miss builds and
 * then takes the lock a second time to store the result. Callers hold shared ownership, so
 * dropping an entry never frees an index still in use.
 */
#include "engine/ask/cache.h"

#include <atomic>
#include <mutex>
#include <vector>

#include "engine/ask/siphash.h"
#include "engine/core/pack.h"

namespace ov::ask {
namespace {

struct Entry {
  const Package* package = nullptr;
  std::uint64_t fingerprint = 0;
  std::shared_ptr<const AskIndex> index;
};

struct Cache {
  std::mutex mutex;
  std::vector<Entry> entries;  // oldest first
};

// Never destroyed: a detached thread may still use it while the process ends.
Cache& cache() {
  static Cache* const instance = new Cache;
  return *instance;
}

std::atomic<int> builds{0};

std::shared_ptr<const AskIndex> lookup(const Package* package, std::uint64_t fingerprint) {
  Cache& c = cache();
  const std::lock_guard lock(c.mutex);
  for (const Entry& e : c.entries)
    if (e.package == package && e.fingerprint == fingerprint) return e.index;
  return nullptr;
}

void store(Entry entry) {
  Cache& c = cache();
  const std::lock_guard lock(c.mutex);
  // A hit does not move its entry, so the front is the one stored first, not the least recently
  // used. Erasing before the push holds the list at its limit.
  if (c.entries.size() >= kAskCacheEntries) c.entries.erase(c.entries.begin());
  c.entries.push_back(std::move(entry));
}

}  // namespace

std::uint64_t package_fingerprint(const Package& package) {
  SipHasher h(1, 3, 0, 0);
  h.write_text(package.model);
  h.write_text(package.version);
  h.write_count(package.forms.size());
  for (const Relation& r : package.relations) h.write_text(r.key);
  for (const Procedure& p : package.procedures) {
    h.write_text(p.key);
    h.write_text(p.name);
    h.write_count(p.templates.size());
    h.write_count(p.inputs.size());
  }
  return h.finish();
}

std::shared_ptr<const AskIndex> ask_index_for(const Package& package) {
  const std::uint64_t fingerprint = package_fingerprint(package);
  if (auto hit = lookup(&package, fingerprint)) return hit;
  auto index = std::make_shared<const AskIndex>(build_ask_index(package));
  // Relaxed order is enough: the counter only counts and publishes no other data.
  builds.fetch_add(1, std::memory_order_relaxed);
  store(Entry{&package, fingerprint, index});
  return index;
}

int ask_index_builds() { return builds.load(std::memory_order_relaxed); }

}  // namespace ov::ask
