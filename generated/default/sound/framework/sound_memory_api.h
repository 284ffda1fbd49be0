// The sound engine's memory wrappers: every block from the memory manager's sound channel.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::sound::framework {

// A block of at least the byte count from the memory manager's sound channel, or 0.
inline constexpr vdk::guest::Entry<0x82149A98, uint32_t(uint32_t size)> kSoundAlloc;
// Returns a block from kSoundAlloc (0 does nothing).
inline constexpr vdk::guest::Entry<0x82149AA0, void(uint32_t block)> kSoundFree;
// Copies the byte count from the source to the destination.
inline constexpr vdk::guest::Entry<0x82149A40,
                                   void(uint32_t destination, uint32_t source, uint32_t size)>
    kSoundMemCopy;

}  // namespace tavo::sound::framework
