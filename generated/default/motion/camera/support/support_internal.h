// What the support code shares: the scene node of an address and the support field of a full
// motion record.
#pragma once

#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>

#include "engine/scene/scene_api.h"
#include "engine/scene/scene_records.h"
#include "motion/camera/camera_records.h"

namespace tavo::motion::camera::support_detail {

using engine::scene::NodePtr;
using engine::scene::SceneNode;

// behaviourFlags: the support is locked.
inline constexpr uint32_t kSupportLocked = 0x40000000;
// The first word of a game object's scene node.
inline constexpr uint32_t kGameObjectNode = 2;

inline MotionRecord& RecordAt(uint32_t address) {
  return vdk::guest::At<MotionRecord>(address);
}
inline SceneNode& NodeAt(uint32_t address) {
  return vdk::guest::At<SceneNode>(address);
}
// Node links, global transforms, records and status pointers come from data and may point
// anywhere: each is read only when it lies whole in guest memory.
using vdk::guest::Holds;
// The fields every motion record has (the 332 bytes of the smallest size).
inline bool HoldsMotionRecord(uint32_t address) {
  return vdk::guest::HoldsBytes(address, kMotionBasicSize);
}
// The global transform of a node, 0 when the node or its transform is not in guest memory.
using engine::scene::PlacedGlobalTransform;
inline bool IsLocked(const MotionRecord& r) {
  return (r.behaviour_flags & kSupportLocked) != 0;
}
// The support node of a full record (0 for smaller records, which have no such field).
inline uint32_t SupportOf(const MotionRecord& r) {
  return HasFullPart(r) ? r.support_node : 0u;
}

}  // namespace tavo::motion::camera::support_detail
