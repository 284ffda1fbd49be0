// The callback lists and callables, the platform tasks and the task manager, the overlapped
// console requests, and the game session.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>
#include <vdkruntime/files/guest_records.h>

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

enum class TaskState : uint32_t { kCreated = 0, kPending = 1, kCompleted = 2, kCancelled = 3, kFinished = 4 };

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
  PlatformTask task;                  // +0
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

}  // namespace tavo::frontend::services
