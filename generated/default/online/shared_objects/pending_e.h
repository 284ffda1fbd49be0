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

namespace tavo::online::shared_objects {

// Owner: share F. The endpoint address's text, rendered first (BuildEndpointAddressText) when
// its text-valid byte is 0.
uint32_t GetEndpointAddressText(uint32_t address);

}  // namespace tavo::online::shared_objects
