// The framework core's worker pool: its class, construction and destruction, the start of its
// threads, their loop and work step, and the stop that joins them.
#include "online/connections/core/worker_pool.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <string>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>
#include <vdk/ppc/memory.h>
#include <vdkruntime/logging.h>

#include "online/collections/secret_strings.h"
#include "online/connections/core/connections_core_records.h"
#include "online/connections/core/framework_core.h"
#include "online/containers/container_allocator.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/instances/instances_records.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/framework/state.h"
#include "online/serialisation/instances/system_error.h"
#include "online/shared_objects/threads/framework_threads.h"
#include "online/shared_objects/threads/shared_objects_thread_records.h"
#include "online/strings/text/framework_string.h"
#include "online/strings/instances/per_instance_variables.h"

namespace tavo::online::connections {
namespace {

using core_runtime::AllocationCategory;
using core_runtime::WorkerPoolRecord;
using shared_objects::MethodThread;
using vdk::guest::At;

// Position is the slot number: RunPoolLoop calls 1, 2 and 3 by index, so a swapped pair would run
// the wrong hook. The step sits last although it runs between the start and end hooks.
constexpr std::array<uint32_t, 4> kPoolSlots{
    kWorkerPoolDeleteEntry.kAddress, kWorkerPoolThreadStartEntry.kAddress,
    kWorkerPoolThreadEndEntry.kAddress, kWorkerPoolStepEntry.kAddress};
constinit const foundation::FrameworkClass kWorkerPoolClass{"WorkerPool", kPoolSlots};

uint32_t LockOf(uint32_t pool) {
  return pool + static_cast<uint32_t>(offsetof(WorkerPoolRecord, lock));
}
uint32_t WorkersOf(uint32_t pool) {
  return pool + static_cast<uint32_t>(offsetof(WorkerPoolRecord, workers));
}

// The mode word, which the pool threads read without the lock while it changes under it (kept
// in guest byte order).
std::atomic_ref<uint32_t> ModeWord(uint32_t pool) {
  // The word is handed out unswapped, so LoadMode and StoreMode must swap it: on a little-endian
  // host mode 2 lies as 00 00 00 02, loads as 0x02000000 and swaps to 2.
  return std::atomic_ref<uint32_t>(*reinterpret_cast<uint32_t*>(
      vdk::mem::Host(vdk::guest::Base(), pool + offsetof(WorkerPoolRecord, mode))));
}
uint32_t LoadMode(uint32_t pool) {
  return vdk::mem::ByteSwap(ModeWord(pool).load(std::memory_order_acquire));
}
void StoreMode(uint32_t pool, uint32_t mode) {
  // Callers hold the pool's lock, which orders the changes; the release store pairs with the
  // acquire load in the loops.
  ModeWord(pool).store(vdk::mem::ByteSwap(mode), std::memory_order_release);
}

uint32_t WorkerCount(uint32_t pool) {
  const strings::Vector& workers = At<WorkerPoolRecord>(pool).workers;
  // Entries are 4-byte guest addresses, so first and last 12 bytes apart mean 3 threads.
  return strings::VectorElementCount(workers.first, workers.last, 4);
}

// One pool thread, named for `index`, bound to the pool's loop; 0 when its block cannot be had.
uint32_t NewPoolThread(uint32_t pool, uint32_t index) {
  const uint32_t thread =
      core_runtime::FrameworkAllocate(sizeof(MethodThread), AllocationCategory::kObject);
  if (thread == 0) {
    VDK_LOG_ERROR(foundation::OnlineLog(), "worker pool {:#x}: no memory for thread {}", pool,
                  index);
    return 0;
  }
  vdk::guest::StackLocal<vdk::be_u32> name;
  collections::StringFromHostText(name.address(),
                                  std::string(kPoolThreadNamePrefix) + std::to_string(index));
  shared_objects::MethodThreadInit(thread, name.address(), 0);
  strings::StringDestroy(name.address());
  return thread;
}

}  // namespace

// --- Class, construction, destruction ----------------------------------------------------------

uint32_t WorkerPoolTable() {
  return kWorkerPoolClass.Table();
}

uint32_t ConstructWorkerPool(uint32_t pool) {
  vdk::guest::Enter<"ConstructWorkerPool">();
  WorkerPoolRecord& record = At<WorkerPoolRecord>(pool);
  record.table = kWorkerPoolClass.Table();
  core_runtime::CriticalSectionObjectInit(LockOf(pool), core_runtime::kProcessLockTag);
  // StartPoolThreads goes on only from the stopped mode, so a new pool must begin in it.
  record.mode = core_runtime::kWorkerPoolStopped;
  record.workers.first = 0;
  record.workers.last = 0;
  record.workers.storage_end = 0;
  record.owner = 0;
  return pool;
}

uint32_t DestroyWorkerPool(uint32_t pool, uint32_t flags) {
  vdk::guest::Enter<"DestroyWorkerPool">();
  // The result is ignored: false just means the pool was not running, and the list tells which
  // threads are left.
  StopThreadGroup(pool);
  // A thread that could not be joined may still read the pool: nothing of it goes back.
  if (const uint32_t left = WorkerCount(pool); left != 0) {
    VDK_LOG_ERROR(foundation::OnlineLog(),
                  "worker pool {:#x}: {} threads still running; the pool is kept", pool, left);
    return pool;
  }
  // List storage and lock go only once no thread is listed. The pool's address is returned in
  // either case, so it does not tell a caller whether the pool was destroyed.
  containers::ContainerVectorRelease(WorkersOf(pool));
  core_runtime::CriticalSectionRelease(LockOf(pool));
  if ((flags & 1) != 0) core_runtime::FrameworkRelease(pool, AllocationCategory::kObject);
  return pool;
}
VDK_GUEST_FUNCTION(kWorkerPoolDeleteEntry, DestroyWorkerPool);

// --- Start and stop --------------------------------------------------------------------------

bool StartBoundThread(uint32_t thread, uint32_t object, uint32_t code, int32_t adjustment,
                      uint32_t argument, uint8_t flag) {
  vdk::guest::Enter<"StartBoundThread">();
  MethodThread& binding = At<MethodThread>(thread);
  // The target is complete before the start, since the new thread may call it at once. The pool
  // passes adjustment 0, so RunPoolLoop gets the pool's own address.
  binding.method.code = code;
  binding.method.adjustment = adjustment;
  binding.target = object;
  binding.argument = argument;
  binding.flag = flag;
  return shared_objects::ThreadObjectStart(thread);
}

bool StartPoolThreads(uint32_t pool, uint32_t count) {
  vdk::guest::Enter<"StartPoolThreads">();
  // Held until the last thread is listed and started, so a stop cannot begin with a half-filled
  // list.
  const core_runtime::FrameworkScopedLock lock(LockOf(pool));
  // A plain read is enough here, because StoreMode is called only under this lock. A second start
  // while the pool runs or is stopping ends here.
  if (At<WorkerPoolRecord>(pool).mode != core_runtime::kWorkerPoolStopped) return false;
  if (count > kMaxPoolThreads) {
    VDK_LOG_WARN(foundation::OnlineLog(), "worker pool {:#x}: {} threads asked, {} started", pool,
                 count, kMaxPoolThreads);
    count = kMaxPoolThreads;
  }
  // Set before any thread starts: a loop that still read the stopped mode would run its two hooks
  // and end without one step.
  StoreMode(pool, kWorkerPoolRunning);
  for (uint32_t i = 1; i <= count; ++i) {
    const uint32_t thread = NewPoolThread(pool, i);
    // The numbering keeps its gaps: of 3 threads with the second refused, "framework worker 1" and
    // "framework worker 3" run, and the call still returns true.
    if (thread == 0) continue;
    // Listed before it starts: a thread the stop cannot find would be left running unjoined.
    if (!containers::ContainerVectorPushBack32(WorkersOf(pool), thread)) {
      VDK_LOG_ERROR(foundation::OnlineLog(), "worker pool {:#x}: thread {} cannot be listed",
                    pool, i);
      // This thread was never started, so it is deleted without a join.
      shared_objects::MethodThreadDeletingDestroy(thread, 1);
      continue;
    }
    StartBoundThread(thread, pool, kRunPoolLoopEntry.kAddress, 0, 0, 1);
  }
  return true;
}

void JoinPoolThreads(uint32_t pool) {
  vdk::guest::Enter<"JoinPoolThreads">();
  uint32_t kept = 0;
  // The list's last is not moved until the loop ends, so the compaction below does not shorten the
  // walk.
  for (uint32_t i = 0; i < WorkerCount(pool); ++i) {
    const uint32_t first = At<WorkerPoolRecord>(pool).workers.first;
    const uint32_t thread = At<vdk::be_u32>(first + 4 * i);
    if (thread == 0) continue;
    if (!shared_objects::JoinThread(thread, 0xFFFFFFFF)) {
      VDK_LOG_ERROR(foundation::OnlineLog(),
                    "worker pool {:#x}: thread {:#x} did not end; left running, not freed", pool,
                    thread);
      // kept never exceeds i, so this overwrites only an entry already handled. With A, B, C
      // listed and only B failing, B moves to index 0 and the list ends 4 bytes after first.
      At<vdk::be_u32>(first + 4 * kept++) = thread;
      continue;
    }
    vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, thread, 1u);
  }
  strings::Vector& workers = At<WorkerPoolRecord>(pool).workers;
  // Until this line the list still holds addresses of deleted threads. With no failed join last
  // equals first, and the count of 0 lets DestroyWorkerPool go on.
  workers.last = workers.first + 4 * kept;
}

