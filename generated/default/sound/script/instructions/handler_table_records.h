// The instruction handler table of our own and the setting that names the console's. Guest
// globals.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "placed_globals.h"

namespace tavo::sound::script {

// The console image holds the table that numbers the instructions; its address and length are
// not known yet (0: not known). While they are not, scripts find their handlers in our own table.
inline constexpr uint32_t kImageHandlerTableAddress = 0;
inline constexpr uint32_t kImageHandlerTableLength = 0;

// Our own table: 1,024 32-bit handler addresses indexed by operation code, 0 for no handler.
inline constexpr uint32_t kOwnHandlerTableLength = 1024;
inline constexpr vdk::GuestPtr<vdk::be_u32> kOwnHandlerTable{
    placed::kSoundScriptHandlerGlobals.first};
static_assert(placed::kSoundScriptHandlerGlobals.size >= 4 * kOwnHandlerTableLength);

}  // namespace tavo::sound::script
