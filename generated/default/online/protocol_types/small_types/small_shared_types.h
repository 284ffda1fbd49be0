// Small pieces the protocol data types, the remote-call services and their proxies share: the
// outcome of the incoming call under dispatch (IncomingCallOutcome, the record
// client_proxies::IncomingCallRecord), the one-byte flag-and-level value, the framework's
// assertion stop, the master-lock check and the call scope guard. Addresses are guest addresses.
#pragma once

#include <cstdint>

#include "online/call_handlers/calls/call_state_operations.h"

namespace tavo::online::protocol_types {

// --- The incoming call's outcome (IncomingCallRecord) ---------------------------------------

// The generation advanced (wrapping), valueSet 0, the outcome the success: the one body is
// call_handlers::AdvanceGenerationAndClearResult (call_state_operations.h), also named here.
inline void AdvanceGenerationAndClearResult(uint32_t record) {
  call_handlers::AdvanceGenerationAndClearResult(record);
}
// A copy of the outcome at `out` (by value: the result's address first). Returns `out`.
uint32_t GetOutcomeResult(uint32_t out, uint32_t record);
uint32_t GetOutcomeGeneration(uint32_t record);
// context = the word at `word`.
void SetOutcomeContext(uint32_t record, uint32_t word);
uint32_t GetOutcomeValue(uint32_t record);
// value = v, valueSet = 1.
void SetOutcomeValue(uint32_t record, uint32_t value);
// The address of the context word.
uint32_t GetOutcomeContextAddress(uint32_t record);

// --- The flag-and-level byte (FlaggedLevelByte: bit 7 a flag, bits 0 to 6 a level) ----------

void ClearFlaggedLevel(uint32_t byte);
// Bit 7 = 1 for a non-zero `flag`, else 0; the level kept.
void SetLevelFlag(uint32_t byte, uint32_t flag);
uint32_t GetLevelFlag(uint32_t byte);
// Bits 0 to 6 = level & 0x7F; the flag kept.
void SetLevelValue(uint32_t byte, uint32_t level);
uint32_t GetLevelValue(uint32_t byte);
uint32_t GetFlaggedLevelByte(uint32_t byte);
void SetFlaggedLevelByte(uint32_t byte, uint32_t value);

// --- Checks ---------------------------------------------------------------------------------

// The framework's assertion stop: foundation::FrameworkDebugBreak (logged, and the program goes
// on; a reply reader that meets an unknown reply id calls it).
void AssertionStop();
// The master-lock check of the console's framework, which answers true for any core.
bool IsMasterLockHeld(uint32_t core);

// --- The call scope guard -------------------------------------------------------------------

// The scope object's constructor (PushThreadScope of the protocol layer): the scope {a, b, an
// empty text, c} pushed on the calling thread's list of its instance's root registry
// (connection_manager::PushThreadScope, also ScopeListPush). Returns `guard`. Nothing happens
// without a live framework root.
uint32_t PushCallScope(uint32_t guard, uint32_t a, uint32_t b, uint32_t c);
// Its destructor (PopThreadScope of the protocol layer): the innermost scope dropped.
void PopCallScope(uint32_t guard);

}  // namespace tavo::online::protocol_types
