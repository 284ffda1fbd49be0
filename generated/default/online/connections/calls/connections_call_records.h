// The call context's states, flags, completion callback entries and method slots; its record is
// the foundation's CallContextRecord.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "online/foundation/machines/machines_records.h"

namespace tavo::online::connections {

// States of a call context.
enum class CallState : uint32_t {
  kIdle = 0,
  kInProgress = 1,
  kSucceeded = 2,
  kFailed = 3,
  kCancelled = 4,
};
inline constexpr uint32_t kCallStateCount = 5;

// Flags of a call context.
inline constexpr uint32_t kCallStateLocked = 0x1;     // RequestCallState refuses every change
inline constexpr uint32_t kCallReleaseOnEnd = 0x2;    // an end state releases one reference

// The call context's record is the foundation's (machines_records.h: the reference-counted base,
// flags, state, completion callbacks, result words, result, call id, connection and its tag, the
// deadline as its time stamp).
using CallContextRecord = foundation::CallContextRecord;

// One completion callback: a guest function called as (context, pointer to a copy of the user
// word), and its user word. Lies in its list node at strings::kListElement.
struct CallCallback {
  vdk::be_u32 function;
  vdk::be_u32 user_word;
};
VDK_RECORD_SIZE(CallCallback, 8);

// The call context's method slots after the reference-counted base's three.
inline constexpr uint32_t kCallSetResultWordSlot = 3;
inline constexpr uint32_t kCallStateChangeSlot = 4;    // (context, new state, result*, store)
inline constexpr uint32_t kCallEndedOutsideSlot = 5;   // (context), after the lock is left
inline constexpr uint32_t kCallEndedInsideSlot = 6;    // (context), under the master lock
inline constexpr uint32_t kCallContextSlotCount = 7;

}  // namespace tavo::online::connections
