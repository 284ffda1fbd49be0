// The checking heap's checks of a fuzz run. Every free checks its block's red zones and reports
// what it finds, so the reports are taken after every step of a run; the walk of the whole heap
// (every live block's red zones, the quarantine's poison) costs more than a run, so it is made on
// the first run and every 16th (after every input in the replays, fuzz_target.h).
#pragma once

#include <cstdint>

#include <vdkruntime/heap/guest_heap.h>

#include "fuzz_target.h"

namespace tavo::fuzz {

class HeapChecks {
 public:
  static constexpr uint64_t kWalkEvery = 16;

  // After a step: no free found a damaged red zone, and nothing freed was no live block.
  static void AfterStep(vdk::heap::GuestHeap& heap) {
    FuzzCheck(heap.TakeReports().empty(), "no heap fault");
  }

  // At the end of a run: the step's check and, when due, the walk of the whole heap.
  void AfterRun(vdk::heap::GuestHeap& heap) {
    if (WalkDue(runs_++, kWalkEvery)) {
      FuzzCheck(heap.Check().empty(),
                TAVO_FUZZ_HEAP_WALK "no block written past its end or after its free");
    }
    AfterStep(heap);
  }

 private:
  uint64_t runs_ = 0;
};

}  // namespace tavo::fuzz
