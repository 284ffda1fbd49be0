// TimedState (collections_objects_records.h): a state with a name, a time stamp and an interval,
// which ends once the framework clock has passed stamp + interval. State 1 ends once and stays
// ended, 2 is cleared when its end is reported, 3 is set again (repeats). Times are framework
// milliseconds (strings/framework_clock.h).
#pragma once

#include <cstdint>

namespace tavo::online::collections {

// Slot 0: the deleting destructor.
uint32_t TimedStateTable();
// Interval 0, state 0, stamp 0, the name a copy of the fixed default name / of the C text `name`,
// then the stamp the current framework time. Return the object.
uint32_t TimedStateInit(uint32_t object);
uint32_t TimedStateInitNamed(uint32_t object, uint32_t name);
// State and interval 0, the name emptied (assigned the empty text), the stamp now; then `state`
// and `interval` stored.
void TimedStateSet(uint32_t object, int32_t interval, uint32_t state);
void TimedStateSet1(uint32_t object, int32_t interval);
void TimedStateSet2(uint32_t object, int32_t interval);
void TimedStateSet3(uint32_t object, int32_t interval);
// State 0, interval 0, the name emptied, stamp 0.
void TimedStateClear(uint32_t object);
// Whether the low 32 bits of the current framework time are at or above the low 32 bits of
// stamp + interval (unsigned comparison), for any object with this record's interval and stamp.
bool IntervalElapsed(uint32_t object);
// When the interval has elapsed: state 2 is cleared, state 3 set again with the same interval,
// state 1 left. True when it has elapsed and the state was not 0.
bool TimedStateUpdate(uint32_t object);
// The name's block freed (category 9).
void TimedStateDestroy(uint32_t object);
uint32_t TimedStateDelete(uint32_t object, uint32_t flags);
// `result` (a FrameworkString) a new string of the fixed name of `state`: one for 1, 2 and 3
// each, a fourth for 0 and every value above 3. Returns `result`.
uint32_t TimedStateName(uint32_t result, uint32_t object, uint32_t state);

// The fixed texts (guest addresses).
uint32_t TimedStateDefaultName();
uint32_t TimedStateNameText(uint32_t state);

}  // namespace tavo::online::collections
