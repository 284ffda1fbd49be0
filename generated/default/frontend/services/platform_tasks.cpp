// The platform task base: its states, its callbacks and its virtual slots.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdkruntime/heap/allocation.h>

#include "frontend/services/tasks_api.h"
#include "frontend/services/tasks_internal.h"

namespace tavo::frontend::services {

using vdk::GuestPtr;
using Task = GuestPtr<PlatformTask>;

namespace {

// The slots are called with the task's guest address, and the base acts only on zero or nonzero:
// nonzero from begin means the work goes on, nonzero from poll means it is done, and nonzero from
// cancel means the cancel took effect.
inline constexpr vdk::guest::Method<kTaskPollSlot, uint32_t(uint32_t task)> kPoll;
inline constexpr vdk::guest::Method<kTaskCancelSlot, uint32_t(uint32_t task)> kCancel;
inline constexpr vdk::guest::Method<kTaskBeginSlot, uint32_t(uint32_t task)> kBegin;

TaskState StateOf(Task task) {
  return static_cast<TaskState>(uint32_t{task->state});
}
void SetState(Task task, TaskState state) {
  task->state = static_cast<uint32_t>(state);
}

}  // namespace

void ConstructPlatformTask(Task task) {
  vdk::guest::Enter<"ConstructPlatformTask">();
  task->callbacks.first = 0;
  task->callbacks.last = 0;
  task->callbacks.end_of_storage = 0;
  task->result = 0;
  SetState(task, TaskState::kCreated);
  // The task takes the counter's present value and leaves the next one behind: with the counter at
  // 7, this task gets id 7 and the counter becomes 8.
  const uint32_t id = kTaskGlobals->next_task_id;
  kTaskGlobals->next_task_id = id + 1;
  task->id = id;
}

void DestroyPlatformTask(Task task) {
  vdk::guest::Enter<"DestroyPlatformTask">();
  DestroyCallbackList(task.Field(&PlatformTask::callbacks));
}

void AddTaskCallback(GuestPtr<CallbackList> callbacks, uint32_t owner, uint32_t method) {
  vdk::guest::Enter<"AddTaskCallback">();
  const GuestPtr<CallbackHolder> holder{vdk::crt::OperatorNew(sizeof(CallbackHolder))};
  if (holder.address() == 0) {
    VDK_LOG_WARN(TaskLog(), "no memory for a task callback holder; the callback is left out");
    return;
  }
  MakeTaskCallback(holder, owner, method);
  // A holder that ended up without a callable is freed here, so the list receives only holders
  // that have something to call; from the append on, the holder belongs to the list.
  if (holder->callable == 0) {
    vdk::crt::OperatorDelete(holder.address());
    return;
  }
  AppendCallbackHolder(callbacks, holder.address());
}

void NotifyTaskCallbacks(Task task) {
  vdk::guest::Enter<"NotifyTaskCallbacks">();
  FireCallbackList(task.Field(&PlatformTask::callbacks), task.address());
}

void BeginTask(Task task) {
  vdk::guest::Enter<"BeginTask">();
  if (StateOf(task) != TaskState::kCreated) return;
  // A begin slot that returns 0 has nothing left to wait for, so the task goes straight to
  // kFinished and its callbacks run inside this call, with no poll in between.
  if (kBegin(task.address()) != 0) {
    SetState(task, TaskState::kPending);
  } else {
    FinishTask(task);
  }
}

void PollTask(Task task) {
  vdk::guest::Enter<"PollTask">();
  if (StateOf(task) != TaskState::kPending) return;
  if (kPoll(task.address()) == 0) return;
  // The state changes before the callbacks run, so a callback that asks sees a settled task, and a
  // nested PollTask returns at its state check instead of firing the list again.
  SetState(task, TaskState::kCompleted);
  NotifyTaskCallbacks(task);
}

void CancelTask(Task task) {
  vdk::guest::Enter<"CancelTask">();
  const TaskState state = StateOf(task);
  if (state != TaskState::kCreated && state != TaskState::kPending) return;
  // An accepted cancel only records kCancelled and fires nothing from here; a slot that returns 0
  // sends the task through FinishTask, which does run the callbacks.
  if (kCancel(task.address()) != 0) {
    SetState(task, TaskState::kCancelled);
  } else {
    FinishTask(task);
  }
}

void FinishTask(Task task) {
  vdk::guest::Enter<"FinishTask">();
  SetState(task, TaskState::kFinished);
  NotifyTaskCallbacks(task);
}

void FailTask(Task task, uint32_t code) {
  vdk::guest::Enter<"FailTask">();
  // The code goes to the trace log alone. The task ends in kFinished like any other finished task,
  // so its state does not tell a failure apart.
  VDK_LOG_TRACE(TaskLog(), "task {} failed with {:08X}", uint32_t{task->id}, code);
  FinishTask(task);
}

bool IsTaskPending(Task task) {
  return StateOf(task) == TaskState::kPending;
}

bool IsTaskSettled(Task task) {
  const TaskState state = StateOf(task);
  return state == TaskState::kCompleted || state == TaskState::kCancelled;
}

bool IsTaskFinished(Task task) {
  return StateOf(task) == TaskState::kFinished;
}

bool HasTaskId(uint32_t id, Task task) {
  return task.address() != 0 && task->id == id;
}

}  // namespace tavo::frontend::services
