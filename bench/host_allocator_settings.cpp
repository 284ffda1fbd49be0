// The host allocator's settings for the whole benchmark process, fixed once before any benchmark
// runs, so that every host malloc/free baseline measures the allocator and not its history.
//
// With glibc's defaults a baseline depends on what ran before it: freeing a large block at the top
// of the heap gives memory back to the system (a brk call per trim, thousands of them per run) and
// the mmap threshold moves with the sizes seen so far. Here the heap is never trimmed, grows in
// large steps, and every block up to 32 MB comes from the heap.
#include <malloc.h>

#include "allocation_sizes.h"

namespace tavo::bench {

namespace {

constexpr int kTrimThreshold = 1 << 30;
constexpr int kTopPad = 64 << 20;
constexpr int kMmapThreshold = 32 << 20;

const bool kSettled = mallopt(M_TRIM_THRESHOLD, kTrimThreshold) == 1 &&
                      mallopt(M_TOP_PAD, kTopPad) == 1 &&
                      mallopt(M_MMAP_THRESHOLD, kMmapThreshold) == 1;

}  // namespace

bool HostAllocatorSettled() {
  return kSettled;
}

}  // namespace tavo::bench
