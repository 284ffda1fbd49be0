// The script interpreter core: the entries other subsystems call.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>

namespace tavo::script::interpreter {

// Sets the interpreter's two per-run floats (0x82B3CB1C, 0x82B3CB20) to the image's zero.
inline constexpr vdk::guest::Entry<0x82263560, void()> kResetScriptRunFloatsA;

// Makes the state the script list record's current one (the old one kept as previous), restarts
// its sub-scripts and reloads the record's current entry.
inline constexpr vdk::guest::Entry<0x82262CB0, void(uint32_t list, uint32_t state)>
    kSwitchScriptState;

// ---- Script errors. Every fault the interpreter detects while running a compiled script is
// reported here: code, then an extra value (0 from every interpreter caller). Recorded under the
// interpreter's module id (byte at 0x82839830) and context 0.
inline constexpr vdk::guest::Entry<0x82262BD0, void(uint16_t code, uint32_t extra)>
    kReportScriptError;
// The module id byte the interpreter records its errors under (255 until it registers).
inline constexpr vdk::GuestPtr<vdk::be_u8> kInterpreterErrorModule{0x82839830};

}  // namespace tavo::script::interpreter
