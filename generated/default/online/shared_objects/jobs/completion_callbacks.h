// Completion callbacks of a call context: the entries {function, argument} of the context's
// completion list (its fifth word: a linked list of container storage, category 7), the plain
// callback and the object entry, the delegate that completes a waiting job, and the run and
// clean-up of the list. An entry's function is called through the function table as
// function(context, address of a copy of its argument).
//
// Entries run with no master lock held (checked while lock-order checking is on), from the front
// of the list to the back, each once per run; an object entry's object is destroyed when it runs,
// and by the clean-up when it never ran.
#pragma once

#include <cstddef>
#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/foundation/machines/machines_records.h"
#include "online/online_methods.h"

namespace tavo::online::shared_objects {

inline constexpr vdk::own::Block kCompletionMethods = MethodRun(47, MethodGroup::kTimeAndNumbers);

// Where a call context keeps its state and its completion list.
inline constexpr uint32_t kContextStateOffset = offsetof(foundation::CallContextRecord, state);
inline constexpr uint32_t kContextCompletionsOffset =
    offsetof(foundation::CallContextRecord, callbacks);
inline constexpr uint32_t kContextSucceeded = 2;

// One entry of the list.
struct CompletionEntry {
  uint32_t function;
  uint32_t argument;
};

// The two object adapters: call the object's slot 1 with (object, address of the argument) (only
// when the context's state is Succeeded for the first), then delete the object (slot 0, flag 1).
// The delegate invokers of completion methods are the same two functions.
inline constexpr vdk::guest::Entry<kCompletionMethods.Address(0), void(uint32_t, uint32_t)>
    kCompletionObjectAlwaysEntry;
inline constexpr vdk::guest::Entry<kCompletionMethods.Address(1), void(uint32_t, uint32_t)>
    kCompletionObjectIfSucceededEntry;
void CompletionObjectAlways(uint32_t context, uint32_t argument_pointer);
void CompletionObjectIfSucceeded(uint32_t context, uint32_t argument_pointer);
inline constexpr auto InvokeDelegateThenDestroy = &CompletionObjectAlways;
inline constexpr auto InvokeDelegateOnSuccessThenDestroy = &CompletionObjectIfSucceeded;

// Adds {function, *argument_pointer} at the end (`at_end`) or at the front of the list. The
// argument is read now.
void AddCompletionCallback(uint32_t context, uint32_t function, uint32_t argument_pointer,
                           bool at_end);
// Adds {adapter, object}: CompletionObjectIfSucceeded with `only_on_success`, else
// CompletionObjectAlways; at the end or at the front. Alias: AddCompletionDelegate.
void AddCompletionObject(uint32_t context, uint32_t object, bool only_on_success, bool at_end);
inline constexpr auto AddCompletionDelegate = &AddCompletionObject;

// --- The delegate -----------------------------------------------------------------------------

// The delegate (24 bytes, category 3): its table, the target (one reference held), the bound
// method {function, adjustment added to the target}, the bound value and a spare word. Slot 0
// deletes it (dropping the target's reference), slot 1 invokes the method with (target +
// adjustment, bound value).
struct DelegateLayout {
  static constexpr uint32_t kTarget = 4;
  static constexpr uint32_t kMethodFunction = 8;
  static constexpr uint32_t kMethodAdjustment = 12;
  static constexpr uint32_t kBoundValue = 16;
  static constexpr uint32_t kSize = 24;
};
inline constexpr vdk::guest::Entry<kCompletionMethods.Address(2), uint32_t(uint32_t, uint32_t)>
    kDelegateDeleteEntry;
inline constexpr vdk::guest::Entry<kCompletionMethods.Address(3), void(uint32_t, uint32_t)>
    kDelegateInvokeEntry;
// The method every completion delegate binds: a Waiting job becomes Ready (a job in any other
// state is left as it is); a non-null record is freed (category 3). Delegates bind the value 0,
// so no record is read.
inline constexpr vdk::guest::Entry<kCompletionMethods.Address(4), void(uint32_t, uint32_t)>
    kCompleteOperationFromRecordEntry;
uint32_t DelegateTable();
uint32_t DelegateDelete(uint32_t delegate, uint32_t flags);
void DelegateInvoke(uint32_t delegate, uint32_t argument_pointer);
void CompleteOperationFromRecord(uint32_t job, uint32_t record);

// AddRef on the target, then a delegate binding CompleteOperationFromRecord (adjustment 0) and
// `bound_value`; 0 when no block can be had (the reference is given back then).
uint32_t CreateDelegate(uint32_t target, uint32_t bound_value);
// CreateDelegate(job, bound_value), then AddCompletionObject(context, delegate, false, true): the
// job is made Ready whatever the call's outcome, after every entry registered before.
void AddCompletionMethod(uint32_t job, uint32_t context, uint32_t bound_value);

// --- Running and clearing the list ----------------------------------------------------------

// Runs every entry once from the front, from copies of the entries (at most as many as the list
// counts), with no master lock held: at once when the calling thread is inside no master-lock
// scope, else when its outermost scope ends (connections::RunOutsideMasterLock). An object
// entry's argument is cleared in the list as it runs (its object is deleted by its adapter), so a
// second run or the clean-up never reaches that object again.
void RunCompletionCallbacks(uint32_t context);
// Empties the list; the object of an object entry that has not run is deleted (slot 0, flag 1).
void ClearCompletionCallbacks(uint32_t context);

}  // namespace tavo::online::shared_objects
