// The frame step of one game object and the out-of-range bit the walks maintain for it.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::engine::game {

// The frame step of one game object: stamps its descriptor with the frame counter, advances its
// animation, runs its behaviour (scripts and camera callbacks) and the object layer's step, and
// lets it follow its transform into the sector it is in now; which steps run depends on the
// descriptor's flags, the animation state, the player range and the sector-follow and sequence
// states. While an event track plays, the object's animation consumes its node record through
// it. Also UpdateGameObjectNode.
inline constexpr vdk::guest::Entry<0x8210E500, void(uint32_t node)> kUpdateObject;
inline constexpr auto kUpdateGameObjectNode = kUpdateObject;

// Sets the descriptor's out-of-range bit 0x80 unless some player's current object keeps the
// node in range: a player object with bit 0x01, the node itself, or a player within the node's
// range byte (+0x37) as a Manhattan distance between the two world positions.
inline constexpr vdk::guest::Entry<0x8210E828, void(uint32_t node)> kUpdatePlayerRangeFlag;

}  // namespace tavo::engine::game
