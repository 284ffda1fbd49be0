// The framework's one loop detector for walks over linked records in guest memory: the count of a
// damaged container bounds its walk, but a forged count (up to 2^32) over links that close into a
// loop would still run for billions of steps. RepeatGuard tells, within about twice the loop's
// length plus its lead-in, that a walk whose next position depends only on the current one (list
// links, a tree's in-order successor) has come back to a position it visited (Brent's method: one
// position kept, replaced at each power of two of steps), in constant memory. A sound container
// never repeats a position, so a repeat ends the walk. Feed it the link positions (nodes), not the
// elements they hold: an element may be listed twice. Some positions may be met twice before the
// repeat is seen, so a walk that frees or moves what it visits needs a set instead. The walks of
// container_walks.h and core_runtime/lists/intrusive_list.h carry it.
#pragma once

#include <cstdint>

#include <vdkruntime/logging.h>

#include "online/foundation/framework/state.h"

namespace tavo::online::strings {

class RepeatGuard {
 public:
  // True when `position` is the kept position (the walk has looped); false otherwise.
  bool Seen(uint32_t position) {
    if (kept_any_ && position == kept_) return true;
    if (!kept_any_ || ++steps_ == span_) {
      kept_ = position;
      kept_any_ = true;
      span_ *= 2;
      steps_ = 0;
    }
    return false;
  }

 private:
  uint32_t kept_ = 0;
  bool kept_any_ = false;
  uint64_t steps_ = 0;
  uint64_t span_ = 1;
};

// Logs a container whose links close into a loop (the walk ended there).
inline void ReportLoopedContainer(uint32_t container) {
  VDK_LOG_ERROR(foundation::OnlineLog(), "container {:#010x}: its links loop, walk ended",
                container);
}

// Logs a container with a link that names memory the guest does not hold (the walk ended there).
inline void ReportBrokenContainer(uint32_t container) {
  VDK_LOG_ERROR(foundation::OnlineLog(),
                "container {:#010x}: a link leaves guest memory, walk ended", container);
}

}  // namespace tavo::online::strings
