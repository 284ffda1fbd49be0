// Pumping a framework core: one update of a core by whichever thread drives it (its own workers,
// or, without workers, the thread waiting on the framework), the core of another framework
// instance included. The update is the core's scheduler run (RunScheduler, also named UpdateCore);
// the core's deleting destructor is FrameworkCoreDelete (also DeleteFrameworkCore) and the pool's
// hooks are worker_pool.h's.
#pragma once

#include <cstdint>

namespace tavo::online::connections {

// The flag that asks for a cross-instance pump.
inline constexpr uint32_t kPumpCrossInstance = 0x10;

// One update of `core` (RunScheduler(core, max_wait_ms, flags); -1 waits without limit). When the
// core is not the calling thread's current core (the live root's of its instance; none without a
// live root) and kPumpCrossInstance is set, the update runs under the framework's global lock, the
// core's master lock and the current core's master lock (when there is one), taken in that order
// (each skipped while locking is off) and left in reverse order. This is the only order in which
// two master locks are held together. A core of 0 (none) is not updated.
void PumpCore(uint32_t core, int32_t max_wait_ms, uint32_t flags);

}  // namespace tavo::online::connections
