// Thread objects: the join and the wait on an event set.
#include <algorithm>
#include <atomic>
#include <cstddef>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdkruntime/kernel/exports_objects.h>
#include <vdkruntime/kernel/handles.h>
#include <vdkruntime/kernel/threads.h>
#include <vdkruntime/logging.h>

#include "online/core_runtime/instances/instances_records.h"
#include "online/core_runtime/instances/slot_event_table.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/foundation/framework/state.h"
#include "online/serialisation/instances/system_error.h"
#include "online/shared_objects/threads/framework_threads.h"
#include "online/shared_objects/threads/shared_objects_thread_records.h"

namespace tavo::online::shared_objects {
namespace {

using vdk::guest::At;

constexpr uint32_t kWaitObject0 = 0;
constexpr uint32_t kWaitTimeout = 258;
constexpr uint32_t kWaitFailed = 0xFFFFFFFF;
constexpr uint32_t kNoTimeout = 0xFFFFFFFF;
// The most events one platform wait takes.
constexpr uint32_t kMaxWaitEvents = 64;
// Signalled events with an empty slot passed over in one wait before it gives up.
constexpr uint32_t kMaxEmptySlotWakes = 65536;

std::atomic<uint32_t> g_join_limit_ms{kDefaultJoinLimitMs};

// The length of the counted block whose first element is at `first` (its count word lies in
// front of it), or 0 when the block does not lie in guest memory.
uint32_t CountedLength(uint32_t first) {
  if (first < 4 || !vdk::guest::HoldsBytes(first - 4, 4)) return 0;
  const uint32_t length = At<vdk::be_u32>(first - 4);
  return vdk::guest::HoldsBytes(first, uint64_t{length} * 4) ? length : 0;
}

void ResetJoinLimit() {
  g_join_limit_ms.store(kDefaultJoinLimitMs);
}
[[maybe_unused]] const bool g_registered = foundation::OnFrameworkReset(&ResetJoinLimit);

}  // namespace

void SetJoinLimit(uint32_t limit_ms) {
  // The platform's wait takes 0xFFFFFFFF for no limit at all: the limit stays below that.
  g_join_limit_ms.store(limit_ms < kMaxJoinLimitMs ? limit_ms : kMaxJoinLimitMs);
}

uint32_t JoinLimit() {
  return g_join_limit_ms.load();
}

bool JoinThread(uint32_t object, uint32_t timeout_ms) {
  vdk::guest::Enter<"JoinThread">();
  const ThreadObject& thread = At<ThreadObject>(object);
  const uint32_t cell = thread.handle_cell;
  if (cell == 0) return true;
  const uint32_t handle = At<vdk::be_u32>(cell);
  if (handle == core_runtime::kNoThreadHandle) return true;
  // Only a thread's handle is waited on and closed: a cell holding anything else is left as it is.
  const auto kernel_thread =
      vdk::kernel::HandleTable::Get().Lookup<vdk::kernel::KernelThread>(handle);
  if (!kernel_thread) {
    VDK_LOG_ERROR(foundation::OnlineLog(), "thread {:#x}: its cell holds {:#x}, not a thread",
                  object, handle);
    serialisation::ReportSystemError(serialisation::kSystemErrorWaitExpired, 0);
    return false;
  }
  if (thread.thread_id != 0 && thread.thread_id == vdk::kernel::CurrentThreadId()) {
    VDK_LOG_ERROR(foundation::OnlineLog(), "thread {:#x}: a thread cannot join itself", object);
    serialisation::ReportSystemError(serialisation::kSystemErrorWaitExpired, 0);
    return false;
  }
  const bool unbounded = timeout_ms == kNoTimeout;
  const uint32_t wait_ms = unbounded ? JoinLimit() : timeout_ms;
  if (vdk::kernel::WaitForSingleObjectEx(handle, wait_ms, 0) != kWaitObject0) {
    if (unbounded) {
      VDK_LOG_ERROR(foundation::OnlineLog(),
                    "thread {:#x}: still running after {} ms; the join gives up", object, wait_ms);
    }
    serialisation::ReportSystemError(serialisation::kSystemErrorWaitExpired, 0);
    return false;
  }
  // The thread has ended; its host side gives its guest stack back at once after that, and the
  // join answers only once it has, so the owner may free everything the thread used.
  kernel_thread->JoinHost();
  vdk::kernel::CloseHandle(handle);
  At<vdk::be_u32>(cell) = core_runtime::kNoThreadHandle;
  return true;
}

bool WaitForAnyEvent(uint32_t set, uint32_t timeout_ms, uint32_t out) {
  vdk::guest::Enter<"WaitForAnyEvent">();
  using core_runtime::SlotEventTable;
  const SlotEventTable& table = At<SlotEventTable>(set);
  const uint32_t cell = table.events;
  const uint32_t handles = cell != 0 && vdk::guest::HoldsBytes(cell, 4)
                               ? static_cast<uint32_t>(At<vdk::be_u32>(cell))
                               : 0;
  const uint32_t entries = table.keys;
  const uint32_t claimed = table.slot_count;
  // The wait and the entry read stay inside both arrays, whatever count the set claims.
  const uint32_t count =
      std::min({claimed, CountedLength(handles), CountedLength(entries)});
  if (handles == 0 || entries == 0 || count == 0 || claimed > kMaxWaitEvents) {
    VDK_LOG_ERROR(foundation::OnlineLog(), "event set {:#x}: no events to wait on ({})", set,
                  count);
    serialisation::ReportSystemError(serialisation::kSystemErrorThreadNotCreated, 0);
    return false;
  }
  const uint32_t lock = set + static_cast<uint32_t>(offsetof(SlotEventTable, lock));
  for (uint32_t wakes = 0; wakes < kMaxEmptySlotWakes; ++wakes) {
    const uint32_t result = vdk::kernel::WaitForMultipleObjectsEx(
        count, vdk::GuestPtr<vdk::be_u32>(handles), 0, timeout_ms, 0);
    if (result == kWaitTimeout) {
      serialisation::ReportSystemError(serialisation::kSystemErrorWaitExpired, 0);
      return false;
    }
    const uint32_t index = result & 0xFFFF;
    if (result == kWaitFailed || index >= count) {
      serialisation::ReportSystemError(serialisation::kSystemErrorThreadNotCreated,
                                       vdk::kernel::LastError());
      return false;
    }
    core_runtime::FrameworkScopedLock held(lock);
    const uint32_t entry = At<vdk::be_u32>(entries + 4 * index);
    if (entry == 0) continue;
    const uint32_t owner = At<vdk::be_u32>(entry);
    if (owner == 0 || owner == set) {
      core_runtime::SlotTableClearEvent(set, entry);
    } else {
      // An entry naming another set: that set is not locked nor read; the event that woke
      // the wait is the one reset.
      VDK_LOG_WARN(foundation::OnlineLog(), "event set {:#x}: entry {:#x} names set {:#x}", set,
                   entry, owner);
      vdk::kernel::ResetEvent(At<vdk::be_u32>(handles + 4 * index));
    }
    At<vdk::be_u32>(out) = entry;
    return true;
  }
  VDK_LOG_ERROR(foundation::OnlineLog(), "event set {:#x}: only empty slots signalled", set);
  serialisation::ReportSystemError(serialisation::kSystemErrorWaitExpired, 0);
  return false;
}

}  // namespace tavo::online::shared_objects
