// The callback lists, the platform tasks with the task manager, the overlapped console requests
// and the game session: the islands the rest of the platform layer calls.
#pragma once

#include <cstdint>
#include <functional>

#include <vdk/guest/entry.h>
#include <vdk/guest/method.h>
#include <vdk/guest/pointer.h>
#include <vdkruntime/files/guest_records.h>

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
// Appends a holder pointer, growing the storage; when it cannot grow, the holder is destroyed
// (logged) and the answer is false.
bool AppendCallbackHolder(vdk::GuestPtr<CallbackList> list, uint32_t holder);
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

// ---- the overlapped console requests ----
// The console calls of the ten requests go through this table: the system software's functions
// unless a test installs its own (an empty member keeps the system software's).
struct TaskConsole {
  std::function<uint32_t(uint32_t service, uint32_t message,
                         vdk::GuestPtr<vdk::files::XOverlapped> overlapped, uint32_t block,
                         uint32_t block_size)>
      start_io_request;
  std::function<uint32_t(vdk::GuestPtr<vdk::files::XOverlapped> overlapped, uint32_t wait)>
      cancel_io_request;
  std::function<uint32_t(uint32_t handle, uint32_t flags, uint32_t buffer, uint32_t buffer_size,
                         uint32_t items_returned,
                         vdk::GuestPtr<vdk::files::XOverlapped> overlapped)>
      enumerate;
  std::function<uint32_t(uint32_t handle_out)> session_create_handle;
  std::function<uint32_t(uint32_t handle, uint32_t object_out)> session_ref_object;
  std::function<void(uint32_t object)> dereference_object;
};
// Installs the table (an empty table: the system software's).
void SetTaskConsole(TaskConsole console);

// Each New... allocates the task with the global operator new (0, logged, when that fails) and
// constructs it; each Construct... builds one in place. Construction starts the console request
// with the task's overlapped block. A request the console refuses at once leaves the task
// finished with the console's code in its result word; the callbacks the owner then attaches run
// when the task is handed to AddTask.
using OverlappedTaskPtr = vdk::GuestPtr<OverlappedTask>;
OverlappedTaskPtr ConstructEnumerateTask(OverlappedTaskPtr task, uint32_t handle, uint32_t buffer,
                                         uint32_t buffer_size, uint32_t count_out);
OverlappedTaskPtr ConstructReadStatsTask(OverlappedTaskPtr task, uint32_t title_id,
                                         uint32_t user_count, uint32_t user_ids,
                                         uint32_t query_count, uint32_t queries,
                                         uint32_t results_size, uint32_t results);
OverlappedTaskPtr ConstructWriteSessionStatsTask(OverlappedTaskPtr task, uint32_t session_handle,
                                                 uint64_t user_id, uint32_t view_count,
                                                 uint32_t views);
OverlappedTaskPtr ConstructFlushSessionStatsTask(OverlappedTaskPtr task, uint32_t session_handle);
OverlappedTaskPtr ConstructCreateSessionTask(OverlappedTaskPtr task, uint32_t flags,
                                             uint32_t user_index, uint32_t public_slots,
                                             uint32_t private_slots, uint32_t nonce_out,
                                             uint32_t info_out, uint32_t handle_out);
OverlappedTaskPtr ConstructJoinSessionTask(OverlappedTaskPtr task, uint32_t session_handle,
                                           uint32_t user_count, uint32_t user_ids,
                                           uint32_t private_flags);
OverlappedTaskPtr ConstructLeaveSessionTask(OverlappedTaskPtr task, uint32_t session_handle,
                                            uint32_t user_count, uint32_t user_ids);
OverlappedTaskPtr ConstructStartSessionTask(OverlappedTaskPtr task, uint32_t session_handle,
                                            uint32_t flags);
OverlappedTaskPtr ConstructEndSessionTask(OverlappedTaskPtr task, uint32_t session_handle);
OverlappedTaskPtr ConstructDeleteSessionTask(OverlappedTaskPtr task, uint32_t session_handle);

uint32_t NewEnumerateTask(uint32_t handle, uint32_t buffer, uint32_t buffer_size,
                          uint32_t count_out);
uint32_t NewReadStatsTask(uint32_t title_id, uint32_t user_count, uint32_t user_ids,
                          uint32_t query_count, uint32_t queries, uint32_t results_size,
                          uint32_t results);
uint32_t NewWriteSessionStatsTask(uint32_t session_handle, uint64_t user_id, uint32_t view_count,
                                  uint32_t views);
uint32_t NewFlushSessionStatsTask(uint32_t session_handle);
uint32_t NewCreateSessionTask(uint32_t flags, uint32_t user_index, uint32_t public_slots,
                              uint32_t private_slots, uint32_t nonce_out, uint32_t info_out,
                              uint32_t handle_out);
uint32_t NewJoinSessionTask(uint32_t session_handle, uint32_t user_count, uint32_t user_ids,
                            uint32_t private_flags);
