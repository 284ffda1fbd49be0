// The framework root of the calling thread's instance and what it owns.
#include "online/remote_calls/singleton_access.h"

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>

#include "online/remote_calls/remote_calls_root_records.h"
#include "online/serialisation/singleton_tables.h"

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

}  // namespace tavo::online::remote_calls
