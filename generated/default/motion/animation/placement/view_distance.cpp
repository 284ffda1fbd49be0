// Whether an object is near enough a viewer to animate or deform in full, and the node distance
// those tests use.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/crt/math.h>

#include "engine/game/engine_state_records.h"
#include "engine/game/game_records.h"
#include "engine/objects/objects_records.h"
#include "engine/scene/scene_records.h"
#include "motion/animation/animation_api.h"
#include "motion/animation/placement/node_placement_api.h"
#include "motion/animation/state/state_records.h"

namespace tavo::motion::animation {

namespace {

bool HasGlobal(uint32_t node) {
  return vdk::guest::At<engine::scene::SceneNode>(node).global.get().address() != 0;
}

// The nearest view slot object's distance against the limit: 1 when the limit is greater (0 for
// a NaN). An empty slot (object 0) and nodes without a global transform are passed over; the view
// count is re-read each pass.
uint32_t IsWithinDistance(uint32_t node, vdk::be_f32 AnimationState::*limit_field) {
  const uint32_t object = vdk::guest::At<engine::scene::SceneNode>(node).owner;
  if (object == 0) return 0;
  const uint32_t state = vdk::guest::At<engine::objects::GameObject>(object).animation;
  if (state == 0) return 0;
  const float limit = vdk::guest::At<AnimationState>(state).*limit_field;
  float best = *image::kFarDistance;
  const bool placed = HasGlobal(node);
  for (uint8_t i = 0; placed && i < *engine::game::kPlayerViewCount; ++i) {
    const uint32_t viewer = kGetViewSlotObject(i);
    if (viewer == 0 || !HasGlobal(viewer)) continue;
    const float d = NodeDistance(node, viewer);
    if (d < best) best = d;
  }
  return limit > best ? 1 : 0;
}

}  // namespace

float NodeDistance(uint32_t a, uint32_t b) {
  vdk::guest::Enter(kNodeDistance);
  using engine::scene::SceneNode;
  using engine::transform::RowOf;
  const auto pa = RowOf(engine::transform::MatrixOf(vdk::GuestPtr<SceneNode>(a)->global), 3);
  const auto pb = RowOf(engine::transform::MatrixOf(vdk::GuestPtr<SceneNode>(b)->global), 3);
  const float dx = pa->x - pb->x;
  const float dy = pa->y - pb->y;
  const float dz = pa->z - pb->z;
  float s = vdk::ppc::Fmadd(dy, dy, dx * dx);
  s = vdk::ppc::Fmadd(dz, dz, s);
  return vdk::crt::Sqrtf(s);
}
VDK_GUEST_FUNCTION(kNodeDistance, NodeDistance);

uint32_t IsWithinAnimateDistance(uint32_t node) {
  vdk::guest::Enter(kIsWithinAnimateDistance);
  return IsWithinDistance(node, &AnimationState::animate_distance);
}
VDK_GUEST_FUNCTION(kIsWithinAnimateDistance, IsWithinAnimateDistance);

uint32_t IsWithinDeformDistance(uint32_t node) {
  vdk::guest::Enter(kIsWithinDeformDistance);
  return IsWithinDistance(node, &AnimationState::deform_distance);
}
VDK_GUEST_FUNCTION(kIsWithinDeformDistance, IsWithinDeformDistance);

uint32_t IsObjectAnimationNear(uint32_t node) {
  vdk::guest::Enter(kIsObjectAnimationNear);
  return IsWithinDistance(node, &AnimationState::near_distance);
}
VDK_GUEST_FUNCTION(kIsObjectAnimationNear, IsObjectAnimationNear);

}  // namespace tavo::motion::animation
