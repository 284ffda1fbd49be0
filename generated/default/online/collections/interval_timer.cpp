// The timed state (the interval timer): construction, setting, the end test and its names.
#include "online/collections/interval_timer.h"

#include <array>

#include <vdk/guest/guest.h>

#include "online/collections/collections_timer_records.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/framework/constant.h"
#include "online/foundation/objects/objects_records.h"
#include "online/foundation/text/c_string.h"
#include "online/online_methods.h"
#include "online/strings/timing/framework_clock.h"
#include "online/strings/text/framework_string.h"

namespace tavo::online::collections {
namespace {

using vdk::guest::At;

// Runs one timer record in guest memory through its states and publishes its class, whose single
// slot holds the deleting destructor. Construct must come first, because setting and clearing
// assign to a name string that has to exist already. A caller then sets a state with an interval
// and polls TimedStateUpdate, which compares the clock with stamp plus interval and lets the
// stored state decide what an elapsed interval does.
inline constexpr vdk::own::Block kTimeMethods = MethodRun(45, MethodGroup::kTimeAndNumbers);
inline constexpr vdk::guest::Entry<kTimeMethods.Address(0), uint32_t(uint32_t, uint32_t)>
    kTimedStateDeleteEntry;
constexpr std::array<uint32_t, 1> kSlots{kTimedStateDeleteEntry.kAddress};
constinit const foundation::FrameworkClass kTimedStateClass{"TimedState", kSlots};

constinit const foundation::FrameworkConstantText kDefaultName{kIntervalTimerInitialText};
// Indexed by the state number, so the order of the texts must follow the numbering of the states.
constinit const foundation::FrameworkConstantText kStateNames[4] = {
    foundation::FrameworkConstantText{"none"},
    foundation::FrameworkConstantText{"stays ended"},
    foundation::FrameworkConstantText{"once"},
    foundation::FrameworkConstantText{"repeating"},
};

TimedStateRecord& State(uint32_t object) {
  return At<TimedStateRecord>(object);
}

uint32_t NameField(uint32_t object) {
  return object + offsetof(TimedStateRecord, name);
}

void Construct(uint32_t object, uint32_t name) {
  TimedStateRecord& record = State(object);
  record.table = TimedStateTable();
  record.interval = 0;
  record.state = 0;
  record.stamp = 0;
  // The name is made as a new string here, while EmptyName assigns to one that exists; the stamp
  // is read after the copy, so time spent copying is not counted.
  strings::DuplicateString(NameField(object), name);
  record.stamp = strings::CurrentTime();
}

void EmptyName(uint32_t object) {
  strings::StringAssignCStr(NameField(object), foundation::EmptyStringLiteral());
}

}  // namespace

uint32_t TimedStateTable() {
  return kTimedStateClass.Table();
}

uint32_t TimedStateDefaultName() {
  return kDefaultName.Address();
}

uint32_t TimedStateNameText(uint32_t state) {
  // The test is unsigned, so state 7 or a negative value passed as uint32_t falls to entry 0,
  // "none", and never indexes past the array.
  return kStateNames[state <= 3 ? state : 0].Address();
}

uint32_t TimedStateInit(uint32_t object) {
  vdk::guest::Enter<"TimedStateInit">();
  Construct(object, TimedStateDefaultName());
  return object;
}

uint32_t TimedStateInitNamed(uint32_t object, uint32_t name) {
  vdk::guest::Enter<"TimedStateInitNamed">();
  Construct(object, name);
  return object;
}

void TimedStateSet(uint32_t object, int32_t interval, uint32_t state) {
  vdk::guest::Enter<"TimedStateSet">();
  TimedStateRecord& record = State(object);
  record.state = 0;
  record.interval = 0;
  EmptyName(object);
  record.stamp = strings::CurrentTime();
  record.state = state;
  record.interval = interval;
}

void TimedStateSet1(uint32_t object, int32_t interval) {
  TimedStateSet(object, interval, kIntervalTimerRepeat);
}

void TimedStateSet2(uint32_t object, int32_t interval) {
  TimedStateSet(object, interval, kIntervalTimerOnce);
}

void TimedStateSet3(uint32_t object, int32_t interval) {
  TimedStateSet(object, interval, kIntervalTimerRestart);
}

void TimedStateClear(uint32_t object) {
  vdk::guest::Enter<"TimedStateClear">();
  TimedStateRecord& record = State(object);
  record.state = 0;
  record.interval = 0;
  EmptyName(object);
  record.stamp = 0;
}

bool TimedStateUpdate(uint32_t object) {
  vdk::guest::Enter<"TimedStateUpdate">();
  if (!IntervalElapsed(object)) return false;
  switch (static_cast<uint32_t>(State(object).state)) {
    case kIntervalTimerIdle:
      // A cleared state has stamp 0 and interval 0, which always counts as elapsed (any unsigned
      // time is at least 0), so this case is what keeps an idle state from reporting an end.
      return false;
    case kIntervalTimerOnce:
      TimedStateClear(object);
      return true;
    case kIntervalTimerRestart:
      // The interval is passed by value, so it is read before TimedStateSet zeroes the field. The
      // new period counts from now, not from the old due time: with stamp 1000 and interval 100,
      // an update at 1130 makes the next end 1230, and periods missed in between are reported
      // once.
      TimedStateSet(object, State(object).interval, kIntervalTimerRestart);
      return true;
    default:
      // State 1, and any other set value, stays as it is.
      return true;
  }
}

void TimedStateDestroy(uint32_t object) {
  vdk::guest::Enter<"TimedStateDestroy">();
  State(object).table = TimedStateTable();
  strings::StringDestroy(NameField(object));
}

uint32_t TimedStateDelete(uint32_t object, uint32_t flags) {
  vdk::guest::Enter<"TimedStateDelete">();
  TimedStateDestroy(object);
  if ((flags & foundation::kDeleteStorage) != 0) core_runtime::FrameworkDelete(object);
  // After a free this is just the old address value and must not be dereferenced.
  return object;
}
VDK_GUEST_FUNCTION(kTimedStateDeleteEntry, TimedStateDelete);

// The answer depends on the `state` argument alone; neither the state stored in the object nor the
// object's own name is read.
uint32_t TimedStateName(uint32_t result, uint32_t /*object*/, uint32_t state) {
  vdk::guest::Enter<"TimedStateName">();
  strings::DuplicateString(result, TimedStateNameText(state));
  return result;
}

}  // namespace tavo::online::collections
