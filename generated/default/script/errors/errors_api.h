// The engine's error records: what other subsystems call. Every engine module keeps a module
// number byte (kUnregisteredModule until it stores the result of InitErrorRecords there),
// reports with RaiseError, tests with GetErrorCode and withdraws with ClearError.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::script::errors {

// A module number byte that has not been assigned yet.
inline constexpr uint8_t kUnregisteredModule = 0xFF;

// Registers one more module: returns the number of earlier calls (wrapping at 256) and counts
// this one; the first call (and every 256th after it) clears the record table.
inline constexpr vdk::guest::Entry<0x82296290, uint8_t()> kInitErrorRecords;

// The pending code of the context, 0 when none. The module number does not filter.
inline constexpr vdk::guest::Entry<0x822962E0, uint16_t(uint8_t module, uint32_t context)>
    kGetErrorCode;

// Removes the record of the context and closes the gap behind it.
inline constexpr vdk::guest::Entry<0x82296400, void(uint32_t context)> kClearError;

// Records {code, module, context}. A code below fatal_below (both as unsigned 16-bit values), or
// a fourth pending context, is fatal: the installed error hook runs, then the debug trap (type
// 22) is raised, and the call returns. The three unused words are passed by callers as -1, 255,
// 255; extra is a value for the (silent) report, 0 for none.
inline constexpr vdk::guest::Entry<
    0x82296510, void(uint16_t fatal_below, uint8_t module, uint32_t context, uint16_t code,
                     uint32_t unused_a, uint32_t unused_b, uint32_t unused_c, uint32_t extra)>
    kRaiseError;

// Installs the guest function a fatal error calls before the trap (0 removes it).
inline constexpr vdk::guest::Entry<0x82296280, void(uint32_t hook)> kSetErrorHook;

// The engine's debug text output: silent in this build.
inline constexpr vdk::guest::Entry<0x822966B8, void(uint32_t text)> kDebugOutputString;

// Registers the error-reporting module's own number byte when it still holds 0xFF.
inline constexpr vdk::guest::Entry<0x822966D8, void()> kRegisterErrorModule;

}  // namespace tavo::script::errors
