// OneShotCallback (objects_records.h): a notification slot that a caller arms with a
// function, a user value and an object to keep alive, and that its owner fires once with a
// FrameworkResult when a state change ends. Firing empties the record before the function runs,
// so the function may arm it again.
//
// The function is called as (owner, result, address of userData); the result travels by value as
// the console passes an aggregate: the address of a copy on the caller's guest stack.
#pragma once

#include <cstdint>

namespace tavo::online::foundation {

// All four fields 0.
void OneShotCallbackClear(uint32_t record);
// keepAlive = its AddRef (slot 1) result, or 0 when none is given; tag and function stored;
// userData = the u32 at `user_data`.
void OneShotCallbackInit(uint32_t record, uint32_t keep_alive, uint32_t tag, uint32_t function,
                         uint32_t user_data);
// Releases keepAlive when there is one; keepAlive, tag and function 0; userData is kept.
void OneShotCallbackReset(uint32_t record);
bool OneShotCallbackIsArmed(uint32_t record);
uint32_t OneShotCallbackGetTag(uint32_t record);
void OneShotCallbackSetTag(uint32_t record, uint32_t tag);
uint32_t OneShotCallbackGetKeepAlive(uint32_t record);
// Releases keepAlive, empties the record (keepAlive, tag, function; userData stays), then calls
// the function with (owner, the result at `result`, address of userData). Only for an armed
// record: a record with no function is left as it is.
void OneShotCallbackFire(uint32_t record, uint32_t owner, uint32_t result);

// The owner-side state change: the word at `state_word` becomes `new_state`; when the owner's
// callback (the record at `callback`) is armed it is fired with success for the moves 1 -> 2,
// 3 -> 0 and 6 -> 4 and with 0x80050007 for every other (the same state included). Always true.
bool SetStateAndNotify(uint32_t owner, uint32_t state_word, uint32_t callback, uint32_t new_state);

}  // namespace tavo::online::foundation
