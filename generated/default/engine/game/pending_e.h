// Entries of the game entry module whose bodies come with another topic (the frame step); the
// fatal-error loop calls them.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::engine::game {

// Passes the main view-group number (engine state block +0xE8) to the renderer's view-group state
// routine. Built with the frame step.
inline constexpr vdk::guest::Entry<0x820FF8E8, void()> kApplyMainViewGroup;

}  // namespace tavo::engine::game