uint32_t NewLeaveSessionTask(uint32_t session_handle, uint32_t user_count, uint32_t user_ids);
uint32_t NewStartSessionTask(uint32_t session_handle, uint32_t flags);
uint32_t NewEndSessionTask(uint32_t session_handle);
uint32_t NewDeleteSessionTask(uint32_t session_handle);

// The shared slots of the ten classes (registered at own entries): true once the block left 997
// (the result word then holds the overlapped result's code); the cancel (always true); the begin
// (always true: the constructor started the request).
bool OverlappedTaskPoll(OverlappedTaskPtr task);
bool OverlappedTaskCancel(OverlappedTaskPtr task);
bool OverlappedTaskBegin(OverlappedTaskPtr task);

// ---- the game session ----
// Builds the session: event lists empty, flags 0, no handle.
vdk::GuestPtr<GameSession> ConstructGameSession(vdk::GuestPtr<GameSession> session);
// Ends and deletes a console session still held (no overlapped block), then destroys the lists.
void DestroyGameSession(vdk::GuestPtr<GameSession> session);
// operator new + ConstructGameSession; 0 (logged) when the allocation fails.
uint32_t NewGameSession();

// The operations (slots 1 to 10); each true when it handed a task to the task manager.
bool GameSessionCreate(vdk::GuestPtr<GameSession> session);
bool GameSessionJoin(vdk::GuestPtr<GameSession> session);
bool GameSessionStart(vdk::GuestPtr<GameSession> session);
bool GameSessionEnd(vdk::GuestPtr<GameSession> session);
bool GameSessionLeave(vdk::GuestPtr<GameSession> session);
bool GameSessionDelete(vdk::GuestPtr<GameSession> session);
// Slot 7: ends a started session (the facade FinishGameSession reaches it).
bool GameSessionFinish(vdk::GuestPtr<GameSession> session);
bool GameSessionIsIn(vdk::GuestPtr<GameSession> session);
bool GameSessionIsStarted(vdk::GuestPtr<GameSession> session);
// Slot 10: the active user left the online service: the console session is deleted.
bool GameSessionLiveLost(vdk::GuestPtr<GameSession> session);

// The session's slots, for callers that hold only the object.
inline constexpr vdk::guest::Method<kSessionDestroySlot, void(uint32_t session, uint32_t flags)>
    kGameSessionDestroy;
template <uint32_t kSlot>
using SessionOperation = vdk::guest::Method<kSlot, uint32_t(uint32_t session)>;
inline constexpr SessionOperation<kSessionCreateSlot> kGameSessionCreate;
inline constexpr SessionOperation<kSessionJoinSlot> kGameSessionJoin;
inline constexpr SessionOperation<kSessionStartSlot> kGameSessionStart;
inline constexpr SessionOperation<kSessionEndSlot> kGameSessionEnd;
inline constexpr SessionOperation<kSessionLeaveSlot> kGameSessionLeave;
inline constexpr SessionOperation<kSessionDeleteSlot> kGameSessionDelete;
inline constexpr SessionOperation<kSessionFinishSlot> kGameSessionFinish;
inline constexpr SessionOperation<kSessionIsInSlot> kGameSessionIsIn;
inline constexpr SessionOperation<kSessionIsStartedSlot> kGameSessionIsStarted;
inline constexpr SessionOperation<kSessionLiveLostSlot> kGameSessionLiveLost;

// The completion methods the session's tasks call back (receiver: the session; argument: the
// task). Their own-entry addresses are the TaskCallback functions.
void OnSessionCreated(uint32_t session, uint32_t task);
void OnSessionJoined(uint32_t session, uint32_t task);
void OnSessionStarted(uint32_t session, uint32_t task);
void OnSessionEnded(uint32_t session, uint32_t task);
void OnSessionLeft(uint32_t session, uint32_t task);
void OnSessionDeleted(uint32_t session, uint32_t task);
template <uint32_t kIndex>
using SessionCompletionEntry =
    vdk::guest::Entry<task_entries::Address(task_entries::kSessionCompletionFirst + kIndex),
                      void(uint32_t session, uint32_t task)>;
inline constexpr SessionCompletionEntry<0> kOnSessionCreated;
inline constexpr SessionCompletionEntry<1> kOnSessionJoined;
inline constexpr SessionCompletionEntry<2> kOnSessionStarted;
inline constexpr SessionCompletionEntry<3> kOnSessionEnded;
inline constexpr SessionCompletionEntry<4> kOnSessionLeft;
inline constexpr SessionCompletionEntry<5> kOnSessionDeleted;

// The facade: each takes the session from GetGameSession and does nothing (false) without one.
// The listener is a guest function (argument) added to the event list named.
bool CreateGameSession(uint32_t listener);  // created event, then create
bool JoinGameSession(uint32_t listener);    // joined event, then join
bool StartGameSession(uint32_t listener);   // created event, then start
bool IsInGameSession();
bool IsGameSessionStarted();
bool LeaveGameSession(uint32_t value);   // the value is not passed on
bool DeleteGameSession(uint32_t value);  // the value is not passed on
bool FinishGameSession(uint32_t value);  // slot 7; the value is not passed on

}  // namespace tavo::frontend::services
