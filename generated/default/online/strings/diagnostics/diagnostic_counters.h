// The framework's optional process-wide diagnostic counters: nine u32 counters that framework
// sites count events into and a flag word (strings_diagnostics_records.h), in one 40-byte guest
// record (category 3) that exists only between CreateDiagnosticCounters and
// DestroyDiagnosticCounters. Every site reads the instance first and does nothing (or assumes
// the default) without it. Counting takes no framework lock: each count is one atomic add on the
// guest word, so counts from threads counting at once are not lost. Creation and destruction
// happen while no framework thread counts. A framework reset forgets the instance.
//
// The foundation's event counter table is this record under other names: GetEventCounterTable,
// CountEvent, CountEventThree and EventCounterFlagOn are GetDiagnosticCounters,
// IncrementDiagnosticCounter, DiagnosticMessage's count and DiagnosticFlagBit1.
#pragma once

#include <cstdint>

namespace tavo::online::strings {

// Allocates the record (0 when the allocator refuses it), zeroes the counters, sets the flags to
// 0x80 and publishes it; a record already published is replaced without being freed. Returns the
// new instance.
uint32_t CreateDiagnosticCounters();
// Frees the record (category 3) when there is one; the instance is 0 afterwards.
void DestroyDiagnosticCounters();
// Counters 0 and flags 0x80 in `record` (CreateDiagnosticCounters' initialisation).
void DiagnosticCountersInit(uint32_t record);
// The instance, or 0.
uint32_t GetDiagnosticCounters();
void SetDiagnosticCountersInstance(uint32_t record);

// Adds 1 to the instance's counter `index` (atomic, wrapping); nothing without an instance or for
// an index past the ninth counter.
void IncrementDiagnosticCounter(uint32_t index);
// Bit 1 of the instance's flags; true without an instance.
bool DiagnosticFlagBit1();
// A diagnostic message: counted in counter 3; its texts are not output.
void DiagnosticMessage(uint32_t first_text, uint32_t second_text);

// The foundation's names of the same operations.
inline uint32_t GetEventCounterTable() {
  return GetDiagnosticCounters();
}
inline void CountEvent(uint32_t index) {
  IncrementDiagnosticCounter(index);
}
void CountEventThree();
inline uint32_t EventCounterFlagOn() {
  return DiagnosticFlagBit1() ? 1 : 0;
}

// On a given counter record: counter `index` + 1, 0 or its value; bit `bit` of the flag word set,
// cleared, tested (bits 32 and above: no change, test 0). An index past the ninth counter is
// refused: nothing changes and the value read is 0.
void CounterIncrement(uint32_t table, uint32_t index);
void CounterReset(uint32_t table, uint32_t index);
uint32_t CounterGet(uint32_t table, uint32_t index);
void CounterFlagSet(uint32_t table, uint32_t bit);
void CounterFlagClear(uint32_t table, uint32_t bit);
uint32_t CounterFlagTest(uint32_t table, uint32_t bit);

}  // namespace tavo::online::strings
