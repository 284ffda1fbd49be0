// Records of the call context, the framework's record of one asynchronous operation, as they
// lie in guest memory (big-endian, 32-bit guest pointers, laid out as the console's compiler
// aligns them).
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "online/foundation/objects/objects_records.h"
#include "online/strings/strings_container_records.h"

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

// The reference-counted base, then the context's own fields. Completion callbacks are a linked
// list of CallCallback elements (nodes of category 7); result words a vector of 32-bit words.
struct CallContextRecord {
  vdk::be_u32 table;
  vdk::be_u32 count;
  vdk::be_u32 flags;
  vdk::be_u32 state;
  strings::LinkedList callbacks;
  strings::Vector result_words;
  foundation::FrameworkResult result;
  vdk::be_u32 call_id;           // 0 = not registered
  vdk::be_u32 connection;        // the connection the call was sent on, 0 = none
  vdk::be_u32 connection_word;   // identifying word of that connection
  vdk::Pad<4> pad;
  vdk::be_u64 deadline;          // framework milliseconds, 0 = none
};
VDK_RECORD_SIZE(CallContextRecord, 72);
VDK_RECORD_OFFSET(CallContextRecord, flags, 8);
VDK_RECORD_OFFSET(CallContextRecord, state, 12);
VDK_RECORD_OFFSET(CallContextRecord, callbacks, 16);
VDK_RECORD_OFFSET(CallContextRecord, result_words, 24);
VDK_RECORD_OFFSET(CallContextRecord, result, 36);
VDK_RECORD_OFFSET(CallContextRecord, call_id, 48);
VDK_RECORD_OFFSET(CallContextRecord, connection, 52);
VDK_RECORD_OFFSET(CallContextRecord, connection_word, 56);
VDK_RECORD_OFFSET(CallContextRecord, deadline, 64);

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
