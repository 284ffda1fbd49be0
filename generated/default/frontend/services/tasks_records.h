// The callback lists and callables, the platform tasks and the task manager, the overlapped
// console requests, and the game session.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>
#include <vdkruntime/files/guest_records.h>
#include <vdkruntime/own_entries.h>

#include "placed_globals.h"

namespace tavo::frontend::services {

// A growable array of CallbackHolder pointers (empty: all three null); owns its holders.
struct CallbackList {
  vdk::be_u32 first;           // +0 first holder pointer
  vdk::be_u32 last;            // +4 one past the last holder pointer
  vdk::be_u32 end_of_storage;  // +8
};
VDK_RECORD_SIZE(CallbackList, 12);

// Owns one callable (may be null).
struct CallbackHolder {
  vdk::be_u32 callable;  // +0
};
VDK_RECORD_SIZE(CallbackHolder, 4);

// The callable kinds' method table slots: Invoke (object, argument), Clone (object) -> copy,
// deleting destructor (object, flags).
inline constexpr uint32_t kCallableInvokeSlot = 0;
inline constexpr uint32_t kCallableCloneSlot = 1;
inline constexpr uint32_t kCallableDestroySlot = 2;

// The method callback: calls function with target as the receiver and the argument.
struct TaskCallback {
  vdk::be_u32 methods;   // +0
  vdk::be_u32 target;    // +4
  vdk::be_u32 function;  // +8 guest function (receiver, argument)
};
VDK_RECORD_SIZE(TaskCallback, 12);

enum class TaskState : uint32_t {
  kCreated = 0,
  kPending = 1,
  kCompleted = 2,
  kCancelled = 3,
  kFinished = 4
};

// Method table slots of every task kind.
inline constexpr uint32_t kTaskDestroySlot = 0;  // (task, flags): bit 0 frees
inline constexpr uint32_t kTaskNameSlot = 1;
inline constexpr uint32_t kTaskPollSlot = 2;
inline constexpr uint32_t kTaskCancelSlot = 3;
inline constexpr uint32_t kTaskBeginSlot = 4;

// The base of every asynchronous console request of the platform layer.
struct PlatformTask {
  vdk::be_u32 methods;     // +0
  CallbackList callbacks;  // +4 completion callbacks, owned
  vdk::be_u32 derived;     // +16 the derived kinds' word
  vdk::be_u32 result;      // +20 the request's outcome count or code, read by the callbacks
  vdk::be_u32 state;       // +24 TaskState
  vdk::be_u32 id;          // +28
};
VDK_RECORD_SIZE(PlatformTask, 32);
VDK_RECORD_OFFSET(PlatformTask, result, 20);

// A task that owns the console's overlapped block.
struct OverlappedTask {
  PlatformTask task;                   // +0
  vdk::files::XOverlapped overlapped;  // +32
};
VDK_RECORD_SIZE(OverlappedTask, 60);

// One node of the task manager's list (a ring through the sentinel node).
struct TaskListNode {
  vdk::be_u32 next;      // +0
  vdk::be_u32 previous;  // +4
  vdk::be_u32 task;      // +8 PlatformTask pointer, 0 once deleted
};
VDK_RECORD_SIZE(TaskListNode, 12);

// The running tasks in insertion order; owns them until they settle.
struct TaskManager {
  vdk::be_u32 sentinel;  // +0 TaskListNode of the ring's ends
  vdk::be_u32 count;     // +4
};
VDK_RECORD_SIZE(TaskManager, 8);

// The overlapped console requests: one class per request, each with its own method table (the
// destructor and the name differ; Poll, Cancel and Begin are shared).
enum class OverlappedKind : uint32_t {
  kEnumerate = 0,
  kReadStats = 1,
  kWriteSessionStats = 2,
  kFlushSessionStats = 3,
  kCreateSession = 4,
  kJoinSession = 5,
  kLeaveSession = 6,
  kStartSession = 7,
  kEndSession = 8,
  kDeleteSession = 9,
};
inline constexpr uint32_t kOverlappedKindCount = 10;

// The game session's event lists, each followed by a word nothing uses.
struct SessionEvent {
  CallbackList list;   // +0
  vdk::be_u32 unused;  // +12
};
VDK_RECORD_SIZE(SessionEvent, 16);

struct SessionEvents {
  vdk::be_u32 methods;   // +0
  SessionEvent created;  // +4
  SessionEvent joined;   // +20
  SessionEvent started;  // +36
  SessionEvent ended;    // +52
  SessionEvent left;     // +68
};
VDK_RECORD_SIZE(SessionEvents, 84);

inline constexpr uint32_t kSessionInfoSize = 60;
inline constexpr uint32_t kNoSessionHandle = 0xFFFFFFFF;

// The console's online session the leaderboard writes need.
struct GameSession {
  SessionEvents events;                    // +0
  vdk::be_u32 in_session;                  // +84 1 after create or join, 0 after leave
  vdk::be_u32 started;                     // +88 1 after start, 0 after end
  uint8_t session_info[kSessionInfoSize];  // +92 written by the create request
  vdk::be_u64 nonce;                       // +152 written by the create request
  vdk::be_u32 session_handle;              // +160 kNoSessionHandle when none
};
VDK_RECORD_SIZE(GameSession, 164);
VDK_RECORD_OFFSET(GameSession, session_handle, 160);

// Game session method table slots (every operation takes only the session and returns a bool).
inline constexpr uint32_t kSessionDestroySlot = 0;
inline constexpr uint32_t kSessionCreateSlot = 1;
inline constexpr uint32_t kSessionJoinSlot = 2;
inline constexpr uint32_t kSessionStartSlot = 3;
inline constexpr uint32_t kSessionEndSlot = 4;
inline constexpr uint32_t kSessionLeaveSlot = 5;
inline constexpr uint32_t kSessionDeleteSlot = 6;
inline constexpr uint32_t kSessionFinishSlot = 7;
inline constexpr uint32_t kSessionIsInSlot = 8;
inline constexpr uint32_t kSessionIsStartedSlot = 9;
inline constexpr uint32_t kSessionLiveLostSlot = 10;
inline constexpr uint32_t kSessionSlotCount = 11;

// The placed words of this topic: the task id counter, the method tables and the class names.
struct TaskGlobals {
  vdk::be_u32 next_task_id;                                 // +0
  vdk::be_u32 callback_methods[3];                          // +4 TaskCallback
  vdk::be_u32 overlapped_methods[kOverlappedKindCount][5];  // +16
  vdk::be_u32 session_methods[kSessionSlotCount];           // +216 GameSession
  vdk::be_u32 session_events_methods[1];                    // +260 SessionEvents
  char overlapped_names[kOverlappedKindCount][24];          // +264
  vdk::be_u32 join_private_slot;                            // +504 the join's flag: false
};
VDK_RECORD_OFFSET(TaskGlobals, overlapped_names, 264);
inline constexpr vdk::GuestPtr<TaskGlobals> kTaskGlobals{placed::kPlatformTaskGlobals.first};
static_assert(sizeof(TaskGlobals) <= placed::kPlatformTaskGlobals.size);

// Own entries of kPlatformTaskMethods (index: function).
//   0..2   TaskCallback: Invoke, Clone, deleting destructor
//   3..5   overlapped tasks: Poll, Cancel, Begin (shared by the ten classes)
//   6..15  overlapped tasks: deleting destructor of each class (kind order)
//   16..25 overlapped tasks: the name of each class (kind order)
//   26..36 GameSession: its eleven slots
//   37     SessionEvents: deleting destructor
//   38..43 GameSession completions: created, joined, started, ended, left, deleted
namespace task_entries {
inline constexpr uint32_t kCallableFirst = 0;
inline constexpr uint32_t kOverlappedShared = 3;
inline constexpr uint32_t kOverlappedDestroyFirst = 6;
inline constexpr uint32_t kOverlappedNameFirst = 16;
inline constexpr uint32_t kSessionFirst = 26;
inline constexpr uint32_t kSessionEventsDestroy = 37;
inline constexpr uint32_t kSessionCompletionFirst = 38;
inline constexpr uint32_t kUsed = 44;
static_assert(kUsed <= vdk::own::kPlatformTaskMethods.count);
constexpr uint32_t Address(uint32_t index) {
  return vdk::own::kPlatformTaskMethods.Address(index);
}
}  // namespace task_entries

}  // namespace tavo::frontend::services
