// A node's axes set from three rows, its local transform following.
#include "engine/scene/scene_api.h"
#include "engine/transform/transform_axes_api.h"
#include "motion/animation/animation_api.h"

namespace tavo::motion::animation {

void SetNodeAxes(uint32_t node, uint32_t x, uint32_t y, uint32_t z) {
  vdk::guest::Enter<"SetNodeAxes">();
  const engine::scene::NodePtr at(node);
  // The rows go into the node's global transform first, because the local transform is derived
  // afterwards from the node; in the other order the local one would still follow the old axes.
  engine::transform::kSetTransformAxes(at->global.get(), vdk::GuestPtr<engine::transform::Vector3>(x),
                                       vdk::GuestPtr<engine::transform::Vector3>(y),
                                       vdk::GuestPtr<engine::transform::Vector3>(z));
  engine::scene::kDeriveLocalTransform(at);
}

}  // namespace tavo::motion::animation
