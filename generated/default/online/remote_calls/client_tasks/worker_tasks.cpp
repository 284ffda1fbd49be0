// Tasks that own a worker object.
#include "online/remote_calls/client_tasks/worker_tasks.h"

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdk/guest/method.h>

#include "online/foundation/results/framework_result.h"
#include "online/remote_calls/client_tasks/client_task_records.h"
#include "online/strings/containers/container_accessors.h"

namespace tavo::online::remote_calls {
namespace {

using vdk::guest::At;

constexpr uint32_t kSucceeded = 0x00010001;
constexpr uint32_t kWorkerReleaseSlot = 2;

// The worker's start operation, or 0 when the worker, its class or the slot is missing.
uint32_t WorkerStart(uint32_t worker) {
  return strings::MethodSlotReadable(worker, kWorkerStartSlot)
             ? vdk::guest::MethodAddress(worker, kWorkerStartSlot)
             : 0;
}

// The task's reference on a worker it has already let go of given back; nothing for 0.
void ReleaseWorker(uint32_t worker) {
  if (worker != 0) vdk::guest::CallMethod<void(uint32_t)>(kWorkerReleaseSlot, worker);
}

bool DoneAtOnce(uint32_t done_flag) {
  return done_flag != 0 && vdk::guest::Holds<uint8_t>(done_flag) && At<uint8_t>(done_flag) == 1;
}

}  // namespace

uint32_t StartWithCompletion(uint32_t out, uint32_t task, uint32_t target, uint32_t word,
                             uint32_t a, uint32_t done_flag, uint32_t b) {
  vdk::guest::Enter(kStartWithCompletionEntry);
  if (out == 0 || !vdk::guest::Holds<foundation::FrameworkResult>(out)) return out;
  foundation::StoreResult(out, kSucceeded);
  const uint32_t worker = task != 0 && vdk::guest::Holds<WorkerTaskRecord>(task)
                              ? static_cast<uint32_t>(At<WorkerTaskRecord>(task).worker)
                              : 0;
  const uint32_t start = WorkerStart(worker);
  if (start == 0) {
    foundation::StoreResult(out, kWorkerNotStarted);
    return out;
  }
  using Start = void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t);
  auto& record = At<WorkerTaskRecord>(task);
  if (target != 0) {
    record.target = target;
    record.stored_word =
        word != 0 && vdk::guest::Holds<vdk::be_u32>(word) ? At<vdk::be_u32>(word) : 0u;
    vdk::guest::Call<Start>(start, out, worker, kWorkerTaskCompletionEntry.kAddress, task, a,
                            done_flag, b);
    if (DoneAtOnce(done_flag)) {
      record.target = 0;
      FinishWorkerStep(task);
    }
    return out;
  }
  vdk::guest::Call<Start>(start, out, worker, 0, word, a, done_flag, b);
  FinishWorkerStep(task);
  return out;
}
VDK_GUEST_FUNCTION(kStartWithCompletionEntry, StartWithCompletion);

void WorkerTaskCompletion(uint32_t task, uint32_t result) {
  vdk::guest::Enter(kWorkerTaskCompletionEntry);
  if (task == 0 || !vdk::guest::Holds<WorkerTaskRecord>(task)) return;
  auto& record = At<WorkerTaskRecord>(task);
  const uint32_t target = record.target;
  const uint32_t word = record.stored_word;
  const uint32_t worker = record.worker;
  // Target and worker are taken out before the target is told: the target may end the task's
  // owner and the task with it, so nothing of the task is read after the call.
  record.target = 0;
  record.worker = 0;
  if (target != 0) vdk::guest::Call<void(uint32_t, uint32_t)>(target, word, result);
  ReleaseWorker(worker);
}
VDK_GUEST_FUNCTION(kWorkerTaskCompletionEntry, WorkerTaskCompletion);

void FinishWorkerStep(uint32_t task) {
  vdk::guest::Enter<"FinishWorkerStep">();
  if (task == 0 || !vdk::guest::Holds<WorkerTaskRecord>(task)) return;
  auto& record = At<WorkerTaskRecord>(task);
  const uint32_t worker = record.worker;
  record.worker = 0;
  ReleaseWorker(worker);
}

}  // namespace tavo::online::remote_calls
