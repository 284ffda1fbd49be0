// Callback lists: growable arrays of holders, each owning one callable; the method callback.
#include <cstddef>
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdkruntime/heap/allocation.h>
#include <vdkruntime/log_once.h>

#include "frontend/services/tasks_api.h"
#include "frontend/services/tasks_internal.h"

namespace tavo::frontend::services {

using vdk::GuestPtr;
using List = GuestPtr<CallbackList>;

namespace {

// Both calls go through the callable's own method table, so a holder may own any callable with
// this slot layout, not just a TaskCallback.
inline constexpr vdk::guest::Method<kCallableInvokeSlot, void(uint32_t callable, uint32_t argument)>
    kInvoke;
inline constexpr vdk::guest::Method<kCallableDestroySlot, void(uint32_t callable, uint32_t flags)>
    kDestroyCallable;

// These entries supply the addresses that TaskCallbackMethods stores. Their order from
// kCallableFirst is independent of the table's slot numbers.
inline constexpr vdk::guest::Entry<task_entries::Address(task_entries::kCallableFirst + 0),
                                   void(uint32_t callback, uint32_t argument)>
    kTaskCallbackInvoke;
inline constexpr vdk::guest::Entry<task_entries::Address(task_entries::kCallableFirst + 1),
                                   uint32_t(uint32_t callback)>
    kTaskCallbackClone;
inline constexpr vdk::guest::Entry<task_entries::Address(task_entries::kCallableFirst + 2),
                                   void(uint32_t callback, uint32_t flags)>
    kTaskCallbackDestroy;

// A firing or clearing walk stops here (a list whose callbacks keep appending, or whose words
// are wild, ends there).
inline constexpr uint32_t kMostHolders = 1u << 16;

// A list without storage, or whose last lies below first, counts as empty, which keeps the
// subtraction from wrapping. With first 0x1000 and last 0x100C the answer is 3.
uint32_t HolderCount(List list) {
  const uint32_t first = list->first;
  const uint32_t last = list->last;
  if (first == 0 || last < first) return 0;
  return (last - first) / 4;
}

// Does no bounds check: callers keep index below HolderCount. The first word is read afresh on
// each call, so an index stays good after an append has moved the storage.
uint32_t HolderAt(List list, uint32_t index) {
  return vdk::guest::At<vdk::be_u32>(list->first + 4 * index);
}

// Frees both levels: the callable through its destroy slot, where flag 1 asks it to free its own
// memory, then the holder. A holder with callable 0, left by a failed allocation, is just freed.
void DestroyHolder(uint32_t holder) {
  const uint32_t callable = vdk::guest::At<vdk::be_u32>(holder);
  if (callable != 0) kDestroyCallable(callable, 1);
  vdk::crt::OperatorDelete(holder);
}

// The callback only borrows target: destroying it frees the TaskCallback alone, so the target must
// still exist whenever the callback fires.
uint32_t NewTaskCallback(uint32_t target, uint32_t function) {
  const GuestPtr<TaskCallback> callback{vdk::crt::OperatorNew(sizeof(TaskCallback))};
  if (callback.address() == 0) {
    VDK_LOG_WARN(TaskLog(), "no memory for a method callback; it is left out");
    return 0;
  }
  callback->methods = TaskCallbackMethods();
  callback->target = target;
  callback->function = function;
  return callback.address();
}

}  // namespace

vdk::LogCategoryId TaskLog() {
  static const vdk::LogCategoryId log = vdk::RegisterLogCategory("platform");
  return log;
}

// Rewrites the table on each call with the same words, so NewTaskCallback can never hand out an
// object whose table is still unfilled.
uint32_t TaskCallbackMethods() {
  const GuestPtr<TaskGlobals> globals = kTaskGlobals;
  globals->callback_methods[kCallableInvokeSlot] = kTaskCallbackInvoke.kAddress;
  globals->callback_methods[kCallableCloneSlot] = kTaskCallbackClone.kAddress;
  globals->callback_methods[kCallableDestroySlot] = kTaskCallbackDestroy.kAddress;
  return globals.address() + offsetof(TaskGlobals, callback_methods);
}

void FireCallbackList(List list, uint32_t argument) {
  vdk::guest::Enter<"FireCallbackList">();
  // The count is taken again on each pass, so a holder appended by a callback is fired in this
  // same walk.
  for (uint32_t i = 0; i < HolderCount(list); ++i) {
    // Reached only when a holder with this index exists: a list of exactly 65536 holders fires
    // completely and logs nothing.
    if (i == kMostHolders) {
      VDK_LOG_WARN_ONCE(TaskLog(), "a callback list ran past {} holders; the firing stops there",
                        kMostHolders);
      return;
    }
    const uint32_t holder = HolderAt(list, i);
    if (holder == 0) continue;
    const uint32_t callable = vdk::guest::At<vdk::be_u32>(holder);
    if (callable == 0) continue;
    kInvoke(callable, argument);
  }
}

void ClearCallbackList(List list) {
  vdk::guest::Enter<"ClearCallbackList">();
  for (uint32_t i = 0; i < HolderCount(list) && i < kMostHolders; ++i) {
    const uint32_t holder = HolderAt(list, i);
    if (holder != 0) DestroyHolder(holder);
  }
  // Only last moves back; the storage and its capacity stay for later appends.
  list->last = uint32_t{list->first};
}

void DestroyCallbackList(List list) {
  vdk::guest::Enter<"DestroyCallbackList">();
  ClearCallbackList(list);
  const uint32_t storage = list->first;
  if (storage != 0) vdk::crt::OperatorDelete(storage);
  list->first = 0;
  list->last = 0;
  list->end_of_storage = 0;
}

// Takes ownership of holder in every case: on false it has already been destroyed, so the caller
// must not touch it again.
bool AppendCallbackHolder(List list, uint32_t holder) {
  vdk::guest::Enter<"AppendCallbackHolder">();
  const uint32_t count = HolderCount(list);
  const uint32_t first = list->first;
  const uint32_t storage_end = list->end_of_storage;
  const uint32_t capacity = first == 0 || storage_end < first ? 0 : (storage_end - first) / 4;
  if (count > capacity) {
    // Its words claim more holders than its storage holds: growing would copy past the new
    // block. The list is left as it is and the holder dropped.
    VDK_LOG_WARN(TaskLog(), "a callback list claims {} holders in room for {}; the holder is dropped",
                 count, capacity);
    DestroyHolder(holder);
    return false;
  }
  if (count < capacity) {
    vdk::guest::At<vdk::be_u32>(first + 4 * count) = holder;
    list->last = first + 4 * (count + 1);
    return true;
  }
  // Capacity doubles from 1. A full list of 4 gets 32 bytes for 8 holders, with last then 20 bytes
  // in. At 65536 holders the doubled size passes the limit and counts as a failed allocation.
  const uint32_t grown = capacity == 0 ? 1 : capacity * 2;
  const uint32_t storage = grown > kMostHolders ? 0 : vdk::crt::OperatorNew(4 * grown);
  if (storage == 0) {
    VDK_LOG_WARN(TaskLog(), "a callback list cannot grow past {} holders; the holder is dropped",
                 count);
    DestroyHolder(holder);
    return false;
  }
  for (uint32_t i = 0; i < count; ++i) {
    vdk::guest::At<vdk::be_u32>(storage + 4 * i) = HolderAt(list, i);
  }
  vdk::guest::At<vdk::be_u32>(storage + 4 * count) = holder;
  // The old block goes only after its holders are copied, since HolderAt still reads through
  // list->first. The holders themselves move over and are not destroyed.
  if (first != 0) vdk::crt::OperatorDelete(first);
  list->first = storage;
  list->last = storage + 4 * (count + 1);
  list->end_of_storage = storage + 4 * grown;
  return true;
}

// Treats out as raw storage: a callable it already held is overwritten, not destroyed. Without
// memory the callable is 0, which firing and destroying both accept.
GuestPtr<CallbackHolder> MakeTaskCallback(GuestPtr<CallbackHolder> out, uint32_t target,
                                          uint32_t function) {
  vdk::guest::Enter<"MakeTaskCallback">();
  out->callable = NewTaskCallback(target, function);
  return out;
}

// The stored target becomes the function's first parameter and the fired value its second, the
// shape of completions such as OnSessionCreated.
void TaskCallbackInvoke(uint32_t address, uint32_t argument) {
  vdk::guest::Enter(kTaskCallbackInvoke);
  const GuestPtr<TaskCallback> callback{address};
  vdk::guest::Call<void(uint32_t, uint32_t)>(callback->function, uint32_t{callback->target},
                                             argument);
}
VDK_GUEST_FUNCTION(kTaskCallbackInvoke, TaskCallbackInvoke);

// Makes a second object with the same target and function, so that two holders never own one
// callable. Answers 0 when memory is short.
uint32_t TaskCallbackClone(uint32_t address) {
  vdk::guest::Enter(kTaskCallbackClone);
  const GuestPtr<TaskCallback> callback{address};
  return NewTaskCallback(callback->target, callback->function);
}
VDK_GUEST_FUNCTION(kTaskCallbackClone, TaskCallbackClone);

void TaskCallbackDestroy(uint32_t address, uint32_t flags) {
  vdk::guest::Enter(kTaskCallbackDestroy);
  if ((flags & 1) != 0) vdk::crt::OperatorDelete(address);
}
VDK_GUEST_FUNCTION(kTaskCallbackDestroy, TaskCallbackDestroy);

}  // namespace tavo::frontend::services
