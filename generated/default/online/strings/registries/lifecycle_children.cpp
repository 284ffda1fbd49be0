// Composite lifecycle objects: child-state aggregation and the update step.
#include "online/strings/registries/lifecycle_children.h"

#include <algorithm>
#include <vector>

#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>
#include <vdkruntime/logging.h>

#include "online/foundation/framework/state.h"
#include "online/foundation/machines/lifecycle.h"
#include "online/foundation/machines/machines_records.h"
#include "online/strings/containers/container_walks.h"
#include "online/strings/strings_container_records.h"
#include "online/strings/strings_machine_methods.h"

namespace tavo::online::strings {
namespace {

using foundation::CompositeLifecycleRecord;
using foundation::kLifecycleGetStateSlot;
using foundation::kLifecycleUpdateSlot;
using foundation::LifecycleState;
using vdk::guest::At;

inline constexpr vdk::guest::Method<kLifecycleGetStateSlot, uint32_t(uint32_t)> kGetState;
inline constexpr vdk::guest::Method<kLifecycleUpdateSlot, void(uint32_t)> kUpdate;

constexpr uint32_t Bit(LifecycleState state) {
  return static_cast<uint32_t>(state);
}

// Calls `visit` with each child in list order: never more than the list counts, never round a
// loop of the list's links, and never with a null child.
template <typename Visit>
void ForEachChild(uint32_t composite, Visit&& visit) {
  FindInWordList(composite + offsetof(CompositeLifecycleRecord, children),
                 [&visit](uint32_t child) {
                   if (child != 0) visit(child);
                   return false;
                 });
}

bool HasChildren(uint32_t composite) {
  return At<CompositeLifecycleRecord>(composite).children.size != 0;
}

// Drives the children toward `target` with `drive` unless they are there (or there are none), in
// which case the composite takes the target state itself.
template <typename Drive>
void DriveChildren(uint32_t composite, LifecycleState target, Drive&& drive) {
  if (AggregateChildState(composite) != Bit(target) && HasChildren(composite)) {
    ForEachChild(composite, [&](uint32_t child) {
      if (At<foundation::LifecycleObjectRecord>(child).state != Bit(target)) drive(child);
    });
  } else {
    foundation::LifecycleSetState(composite, Bit(target), false);
  }
}

// The composites whose children this thread is combining or driving, innermost last. A child
// that leads back to one of them (a composite listed as its own descendant) would otherwise
// recurse without end through the child's state or step method; so would a chain of nested
// composites deeper than any the framework builds.
constexpr size_t kMaxNesting = 64;
thread_local std::vector<uint32_t> t_combining;
thread_local std::vector<uint32_t> t_updating;

// Enters `composite` on `stack` for the scope; `entered` is false when it was on it already or
// the stack is full (the caller then does not descend).
class NestingScope {
 public:
  NestingScope(std::vector<uint32_t>& stack, uint32_t composite) : stack_(stack) {
    entered_ = stack.size() < kMaxNesting &&
               std::find(stack.begin(), stack.end(), composite) == stack.end();
    if (entered_) stack.push_back(composite);
  }
  ~NestingScope() {
    if (entered_) stack_.pop_back();
  }
  NestingScope(const NestingScope&) = delete;
  NestingScope& operator=(const NestingScope&) = delete;
  bool entered() const { return entered_; }

 private:
  std::vector<uint32_t>& stack_;
  bool entered_ = false;
};

}  // namespace

uint32_t LifecycleOrChildStates(uint32_t composite) {
  vdk::guest::Enter<"LifecycleOrChildStates">();
  const NestingScope scope(t_combining, composite);
  if (!scope.entered()) {
    VDK_LOG_ERROR(foundation::OnlineLog(),
                  "composite {:08X} is its own descendant or nested too deep: indeterminate",
                  composite);
    return Bit(LifecycleState::kIndeterminate);
  }
  uint32_t states = 0;
  ForEachChild(composite, [&](uint32_t child) { states |= kGetState(child); });
  return states;
}

uint32_t AggregateChildState(uint32_t composite) {
  vdk::guest::Enter<"AggregateChildState">();
  const uint32_t combined = foundation::LifecycleCombineStates(LifecycleOrChildStates(composite));
  if (At<CompositeLifecycleRecord>(composite).hold == 0) return combined;
  return foundation::LifecycleStateWhileInUse(combined);
}

void LifecycleCompositeUpdate(uint32_t composite) {
  vdk::guest::Enter<"LifecycleCompositeUpdate">();
  // A step reached again from inside its own drive of the children does nothing.
  const NestingScope scope(t_updating, composite);
  if (!scope.entered()) return;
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
  kUpdate(composite);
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
