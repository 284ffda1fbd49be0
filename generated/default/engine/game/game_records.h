// Globals of the game's entry and world sequencing that other subsystems read.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "engine/scene/scene_records.h"

namespace tavo::engine::game {

// The root scene node of the loaded level (written by the level-data loader); its direct
// children include the level's volume nodes.
inline constexpr vdk::GuestPtr<vdk::be_ptr<scene::SceneNode>> kLevelSceneRoot{0x82C060A4};

// The frame-time count of the engine state block (+0xB4): the time units of the last frame.
inline constexpr vdk::GuestPtr<vdk::be_u32> kFrameTimeCount{0x82C062D4};

}  // namespace tavo::engine::game
