// TimedState: construction, setting, the end test and its names.
#include "online/collections/timed_state.h"

#include <array>

#include <vdk/guest/guest.h>

#include "online/collections/collections_object_methods.h"
#include "online/collections/collections_objects_records.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/framework/constant.h"
#include "online/foundation/objects/objects_records.h"
#include "online/foundation/text/c_string.h"
#include "online/strings/framework_clock.h"
#include "online/strings/framework_string.h"

namespace tavo::online::collections {
namespace {

using vdk::guest::At;

constexpr std::array<uint32_t, 1> kSlots{kTimedStateDeleteEntry.kAddress};
constinit const foundation::FrameworkClass kTimedStateClass{"TimedState", kSlots};

constinit const foundation::FrameworkConstantText kDefaultName{"timed state"};
// The order must follow the state values, because TimedStateNameText uses the state as the index.
// Entry 0 also serves the values outside the table.
constinit const foundation::FrameworkConstantText kStateNames[4] = {
    foundation::FrameworkConstantText{"none"},
    foundation::FrameworkConstantText{"once"},
    foundation::FrameworkConstantText{"until reported"},
    foundation::FrameworkConstantText{"repeating"},
};

TimedStateRecord& State(uint32_t object) {
  return At<TimedStateRecord>(object);
}

uint32_t NameField(uint32_t object) {
  return object + offsetof(TimedStateRecord, name);
}

// Shared by both constructors and meant for raw storage: the name field is filled, not assigned,
// so a live object must not be passed in. The stamp is read again after the name is copied, so the
// time counts from the end of the construction.
void Construct(uint32_t object, uint32_t name) {
  TimedStateRecord& record = State(object);
  record.table = TimedStateTable();
  record.interval = 0;
  record.state = 0;
  record.stamp = 0;
  strings::DuplicateString(NameField(object), name);
  record.stamp = strings::CurrentTime();
}

// Assigning the empty text, rather than destroying the field, leaves a valid string that later
// assignments and TimedStateDestroy can work on.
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
  // The range test keeps the index inside the four names. State 7, for example, gets the name of
  // state 0, although TimedStateUpdate treats it as a state that is set.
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
  // A name given to TimedStateInitNamed does not survive the first call of this method, and a
  // repeating state loses its name at each restart as well.
  EmptyName(object);
  record.stamp = strings::CurrentTime();
  record.state = state;
  record.interval = interval;
}

void TimedStateSet1(uint32_t object, int32_t interval) {
  TimedStateSet(object, interval, static_cast<uint32_t>(TimedStateKind::kOnce));
}

void TimedStateSet2(uint32_t object, int32_t interval) {
  TimedStateSet(object, interval, static_cast<uint32_t>(TimedStateKind::kClearWhenReported));
}

void TimedStateSet3(uint32_t object, int32_t interval) {
  TimedStateSet(object, interval, static_cast<uint32_t>(TimedStateKind::kRepeating));
}

void TimedStateClear(uint32_t object) {
  vdk::guest::Enter<"TimedStateClear">();
  TimedStateRecord& record = State(object);
  record.state = 0;
  record.interval = 0;
  EmptyName(object);
  record.stamp = 0;
}

bool IntervalElapsed(uint32_t object) {
  vdk::guest::Enter<"IntervalElapsed">();
  const TimedStateRecord& record = State(object);
  const auto now = static_cast<uint32_t>(strings::CurrentTime());
  // The interval is sign-extended before the addition, so a negative one puts the end before the
  // stamp: 5000 and -1000 give 4000. The comparison includes the end itself: with stamp 5000 and
  // interval 250 the result is true from 5250 on.
  const auto end = static_cast<uint32_t>(
      static_cast<uint64_t>(record.stamp) +
      static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(record.interval))));
  return now >= end;
}

bool TimedStateUpdate(uint32_t object) {
  vdk::guest::Enter<"TimedStateUpdate">();
  if (!IntervalElapsed(object)) return false;
  switch (static_cast<TimedStateKind>(static_cast<uint32_t>(State(object).state))) {
    // A cleared object has stamp 0 and interval 0, so IntervalElapsed is true for it. This case is
    // what keeps it from being reported.
    case TimedStateKind::kNone:
      return false;
    // Nothing is changed here, so further calls keep returning true while the clock is at or past
    // the end, until the object is set or cleared.
    case TimedStateKind::kOnce:
      return true;
    case TimedStateKind::kClearWhenReported:
      // Clearing sets state 0, so the next call returns false and the end is reported once.
      TimedStateClear(object);
      return true;
    case TimedStateKind::kRepeating:
      // The interval is passed by value and therefore read before TimedStateSet zeroes the field.
      // The new period starts at the time of this call, not at the old end: with stamp 5000 and
      // interval 1000, an update at 6300 puts the next end at 7300, not 7000.
      TimedStateSet(object, State(object).interval,
                    static_cast<uint32_t>(TimedStateKind::kRepeating));
      return true;
  }
  // Any other state value counts as set, as state 1 does.
  return true;
}

void TimedStateDestroy(uint32_t object) {
  vdk::guest::Enter<"TimedStateDestroy">();
  // The table goes back to this class's own before the name is freed, as in a C++ destructor.
  State(object).table = TimedStateTable();
  strings::StringDestroy(NameField(object));
}

uint32_t TimedStateDelete(uint32_t object, uint32_t flags) {
  vdk::guest::Enter<"TimedStateDelete">();
  TimedStateDestroy(object);
  if ((flags & foundation::kDeleteStorage) != 0) core_runtime::FrameworkDelete(object);
  return object;
}
VDK_GUEST_FUNCTION(kTimedStateDeleteEntry, TimedStateDelete);

// The name depends on the `state` argument alone; neither the object's current state nor its own
// name field is read.
uint32_t TimedStateName(uint32_t result, uint32_t /*object*/, uint32_t state) {
  vdk::guest::Enter<"TimedStateName">();
  strings::DuplicateString(result, TimedStateNameText(state));
  return result;
}

}  // namespace tavo::online::collections
