// Node groups (an object node and the items that move with it), the registry's globals and the
// per-frame node move log.
#pragma once

#include <cstddef>
#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "engine/game/engine_state_records.h"
#include "engine/transform/transform_records.h"

namespace tavo::motion::animation {

// A node group: an object node and the items that move with it, with the node's and every item's
// saved transform. The item arrays hold count entries; script additions stop at the capacity.
enum NodeGroupItemKind : uint32_t {
  kGroupSceneNode = 1,
  kGroupObject = 2,  // the item is a game object (its descriptor's node moves)
  kGroupPositionRecord = 3,
};
// The mode word of an item a script added (only those can be removed by a script).
inline constexpr uint32_t kGroupItemAddedByScript = 2;
struct NodeGroup {
  vdk::be_u32 node;
  engine::transform::Transform saved;  // the node's saved transform
  vdk::be_u32 count;
  vdk::be_u32 capacity;
  vdk::be_u32 items;             // item addresses
  vdk::be_u32 kinds;             // NodeGroupItemKind words
  vdk::be_u32 saved_transforms;  // 84 bytes per item
  vdk::be_u32 modes;             // mode words
};
VDK_RECORD_SIZE(NodeGroup, 0x70);
VDK_RECORD_OFFSET(NodeGroup, saved, 0x04);
VDK_RECORD_OFFSET(NodeGroup, count, 0x58);
VDK_RECORD_OFFSET(NodeGroup, capacity, 0x5C);
VDK_RECORD_OFFSET(NodeGroup, items, 0x60);
VDK_RECORD_OFFSET(NodeGroup, modes, 0x6C);

// The registered node groups: their count and the address of the array of group addresses.
inline constexpr auto kNodeGroupCount = engine::game::EngineStateField<vdk::be_u32>(
    offsetof(engine::game::EngineStateBlock, level_value_f));
inline constexpr auto kNodeGroupArray = engine::game::EngineStateField<vdk::be_u32>(
    offsetof(engine::game::EngineStateBlock, level_value_h));

// The registry's capacity (its count and array words are kNodeGroupCount and kNodeGroupArray
// above), and the word a new group copies into its capacity.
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
