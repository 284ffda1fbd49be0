// The lifecycle machine: drivers, use counting, the default transition check, state texts and
// the combination of states.
#include "online/foundation/machines/lifecycle.h"

#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>

#include "online/foundation/framework/constant.h"
#include "online/foundation/machines/machines_methods.h"
#include "online/foundation/machines/machines_records.h"

namespace tavo::online::foundation {
namespace {

using vdk::guest::At;
using State = LifecycleState;

// Moves a service object through its states by combining fixed driver logic with steps the
// object's own class supplies through its method table. LifecycleStart and LifecycleStop each make
// one step and return, so a caller repeats them until the state word shows the goal. Every state
// change here goes through LifecycleSetState, which consults the class's check and announces the
// change before storing it. Opened uses are counted in the object: while any is open, a stop
// request only marks the object StopPending, and closing the last use moves it on to Stopping.
inline constexpr vdk::guest::Method<kLifecycleOnStateChangingSlot, void(uint32_t, uint32_t)>
    kOnStateChanging;
inline constexpr vdk::guest::Method<kLifecycleOnStartRequestedSlot, void(uint32_t)>
    kOnStartRequested;
inline constexpr vdk::guest::Method<kLifecycleOnStopRequestedSlot, void(uint32_t)> kOnStopRequested;
inline constexpr vdk::guest::Method<kLifecycleBeginStartSlot, bool(uint32_t)> kBeginStart;
inline constexpr vdk::guest::Method<kLifecycleContinueStartSlot, bool(uint32_t)> kContinueStart;
inline constexpr vdk::guest::Method<kLifecycleBeginStopSlot, bool(uint32_t)> kBeginStop;
inline constexpr vdk::guest::Method<kLifecycleContinueStopSlot, bool(uint32_t)> kContinueStop;
inline constexpr vdk::guest::Method<kLifecycleCanChangeStateSlot, bool(uint32_t, uint32_t)>
    kCanChangeState;
inline constexpr vdk::guest::Method<kLifecycleCanBeginUseSlot, bool(uint32_t, uint32_t)>
    kCanBeginUse;
inline constexpr vdk::guest::Method<kLifecycleUpdateSlot, void(uint32_t)> kUpdate;

// The enumerators are single bits already, so the cast yields a value that can be stored as a
// state or tested against a mask of several states.
constexpr uint32_t Bit(State state) {
  return static_cast<uint32_t>(state);
}

LifecycleObjectRecord& Object(uint32_t object) {
  return At<LifecycleObjectRecord>(object);
}

constinit const FrameworkConstantText kCreatedName{"Created"};
constinit const FrameworkConstantText kStartingName{"Starting"};
constinit const FrameworkConstantText kRunningName{"Running"};
constinit const FrameworkConstantText kInUseName{"InUse"};
constinit const FrameworkConstantText kStoppingName{"Stopping"};
constinit const FrameworkConstantText kStopPendingName{"StopPending"};
constinit const FrameworkConstantText kStoppedName{"Stopped"};
constinit const FrameworkConstantText kFaultedName{"Faulted"};
constinit const FrameworkConstantText kIndeterminateName{"Indeterminate"};
constinit const FrameworkConstantText kUnknownStateName{"UnknownState"};

}  // namespace

bool LifecycleSetState(uint32_t object, uint32_t new_state, bool force) {
  vdk::guest::Enter<"LifecycleSetState">();
  // A forced change skips the class's check altogether, but the notification below still runs.
  if (!force && !kCanChangeState(object, new_state)) return false;
  // The hook runs before the store so that it can compare the old state, still in the object, with
  // the new one it is given.
  kOnStateChanging(object, new_state);
  Object(object).state = new_state;
  return true;
}

uint32_t LifecycleStart(uint32_t object) {
  vdk::guest::Enter<"LifecycleStart">();
  // The hook runs before the state is read, so a state it changes itself decides which case below
  // is taken.
  kOnStartRequested(object);
  bool done = false;
  switch (static_cast<State>(static_cast<uint32_t>(Object(object).state))) {
    case State::kCreated:
    case State::kStopped:
      // Starting is stored before the first step runs, so that if the step is not finished the
      // next LifecycleStart continues with slot 11 instead of beginning again.
      LifecycleSetState(object, Bit(State::kStarting), false);
      done = kBeginStart(object);
      break;
    case State::kStarting:
      done = kContinueStart(object);
      break;
    default:
      break;
  }
  // Shared by both start steps. A first step that finishes at once takes Created (1) through
  // Starting (2) to Running (4) in one call; otherwise the call returns 2 and a later one gets to
  // 4.
  if (done) LifecycleSetState(object, Bit(State::kRunning), false);
  return Object(object).state;
}

uint32_t LifecycleStop(uint32_t object) {
  vdk::guest::Enter<"LifecycleStop">();
  kOnStopRequested(object);
  bool done = false;
  switch (static_cast<State>(static_cast<uint32_t>(Object(object).state))) {
    case State::kCreated:
    case State::kStarting:
    case State::kRunning:
    case State::kFaulted:
    case State::kIndeterminate:
      // Forced because the default check lets Starting go only to Running; without the force a
      // service could not be stopped halfway through its start.
      LifecycleSetState(object, Bit(State::kStopping), true);
      done = kBeginStop(object);
      break;
    case State::kStopPending:
      // Open uses still hold the object, so the request changes nothing until the count is 0.
      if (Object(object).use_count != 0) break;
      LifecycleSetState(object, Bit(State::kStopping), false);
      done = kBeginStop(object);
      break;
    case State::kStopping:
      done = kContinueStop(object);
      break;
    case State::kInUse:
      // No stop step runs while the service is in use. The state only records the request, and
      // LifecycleEndUse acts on it when the last use closes.
      LifecycleSetState(object, Bit(State::kStopPending), false);
      break;
    default:
      break;
  }
  if (done) LifecycleSetState(object, Bit(State::kStopped), false);
  return Object(object).state;
}

bool LifecycleBeginUse(uint32_t object, uint32_t tag) {
  vdk::guest::Enter<"LifecycleBeginUse">();
  if (!kCanBeginUse(object, tag)) return false;
  // Only the first use changes the state. Later ones find InUse already stored and just add to the
  // count.
  if (Object(object).state == Bit(State::kRunning)) {
    LifecycleSetState(object, Bit(State::kInUse), false);
  }
  Object(object).use_count += 1;
  return true;
}

void LifecycleEndUse(uint32_t object) {
  vdk::guest::Enter<"LifecycleEndUse">();
  LifecycleObjectRecord& record = Object(object);
  // The count goes down before the state change because the default check allows StopPending to
  // Stopping only with a count of 0. Each call must match one granted LifecycleBeginUse: the count
  // is unsigned and not tested for 0 beforehand.
  record.use_count -= 1;
  if (record.use_count != 0) return;
  // InUse here means that no stop was requested during the use, so the service returns to Running;
  // with StopPending stored, the pending stop goes ahead.
  const bool in_use = record.state == Bit(State::kInUse);
  LifecycleSetState(object, Bit(in_use ? State::kRunning : State::kStopping), false);
}

void UseGuardInit(uint32_t guard, uint32_t object, uint32_t tag) {
  vdk::guest::Enter<"UseGuardInit">();
  UseGuardRecord& record = At<UseGuardRecord>(guard);
  record.object = object;
  record.tag = tag;
  // The outcome is kept in the guard so that a refused use is not closed later, which would take
  // away a use that somebody else holds.
  record.acquired = LifecycleBeginUse(object, tag) ? 1 : 0;
}

void UseGuardRelease(uint32_t guard) {
  vdk::guest::Enter<"UseGuardRelease">();
  const UseGuardRecord& record = At<UseGuardRecord>(guard);
  // The acquired byte is left as it is, so a guard must be released once for each UseGuardInit.
  if (record.acquired != 0) LifecycleEndUse(record.object);
}

uint32_t LifecyclePoll(uint32_t object) {
  vdk::guest::Enter<"LifecyclePoll">();
  // The state is read after the update, so a change the update makes is already in the answer.
  kUpdate(object);
  return Object(object).state;
}

bool LifecycleIsActive(uint32_t object) {
  const uint32_t state = Object(object).state;
  return state == Bit(State::kRunning) || state == Bit(State::kInUse);
}

bool LifecycleIsStopping(uint32_t object) {
  const uint32_t state = Object(object).state;
  return state == Bit(State::kStopping) || state == Bit(State::kStopPending);
}

bool LifecycleIsStopped(uint32_t object) {
  return Object(object).state == Bit(State::kStopped);
}

bool LifecycleCanChangeStateDefault(uint32_t object, uint32_t new_state) {
  vdk::guest::Enter<"LifecycleCanChangeStateDefault">();
  // Tested before the current state is looked at, so a fault can be reported from anywhere, even
  // from a state word that matches no enumerator.
  if (new_state == Bit(State::kFaulted) || new_state == Bit(State::kIndeterminate)) return true;
  const LifecycleObjectRecord& record = Object(object);
  const auto to = static_cast<State>(new_state);
  switch (static_cast<State>(static_cast<uint32_t>(record.state))) {
    case State::kCreated:
      // A service that was never started may go straight to Stopped, since it has nothing to wind
      // down.
      return to == State::kStarting || to == State::kStopping || to == State::kStopped;
    case State::kStarting:
      return to == State::kRunning;
    case State::kRunning:
      return to == State::kInUse || to == State::kStopping;
    case State::kInUse:
      return to == State::kRunning || to == State::kStopPending;
    case State::kStopping:
      return to == State::kStopped;
    case State::kStopPending:
      // The count guards this move: StopPending with one use still open is refused, and the same
      // request passes once that use is closed.
      return to == State::kStopping && record.use_count == 0;
    case State::kStopped:
      return to == State::kCreated || to == State::kStarting;
    case State::kFaulted:
    case State::kIndeterminate:
      return true;
  }
  return false;
}
VDK_GUEST_FUNCTION(kLifecycleCanChangeStateDefaultEntry, LifecycleCanChangeStateDefault);

// The guest code address for a class's method table, so that slot 14 can hold the default check.
uint32_t LifecycleCanChangeStateDefaultAddress() {
  return kLifecycleCanChangeStateDefaultEntry.kAddress;
}

uint32_t LifecycleStateName(uint32_t state) {
  vdk::guest::Enter<"LifecycleStateName">();
  switch (static_cast<State>(state)) {
    case State::kCreated:
      return kCreatedName.Address();
    case State::kStarting:
      return kStartingName.Address();
    case State::kRunning:
      return kRunningName.Address();
    case State::kInUse:
      return kInUseName.Address();
    case State::kStopping:
      return kStoppingName.Address();
    case State::kStopPending:
      return kStopPendingName.Address();
    case State::kStopped:
      return kStoppedName.Address();
    case State::kFaulted:
      return kFaultedName.Address();
    case State::kIndeterminate:
      return kIndeterminateName.Address();
  }
  return kUnknownStateName.Address();
}

uint32_t LifecycleStateWhileInUse(uint32_t state) {
  switch (static_cast<State>(state)) {
    case State::kRunning:
    case State::kInUse:
      return Bit(State::kInUse);
    case State::kStopping:
    case State::kStopPending:
      return Bit(State::kStopPending);
    default:
      return Bit(State::kIndeterminate);
  }
}

uint32_t LifecycleCombineStates(uint32_t mask) {
  if ((mask & Bit(State::kFaulted)) != 0) return Bit(State::kFaulted);
  if ((mask & Bit(State::kIndeterminate)) != 0) return Bit(State::kIndeterminate);
  // Exact comparisons: Created or Stopped is the answer only when no other state is in the set. An
  // empty mask matches neither and comes out as Running below.
  if (mask == Bit(State::kCreated)) return Bit(State::kCreated);
  if (mask == Bit(State::kStopped)) return Bit(State::kStopped);
  // From here on each test asks whether the set has no bits outside an allowed group. The
  // narrowest group comes first, because a set of just Running and InUse (0x0C) would also pass
  // the two wider tests.
  if ((mask & ~0x0Cu) == 0) return Bit(State::kRunning);
  // Created or Starting next to running members means the whole is still coming up: Created with
  // Running is 0x05, which fails the test above and passes this one.
  if ((mask & ~0x0Fu) == 0) return Bit(State::kStarting);
  // Running members beside stopped ones mean the whole is going down: 0x04 with 0x40 is 0x44,
  // giving Stopping. Created with Stopped, 0x41, fits no group and falls through to Indeterminate.
  if ((mask & ~0x7Cu) == 0) return Bit(State::kStopping);
  return Bit(State::kIndeterminate);
}

void LifecycleSetWord(uint32_t object, uint32_t value) {
  Object(object).word = value;
}

uint32_t EmbeddedLifecycleStop(uint32_t owner) {
  vdk::guest::Enter<"EmbeddedLifecycleStop">();
  // The offset turns the owner's address into the lifecycle object's: an owner at 0x1000 has its
  // object at 0x1008 and the state word at 0x1014.
  return LifecycleStop(owner + kEmbeddedLifecycleOffset);
}

bool EmbeddedLifecycleIsStopped(uint32_t owner) {
  return Object(owner + kEmbeddedLifecycleOffset).state == Bit(State::kStopped);
}

bool EmbeddedLifecycleIsStopping(uint32_t owner) {
  const uint32_t state = Object(owner + kEmbeddedLifecycleOffset).state;
  return state == Bit(State::kStopping) || state == Bit(State::kStopPending);
}

}  // namespace tavo::online::foundation
