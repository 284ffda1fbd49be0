// Records of the animation layer that its entries and their callers share.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "engine/transform/transform_records.h"

namespace tavo::motion::animation {

// A pose buffer: its current and rest elements (arrays of 20-byte channel elements) and their
// count. Only the fields read outside the animation code are named.
struct PoseBuffer {
  vdk::Pad<4> unused_0;
  vdk::be_u32 current_elements;
  vdk::be_u32 rest_elements;
  vdk::be_u16 channel_count;
};
VDK_RECORD_OFFSET(PoseBuffer, current_elements, 4);
VDK_RECORD_OFFSET(PoseBuffer, rest_elements, 8);
VDK_RECORD_OFFSET(PoseBuffer, channel_count, 12);

// The size of one channel element.
inline constexpr uint32_t kPoseElementSize = 20;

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
inline constexpr vdk::GuestPtr<vdk::be_u32> kNodeGroupCount{0x82C07D64};
inline constexpr vdk::GuestPtr<vdk::be_u32> kNodeGroupArray{0x82C07D6C};

// TEMPORARY until the shared records land.
struct HalfTransform {
  vdk::be_u16 kind;
  vdk::be_u16 halves[20];
};
VDK_RECORD_SIZE(HalfTransform, 42);

}  // namespace tavo::motion::animation
