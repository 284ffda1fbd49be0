// The framework root: its configuration, acquisition, construction and destruction.
#include "online/connection_manager/framework/framework_root.h"

#include <array>
#include <mutex>
#include <set>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdkruntime/logging.h>

#include "online/connection_manager/framework/connection_manager_root_records.h"
#include "online/connection_manager/framework/framework_waits.h"
#include "online/connection_manager/manager/host_address_mapping.h"
#include "online/connection_manager/framework/json_allocation.h"
#include "online/connections/core/connections_core_records.h"
#include "online/connections/core/core_pumping.h"
#include "online/connections/core/framework_core.h"
#include "online/connections/framework_objects/slot_singletons.h"
#include "online/connections/core/worker_pool.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/instances/instances_records.h"
#include "online/core_runtime/instances/slot_tables.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/core_runtime/threads/worker_pool.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/objects/objects_methods.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/remote_calls/remote_calls_root_records.h"
#include "online/remote_calls/singleton_access.h"
#include "online/serialisation/calls/pending_calls.h"
#include "online/serialisation/instances/singleton_tables.h"

namespace tavo::online::connection_manager {
namespace {

using core_runtime::AllocationCategory;
using remote_calls::FrameworkRoot;
using vdk::guest::At;

constexpr std::array<uint32_t, 3> kRootSlots{kDeleteFrameworkRootEntry.kAddress,
                                             foundation::kRefCountedAddRefEntry.kAddress,
                                             foundation::kRefCountedReleaseEntry.kAddress};
constinit const foundation::FrameworkClass kRootClass{"FrameworkRoot", kRootSlots};

constexpr uint32_t kRegistration = offsetof(FrameworkRoot, registration);
constexpr uint32_t kPendingCallTableSize = 44;

// Roots whose last release is waiting for their calls to end: they read as live meanwhile (so
// the calls that end can still find the instance's core and table) but are never acquired again.
std::mutex g_closing_mutex;
std::set<uint32_t> g_closing_roots;

bool IsClosing(uint32_t root) {
  const std::lock_guard lock(g_closing_mutex);
  return g_closing_roots.contains(root);
}

class ClosingRoot {
 public:
  explicit ClosingRoot(uint32_t root) : root_(root) {
    const std::lock_guard lock(g_closing_mutex);
    g_closing_roots.insert(root_);
  }
  ~ClosingRoot() {
    const std::lock_guard lock(g_closing_mutex);
    g_closing_roots.erase(root_);
  }
  ClosingRoot(const ClosingRoot&) = delete;
  ClosingRoot& operator=(const ClosingRoot&) = delete;

