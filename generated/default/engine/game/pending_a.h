// Entries of another share of this module that the level-name code reaches before their owner's
// header lands. The start-up settings' owner builds SetStartLevelName (the level option).
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::engine::game {

// Copies the name, terminator included, into the start level name (cut to its 30-byte field).
inline constexpr vdk::guest::Entry<0x82101D08, void(uint32_t name)> kSetStartLevelName;

}  // namespace tavo::engine::game
