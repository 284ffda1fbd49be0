// The frame step (kRunFrameStep, level_loop_api.h) and the main view group's state.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::engine::game {

// Passes the main view-group number (engine state block +0xE8) to the renderer's view-group
// state routine.
inline constexpr vdk::guest::Entry<0x820FF8E8, void()> kApplyMainViewGroup;

// The frame step's body; kRunFrameStep registers it.
void RunFrameStep();

}  // namespace tavo::engine::game
