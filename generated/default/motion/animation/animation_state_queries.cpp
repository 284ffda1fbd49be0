// Queries of the owner's animation record (the animation component, word 0 of the owner's game
// object): its current animation, its flag bytes and whether a view is within its range. An owner
// without one answers 0.
#include <cmath>

#include "engine/game/game_records.h"
#include "engine/objects/objects_records.h"
#include "engine/scene/scene_records.h"
#include "motion/animation/animation_api.h"

namespace tavo::motion::animation {
namespace {

using engine::objects::AnimationComponent;

uint32_t WordOf(uint32_t record, uint32_t offset) {
  return record == 0 ? 0 : uint32_t{vdk::guest::At<vdk::be_u32>(record + offset)};
}

vdk::GuestPtr<AnimationComponent> AnimationOf(uint32_t owner) {
  const uint32_t object = WordOf(owner, 4);
  if (object == 0) return vdk::GuestPtr<AnimationComponent>(0u);
  return vdk::GuestPtr<AnimationComponent>(
      uint32_t{vdk::guest::At<engine::objects::GameObject>(object).animation});
}

// The translation of a scene node's global transform into x, y, z; false without one.
bool NodePosition(uint32_t node, float (&p)[3]) {
  if (node == 0) return false;
  const uint32_t global = vdk::guest::At<engine::scene::SceneNode>(node).global.get().address();
  if (global == 0) return false;
  const auto& t = vdk::guest::At<engine::transform::Transform>(global);
  p[0] = t.matrix.m[12];
  p[1] = t.matrix.m[13];
  p[2] = t.matrix.m[14];
  return true;
}

// The view slots the active views use (the view count is at most this).
constexpr uint32_t kViewSlots = 5;

}  // namespace

uint32_t IsInViewRange(uint32_t owner) {
  vdk::guest::Enter<"IsInViewRange">();
  const vdk::GuestPtr<AnimationComponent> record = AnimationOf(owner);
  if (record.address() == 0) return 0;
  float own[3];
  float nearest = *image::kFarDistance;
  const uint32_t views = *engine::game::kPlayerViewCount;
  if (NodePosition(owner, own)) {
    for (uint32_t slot = 0; slot < views && slot < kViewSlots; ++slot) {
      float p[3];
      if (!NodePosition(kGetViewSlotObject(slot), p)) continue;
      const float dx = p[0] - own[0];
      const float dy = p[1] - own[1];
      const float dz = p[2] - own[2];
      const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
      if (d < nearest) nearest = d;
    }
  }
  return record->float_180 > nearest ? 1 : 0;
}

uint32_t IsCurrentAnimation(uint32_t owner, uint32_t animation) {
  vdk::guest::Enter<"IsCurrentAnimation">();
  const vdk::GuestPtr<AnimationComponent> record = AnimationOf(owner);
  return record.address() != 0 && uint32_t{record->word_08} == animation ? 1 : 0;
}

uint32_t IsAnimationFlagSet(uint32_t owner) {
  vdk::guest::Enter<"IsAnimationFlagSet">();
  const vdk::GuestPtr<AnimationComponent> record = AnimationOf(owner);
  return record.address() != 0 && record->byte_91 != 0 ? 1 : 0;
}

uint32_t IsAnimationRecordFlagSet(uint32_t owner) {
  vdk::guest::Enter<"IsAnimationRecordFlagSet">();
  const uint32_t record = WordOf(WordOf(AnimationOf(owner).address(), 4), 84);
  return record == 0 ? 0 : uint32_t{vdk::guest::At<vdk::be_u8>(record + 95)};
}

}  // namespace tavo::motion::animation
