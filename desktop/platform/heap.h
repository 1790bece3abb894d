// How the process's heap treats the blocks of a few megabytes that figures
// are drawn into.
#pragma once

namespace tamsel {

// Every figure is drawn into a fresh buffer of pixels (about 3 MB at the
// window's scale) that is freed once the picture is on screen. By default the
// C library maps such a block anew for each figure and unmaps it on free, or
// hands the freed top of the heap back to the system, so every figure starts
// on untouched pages and pays a page fault for each of them: on a virtual
// machine that costs more than drawing the figure. This keeps blocks of up to
// 8 MiB in the heap and gives free memory back only beyond 32 MiB, so that
// the next figure reuses the pages of the last. Call it first in main, before
// any thread starts; it changes nothing a user sees.
void keep_figure_buffers_in_heap();

// Kept pages add up, though: every thread that draws figures keeps its own
// free blocks, and a capability page's figures leave theirs behind when the
// page's textures replace them. This hands the free memory of every thread's
// heap back to the system; the window calls it once a set of figures is on
// its textures and the textures it replaced are gone, so that drawing keeps
// reusing pages while the program at rest holds only what it shows.
void give_back_free_memory();

// The C library gives each thread that allocates a heap of its own, and the
// trim above reaches only the free blocks inside them: the free top of a
// thread's heap stays with the process until it outgrows the 32 MiB kept.
// So the window's threads (its own, the preparation's, the compute and
// figure jobs', the OpenGL driver's) share the process's one heap, which
// give_back_free_memory trims whole. They are few and seldom allocate at
// once, so sharing costs no time a user sees; the self-test's workers keep
// their own heaps. Call it before the window's first thread starts.
void share_one_heap_between_threads();

}  // namespace tamsel
