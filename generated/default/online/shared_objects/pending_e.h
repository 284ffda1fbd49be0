// Operations of other shares this layer calls before they are in place. Owner: share G.
#pragma once

#include <cstdint>

namespace tavo::online::shared_objects {

// The trace log ring's append: one line (thread, time, message) into the next slot of `log`
// (a TraceLog); `message` is the address of a FrameworkString.
void TraceLogAppend(uint32_t log, uint32_t message);
// The process-wide current trace log (0 when none).
uint32_t CurrentTraceLog();

}  // namespace tavo::online::shared_objects
