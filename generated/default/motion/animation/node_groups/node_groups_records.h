// Globals of the node group registry and of the per-frame node move log.
#pragma once

#include <cstddef>
#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "engine/game/engine_state_records.h"
#include "engine/transform/transform_records.h"

namespace tavo::motion::animation {

// The registry's capacity (its count and array words are kNodeGroupCount and kNodeGroupArray of
// animation_records.h), and the word a new group copies into its capacity.
inline constexpr auto kNodeGroupCapacity = engine::game::EngineStateField<vdk::be_u32>(
    offsetof(engine::game::EngineStateBlock, level_value_e));
inline constexpr auto kNewNodeGroupCapacity = engine::game::EngineStateField<vdk::be_u32>(
    offsetof(engine::game::EngineStateBlock, level_value_g));

// The per-frame move log: up to kMaxLoggedMoves keys (node addresses) with a 3-float position each.
inline constexpr uint32_t kMaxLoggedMoves = 150;
inline constexpr vdk::GuestPtr<vdk::be_u8> kLoggedMoveCount{0x82BCD6C0};
inline constexpr vdk::GuestPtr<engine::transform::Vector3> kLoggedMoveVectors{0x82BCD6E0};
inline constexpr vdk::GuestPtr<vdk::be_u32> kLoggedMoveKeys{0x82BCDE00};

}  // namespace tavo::motion::animation
