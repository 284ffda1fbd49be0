// The script interpreter core: the entries other subsystems call.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::script::interpreter {

// Sets the interpreter's two per-run floats (0x82B3CB1C, 0x82B3CB20) to the image's zero.
inline constexpr vdk::guest::Entry<0x82263560, void()> kResetScriptRunFloatsA;

}  // namespace tavo::script::interpreter
