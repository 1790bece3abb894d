// Figure buffers reuse touched pages once the heap keeps them, and what the
// window's threads free goes back to the system.
#include "desktop/platform/heap.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "desktop/platform/first_frame.h"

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

// In a process of its own: a thread draws three figures and ends, and the
// window then gives the free memory back. What the thread touched is
// resident no longer, the free top of the heap included.
[[noreturn]] void thread_draws_then_memory_goes_back() {
  tamsel::keep_figure_buffers_in_heap();
  tamsel::share_one_heap_between_threads();
  const long before = tamsel::resident_kib();
  std::thread([] { (void)faults_of_three_figures(); }).join();
  tamsel::give_back_free_memory();
  const long grown_kib = tamsel::resident_kib() - before;
  std::fprintf(stderr, "grown by %ld KiB\n", grown_kib);
  std::_Exit(grown_kib < 2048 ? 0 : 1);
}

TEST(Heap, WhatAThreadFreedGoesBackToTheSystem) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's allocator holds freed blocks back on purpose";
#endif
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(thread_draws_then_memory_goes_back(), testing::ExitedWithCode(0), "grown by");
}

}  // namespace
