// The script scratch arena: run stacks handed out by a bump position from one 5,000-byte buffer;
// the buffer is free again as a whole once every block out has been given back.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>
#include <vdkruntime/own_entries.h>

#include "sound/script/runs/scratch_arena_records.h"

namespace tavo::sound::script {

// Own entry 6 of kSoundScriptOperatorHandlers: the exit-time step that destroys the instance.
inline constexpr vdk::guest::Entry<vdk::own::kSoundScriptOperatorHandlers.Address(6), void()>
    kScratchArenaExitStep;

// The instance, constructed on first use (the exit-time step is registered then).
vdk::GuestPtr<ScratchArena> GetScratchArena();

// A block of size bytes at the bump position, not cleared, counted as live; 0 (nothing counted)
// when the request does not fit in what is left of the buffer or the arena has no buffer. A
// size of 0 gives the bump position and still counts as a live block.
uint32_t ScratchAlloc(vdk::GuestPtr<ScratchArena> arena, uint32_t size);

// One live block less (the block itself is not looked at); when none is left the bump position
// goes back to the start. With no block out it changes nothing.
void ScratchFree(vdk::GuestPtr<ScratchArena> arena, uint32_t block);

// Lock created, capacity set, the buffer allocated (kSoundAlloc; 0 when that fails).
vdk::GuestPtr<ScratchArena> ScratchArenaConstruct(vdk::GuestPtr<ScratchArena> arena);
// The buffer freed (the arena then has none: every later request is refused), then the lock.
void ScratchArenaDestruct(vdk::GuestPtr<ScratchArena> arena);
// Clears bit 0 of the instance's guard word; nothing else.
void ScratchArenaAtExit();

}  // namespace tavo::sound::script
