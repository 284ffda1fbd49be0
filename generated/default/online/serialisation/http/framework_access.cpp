// Framework access points: the shared HTTP state's holder, the root's auxiliary object and the
// worker pool questions.
#include "online/serialisation/http/framework_access.h"

#include <atomic>

#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>
#include <vdkruntime/logging.h>

#include "online/connections/core/connections_core_records.h"
#include "online/connections/core/framework_core.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/instances/instances_records.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/core_runtime/threads/worker_pool.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/objects/objects_methods.h"
#include "online/foundation/objects/objects_records.h"
#include "online/remote_calls/remote_calls_root_records.h"
#include "online/remote_calls/singleton_access.h"
#include "online/serialisation/http/shared_record_holder.h"
#include "online/strings/containers/container_lookups.h"

namespace tavo::online::serialisation {
namespace {

using vdk::guest::At;

inline constexpr vdk::guest::Method<foundation::kAddRefSlot, uint32_t(uint32_t)> kAddRef;
inline constexpr vdk::guest::Method<foundation::kReleaseSlot, void(uint32_t)> kRelease;

// The shared-state lock: one process-wide lock object.
constinit core_runtime::ProcessLockedRecord g_state_lock{
    "shared HTTP state lock", sizeof(core_runtime::CriticalSectionObject), 0, 1,
    core_runtime::kProcessLockTag};

// The current holder (no reference of its own), or 0; a framework reset forgets it with the
// guest memory it lay in.
std::atomic<uint32_t> g_holder{0};
const bool g_reset_registered = [] {
  foundation::OnFrameworkReset([] { g_holder.store(0); });
  return true;
}();

// A new holder (count 1, its state and registry built); 0 when no block can be had.
uint32_t MakeHolder() {
  const uint32_t holder = core_runtime::FrameworkAllocate(
      sizeof(SharedHttpHolderRecord), core_runtime::AllocationCategory::kObject);
  if (holder == 0) {
    VDK_LOG_WARN(foundation::OnlineLog(), "shared HTTP state: no holder could be had");
    return 0;
  }
  return SharedRecordHolderInit(holder);
}

uint32_t LivePool(uint32_t core) {
  return At<connections::FrameworkCore>(core).pool;
}

}  // namespace

uint32_t AcquireSharedHttpState() {
  vdk::guest::Enter<"AcquireSharedHttpState">();
  const core_runtime::FrameworkScopedLock lock(g_state_lock.Address());
  if (const uint32_t holder = g_holder.load(); holder != 0) {
    kAddRef(holder);
    return holder;
  }
  const uint32_t holder = MakeHolder();
  g_holder.store(holder);
  return holder;
}

void ReleaseSharedHttpState() {
  vdk::guest::Enter<"ReleaseSharedHttpState">();
  const core_runtime::FrameworkScopedLock lock(g_state_lock.Address());
  const uint32_t holder = g_holder.load();
  if (holder == 0) return;
  if (At<SharedHttpHolderRecord>(holder).count == 1) g_holder.store(0);
  kRelease(holder);
}

uint32_t PeekSharedHttpState() {
  vdk::guest::Enter<"PeekSharedHttpState">();
  const core_runtime::FrameworkScopedLock lock(g_state_lock.Address());
  return g_holder.load();
}

uint32_t SetSharedHttpParameter(uint32_t holder, uint32_t type_id, uint32_t value,
                                uint32_t arguments) {
  vdk::guest::Enter<"SetSharedHttpParameter">();
  if (holder == 0) return 0;
  const uint32_t state = At<SharedHttpHolderRecord>(holder).state;
  if (state == 0) return 0;
  const uint32_t parameter = strings::MapLookupPointer(
      state + kSharedHttpRegistryOffset + kTransferRegistryParametersOffset, type_id);
  if (parameter == 0) return 0;
  return vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t, uint32_t)>(
      kTransferParameterSetSlot, parameter, value, arguments);
}

uint32_t GetRootAuxObject() {
  vdk::guest::Enter<"GetRootAuxObject">();
  const uint32_t root = remote_calls::GetLiveFrameworkRoot();
  return root != 0 ? static_cast<uint32_t>(At<remote_calls::FrameworkRoot>(root).aux_object) : 0;
}

bool CanWaitForWorker() {
  vdk::guest::Enter<"CanWaitForWorker">();
  const uint32_t core = remote_calls::GetFrameworkCore();
  if (core == 0) return false;
  const uint32_t pool = LivePool(core);
  if (pool == 0 || At<core_runtime::WorkerPoolRecord>(pool).mode != 0) return false;
  // The core's worker: the thread inside its scheduler run, or any thread of its pool.
  if (core_runtime::WorkerPoolHasCurrentThread(pool) != 0) return false;
  return core_runtime::IsOtherThreadWhenPoolIdle(
             pool, At<connections::FrameworkCore>(core).run_gate.thread_id) != 0;
}

void PumpWithoutWorker() {
  vdk::guest::Enter<"PumpWithoutWorker">();
  const uint32_t core = remote_calls::GetFrameworkCore();
  if (core == 0) return;
  const uint32_t pool = LivePool(core);
  if (pool != 0 && At<core_runtime::WorkerPoolRecord>(pool).mode == 0) return;
  connections::RunScheduler(core, -1, 0);
}

}  // namespace tavo::online::serialisation
