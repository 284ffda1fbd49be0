// The blocks one fuzz run plants its inputs and outputs in: each of exactly its size in the
// checking process heap (a write past one lands in its red zone), all freed when the run ends,
// and the checks that end a run (fuzz_heap_checks.h): the frees' reports after every run, the walk
// of the whole heap on the first counted run and every 16th.
#pragma once

#include <cstdint>
#include <vector>

#include <vdkruntime/heap/process_heap.h>

#include "fuzz_heap_checks.h"
#include "fuzz_target.h"

namespace tavo::fuzz {

class RunBlocks {
 public:
  // A block of `size` bytes (1 for 0) for this run.
  uint32_t Block(uint32_t size) {
    const uint32_t block = vdk::heap::ProcessHeap()->Allocate(size == 0 ? 1 : size);
    FuzzCheck(block != 0, "a block for the run");
    blocks_.push_back(block);
    return block;
  }

  // Starts a run: notes the live blocks it must end with.
  void Begin() { live_before_ = vdk::heap::ProcessHeap()->Stats().live_blocks; }

  // Frees the run's blocks and checks the heap. A run that is not counted (the one that makes
  // what the code under test makes once) is held to no block count and makes no walk.
  void End(bool counted = true) {
    vdk::heap::GuestHeap& heap = *vdk::heap::ProcessHeap();
    for (const uint32_t block : blocks_)
      heap.Free(block);
    blocks_.clear();
    if (counted)
      checks_.AfterRun(heap);
    else
      HeapChecks::AfterStep(heap);
    FuzzCheck(!counted || heap.Stats().live_blocks == live_before_, "every block freed");
  }

 private:
  std::vector<uint32_t> blocks_;
  uint32_t live_before_ = 0;
  HeapChecks checks_;
};

}  // namespace tavo::fuzz