bool StopThreadGroup(uint32_t pool) {
  vdk::guest::Enter<"StopThreadGroup">();
  {
    const core_runtime::FrameworkScopedLock lock(LockOf(pool));
    // A second stop that comes while the first is joining also gets false, at once, without
    // waiting for the threads to end.
    if (At<WorkerPoolRecord>(pool).mode != kWorkerPoolRunning) return false;
    StoreMode(pool, kWorkerPoolStopping);
  }
  // The lock is free during the join; the stopping mode guards the list instead, since
  // StartPoolThreads refuses until the mode is stopped again.
  JoinPoolThreads(pool);
  const core_runtime::FrameworkScopedLock lock(LockOf(pool));
  StoreMode(pool, core_runtime::kWorkerPoolStopped);
  // True means the stop was carried out, not that every thread ended; threads that failed to join
  // are still listed.
  return true;
}

// --- The pool threads' loop and the pool's hooks --------------------------------------------

uint32_t RunPoolLoop(uint32_t pool, uint32_t /*argument*/) {
  vdk::guest::Enter(kRunPoolLoopEntry);
  // Called on the pool thread itself, so an instance bound here holds for the steps that follow.
  // The result is ignored: the loop runs even when nothing was bound.
  vdk::guest::CallMethod<uint32_t(uint32_t)>(kWorkerPoolThreadStartSlot, pool);
  // The mode is looked at only between steps, so a step in progress finishes before the thread
  // leaves.
  while (LoadMode(pool) == kWorkerPoolRunning)
    vdk::guest::CallMethod<void(uint32_t)>(kWorkerPoolStepSlot, pool);
  vdk::guest::CallMethod<uint32_t(uint32_t)>(kWorkerPoolThreadEndSlot, pool);
  return 0;
}
VDK_GUEST_FUNCTION(kRunPoolLoopEntry, RunPoolLoop);

