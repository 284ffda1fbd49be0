// The engine flag-word rule and the host's observer of the engine mode byte (the engine mode
// setter, kSetEngineMode, is in game_api.h).
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::engine::game {

// Applies the engine flag rule of the index (0..6) to the 32-bit word at the address: index 0
// makes it all ones for value 1 and zero otherwise; 1 to 6 set or clear one bit each (bits 0x2,
// 0x1, 0x8000, 0x1000, 0x4, 0x400000; 3, 5 and 6 set their bit for value 0); others leave it.
inline constexpr vdk::guest::Entry<0x82101F78, void(uint32_t word, uint32_t index, uint8_t value)>
    kSetFlagInWord;

// The host's observer of the engine mode byte: told the old and the new mode at every write of
// the byte (the setter's and the direct stores alike), after the store, on the writing thread.
// None by default; setting nullptr removes it.
using EngineModeObserver = void (*)(uint8_t old_mode, uint8_t new_mode);
void SetEngineModeObserver(EngineModeObserver observer);

}  // namespace tavo::engine::game
