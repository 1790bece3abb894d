#include "engine/value/rc.h"

namespace ov::box_blocks {

thread_local constinit Shelf t_shelves[kClasses] = {};
thread_local constinit State t_state = State::Unused;

namespace {

// Gives the kept blocks back when its thread ends. Payloads released after
// that (by thread-local objects destroyed later) go straight to the heap.
struct ShelfCloser {
  ~ShelfCloser() {
    release_all();
    t_state = State::Closed;
  }
};

}  // namespace

void release_all() noexcept {
  for (Shelf& shelf : t_shelves) {
    while (void* p = shelf.head) {
      shelf.head = *static_cast<void**>(p);
      ::operator delete(p);
    }
    shelf.count = 0;
  }
}

void keep_first(void* p, std::size_t n) noexcept {
  thread_local ShelfCloser closer;  // constructed here, so destroyed at thread end
  (void)closer;
  t_state = State::Open;
  give(p, n);
}

}  // namespace ov::box_blocks
