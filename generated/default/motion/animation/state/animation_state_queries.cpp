// Queries of the owner's animation record (the animation component, word 0 of the owner's game
// object): its current animation and its flag bytes. An owner without one answers 0.
#include "engine/objects/objects_records.h"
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

}  // namespace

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
