// The header of the framework's trace lines: which optional pieces start a line (a tag, a zero
// field, the thread, a line number, the local date and time, the milliseconds since the header
// was made, a number and four values from process-wide hooks). TraceLineHeaderFormat appends
// the wanted pieces in that fixed order to a caller's text; the caller completes the line.
// Record: strings_diagnostics_records.h. Addresses are guest addresses.
#pragma once

#include <cstdint>

namespace tavo::online::strings {

// Every piece off (sequence and tag 0), start time = the low 32 bits of the framework time.
// Returns the header.
uint32_t TraceLineHeaderInit(uint32_t header);
// Appends the pieces that are on to the NUL-terminated text in `out` (capacity bytes): each piece
// formatted into at most 254 characters, then cut so that the text stays terminated within the
// capacity; a full buffer takes nothing. The line number advances (atomically) whenever its piece
// is due, also when nothing fits.
void TraceLineHeaderFormat(uint32_t header, uint32_t out, uint32_t capacity);
// Appends the date-time piece of a packed date-time (year, month, day, hour, minute, second).
void AppendTraceDateTime(uint32_t out, uint32_t capacity, uint64_t packed);
// The class table: slot 0 the deleting destructor, slot 1 TraceLineHeaderFormat.
uint32_t TraceLineHeaderTable();
inline constexpr uint32_t kTraceLineHeaderFormatSlot = 1;

// The hooks: guest functions () -> u32, or 0. The number shows with the elapsed format when its
// hook is set; a value hook that is not set or answers 0 shows its default text.
enum class TraceValueHook : uint32_t { kA = 0, kB = 1, kC = 2, kD = 3 };
void SetTraceNumberHook(uint32_t function);
uint32_t TraceNumberHook();
void SetTraceValueHook(TraceValueHook hook, uint32_t function);
uint32_t TraceValueHookFunction(TraceValueHook hook);

}  // namespace tavo::online::strings
