// Records of the framework's diagnostics in subsystem 44 (guest memory, big-endian): the
// process-wide diagnostic counters and the trace line header.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

namespace tavo::online::strings {

// Nine counters that framework sites count events into, and a flag word (0x80 when made).
inline constexpr uint32_t kDiagnosticCounterCount = 9;
inline constexpr uint32_t kDiagnosticFlagsStart = 0x80;
struct DiagnosticCounters {
  vdk::be_u32 counters[kDiagnosticCounterCount];
  vdk::be_u32 flags;
};
VDK_RECORD_SIZE(DiagnosticCounters, 40);
VDK_RECORD_OFFSET(DiagnosticCounters, flags, 36);

// The counters with fixed sites.
inline constexpr uint32_t kCounterCallbackDispatch = 0;   // a stored callback record dispatched
inline constexpr uint32_t kCounterDiagnosticMessage = 3;  // a diagnostic message, a time source
inline constexpr uint32_t kCounterConnectionObject = 6;   // a connection-layer object destroyed
inline constexpr uint32_t kCounterNameLookup = 7;         // a host name sent to a name lookup

// Which pieces start a trace line; a piece is on when its byte (or word) is non-zero.
struct TraceLineHeader {
  vdk::be_u32 table;
  vdk::be_u32 cleared;   // cleared by the constructor
  vdk::be_u32 sequence;  // the line number shown, advanced per line; 0 = off
  vdk::be_u8 show_thread_id;
  vdk::be_u8 show_zero_field;
  vdk::be_u8 show_elapsed;
  vdk::be_u8 show_date_time;
  vdk::be_u8 show_hook_number;
  vdk::be_u8 switch_byte;  // cleared by the constructor, not read
  vdk::be_u8 show_hook_value_a;
  vdk::be_u8 show_hook_value_d;
  vdk::be_u8 show_hook_value_b;
  vdk::be_u8 show_hook_value_c;
  vdk::Pad<2> pad;
  vdk::be_u32 tag;         // shown first; 0 = off
  vdk::be_u32 start_time;  // low 32 bits of the framework time at construction
};
VDK_RECORD_SIZE(TraceLineHeader, 32);
VDK_RECORD_OFFSET(TraceLineHeader, show_thread_id, 12);
VDK_RECORD_OFFSET(TraceLineHeader, tag, 24);

}  // namespace tavo::online::strings
