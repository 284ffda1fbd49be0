// Operations under the master lock: observer insertion, member groups, single fields, call flags
// and the completion of waiting jobs.
#include "online/serialisation/master_lock/master_lock_operations.h"

#include <atomic>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>
#include <vdkruntime/logging.h>

#include "online/collections/container_lists.h"
#include "online/collections/container_trees.h"
#include "online/connections/calls/connections_call_records.h"
#include "online/connections/core/framework_core.h"
#include "online/containers/container_allocator.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/foundation/framework/generation_address.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/objects/objects_records.h"
#include "online/foundation/results/results_records.h"
#include "online/remote_calls/singleton_access.h"
#include "online/serialisation/calls/pending_calls.h"
#include "online/serialisation/word_key_trees.h"
#include "online/shared_objects/jobs/job_scheduler.h"
#include "online/strings/containers/container_accessors.h"
#include "online/strings/containers/container_walks.h"
#include "online/strings/timing/framework_clock.h"

namespace tavo::online::serialisation {
namespace {

using vdk::guest::At;

// Calls go through the object's own table, so the object's class decides what is destroyed; with
// kDeleteStorage the storage is freed as well.
inline constexpr vdk::guest::Method<foundation::kDeletingDestructorSlot,
                                    uint32_t(uint32_t, uint32_t)>
    kDelete;
inline constexpr vdk::guest::Method<foundation::kReleaseSlot, void(uint32_t)> kRelease;
// The second argument is the guest address of the list element, not the word stored in it; a
// nonzero result means accepted.
inline constexpr vdk::guest::Method<kMemberGroupOfferSlot, uint32_t(uint32_t, uint32_t)> kOffer;

// Atomic because it is stored and loaded without a common lock: SetGroupHandlerFactory and the
// reset hook write it without taking the master lock.
std::atomic<GroupHandlerFactory> g_handler_factory{nullptr};
// The bool exists only so that its initialiser registers the hook at start-up. After a framework
// reset the factory is null and has to be installed again before groups get handlers.
const bool g_reset_registered = [] {
  foundation::OnFrameworkReset([] { g_handler_factory.store(nullptr); });
  return true;
}();

// The global id list: a vector of u32 in guest memory, made once per framework generation.
constinit foundation::GenerationAddress g_id_list;

// Gives a guest address rather than a reference, since the tree helpers work on addresses: a group
// at 0x1000 has its members at 0x1010 and its watchers at 0x1018.
uint32_t GroupMembers(uint32_t group) {
  return group + offsetof(MemberGroupRecord, members);
}

uint32_t GroupWatchers(uint32_t group) {
  return group + offsetof(MemberGroupRecord, watchers);
}

// A member is only a word to the set, so one that is null or whose first 8 bytes are not held in
// guest memory is skipped without a word to the caller.
void SetBackPointer(uint32_t member, uint32_t group) {
  if (member != 0 && vdk::guest::HoldsBytes(member, kMemberBackPointerOffset + 4)) {
    At<vdk::be_u32>(member + kMemberBackPointerOffset) = group;
  }
}

// The context the pending-call table maps `call_id` to, or 0.
uint32_t PendingContext(uint32_t call_id) {
  // An id that is absent and an id mapped to null both give 0; callers cannot tell them apart.
  return LookUpPendingCall(remote_calls::GetPendingCallTable(), call_id);
}

}  // namespace

// --- Observers, groups, fields -------------------------------------------------------------------

void ObjectRegistryAddObserver(uint32_t registry, uint32_t observer) {
  vdk::guest::Enter<"ObjectRegistryAddObserver">();
  const connections::MasterLockScope lock;
  // Levels are compared as signed values, so an observer of level -1 goes ahead of one of level 0.
  const int32_t level =
      static_cast<int32_t>(At<vdk::be_u32>(observer + strings::kObserverLevelOffset));
  const uint32_t list = registry;  // the observer list is the registry's first member
  // The walk stops at the first node for which the callback returns true and gives that node, or 0
  // when none matched. With levels 1, 3, 3, 5 a new 3 stops at the 5 and lands after both older
  // 3s; `>=` would put it before them.
  uint32_t position = strings::WalkReferenceNodes(list, [&](uint32_t node) {
    const uint32_t other = At<vdk::be_u32>(node + strings::kListElement);
    // An observer whose level cannot be read is passed over, so it never becomes the insertion
    // point.
    if (!vdk::guest::HoldsBytes(other, strings::kObserverLevelOffset + 4)) return false;
    return static_cast<int32_t>(At<vdk::be_u32>(other + strings::kObserverLevelOffset)) > level;
  });
  // Nothing has a greater level, or the list is empty: inserting before the head node appends at
  // the end.
  if (position == 0) position = At<strings::LinkedList>(list).head;
  // The insertion takes its element by guest address and size, so the value needs a place in guest
  // memory first.
  vdk::guest::StackLocal<vdk::be_u32> element;
  *element = observer;
  collections::ContainerListInsert(list, position, element.address(), sizeof(vdk::be_u32));
}

bool DetachGroupMembers(uint32_t group) {
  vdk::guest::Enter<"DetachGroupMembers">();
  const connections::MasterLockScope lock;
  DetachableGroupRecord& record = At<DetachableGroupRecord>(group);
  const uint32_t members = group + offsetof(DetachableGroupRecord, members);
  // Tested before anything is touched: a group without members keeps its owned object.
  if (At<strings::OrderedTree>(members).size == 0) return false;
  if (const uint32_t owned = record.owned_object; owned != 0) {
    // Cleared before the deletion, so a destructor that comes back to this group finds no owned
    // object and cannot delete it twice. The members are still linked at that point.
    record.owned_object = 0;
    kDelete(owned, foundation::kDeleteStorage);
  }
  // One walk that visits each node once (a damaged tree included) clears the back pointers and
  // erases the nodes.
  collections::ContainerTreeClear(members, [](uint32_t element) {
    SetBackPointer(WordKeyOf(element), 0);
  });
  return true;
}

void ClearManagerOption(uint32_t object) {
  vdk::guest::Enter<"ClearManagerOption">();
  const connections::MasterLockScope lock;
  At<FrameworkManagerRecord>(object).option = 0;
}

void ArmTimedValue(uint32_t record, uint32_t value) {
  vdk::guest::Enter<"ArmTimedValue">();
  const connections::MasterLockScope lock;
  // All three fields change under one hold of the lock, so a reader that takes it too never sees
  // the flag set with an older value or time.
  ArmedValueRecord& armed = At<ArmedValueRecord>(record);
  armed.value = value;
  armed.armed = 1;
  armed.time = strings::CurrentTime();
}

// Unlike CompleteWaitingJob this does not look at the job's current state. The holder's word is
// left as it was although its reference is gone, so the same holder must not be completed again.
void CompleteHeldJob(uint32_t /*unused_a*/, uint32_t /*unused_b*/, uint32_t /*unused_c*/,
                     uint32_t job_holder) {
  vdk::guest::Enter<"CompleteHeldJob">();
  const connections::MasterLockScope lock;
  const uint32_t job = At<vdk::be_u32>(job_holder);
  if (job == 0) return;
  At<core_runtime::AsyncOperationRecord>(job).state = shared_objects::kJobReady;
  kRelease(job);
}

// --- Member groups -------------------------------------------------------------------------------

void SetGroupHandlerFactory(GroupHandlerFactory factory) {
  // Takes effect the next time a group gets its first member; groups that already have members
  // keep the handler they have, or their lack of one.
  g_handler_factory.store(factory);
}

bool AddGroupMember(uint32_t group, uint32_t member) {
  vdk::guest::Enter<"AddGroupMember">();
  const connections::MasterLockScope lock;
  const uint32_t members = GroupMembers(group);
  // A member already present changes nothing: its back pointer, the deadline and the handler stay
  // as they are.
  if (!WordSetInsert(members, member)) return false;
  SetBackPointer(member, group);
  MemberGroupRecord& record = At<MemberGroupRecord>(group);
  // After a successful insertion a size of 1 means the group was empty before, so the handler is
  // made once per filling and not for later members.
  if (At<strings::OrderedTree>(members).size == 1) {
    // The deadline is set even when no handler can be made. At time 12000 it becomes 17000.
    record.handler_deadline =
        static_cast<uint64_t>(static_cast<int64_t>(strings::CurrentTime()) + kGroupHandlerDelayMs);
    // Loaded once, so the null test and the call use the same pointer even if a reset clears the
    // factory in between.
    const GroupHandlerFactory factory = g_handler_factory.load();
    record.handler = factory != nullptr ? factory(group) : 0;
  }
  return true;
}

bool RemoveGroupMember(uint32_t group, uint32_t member) {
  vdk::guest::Enter<"RemoveGroupMember">();
  const connections::MasterLockScope lock;
  const uint32_t members = GroupMembers(group);
  if (!WordTreeErase(members, member)) return false;
  SetBackPointer(member, 0);
  MemberGroupRecord& record = At<MemberGroupRecord>(group);
  // The last member takes the handler with it; the deadline keeps its old value until the group
  // fills again. The removed member itself is not deleted.
  if (At<strings::OrderedTree>(members).size == 0 && record.handler != 0) {
    const uint32_t handler = record.handler;
    record.handler = 0;
    kDelete(handler, foundation::kDeleteStorage);
  }
  return true;
}

// First means the lowest pointer value, not the earliest added, because the tree is ordered by
// key. An empty group gives 0.
uint32_t FirstGroupMember(uint32_t group) {
  vdk::guest::Enter<"FirstGroupMember">();
  const connections::MasterLockScope lock;
  const uint32_t element = WordTreeFirstElement(GroupMembers(group));
  return element != 0 ? WordKeyOf(element) : 0;
}

bool OfferToGroup(uint32_t group, uint32_t list) {
  vdk::guest::Enter<"OfferToGroup">();
  {
    // The lock covers only this test and is left before the offers, which call into the group's
    // class. Members may change during the walk, and the caller must keep `list` stable.
    const connections::MasterLockScope lock;
    if (At<strings::OrderedTree>(GroupMembers(group)).size == 0) return false;
  }
  bool accepted = false;
  strings::WalkReferenceNodes(list, [&](uint32_t node) {
    if (kOffer(group, node + strings::kListElement) != 0) accepted = true;
    // Returning false keeps the walk going, so elements after an accepted one are offered too:
    // answers of 0, 1, 0 take three calls and give true.
    return false;
  });
  return accepted;
}

// Watchers get no back pointer and do not affect the handler, so a group with watchers alone still
// counts as empty.
bool AddGroupWatcher(uint32_t group, uint32_t object) {
  vdk::guest::Enter<"AddGroupWatcher">();
  const connections::MasterLockScope lock;
  return WordSetInsert(GroupWatchers(group), object);
}

bool RemoveGroupWatcher(uint32_t group, uint32_t object) {
  vdk::guest::Enter<"RemoveGroupWatcher">();
  const connections::MasterLockScope lock;
  return WordTreeErase(GroupWatchers(group), object);
}

// --- Calls and jobs ------------------------------------------------------------------------------

void MarkCallPending(uint32_t record) {
  vdk::guest::Enter<"MarkCallPending">();
  const connections::MasterLockScope lock;
  core_runtime::CallJobRecord& job = At<core_runtime::CallJobRecord>(record);
  // The flag set is `done`, which IsCallJobSettled reports while the id still has a context.
  // Without a context the flag is left alone, and that function answers true anyway.
  if (PendingContext(job.call_id) != 0) job.done = 1;
}

bool IsCallJobSettled(uint32_t job) {
  vdk::guest::Enter<"IsCallJobSettled">();
  const core_runtime::CallJobRecord& record = At<core_runtime::CallJobRecord>(job);
  if (PendingContext(record.call_id) == 0) return true;
  return record.done != 0;
}

void CompleteWaitingJob(uint32_t /*unused*/, uint32_t result, uint32_t job_holder) {
  vdk::guest::Enter<"CompleteWaitingJob">();
  // Copied before the job is looked at, so `result` must be a readable address even when the
  // holder is empty or the job is not waiting.
  const foundation::FrameworkResult given = At<foundation::FrameworkResult>(result);
  const connections::MasterLockScope lock;
  const uint32_t job = At<vdk::be_u32>(job_holder);
  if (job == 0) return;
  ResultJobRecord& record = At<ResultJobRecord>(job);
  // This makes completion happen once: a job already moved from 2 to 3 keeps its first result and
  // is not released again.
  if (record.base.state != shared_objects::kJobWaiting) return;
  // The result goes in before the state turns Ready, and the release comes last because it may
  // destroy the job.
  record.result = given;
  record.base.state = shared_objects::kJobReady;
  kRelease(job);
}

// Only the link is dropped; the job it named is neither released nor completed here.
void ClearJobLink(uint32_t owner) {
  vdk::guest::Enter<"ClearJobLink">();
  const connections::MasterLockScope lock;
  At<JobOwnerRecord>(owner).job_link = 0;
}

uint32_t GlobalIdList() {
  return g_id_list.Get([] {
    const uint32_t vector = core_runtime::FrameworkAllocate(
        sizeof(strings::Vector), core_runtime::AllocationCategory::kObject);
    // The fresh storage is set to an empty vector before anyone can append to it. When the
    // allocation fails the result is 0, which callers must test for.
    if (vector != 0) At<strings::Vector>(vector) = strings::Vector{};
    return vector;
  });
}

void AppendIdsToGlobalList(uint32_t list) {
  vdk::guest::Enter<"AppendIdsToGlobalList">();
  const connections::MasterLockScope lock;
  const uint32_t ids = GlobalIdList();
  if (ids == 0) return;
  strings::WalkReferenceNodes(list, [&](uint32_t node) {
    const uint32_t object = At<vdk::be_u32>(node + strings::kListElement);
    if (!vdk::guest::HoldsBytes(object, 8)) return false;
    // A failed append returns true from the callback and ends the walk; ids appended before it
    // stay. Repeated ids are not filtered out.
    return !containers::ContainerVectorPushBack32(ids, At<vdk::be_u32>(object + 4));
  });
}

void StampActivityTime(uint32_t object) {
  vdk::guest::Enter<"StampActivityTime">();
  const connections::MasterLockScope lock;
  // The clock is read with the lock held, so a thread that had to wait stores the time it got in,
  // not the time it called.
  At<StampedObjectRecord>(object).activity_time = strings::CurrentTime();
}

bool AddToGuardedSet(uint32_t object, uint32_t item) {
  vdk::guest::Enter<"AddToGuardedSet">();
  const connections::MasterLockScope master;
  const LockedObjectSetRecord& record = At<LockedObjectSetRecord>(object);
  // Declared after `master`, so it is taken second and left first, as SetLocks does in
  // locked_object_set.cpp; taking the two in opposite orders on two threads could deadlock. A zero
  // lock word passes 0 instead of the field's address.
  const core_runtime::FrameworkScopedLock own(
      record.lock != 0 ? object + static_cast<uint32_t>(offsetof(LockedObjectSetRecord, lock)) : 0);
  return WordSetInsert(object + offsetof(LockedObjectSetRecord, members), item);
}

bool RemoveFromList(uint32_t list, uint32_t item) {
  vdk::guest::Enter<"RemoveFromList">();
  const connections::MasterLockScope lock;
  // The walk ends before the erasure, so it never follows a node that has been removed. Only the
  // first match goes: removing 7 from 7, 9, 7 leaves 9, 7.
  const uint32_t node = strings::WalkReferenceNodes(list, [&](uint32_t n) {
    return At<vdk::be_u32>(n + strings::kListElement) == item;
  });
  if (node == 0) return false;
  collections::ContainerListErase(list, node);
  return true;
}

}  // namespace tavo::online::serialisation
