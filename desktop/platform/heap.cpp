/*
 * Sets glibc's malloc thresholds and arena limit and trims its heap; setting either threshold also
 * stops glibc adjusting them by itself.
 */
#include "desktop/platform/heap.h"

#include <malloc.h>

namespace tamsel {

void keep_figure_buffers_in_heap() {
  constexpr int kLargestHeapBlock = 8 << 20;
  constexpr int kFreeKeptAtTop = 32 << 20;
  mallopt(M_MMAP_THRESHOLD, kLargestHeapBlock);
  mallopt(M_TRIM_THRESHOLD, kFreeKeptAtTop);
}

void give_back_free_memory() { malloc_trim(0); }

void share_one_heap_between_threads() { mallopt(M_ARENA_MAX, 1); }

}  // namespace tamsel
