// Completion callbacks of a call context: registration, the object adapters, the completion
// delegate, and the run and clean-up of the list.
#include "online/shared_objects/jobs/completion_callbacks.h"

#include <array>
#include <vector>

#include <vdk/guest/call.h>
#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdk/guest/method.h>
#include <vdkruntime/logging.h>

#include "online/collections/container_lists.h"
#include "online/connections/core/framework_core.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/async/async_records.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/framework/state.h"
#include "online/shared_objects/jobs/job_scheduler.h"
#include "online/strings/strings_container_records.h"

namespace tavo::online::shared_objects {
namespace {

using core_runtime::AllocationCategory;
using strings::LinkedList;
using strings::ListNode;
using vdk::guest::At;

// Guest image of one entry, stored right behind the links of a list node. ForEachEntryNode passes
// its visitor the address of this record, not of the node.
struct CompletionEntryRecord {
  vdk::be_u32 function;
  vdk::be_u32 argument;
};
VDK_RECORD_SIZE(CompletionEntryRecord, 8);
// The walk checks this many bytes before it reads a node: the links up to kListElement and the
// 8-byte record behind them.
constexpr uint32_t kEntryNodeSize = strings::kListElement + sizeof(CompletionEntryRecord);

// The position in the array is the slot number. DeleteObject calls slot 0 and CompleteObject calls
// slot 1, so the order must stay.
constexpr std::array<uint32_t, 2> kDelegateSlots{kDelegateDeleteEntry.kAddress,
                                                 kDelegateInvokeEntry.kAddress};
constinit const foundation::FrameworkClass kDelegateClass{"CompletionDelegate", kDelegateSlots};

uint32_t ListOf(uint32_t context) {
  return context + kContextCompletionsOffset;
}

// Tells whether an entry's argument is an object that the list has to delete. The test is on the
// function address alone, so an adapter address registered through AddCompletionCallback counts as
// an object entry too.
bool IsObjectAdapter(uint32_t function) {
  return function == kCompletionObjectAlwaysEntry.kAddress ||
         function == kCompletionObjectIfSucceededEntry.kAddress;
}

// The list's nodes from the front, at most as many as it counts, each a node whose links lie in
// guest memory and agree with its neighbour's.
template <typename Visit>
void ForEachEntryNode(uint32_t context, Visit&& visit) {
  const uint32_t list = ListOf(context);
  const uint32_t head = At<LinkedList>(list).head;
  // A context without a list, or with a head outside guest memory, counts as empty here and is not
  // logged.
  if (head == 0 || !vdk::guest::Holds<ListNode>(head)) return;
  // Read once, before any visit: with a count of 3 at most 3 nodes are visited, even if the links
  // never lead back to the head.
  const uint32_t bound = At<LinkedList>(list).size;
  uint32_t previous = head;
  uint32_t node = At<ListNode>(head).next;
  for (uint32_t steps = 0; node != head && steps < bound; ++steps) {
    // The back link must name the node just left, which is the head for the first entry. A
    // mismatch ends the walk, but the entries before it have already been visited.
    if (!vdk::guest::HoldsBytes(node, kEntryNodeSize) || At<ListNode>(node).prev != previous) {
      VDK_LOG_WARN(foundation::OnlineLog(), "call context {:#x}: damaged completion list", context);
      return;
    }
    const uint32_t next = At<ListNode>(node).next;
    visit(node + strings::kListElement);
    previous = node;
    node = next;
  }
}

void Insert(uint32_t context, uint32_t function, uint32_t argument, bool at_end) {
  const uint32_t list = ListOf(context);
  const uint32_t head = At<LinkedList>(list).head;
  if (head == 0 || !vdk::guest::Holds<ListNode>(head)) {
    VDK_LOG_WARN(foundation::OnlineLog(), "call context {:#x}: no completion list", context);
    return;
  }
  // The list is circular and the new entry goes in front of `position`. With A and B listed, the
  // head as position puts the entry after B, and the head's next puts it before A.
  const uint32_t position = at_end ? head : static_cast<uint32_t>(At<ListNode>(head).next);
  // The insertion takes a guest address and a byte count, so the entry is first built in guest
  // stack memory.
  vdk::guest::StackLocal<CompletionEntryRecord> entry;
  entry->function = function;
  entry->argument = argument;
  if (collections::ContainerListInsert(list, position, entry.address(),
                                       sizeof(CompletionEntryRecord)) == 0)
    VDK_LOG_WARN(foundation::OnlineLog(), "call context {:#x}: completion entry refused", context);
}

// Runs the list from copies of its entries. An object entry's object is gone once it has run,
// so its argument word in the list is cleared before the run: a second run or the clean-up
// never reaches the object again.
void RunListNow(uint32_t context) {
  // No callback runs until the walk has ended, so a callback may add or clear entries without
  // disturbing it. An entry added by a callback is not part of this run and stays in the list.
  std::vector<CompletionEntry> entries;
  ForEachEntryNode(context, [&entries](uint32_t element) {
    CompletionEntryRecord& entry = At<CompletionEntryRecord>(element);
    entries.push_back({entry.function, entry.argument});
    // The entry itself stays listed: a second run still calls the adapter, which returns at once
    // on argument 0. A plain entry keeps its argument and is called again on each run.
    if (IsObjectAdapter(entry.function)) entry.argument = 0;
  });
  for (const CompletionEntry& entry : entries) {
    // Each call gets its own guest copy, so a callback that writes through the pointer does not
    // change the word in the list.
    vdk::guest::StackLocal<vdk::be_u32> argument;
    *argument = entry.argument;
    vdk::guest::Call<void(uint32_t, uint32_t)>(entry.function, context, argument.address());
  }
}

// For a delegate this reaches DelegateDelete, which drops the target's reference and, because of
// flag 1, frees the block.
void DeleteObject(uint32_t object) {
  vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, object, 1u);
}

// The adapters' common part: the object's completion action when `run`, then its deletion. An
// entry whose object has already run (argument 0) does nothing.
void CompleteObject(uint32_t argument_pointer, bool run) {
  const uint32_t object = At<vdk::be_u32>(argument_pointer);
  if (object == 0) return;
  if (run) vdk::guest::CallMethod<void(uint32_t, uint32_t)>(1, object, argument_pointer);
  // Deletion does not depend on `run`: an object registered for success only must also go away
  // when the call failed.
  DeleteObject(object);
}

}  // namespace

