// Entries the entry thunks forward to, declared here until their owners land them.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::engine::game {

// The level loop (owner: the game entry's main loop, not built yet): 1 when the mode is 2, 6 or
// 8; 1 when the mode is 2; the set-up and the tear-down by mode.
inline constexpr vdk::guest::Entry<0x820FE5D0, uint32_t()> kIsLevelEnding;
inline constexpr vdk::guest::Entry<0x820FE5B0, uint32_t()> kIsEngineQuitting;
inline constexpr vdk::guest::Entry<0x820FF340, void()> kInitLevel;
inline constexpr vdk::guest::Entry<0x820FF638, void()> kEndLevel;
// The display set-up (owner: the game entry's display globals, not built yet): 1 on success.
inline constexpr vdk::guest::Entry<0x82806208, uint32_t()> kSetUpDisplay;

}  // namespace tavo::engine::game

namespace tavo::frontend::services {

// The platform services (owner: frontend/services): the singleton's creation with the online
// framework's start, and the end-of-run step.
inline constexpr vdk::guest::Entry<0x820F4668, uint32_t()> kInitPlatformServices;
inline constexpr vdk::guest::Entry<0x820F3000, void()> kEndPlatformSession;

}  // namespace tavo::frontend::services
