// The script built-ins' globals.
#pragma once

#include <cstdint>

#include "placed_globals.h"

namespace tavo::sound::script {

// The text the print built-in reports for a string argument that holds no string object.
inline constexpr uint32_t kScriptPrintNullText = placed::kSoundScriptBuiltinGlobals.first;
inline constexpr char kScriptPrintNullTextValue[] = "(null)";
static_assert(placed::kSoundScriptBuiltinGlobals.size >= sizeof(kScriptPrintNullTextValue));

}  // namespace tavo::sound::script
