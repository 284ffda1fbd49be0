// Node services shared by the placement queue and the aiming procedures: an object's motion
// record, the node of a model point, and marking a node's children out of date.
#pragma once

#include <cstdint>

#include <vdk/guest/pointer.h>

#include "engine/scene/scene_records.h"

namespace tavo::script::builtins {

// A model's point records are 140 bytes apart; the first word is the point's node (0: none).
inline constexpr uint32_t kModelPointSize = 140;

// The motion record in the motion cell of the node's game object, or 0 (no node, no game object,
// no cell or an empty cell).
uint32_t ObjectMotionRecord(uint32_t node);

// The node of point `point` of the model of the node's game object. found is false when the
// object has no model or no point array or the index is not below the model's point count (the
// object layer keeps a count in the model's +0x98); the point's node may still be 0 when found.
uint32_t ModelPointNode(uint32_t node, uint32_t point, bool* found);

// InvalidateSubtreeStamps on each child, in sibling order.
void MarkChildrenOutOfDate(vdk::GuestPtr<engine::scene::SceneNode> node);

}  // namespace tavo::script::builtins
