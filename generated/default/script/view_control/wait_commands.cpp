// The wait and animation latent commands: a wait of a number of clock units, an animation the
// command starts and watches to its end (commands 1 and 2), and waits on whatever the owner's
// animation does.
#include "engine/objects/lists/engine_lists_records.h"
#include "engine/objects/objects_kinds_records.h"
#include "engine/objects/objects_records.h"
#include "motion/animation/animation_api.h"
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_tables.h"
#include "script/view_control/view_control_api.h"

namespace tavo::script::view_control {
namespace {

using vdk::guest::At;

uint32_t Clock() {
  return *engine::objects::kEngineClock;
}

}  // namespace

// Slot 0: the duration, then the end time (wrapping).
uint32_t StartWaitCommand(uint32_t owner, uint32_t first, uint32_t, uint32_t) {
  vdk::guest::Enter<"StartWaitCommand">();
  const uint32_t next = interpreter::kBindActionArguments(owner, first);
  kSetLatentSlotLong(0, owner, Clock() + GetLatentSlotLong(0, owner));
  return next;
}

uint32_t UpdateWaitCommand(uint32_t owner, uint32_t) {
  vdk::guest::Enter<"UpdateWaitCommand">();
  return Clock() < GetLatentSlotLong(0, owner) ? kLatentRunning : kLatentComplete;
}

// Slot 0: the animation, then whether it started; slot 1: command 2's value, then the animation.
uint32_t StartAnimationCommand(uint32_t owner, uint32_t first, uint32_t, uint32_t) {
  vdk::guest::Enter<"StartAnimationCommand">();
  const uint32_t n = At<vdk::be_u32>(first - interpreter::kNodeSize);
  const uint32_t next = interpreter::kBindActionArguments(owner, first);
  const uint32_t animation = GetLatentSlotObject(0, owner);
  // The current animation is forgotten first, so that starting it again restarts it.
  const uint32_t object = At<vdk::be_u32>(owner + 4);
  const uint32_t record =
      object != 0 ? uint32_t{At<engine::objects::GameObject>(object).animation} : 0;
  if (record != 0) At<engine::objects::AnimationComponent>(record).word_08 = 0;
  if (n == 1 || n == 2) {
    const uint32_t value = n == 2 ? GetLatentSlotLong(1, owner) : 0;
    const uint32_t started =
        motion::animation::kStartAnimation(owner, animation, 0, 0, 0, value, 0, 0, *image::kZero);
    kSetLatentSlotLong(0, owner, started & 0xFF);
  }
  kSetLatentSlotObject(1, owner, animation);
  return next;
}
VDK_GUEST_SLOT(interpreter::kActionStartTable, 1, StartAnimationCommand);
VDK_GUEST_SLOT(interpreter::kActionStartTable, 2, StartAnimationCommand);

uint32_t UpdateAnimationCommand(uint32_t owner, uint32_t) {
  vdk::guest::Enter<"UpdateAnimationCommand">();
  const uint32_t animation = GetLatentSlotObject(1, owner);
  if (GetLatentSlotLong(0, owner) == 0) return kLatentComplete;
  if (motion::animation::IsCurrentAnimation(owner, animation) == 0) return kLatentComplete;
  return motion::animation::kIsAnimationAtEnd(owner) != 0 ? kLatentComplete : kLatentRunning;
}
VDK_GUEST_SLOT(interpreter::kActionStepTable, 1, UpdateAnimationCommand);
VDK_GUEST_SLOT(interpreter::kActionStepTable, 2, UpdateAnimationCommand);

uint32_t UpdateWaitAnimationEnd(uint32_t owner, uint32_t) {
  vdk::guest::Enter<"UpdateWaitAnimationEnd">();
  return motion::animation::kIsAnimationAtEnd(owner) != 0 ? kLatentComplete : kLatentRunning;
}

uint32_t UpdateWaitAnimationFlag(uint32_t owner, uint32_t) {
  vdk::guest::Enter<"UpdateWaitAnimationFlag">();
  return motion::animation::IsAnimationFlagSet(owner) != 0 ? kLatentComplete : kLatentRunning;
}

}  // namespace tavo::script::view_control
