// Globals of the node group registry and of the per-frame node move log.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "engine/transform/transform_records.h"

namespace tavo::motion::animation {

// The registry's capacity (its count and array words are kNodeGroupCount and kNodeGroupArray of
// animation_records.h), and the word a new group copies into its capacity.
inline constexpr vdk::GuestPtr<vdk::be_u32> kNodeGroupCapacity{0x82C07D60};
inline constexpr vdk::GuestPtr<vdk::be_u32> kNewNodeGroupCapacity{0x82C07D68};

// The per-frame move log: up to kMaxLoggedMoves keys (node addresses) with a 3-float position each.
inline constexpr uint32_t kMaxLoggedMoves = 150;
inline constexpr vdk::GuestPtr<vdk::be_u8> kLoggedMoveCount{0x82BCD6C0};
inline constexpr vdk::GuestPtr<engine::transform::Vector3> kLoggedMoveVectors{0x82BCD6E0};
inline constexpr vdk::GuestPtr<vdk::be_u32> kLoggedMoveKeys{0x82BCDE00};

}  // namespace tavo::motion::animation
