// Figure buffers reuse touched pages once the heap keeps them.
#include "desktop/platform/heap.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <vector>

namespace {

// Page faults of this thread while the pixels of three figures (about 3 MB
// each at the window's scale) are made, zeroed and freed together.
long faults_of_three_figures() {
  rusage before{};
  rusage after{};
  getrusage(RUSAGE_THREAD, &before);
  {
    std::vector<std::vector<unsigned char>> figures;
    for (int i = 0; i < 3; ++i) figures.emplace_back(std::size_t{3} << 20);
    volatile unsigned char sink = figures.back()[12345];
    (void)sink;
  }
  getrusage(RUSAGE_THREAD, &after);
  return after.ru_minflt - before.ru_minflt;
}

TEST(Heap, FigureBuffersReuseTouchedPages) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's allocator holds freed blocks back on purpose";
#endif
  tamsel::keep_figure_buffers_in_heap();
  // The first rounds may grow the heap.
  (void)faults_of_three_figures();
  (void)faults_of_three_figures();
  long later = 0;
  for (int round = 0; round < 4; ++round) later += faults_of_three_figures();
  // Fresh pages would fault about 2,300 times a round.
  EXPECT_LT(later, 100);
}

}  // namespace
