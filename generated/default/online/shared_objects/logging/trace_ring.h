// The trace log: a ring of FrameworkString slots holding the last lines of the framework's
// diagnostic history, each new line overwriting the oldest. One process-wide trace lock guards
// every log's slots and next index. Lines are scrubbed of secrets (RedactSecrets, log_channels.h)
// before they reach a slot, and a slot's old text is zeroed before its block is freed.
//
// A log's slot vector is guest data: a log outside guest memory, or whose vector is empty,
// reversed or not in guest memory, is refused (logged) and a next index past the slots starts
// again at next modulo the count. A message's text ends at its terminator, at the end of the
// counted block it lies in or at the end of committed guest memory, whichever comes first.
#pragma once

#include <cstdint>
#include <string_view>

#include "online/shared_objects/shared_objects_text_records.h"

namespace tavo::online::shared_objects {

// The separators of a trace line: S1, the thread id (alternate form), S2, the framework time,
// S3, the message.
inline constexpr std::string_view kTraceSeparator1 = "[";
inline constexpr std::string_view kTraceSeparator2 = "] ";
inline constexpr std::string_view kTraceSeparator3 = ": ";
// What a read of a slot past the readable ones (40 or more) or past the ring gives.
inline constexpr std::string_view kTraceNoLineText = "(no trace line)";

// The current trace log: the one SetCurrentTraceLog designated in this framework generation, else
// a log of kTraceLogReadableSlots empty slots made on first use (0, logged, when guest memory
// refused it). SetCurrentTraceLog(0) goes back to that default log. A framework reset forgets
// both.
uint32_t CurrentTraceLog();
void SetCurrentTraceLog(uint32_t log);

// The trace lock's guest address (a 20-byte lock object made once per framework generation).
uint32_t TraceLockAddress();

// Builds "S1<thread id>S2<time>S3<message>" (a null message text gives the builder's null text)
// outside the lock, then under the trace lock stores it in slot `next` and advances next modulo
// the slot count. `message` is the address of a FrameworkString.
void TraceLogAppend(uint32_t log, uint32_t message);

// `out` (raw on entry) = a copy of slot `index` under the trace lock; for an index of 40 or more
// a copy of kTraceNoLineText without the lock, and the same for an index past the ring's slots.
// Returns `out`.
uint32_t TraceLogReadSlot(uint32_t out, uint32_t log, uint32_t index);

}  // namespace tavo::online::shared_objects
