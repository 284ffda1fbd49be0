// The callback lists, the platform tasks with the task manager, the overlapped console requests
// and the game session: the islands the rest of the platform layer calls.
#pragma once

#include <cstdint>

#include <vdk/guest/pointer.h>

#include "frontend/services/tasks_records.h"

namespace tavo::frontend::services {

// ---- callback lists ----
// Invokes every holder's callable with the argument, first to last (the count is read again
// before every call, so a holder a callback appends is called too).
void FireCallbackList(vdk::GuestPtr<CallbackList> list, uint32_t argument);
// Deletes every holder with its callable; the storage stays.
void ClearCallbackList(vdk::GuestPtr<CallbackList> list);
// ClearCallbackList, then frees the storage and nulls the three members.
void DestroyCallbackList(vdk::GuestPtr<CallbackList> list);
// Appends a holder pointer, growing the storage.
void AppendCallbackHolder(vdk::GuestPtr<CallbackList> list, uint32_t holder);
// A new TaskCallback (target, function) stored in *out (0 when the allocation failed); returns
// out.
vdk::GuestPtr<CallbackHolder> MakeTaskCallback(vdk::GuestPtr<CallbackHolder> out, uint32_t target,
                                               uint32_t function);

// ---- platform tasks ----
void ConstructPlatformTask(vdk::GuestPtr<PlatformTask> task);
void DestroyPlatformTask(vdk::GuestPtr<PlatformTask> task);
// A method callback of (owner, method) appended to the task's callback list.
void AddTaskCallback(vdk::GuestPtr<CallbackList> callbacks, uint32_t owner, uint32_t method);
void NotifyTaskCallbacks(vdk::GuestPtr<PlatformTask> task);
void BeginTask(vdk::GuestPtr<PlatformTask> task);
void PollTask(vdk::GuestPtr<PlatformTask> task);
void CancelTask(vdk::GuestPtr<PlatformTask> task);
void FinishTask(vdk::GuestPtr<PlatformTask> task);
void FailTask(vdk::GuestPtr<PlatformTask> task, uint32_t code);
bool IsTaskPending(vdk::GuestPtr<PlatformTask> task);
bool IsTaskSettled(vdk::GuestPtr<PlatformTask> task);
bool IsTaskFinished(vdk::GuestPtr<PlatformTask> task);
bool HasTaskId(uint32_t id, vdk::GuestPtr<PlatformTask> task);

// ---- the task manager ----
void ConstructTaskManager(vdk::GuestPtr<TaskManager> manager);
// Appends the task, then begins it; the task's id.
uint32_t AddTask(vdk::GuestPtr<TaskManager> manager, vdk::GuestPtr<PlatformTask> task);
void UpdateTasks(vdk::GuestPtr<TaskManager> manager);
bool CancelTaskById(vdk::GuestPtr<TaskManager> manager, uint32_t id);
void CancelAllTasks(vdk::GuestPtr<TaskManager> manager);
void DestroyTaskManager(vdk::GuestPtr<TaskManager> manager);

}  // namespace tavo::frontend::services