// --- Registration ---------------------------------------------------------------------------

void AddCompletionCallback(uint32_t context, uint32_t function, uint32_t argument_pointer,
                           bool at_end) {
  vdk::guest::Enter<"AddCompletionCallback">();
  Insert(context, function, At<vdk::be_u32>(argument_pointer), at_end);
}

void AddCompletionObject(uint32_t context, uint32_t object, bool only_on_success, bool at_end) {
  vdk::guest::Enter<"AddCompletionObject">();
  Insert(context,
         only_on_success ? kCompletionObjectIfSucceededEntry.kAddress
                         : kCompletionObjectAlwaysEntry.kAddress,
         object, at_end);
}

void CompletionObjectAlways(uint32_t /*context*/, uint32_t argument_pointer) {
  vdk::guest::Enter<"CompletionObjectAlways">();
  CompleteObject(argument_pointer, true);
}
VDK_GUEST_FUNCTION(kCompletionObjectAlwaysEntry, CompletionObjectAlways);

void CompletionObjectIfSucceeded(uint32_t context, uint32_t argument_pointer) {
  vdk::guest::Enter<"CompletionObjectIfSucceeded">();
  // The state is read when the entry runs, not when it was registered.
  const bool succeeded = At<vdk::be_u32>(context + kContextStateOffset) == kContextSucceeded;
  CompleteObject(argument_pointer, succeeded);
}
VDK_GUEST_FUNCTION(kCompletionObjectIfSucceededEntry, CompletionObjectIfSucceeded);

// --- The delegate -----------------------------------------------------------------------------

uint32_t DelegateTable() {
  return kDelegateClass.Table();
}

uint32_t DelegateDelete(uint32_t delegate, uint32_t flags) {
  vdk::guest::Enter<"DelegateDelete">();
  const uint32_t target = At<vdk::be_u32>(delegate + DelegateLayout::kTarget);
  // Cleared before the release, so that code reached from ReleaseJob finds no target here and the
  // reference cannot be dropped twice.
  At<vdk::be_u32>(delegate + DelegateLayout::kTarget) = 0;
  if (target != 0) ReleaseJob(target);
  // Without bit 0 the target is given up but the block stays allocated.
  if ((flags & 1) != 0) core_runtime::FrameworkRelease(delegate, AllocationCategory::kObject);
  return delegate;
}
VDK_GUEST_FUNCTION(kDelegateDeleteEntry, DelegateDelete);

