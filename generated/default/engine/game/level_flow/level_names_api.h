// The level names of the engine state block: the current, next and start level names, the
// entry word the current name's `$` part decodes into, and the mirror of the bare current name.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::engine::game {

// Copies the name (cut to the 29 characters the field holds) as the current level name; a `$N`
// or `$N$M` part is cut off and decoded into the entry word (N only when the entry word was
// already non-zero); the bare name goes to the level-name mirror as well.
inline constexpr vdk::guest::Entry<0x82101DC8, void(uint32_t name)> kSetCurrentLevelName;
// The guest address of the next level name (the engine state block's +0x1F).
inline constexpr vdk::guest::Entry<0x82101F28, uint32_t()> kGetNextLevelName;
// Copies the whole name, a `$` part included, as the next level name (cut to 29 characters).
inline constexpr vdk::guest::Entry<0x82101EC0, void(uint32_t name)> kSetNextLevelName;
// Makes the next level name empty.
inline constexpr vdk::guest::Entry<0x82101F38, void()> kClearNextLevelName;
// 1 when the next level name is not empty, else 0.
inline constexpr vdk::guest::Entry<0x82101F50, uint32_t()> kHasNextLevelName;

// Copies the guest text at source into a level-name field of 30 bytes: at most 29 characters and
// always the terminator, so a longer name is cut and the bytes behind the field stay untouched.
void CopyLevelName(uint32_t field, uint32_t source);

}  // namespace tavo::engine::game
