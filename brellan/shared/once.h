// One-time initialisation that a failure does not poison: the first caller
// builds the record while later callers wait; an exception leaves the cell
// empty (and its lock released) so that the next caller tries again. Once
// built, the record is read without locking and never destroyed.
#pragma once

#include <atomic>
#include <mutex>

namespace brellan {

template <class T>
class OnceCell {
 public:
  constexpr OnceCell() = default;
  OnceCell(const OnceCell&) = delete;
  OnceCell& operator=(const OnceCell&) = delete;

  // The record, built by init() (returning a T) when no caller built it yet.
  template <class Init>
  const T& get_or_init(Init&& init) {
    if (const T* p = record_.load(std::memory_order_acquire)) return *p;
    std::lock_guard<std::mutex> lock(mutex_);
    if (const T* p = record_.load(std::memory_order_relaxed)) return *p;
    // Deliberately never deleted: threads may read it until the process ends.
    const T* p = new T(init());
    record_.store(p, std::memory_order_release);
    return *p;
  }

  // The record when built, else null.
  const T* peek() const { return record_.load(std::memory_order_acquire); }

 private:
  std::atomic<const T*> record_{nullptr};
  std::mutex mutex_;
};

}  // namespace brellan
