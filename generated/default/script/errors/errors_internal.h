// The error-record operations as C++ functions, for calls inside the error-reporting module.
// Other subsystems call them through the entries of errors_api.h.
#pragma once

#include <cstdint>

#include <vdk/guest/pointer.h>

#include "script/errors/errors_records.h"

namespace tavo::script::errors {

// --- The record table (error_table.cpp).
uint8_t InitErrorRecords();
// The slot that stops the search for the context (the first free slot or the first holding the
// context), or null when all three hold other contexts.
vdk::GuestPtr<ErrorRecord> FindErrorRecord(uint32_t context);
uint16_t GetErrorCode(uint8_t module, uint32_t context);
void ClearError(uint32_t context);
void RaiseError(uint16_t fatal_below, uint8_t module, uint32_t context, uint16_t code,
                uint32_t unused_a, uint32_t unused_b, uint32_t unused_c, uint32_t extra);
void RegisterErrorModule();

// --- The fatal-error hook, the word beside it and the debug trap (error_hook.cpp).
void SetErrorHook(uint32_t hook);
void SetErrorAuxWord(uint32_t value);
uint32_t GetErrorAuxWord();
void RaiseDebugTrap();

// --- The report printers, all silent in this build (debug_output.cpp). A text is a guest
// address; the facility's own reports pass kNoMessageText (their texts are not part of this
// program).
inline constexpr uint32_t kNoMessageText = 0;
void DebugOutputString(uint32_t text);
void DebugPrint(uint32_t text);
void DebugPrintWithValue(uint32_t text, uint32_t value);
void DebugStubA();
void DebugStubB();
void DebugStubC();
void DebugStubD();

}  // namespace tavo::script::errors
