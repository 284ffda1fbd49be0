// Entries of the game's main module that the loading-frame thread calls and that are not
// declared by their owner yet.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::engine::game {

// Owner: the game main and start-up order. The main thread handle word GameMain keeps.
inline constexpr vdk::guest::Entry<0x828067C8, uint32_t()> kGetMainThreadHandle;
// Owner: the per-frame step. Advances the whole game by one frame.
inline constexpr vdk::guest::Entry<0x820FF708, void()> kRunFrameStep;

}  // namespace tavo::engine::game

namespace tavo::frontend::menus {

// Owner: the front-end menu flow and save games. Writes the game save of that name.
inline constexpr vdk::guest::Entry<0x8210C5F0, void(uint32_t name, uint32_t zero)>
    kSaveGameToStorage;

}  // namespace tavo::frontend::menus
