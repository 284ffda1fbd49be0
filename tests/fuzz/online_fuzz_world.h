// The frame every online framework target's world derives from: the guest world (made before the
// target's own members, gone after them) and the run's blocks; and the warm-up switch for targets
// whose first runs make what the framework makes once (class tables, constant texts, pools):
// those runs go through WarmUp and are not counted, every later run (BeginRun ... EndRun) must end
// with the blocks it began with. LLVMFuzzerTestOneInput is RunInWorld<World> (fuzz_checked_world.h).
#pragma once

#include <cstdint>

#include <cstddef>

#include <vdk/guest/guest.h>

#include "fuzz_checked_world.h"
#include "fuzz_guest_world.h"
#include "fuzz_run_blocks.h"
#include "online/foundation/buffers/buffers_records.h"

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
  // Runs `run` twice: the first time through WarmUp (it makes what the framework makes once for
  // such an input), the second counted; the warm-up switch is left as it was before.
  template <class Run>
  void WarmThenRun(Run&& run) {
    const bool warming = warming_;
    WarmUp(run);
    warming_ = warming;
    run();
  }
  void BeginRun() { blocks_.Begin(); }
  // The run's blocks freed; checked against the start unless warming.
  void EndRun() { blocks_.End(!warming_); }
  // One run: `script(data, size)` when the input holds at least `header_bytes`.
  template <class Script>
  void RunScript(const uint8_t* data, size_t size, size_t header_bytes, Script&& script) {
    BeginRun();
    if (size >= header_bytes) script(data, size);
    EndRun();
  }

  GuestFuzzWorld world_;
  RunBlocks blocks_;
  bool warming_ = false;
};

// The frame of a target whose runs read one planted message stream (stream_, over held_ bytes).
class OnlineStreamFuzzWorld : public OnlineFuzzWorld {
 protected:
  uint32_t Position() const {
    return vdk::guest::At<tavo::online::foundation::MessageStreamRecord>(stream_).position;
  }
  bool Flagged() const {
    return vdk::guest::At<tavo::online::foundation::MessageStreamRecord>(stream_).error != 0;
  }

  uint32_t stream_ = 0;
  uint32_t held_ = 0;
};

}  // namespace tavo::fuzz
