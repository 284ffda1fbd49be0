// The script interpreter core: the entries other subsystems call.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::script::interpreter {

// Sets the interpreter's two per-run floats (0x82B3CB1C, 0x82B3CB20) to the image's zero.
inline constexpr vdk::guest::Entry<0x82263560, void()> kResetScriptRunFloatsA;

// Makes the state the script list record's current one (the old one kept as previous), restarts
// its sub-scripts and reloads the record's current entry.
inline constexpr vdk::guest::Entry<0x82262CB0, void(uint32_t list, uint32_t state)>
    kSwitchScriptState;

}  // namespace tavo::script::interpreter
