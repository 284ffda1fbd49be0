// Entries of the object sound block built elsewhere in the animation layer: the allocation of a
// block and the registration of its fields in the saved-value registry.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::motion::animation {

// 16 bytes from the engine allocator (first channel), filled with the sound engine's default
// record, +12 = 0; returns the block.
inline constexpr vdk::guest::Entry<0x8211DDA0, uint32_t()> kAllocSoundSourceBlock;
// Registers the block's +0 and +4 as words and +8 as a byte, tag 50, in the saved-value registry.
inline constexpr vdk::guest::Entry<0x8211DEF0, void(uint32_t block)> kRegisterSoundSourceValues;

}  // namespace tavo::motion::animation
