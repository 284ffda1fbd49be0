// The frame every online framework target's world derives from: the guest world (made before the
// target's own members, gone after them) and the run's blocks; and the warm-up switch for targets
// whose first runs make what the framework makes once (class tables, constant texts, pools):
// those runs go through WarmUp and are not counted, every later run (BeginRun ... EndRun) must end
// with the blocks it began with. LLVMFuzzerTestOneInput is RunInWorld<World> (fuzz_checked_world.h).
#pragma once

#include <cstdint>

#include "fuzz_checked_world.h"
#include "fuzz_guest_world.h"
#include "fuzz_run_blocks.h"

namespace tavo::fuzz {

class OnlineFuzzWorld {
 protected:
  OnlineFuzzWorld() = default;

  uint8_t* base() const { return world_.base(); }
  // Runs `warm` with the runs it makes uncounted.
  template <class Warm>
  void WarmUp(Warm&& warm) {
    warming_ = true;
    warm();
    warming_ = false;
  }
  void BeginRun() { blocks_.Begin(); }
  // The run's blocks freed; checked against the start unless warming.
  void EndRun() { blocks_.End(!warming_); }

  GuestFuzzWorld world_;
  RunBlocks blocks_;
  bool warming_ = false;
};

}  // namespace tavo::fuzz