 private:
  uint32_t root_;
};

std::mutex g_configuration_mutex;
FrameworkRootConfiguration g_configuration;

void ResetConfiguration() {
  const std::lock_guard lock(g_configuration_mutex);
  g_configuration = FrameworkRootConfiguration{};
}
[[maybe_unused]] const bool g_registered = foundation::OnFrameworkReset(&ResetConfiguration);

// A block for a member of the root; 0 when refused.
uint32_t AllocateMember(uint32_t size) {
  return core_runtime::FrameworkAllocate(size, AllocationCategory::kObject);
}

}  // namespace

FrameworkRootConfiguration GetFrameworkRootConfiguration() {
  const std::lock_guard lock(g_configuration_mutex);
  return g_configuration;
}

void SetFrameworkRootConfiguration(const FrameworkRootConfiguration& configuration) {
  const std::lock_guard lock(g_configuration_mutex);
  g_configuration = configuration;
}

uint32_t FrameworkRootTable() {
  return kRootClass.Table();
}

bool CoreHasWorkers(uint32_t core) {
  if (core == 0) return false;
  const uint32_t pool = At<connections::FrameworkCore>(core).pool;
  return vdk::guest::Holds<core_runtime::WorkerPoolRecord>(pool) &&
         At<core_runtime::WorkerPoolRecord>(pool).mode == connections::kWorkerPoolRunning;
}

uint32_t AcquireFrameworkRoot() {
  vdk::guest::Enter<"AcquireFrameworkRoot">();
  const uint32_t global_lock = core_runtime::FrameworkGlobalLockAddress();
  if (global_lock != 0) core_runtime::FrameworkLock(global_lock);
  uint32_t root = remote_calls::GetFrameworkRoot();
  if (root != 0) {
    // A registered root whose count is already 0 is being taken apart on another thread (its
    // last Release made outside the global lock): it is not raised again, and no second root can
    // take its slot until it is gone.
    if (remote_calls::GetLiveFrameworkRoot() == root && !IsClosing(root))
      foundation::RefCountedAddRefCall(root);
    else
      root = 0;
  } else {
    core_runtime::GetFrameworkAllocator();
    root = AllocateMember(sizeof(FrameworkRoot));
    if (root != 0) ConstructFrameworkRoot(root);
  }
  // Construction may have switched locking off, having left the lock itself: FrameworkUnlock
  // reads the switch again and then leaves nothing.
  if (global_lock != 0) core_runtime::FrameworkUnlock(global_lock);
  return root;
}

void ConstructFrameworkRoot(uint32_t root) {
  vdk::guest::Enter<"ConstructFrameworkRoot">();
  foundation::RefCountedInit(root);
  FrameworkRoot& record = At<FrameworkRoot>(root);
  record.table = FrameworkRootTable();
  record.core = 0;
  record.pending_calls = 0;
  record.aux_object = 0;
  connections::ConstructInstanceSlotSingleton(root + kRegistration, serialisation::kFrameworkRootSlot);

  // The locking mode: worker threads need thread-safe locking. Switching it off leaves the global
  // lock (which the caller entered) before the switch is set, so no section stays entered while
  // locking is off, and a later switch-on enters it afresh for its caller's leave: every enter
  // stays matched and nothing is left held for a later construction to block on.
  FrameworkRootConfiguration configuration = GetFrameworkRootConfiguration();
  if (configuration.start_worker_threads && !configuration.thread_safe_locking) {
    configuration.thread_safe_locking = true;
    SetFrameworkRootConfiguration(configuration);
  }
  if (const uint32_t global_lock = core_runtime::FrameworkGlobalLockAddress(); global_lock != 0)
    core_runtime::ApplyFrameworkThreading(global_lock, configuration.thread_safe_locking);

  InstallProtocolAllocator(&FrameworkProtocolAllocator());
  core_runtime::SlotSingletonSetObject(root + kRegistration, root);

  const uint32_t core = AllocateMember(sizeof(connections::FrameworkCore));
  if (core != 0) connections::ConstructFrameworkCore(core, connections::kRootMasterLockArgument, 0);
  At<FrameworkRoot>(root).core = core;
  if (core != 0 && configuration.start_worker_threads)
    (void)StartSingleWorker(core);

  const uint32_t table = AllocateMember(kPendingCallTableSize);
  if (table != 0) serialisation::ConstructPendingCallTable(table, core);
  At<FrameworkRoot>(root).pending_calls = table;

  const uint32_t registry = AllocateMember(sizeof(ThreadScopeRegistry));
  if (registry != 0) CreateDefaultThreadScopeRegistry(registry);
  At<FrameworkRoot>(root).aux_object = registry;
  // The pending-call table has no start step of its own: it serves from its construction on.
}

void DestroyFrameworkRoot(uint32_t root) {
  vdk::guest::Enter<"DestroyFrameworkRoot">();
  FrameworkRoot& record = At<FrameworkRoot>(root);
  record.table = FrameworkRootTable();
  const uint32_t core = record.core;
  const uint32_t table = record.pending_calls;
  // A release made inside the core's own update (a job, a completion callback, a worker's run)
  // cannot take the core down: the run goes on in it, and a worker cannot join itself. The core is
  // left (logged) rather than freed under the run.
  const bool inside_core =
      core != 0 && (connections::InsideSchedulerRun(core) ||
                    core_runtime::WorkerPoolHasCurrentThread(
                        At<connections::FrameworkCore>(core).pool) != 0);
  if (table != 0 && core != 0) {
    // The count is 0 already; the root reads as live again while its calls end, acquired by no
    // one (AcquireFrameworkRoot answers 0 for it), so an ending call still finds its table.
    const ClosingRoot closing(root);
    At<FrameworkRoot>(root).reference_count = 1;
    WaitForPendingCallsToEnd(table, core, GetFrameworkRootConfiguration().shutdown_wait_ms);
    if (!CoreHasWorkers(core) && !connections::InsideSchedulerRun(core))
      connections::PumpCore(core, -1, 0);
    At<FrameworkRoot>(root).reference_count = 0;
  }
  if (table != 0) serialisation::DeletePendingCallTable(table, 1);
  At<FrameworkRoot>(root).pending_calls = 0;
  if (inside_core)
    VDK_LOG_ERROR(foundation::OnlineLog(),
                  "framework root {:#x}: last release inside its core's update; core {:#x} left",
                  root, core);
  else if (core != 0)
    connections::FrameworkCoreDelete(core, 1);
  At<FrameworkRoot>(root).core = 0;
  if (const uint32_t registry = At<FrameworkRoot>(root).aux_object; registry != 0)
    DeleteThreadScopeRegistry(registry, 1);
  At<FrameworkRoot>(root).aux_object = 0;
  connections::DestroyInstanceSlotSingleton(root + kRegistration);
  At<FrameworkRoot>(root).reference_count = 0;
  foundation::RefCountedDestroy(root);
}

uint32_t DeleteFrameworkRoot(uint32_t root, uint32_t flags) {
  vdk::guest::Enter(kDeleteFrameworkRootEntry);
  DestroyFrameworkRoot(root);
  if ((flags & 1) != 0) core_runtime::FrameworkRelease(root, AllocationCategory::kObject);
  return root;
}
VDK_GUEST_FUNCTION(kDeleteFrameworkRootEntry, DeleteFrameworkRoot);

}  // namespace tavo::online::connection_manager