void DelegateInvoke(uint32_t delegate, uint32_t argument_pointer) {
  vdk::guest::Enter<"DelegateInvoke">();
  (void)argument_pointer;
  const uint32_t target = At<vdk::be_u32>(delegate + DelegateLayout::kTarget);
  const uint32_t function = At<vdk::be_u32>(delegate + DelegateLayout::kMethodFunction);
  if (target == 0 || function == 0) return;
  // For a delegate from CreateDelegate the adjustment is 0, so this becomes
  // CompleteOperationFromRecord(target, bound value).
  vdk::guest::Call<void(uint32_t, uint32_t)>(
      function, target + At<vdk::be_u32>(delegate + DelegateLayout::kMethodAdjustment),
      static_cast<uint32_t>(At<vdk::be_u32>(delegate + DelegateLayout::kBoundValue)));
}
VDK_GUEST_FUNCTION(kDelegateInvokeEntry, DelegateInvoke);

void CompleteOperationFromRecord(uint32_t job, uint32_t record) {
  vdk::guest::Enter<"CompleteOperationFromRecord">();
  // Only a waiting job is made Ready: one that finished or was cancelled meanwhile must not be
  // moved back to the run queue by the waiting pass.
  core_runtime::AsyncOperationRecord& operation = At<core_runtime::AsyncOperationRecord>(job);
  // Only the state word changes. The job stays linked in the waiting list until PromoteWaitingJobs
  // finds it Ready and moves it.
  if (operation.state == kJobWaiting) operation.state = kJobReady;
  if (record != 0) core_runtime::FrameworkRelease(record, AllocationCategory::kObject);
}
VDK_GUEST_FUNCTION(kCompleteOperationFromRecordEntry, CompleteOperationFromRecord);

uint32_t CreateDelegate(uint32_t target, uint32_t bound_value) {
  vdk::guest::Enter<"CreateDelegate">();
  // The delegate owns this reference. DelegateDelete gives it back, which keeps the job's record
  // valid for as long as the delegate can be invoked.
  AddJobReference(target);
  const uint32_t delegate =
      core_runtime::FrameworkAllocate(DelegateLayout::kSize, AllocationCategory::kObject);
  if (delegate == 0) {
    // The reference would otherwise keep the target alive for ever.
    ReleaseJob(target);
    return 0;
  }
  At<vdk::be_u32>(delegate) = kDelegateClass.Table();
  At<vdk::be_u32>(delegate + DelegateLayout::kTarget) = target;
  At<vdk::be_u32>(delegate + DelegateLayout::kMethodFunction) =
      kCompleteOperationFromRecordEntry.kAddress;
  At<vdk::be_u32>(delegate + DelegateLayout::kMethodAdjustment) = 0;
  At<vdk::be_u32>(delegate + DelegateLayout::kBoundValue) = bound_value;
  // The word at offset 20, which neither of the delegate's methods reads, is set so that the block
  // holds no leftover bytes.
  At<vdk::be_u32>(delegate + DelegateLayout::kSize - 4) = 0;
  return delegate;
}

void AddCompletionMethod(uint32_t job, uint32_t context, uint32_t bound_value) {
  vdk::guest::Enter<"AddCompletionMethod">();
  const uint32_t delegate = CreateDelegate(job, bound_value);
  // The context gets no entry in this case, so running its callbacks will not make the job Ready.
  if (delegate == 0) {
    VDK_LOG_ERROR(foundation::OnlineLog(), "job {:#x}: no memory for its completion delegate", job);
    return;
  }
  AddCompletionObject(context, delegate, false, true);
}

// --- Running and clearing ---------------------------------------------------------------------

void RunCompletionCallbacks(uint32_t context) {
  vdk::guest::Enter<"RunCompletionCallbacks">();
  // The entries may not have run when this returns, since a caller inside a master-lock scope only
  // defers them. The context has to outlive that scope.
  connections::RunOutsideMasterLock(context, &RunListNow);
}

void ClearCompletionCallbacks(uint32_t context) {
  vdk::guest::Enter<"ClearCompletionCallbacks">();
  // The objects are collected first and deleted after the list is empty. Deleting one can release
  // a job and run further code, which must not meet a half-cleared list.
  std::vector<uint32_t> objects;
  ForEachEntryNode(context, [&objects](uint32_t element) {
    CompletionEntryRecord& entry = At<CompletionEntryRecord>(element);
    if (IsObjectAdapter(entry.function) && entry.argument != 0) {
      objects.push_back(entry.argument);
      entry.argument = 0;
    }
  });
  const uint32_t list = ListOf(context);
  if (At<LinkedList>(list).head != 0) collections::ContainerListClear(list);
  for (const uint32_t object : objects)
    DeleteObject(object);
}

}  // namespace tavo::online::shared_objects
