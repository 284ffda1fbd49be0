// The level loop and the display set-up: the entries the entry thunks forward to (their bodies
// come with the level loop).
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::engine::game {

// The level loop: 1 when the mode is 2, 6 or 8; 1 when the mode is 2; the set-up and the
// tear-down by mode.
inline constexpr vdk::guest::Entry<0x820FE5D0, uint32_t()> kIsLevelEnding;
inline constexpr vdk::guest::Entry<0x820FE5B0, uint32_t()> kIsEngineQuitting;
inline constexpr vdk::guest::Entry<0x820FF340, void()> kInitLevel;
inline constexpr vdk::guest::Entry<0x820FF638, void()> kEndLevel;
// The display set-up: 1 on success.
inline constexpr vdk::guest::Entry<0x82806208, uint32_t()> kSetUpDisplay;

}  // namespace tavo::engine::game
