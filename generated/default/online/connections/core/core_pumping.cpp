// Pumping a framework core, its own or another instance's.
#include "online/connections/core/core_pumping.h"

#include <optional>

#include <vdk/guest/guest.h>

#include "online/connections/core/framework_core.h"
#include "online/core_runtime/instances/slot_tables.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/remote_calls/singleton_access.h"

namespace tavo::online::connections {

void PumpCore(uint32_t core, int32_t max_wait_ms, uint32_t flags) {
  vdk::guest::Enter<"PumpCore">();
  // No core (a caller whose instance has no live root passes its current core, none): nothing
  // to update.
  if (core == 0) return;
  const uint32_t current = remote_calls::GetFrameworkCore();
  if (core == current || (flags & kPumpCrossInstance) == 0) {
    RunScheduler(core, max_wait_ms, flags);
    return;
  }
  // Declared in taking order, so they are left in the reverse order.
  const core_runtime::FrameworkScopedLock global(core_runtime::FrameworkGlobalLockAddress());
  const MasterLockScope target(core);
  std::optional<MasterLockScope> own;
  if (current != 0) own.emplace(current);
  RunScheduler(core, max_wait_ms, flags);
}

}  // namespace tavo::online::connections
