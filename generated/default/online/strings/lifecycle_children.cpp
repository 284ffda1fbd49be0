// Composite lifecycle objects: child-state aggregation and the update step.
#include "online/strings/lifecycle_children.h"

#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>

#include "online/foundation/machines/lifecycle.h"
#include "online/foundation/machines/machines_records.h"
#include "online/strings/strings_container_records.h"
#include "online/strings/strings_machine_methods.h"
#include "online/strings/walk_cycle_guard.h"

namespace tavo::online::strings {
namespace {

using foundation::CompositeLifecycleRecord;
using foundation::kLifecycleGetStateSlot;
using foundation::kLifecycleUpdateSlot;
using foundation::LifecycleState;
using vdk::guest::At;

// Both calls go through the object's own class table, so a child or a derived composite answers
// with its own method.
inline constexpr vdk::guest::Method<kLifecycleGetStateSlot, uint32_t(uint32_t)> kGetState;
inline constexpr vdk::guest::Method<kLifecycleUpdateSlot, void(uint32_t)> kUpdate;

// The states are separate bits, Stopped being 64, so several children's states can be ORed into
// one word and still be told apart.
constexpr uint32_t Bit(LifecycleState state) {
  return static_cast<uint32_t>(state);
}

// Calls `visit` with each child in list order: never more than the list counts, never round a
// loop of the list's links, and never with a null child.
template <typename Visit>
void ForEachChild(uint32_t composite, Visit&& visit) {
  // A reference into guest memory, so the size in the loop test is read afresh on each pass and a
  // visit that shrinks the list shortens the walk.
  const LinkedList& children = At<CompositeLifecycleRecord>(composite).children;
  const uint32_t head = children.head;
  if (head == 0) return;
  WalkCycleGuard guard;
  uint32_t visited = 0;
  for (uint32_t node = At<ListNode>(head).next; node != head && visited < children.size;
       ++visited) {
    if (guard.Revisited(node)) return;
    const uint32_t child = At<vdk::be_u32>(node + kListElement);
    // The link is read before the visit, so a visit that unlinks or frees its own node does not
    // break the walk.
    const uint32_t next = At<ListNode>(node).next;
    if (child != 0) visit(child);
    node = next;
  }
}

bool HasChildren(uint32_t composite) {
  return At<CompositeLifecycleRecord>(composite).children.size != 0;
}

// Drives the children toward `target` with `drive` unless they are there (or there are none), in
// which case the composite takes the target state itself.
template <typename Drive>
void DriveChildren(uint32_t composite, LifecycleState target, Drive&& drive) {
  // With no children the composite takes the target at once, whatever the aggregate says, since
  // there is nobody to wait for.
  if (AggregateChildState(composite) != Bit(target) && HasChildren(composite)) {
    ForEachChild(composite, [&](uint32_t child) {
      // Children already at the target are skipped, so repeated updates do not drive them again.
      // The composite keeps its own state here; a later update that finds the aggregate at the
      // target moves it.
      if (At<foundation::LifecycleObjectRecord>(child).state != Bit(target)) drive(child);
    });
  } else {
    foundation::LifecycleSetState(composite, Bit(target), false);
  }
}

}  // namespace

uint32_t LifecycleOrChildStates(uint32_t composite) {
  vdk::guest::Enter<"LifecycleOrChildStates">();
  // Without children the result stays 0, and that is what LifecycleCombineStates is then given.
  uint32_t states = 0;
  ForEachChild(composite, [&](uint32_t child) { states |= kGetState(child); });
  return states;
}

uint32_t AggregateChildState(uint32_t composite) {
  vdk::guest::Enter<"AggregateChildState">();
  const uint32_t combined = foundation::LifecycleCombineStates(LifecycleOrChildStates(composite));
  // A nonzero hold keeps the plain combined state from being reported as it is; the in-use mapping
  // has the last word on it.
  if (At<CompositeLifecycleRecord>(composite).hold == 0) return combined;
  return foundation::LifecycleStateWhileInUse(combined);
}

void LifecycleCompositeUpdate(uint32_t composite) {
  vdk::guest::Enter<"LifecycleCompositeUpdate">();
  // Read again at each use, because the stopping branch may already have changed the state by the
  // time the starting test runs.
  const auto state = [&] { return At<CompositeLifecycleRecord>(composite).base.state; };
  if (state() == Bit(LifecycleState::kStopping)) {
    DriveChildren(composite, LifecycleState::kStopped, foundation::LifecycleStop);
  }
  if (state() == Bit(LifecycleState::kStarting)) {
    DriveChildren(composite, LifecycleState::kRunning, foundation::LifecycleStart);
  }
}
VDK_GUEST_FUNCTION(kLifecycleCompositeUpdateEntry, LifecycleCompositeUpdate);

bool LifecycleUpdateAndCheckRunning(uint32_t composite) {
  vdk::guest::Enter<"LifecycleUpdateAndCheckRunning">();
  // The update runs first, so the answer takes in whatever this call has just set going in the
  // children.
  kUpdate(composite);
  // The answer comes from the children's aggregate, not from the composite's own state field.
  return AggregateChildState(composite) == Bit(LifecycleState::kRunning);
}
VDK_GUEST_FUNCTION(kLifecycleUpdateAndCheckRunningEntry, LifecycleUpdateAndCheckRunning);

bool LifecycleUpdateAndCheckStopped(uint32_t composite) {
  vdk::guest::Enter<"LifecycleUpdateAndCheckStopped">();
  kUpdate(composite);
  return AggregateChildState(composite) == Bit(LifecycleState::kStopped);
}
VDK_GUEST_FUNCTION(kLifecycleUpdateAndCheckStoppedEntry, LifecycleUpdateAndCheckStopped);

uint32_t LifecycleCompositeUpdateAddress() {
  return kLifecycleCompositeUpdateEntry.kAddress;
}
uint32_t LifecycleUpdateAndCheckRunningAddress() {
  return kLifecycleUpdateAndCheckRunningEntry.kAddress;
}
uint32_t LifecycleUpdateAndCheckStoppedAddress() {
  return kLifecycleUpdateAndCheckStoppedEntry.kAddress;
}

}  // namespace tavo::online::strings
