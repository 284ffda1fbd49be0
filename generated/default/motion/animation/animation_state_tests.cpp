// Tests of an object's animation state that the script conditions ask: the current animation,
// the animation record's flag byte and the flag byte of its state record's entry.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "motion/animation/animation_api.h"

namespace tavo::motion::animation {
namespace {

uint32_t WordOf(uint32_t record, uint32_t offset) {
  return record == 0 ? 0 : uint32_t{vdk::guest::At<vdk::be_u32>(record + offset)};
}

// The animation record: the first word of the owner's game object (+4).
uint32_t AnimationRecordOf(uint32_t owner) {
  return WordOf(WordOf(owner, 4), 0);
}

}  // namespace

uint32_t IsCurrentAnimation(uint32_t owner, uint32_t identifier) {
  vdk::guest::Enter<"IsCurrentAnimation">();
  const uint32_t animation = AnimationRecordOf(owner);
  return animation != 0 && WordOf(animation, 8) == identifier ? 1 : 0;
}

uint32_t IsAnimationFlagSet(uint32_t owner) {
  vdk::guest::Enter<"IsAnimationFlagSet">();
  const uint32_t animation = AnimationRecordOf(owner);
  return animation != 0 && vdk::guest::At<vdk::be_u8>(animation + 145) != 0 ? 1 : 0;
}

uint32_t IsAnimationRecordFlagSet(uint32_t owner) {
  vdk::guest::Enter<"IsAnimationRecordFlagSet">();
  const uint32_t record = WordOf(WordOf(AnimationRecordOf(owner), 4), 84);
  return record == 0 ? 0 : uint32_t{vdk::guest::At<vdk::be_u8>(record + 95)};
}

}  // namespace tavo::motion::animation
