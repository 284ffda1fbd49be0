// The script scratch arena: the one bump buffer that script runs take their stacks from. Guest
// records and globals.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "placed_globals.h"
#include "sound/framework/memory/sound_locks_records.h"

namespace tavo::sound::script {

// Bytes of the arena's buffer; every run stack of one top-level run (nested runs included) fits
// in it or the run is refused.
inline constexpr uint32_t kScratchArenaCapacity = 5000;

struct ScratchArena {
  framework::SoundLockHolder lock;  // taken around every allocation and release
  vdk::be_u32 capacity;             // kScratchArenaCapacity
  vdk::be_u32 start;                // the buffer, or 0 when it could not be allocated
  vdk::be_u32 current;              // next byte handed out; start <= current <= start + capacity
  vdk::be_u32 live_count;           // blocks handed out and not yet given back
};
VDK_RECORD_SIZE(ScratchArena, 20);
VDK_RECORD_OFFSET(ScratchArena, capacity, 4);
VDK_RECORD_OFFSET(ScratchArena, start, 8);
VDK_RECORD_OFFSET(ScratchArena, current, 12);
VDK_RECORD_OFFSET(ScratchArena, live_count, 16);

// The static instance and its guard word (bit 0: constructed).
inline constexpr vdk::GuestPtr<ScratchArena> kScratchArena{placed::kSoundScriptArenaGlobals.first};
inline constexpr vdk::GuestPtr<vdk::be_u32> kScratchArenaGuard{
    placed::kSoundScriptArenaGlobals.first + 0x20};
static_assert(placed::kSoundScriptArenaGlobals.Holds(kScratchArena.address(),
                                                     sizeof(ScratchArena)));
static_assert(kScratchArena.address() + sizeof(ScratchArena) <= kScratchArenaGuard.address());

}  // namespace tavo::sound::script
