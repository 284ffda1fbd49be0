// The framework root of the calling thread's instance and what it owns.
#include "online/remote_calls/singleton_access.h"

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>

#include <vdk/guest/method.h>

#include "online/core_runtime/instances/slot_tables.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/foundation/objects/objects_records.h"
#include "online/remote_calls/remote_calls_root_records.h"
#include "online/serialisation/instances/singleton_tables.h"

namespace tavo::online::remote_calls {

uint32_t GetFrameworkRoot() {
  return serialisation::GetSlotObject(serialisation::kFrameworkRootSlot);
}

uint32_t GetLiveFrameworkRoot() {
  const uint32_t root = GetFrameworkRoot();
  // A root that does not lie wholly in guest memory is no live root.
  if (!vdk::guest::Holds<FrameworkRoot>(root)) return 0;
  // A count with its top bit set is an underflowed count: the root is not alive.
  return static_cast<int32_t>(vdk::guest::At<FrameworkRoot>(root).reference_count) > 0 ? root : 0;
}

uint32_t GetFrameworkCore() {
  const uint32_t root = GetLiveFrameworkRoot();
  return root == 0 ? 0 : static_cast<uint32_t>(vdk::guest::At<FrameworkRoot>(root).core);
}

uint32_t GetPendingCallTable() {
  const uint32_t root = GetLiveFrameworkRoot();
  return root == 0 ? 0 : static_cast<uint32_t>(vdk::guest::At<FrameworkRoot>(root).pending_calls);
}

uint32_t GetProtocolRegistry() {
  return serialisation::GetSlotObject(serialisation::kProtocolRegistrySlot);
}

uint32_t GetProtocolTable() {
  const uint32_t registry = GetProtocolRegistry();
  if (!vdk::guest::Holds<ProtocolRegistryHead>(registry)) return 0;
  return vdk::guest::At<ProtocolRegistryHead>(registry).protocol_table;
}

void ReleaseProtocolRegistry() {
  vdk::guest::Enter<"ReleaseProtocolRegistry">();
  const core_runtime::FrameworkScopedLock lock(core_runtime::FrameworkGlobalLockAddress());
  const uint32_t registry = GetProtocolRegistry();
  if (registry != 0) vdk::guest::CallMethod<void(uint32_t)>(foundation::kReleaseSlot, registry);
}

}  // namespace tavo::online::remote_calls
