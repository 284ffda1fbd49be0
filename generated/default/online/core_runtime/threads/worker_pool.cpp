// Worker pool queries.
#include "online/core_runtime/threads/worker_pool.h"

#include <vdk/guest/guest.h>
#include <vdkruntime/kernel/exports_threads.h>
#include <vdkruntime/kernel/threads.h>

#include "online/core_runtime/instances/instances_records.h"

namespace tavo::online::core_runtime {
namespace {

using vdk::guest::At;

// The highest hardware thread number.
constexpr uint32_t kLastProcessor = 5;

}  // namespace

uint32_t WorkerPoolHasThread(uint32_t pool, uint32_t thread_id) {
  vdk::guest::Enter<"WorkerPoolHasThread">();
  const strings::Vector& workers = At<WorkerPoolRecord>(pool).workers;
  const uint32_t first = workers.first;
  // The vector holds 4-byte guest addresses of thread objects, so the element size passed is 4 and
  // entry i lies at first + 4 * i.
  const uint32_t count = strings::VectorElementCount(first, workers.last, 4);
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t thread = At<vdk::be_u32>(first + 4 * i);
    // An empty slot is skipped before its record is read, so a zero entry can't match, whatever id
    // is asked for.
    if (thread != 0 && At<WorkerThreadView>(thread).thread_id == thread_id) return 1;
  }
  return 0;
}

uint32_t WorkerPoolHasCurrentThread(uint32_t pool) {
  vdk::guest::Enter<"WorkerPoolHasCurrentThread">();
  return WorkerPoolHasThread(pool, vdk::kernel::CurrentThreadId());
}

void WorkerPoolSetProcessor(uint32_t pool, uint32_t processor) {
  vdk::guest::Enter<"WorkerPoolSetProcessor">();
  // The compare is unsigned, so a negative number passed in is refused as well: -1 arrives as
  // 0xFFFFFFFF.
  if (processor > kLastProcessor) return;
  const strings::Vector& workers = At<WorkerPoolRecord>(pool).workers;
  const uint32_t first = workers.first;
  // The first entry may be loaded only once the list is known to hold one.
  if (first == 0 || strings::VectorElementCount(first, workers.last, 4) == 0) return;
  const uint32_t thread = At<vdk::be_u32>(first);
  if (thread == 0) return;
  // The handle is two loads away: the thread object holds the address of a cell, and the cell
  // holds the handle. Each is tested before it is used, so a thread without a started platform
  // thread is left alone.
  const uint32_t cell = At<WorkerThreadView>(thread).handle_cell;
  if (cell == 0) return;
  const uint32_t handle = At<vdk::be_u32>(cell);
  if (handle == kNoThreadHandle) return;
  vdk::kernel::XSetThreadProcessor(handle, processor);
}

uint32_t IsOtherThreadWhenPoolIdle(uint32_t pool, uint32_t core_thread_id) {
  vdk::guest::Enter<"IsOtherThreadWhenPoolIdle">();
  // A non-zero mode settles the answer as 0 for every caller, the core's thread included.
  if (At<WorkerPoolRecord>(pool).mode != 0) return 0;
  return vdk::kernel::CurrentThreadId() != core_thread_id ? 1 : 0;
}

uint32_t IsWorkerPoolIdle(uint32_t pool) {
  return At<WorkerPoolRecord>(pool).mode == 0u ? 1 : 0;
}

uint32_t IsCoreThread(uint32_t core_thread_id) {
  return vdk::kernel::GetCurrentThreadId() == core_thread_id ? 1 : 0;
}

}  // namespace tavo::online::core_runtime