void WorkerPoolStep(uint32_t pool) {
  vdk::guest::Enter(kWorkerPoolStepEntry);
  // Read anew on each step, so an owner set after the threads start is picked up by the next one.
  const uint32_t core = At<WorkerPoolRecord>(pool).owner;
  if (core == 0) return;
  RunScheduler(core, kWorkerStepLimitMs, kRunWaitWhenIdle);
}
VDK_GUEST_FUNCTION(kWorkerPoolStepEntry, WorkerPoolStep);

uint32_t WorkerPoolBindThreadInstance(uint32_t pool) {
  vdk::guest::Enter(kWorkerPoolThreadStartEntry);
  // A result of 0 can mean single-instance mode, no owner or a refused instance number.
  if (strings::GetMultiInstanceMode() == 0) return 0;
  const uint32_t core = At<WorkerPoolRecord>(pool).owner;
  if (core == 0) return 0;
  return serialisation::SetCurrentInstance(At<FrameworkCore>(core).instance_number) ? 1u : 0u;
}
VDK_GUEST_FUNCTION(kWorkerPoolThreadStartEntry, WorkerPoolBindThreadInstance);

uint32_t WorkerPoolThreadEnd(uint32_t /*pool*/) {
  vdk::guest::Enter(kWorkerPoolThreadEndEntry);
  // The slot must stay filled even with nothing to do, because RunPoolLoop calls it without a
  // check.
  return 0;
}
VDK_GUEST_FUNCTION(kWorkerPoolThreadEndEntry, WorkerPoolThreadEnd);

}  // namespace tavo::online::connections
