// The blocks one fuzz run plants its inputs and outputs in: each of exactly its size in the
// checking process heap (a write past one lands in its red zone), all freed when the run ends,
// and the checks that end a run. Freeing checks each block's red zones; the whole heap (the
// quarantine's poison among it) is walked on the first counted run and every 16th, as that walk
// costs more than a run.
#pragma once

#include <cstdint>
#include <vector>

#include <vdkruntime/heap/process_heap.h>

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
    if (counted && runs_++ % 16 == 0)
      FuzzCheck(heap.Check().empty(), "no block written past its end or after its free");
    FuzzCheck(heap.TakeReports().empty(), "no heap fault");
    FuzzCheck(!counted || heap.Stats().live_blocks == live_before_, "every block freed");
  }

 private:
  std::vector<uint32_t> blocks_;
  uint32_t live_before_ = 0;
  uint64_t runs_ = 0;
};

}  // namespace tavo::fuzz
