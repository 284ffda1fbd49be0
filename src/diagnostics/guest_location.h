// The guest location of the calling thread, as the trace hook left it: the last guest function
// entered and, from its context, the link register, the last indirect-call target and the stack
// pointer. Fault records and the crash report name it for a host fault.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tavo::diagnostics {

struct GuestLocation {
  const char* function;  // "host" when the thread never entered a guest function
  uint32_t lr;           // low 32 bits of each; 0 without a context
  uint32_t indirect;
  uint32_t sp;
};

GuestLocation CurrentGuestLocation();

// Writes "last_entered_function=%s lr=%08X indirect=%08X sp=%08X\n" for the calling thread into
// the buffer with snprintf semantics; returns what snprintf returns. Async-signal-safe.
int FormatContextLine(char* buffer, size_t size);

// The process-wide context-line callback the crash report calls; null until installed.
using ContextLineCallback = int (*)(char* buffer, size_t size);
void SetContextLineCallback(ContextLineCallback callback);
ContextLineCallback InstalledContextLineCallback();

}  // namespace tavo::diagnostics
