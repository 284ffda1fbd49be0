// FrameworkResult: the 12-byte record every fallible framework call fills (results_records.h).
// Bit 31 of the code set = failure; 0x80010001 is the generic failure and the value of a record
// nobody has set. Every maker writes the three words at `out` and returns `out`; the location
// word is always the framework's result-source identifier. Addresses are guest addresses.
#pragma once

#include <cstdint>

#include "online/foundation/results/results_records.h"

namespace tavo::online::foundation {

// The guest address every maker stores as a result's location (a constant text).
uint32_t FrameworkResultLocation();

// --- Makers ---------------------------------------------------------------------------------

// {0x80010001, location, 20}.
uint32_t InitResultFailure(uint32_t out);
// The code read at `code` (a u32), line 27.
uint32_t MakeResult(uint32_t out, uint32_t code);
// 0x00010001 when the byte at `flag` is non-zero, else 0x80010001; line 41.
uint32_t MakeResultFromFlag(uint32_t out, uint32_t flag);
// As MakeResultFromFlag with line 73.
uint32_t AssignResultFromFlag(uint32_t out, uint32_t flag);
// The code read at `code`, line 81 (AssignResultCode) or 89 (AssignResultCodeAlt).
uint32_t AssignResultCode(uint32_t out, uint32_t code);
uint32_t AssignResultCodeAlt(uint32_t out, uint32_t code);
// The code read at `code`, the location given, the line read at `line`.
uint32_t MakeResultAt(uint32_t out, uint32_t code, uint32_t location, uint32_t line);

// Writes {code, the framework's location, line} at `out` (the makers' common step, also used by
// the members that answer a fixed code). Returns `out`.
uint32_t StoreResult(uint32_t out, uint32_t code, uint32_t line = kResultLineCode);

// --- Tests and copies -----------------------------------------------------------------------

// 1 when bit 31 of the record's code is clear.
bool ResultSucceeded(uint32_t result);
// Bits 16 to 26 of the record's code.
uint32_t ResultFacility(uint32_t result);
// Copies code, location and line; returns the destination.
uint32_t CopyResult(uint32_t destination, uint32_t source);
// Whether the first words of a and b are equal (two results' codes) / differ.
bool EqualsFirstWord(uint32_t a, uint32_t b);
bool ResultCodeDiffers(uint32_t a, uint32_t b);
// Whether the record's success equals the flag byte's truth: the byte must hold 1 (true) or 0
// (false); 2 and above match neither outcome.
bool ResultSuccessMatches(uint32_t result, uint32_t flag);
bool FlagMatchesResultSuccess(uint32_t flag, uint32_t result);
bool ResultSuccessDiffers(uint32_t result, uint32_t flag);
bool FlagDiffersFromResultSuccess(uint32_t flag, uint32_t result);

}  // namespace tavo::online::foundation
