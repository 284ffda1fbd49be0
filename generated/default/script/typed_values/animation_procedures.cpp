// Animation procedures: an animation started on the owner or on the target (restart flag, value,
// mode and float by the procedure's index), then the animation's motion record handed to the
// object's motion record. A refused animation leaves procedure status 2.
#include <bit>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>

#include "motion/animation/animation_api.h"
#include "motion/camera/camera_api.h"
#include "motion/camera/camera_records.h"
#include "script/builtins/arguments/reader.h"
#include "script/builtins/arguments/target.h"
#include "script/interpreter/interpreter_api.h"
#include "script/typed_values/motion_procedures_internal.h"
#include "script/typed_values/object_procedure_records.h"

namespace tavo::script::typed_values {

using builtins::ArgumentReader;
using builtins::OwnIndex;
using builtins::ResolveProcedureTarget;
using vdk::guest::Enter;
using vdk::guest::Entry;

namespace {
using Procedure = uint32_t(uint32_t owner, uint32_t first);
inline constexpr Entry<0x8224F6D8, Procedure> kProcStartOwnerAnimation;
inline constexpr Entry<0x8224F4E0, Procedure> kProcStartTargetAnimation;

inline constexpr uint32_t kRefusedStatus = 2;
inline constexpr uint32_t kAnimationMotionOffset = 116;

// The animation's motion record made the object's motion source, unless the object has no
// motion record, already has it, or the animation names none (which the motion service cannot
// take).
void HandOverMotion(uint32_t node, uint32_t animation) {
  const uint32_t motion = MotionRecordOf(node).address();
  if (motion == 0) return;
  uint32_t word = 0;
  if (!interpreter::TryReadScriptWord(animation + kAnimationMotionOffset, word)) return;
  const uint32_t source = motion::animation::kGetControllerWord116(animation);
  // The descriptor is a word of the record the script named: handed over only when it lies in
  // guest memory, a moving-object descriptor with all its settings.
  namespace camera = motion::camera;
  if (!vdk::guest::Holds<camera::MotionDescriptor>(source)) return;
  if (vdk::guest::At<camera::MotionDescriptor>(source).kind == camera::kMotionMovingObject &&
      !vdk::guest::Holds<camera::MotionSettings>(source)) {
    return;
  }
  if (vdk::guest::At<vdk::be_u32>(motion + 4) != source) {
    motion::camera::kSetCameraMode(motion, source);
  }
}
}  // namespace

uint32_t ProcStartOwnerAnimation(uint32_t owner, uint32_t first) {
  Enter(kProcStartOwnerAnimation);
  ArgumentReader args(owner, first);
  const uint32_t animation = args.RawWord();
  if (motion::animation::kSwitchObjectAnimation(owner, animation) == 0) {
    interpreter::kSetProcedureStatus(kRefusedStatus);
  } else {
    HandOverMotion(owner, animation);
  }
  return args.next();
}
VDK_GUEST_FUNCTION(kProcStartOwnerAnimation, ProcStartOwnerAnimation);

// 78 restarts; 80 takes one argument it does not use; 81 to 84 a value p; 85 to 88 p and a float
// s (the word as it is); 868 and 869 p with mode 1 and 2; 870 p with the index-870 byte set
// during the start; every other index a plain start.
uint32_t ProcStartTargetAnimation(uint32_t owner, uint32_t first) {
  Enter(kProcStartTargetAnimation);
  const uint32_t index = OwnIndex(first);
  const uint32_t target = ResolveProcedureTarget(owner, index);
  ArgumentReader args(owner, first);
  const uint32_t animation = args.RawWord();
  uint32_t p = 0;
  uint32_t mode = 0;
  float s = *image::kZero;
  if (index == 80) {
    args.Any();
  } else if (index >= 81 && index <= 84) {
    p = args.RawWord();
  } else if (index >= 85 && index <= 88) {
    p = args.RawWord();
    s = std::bit_cast<float>(args.RawWord());
  } else if (index >= 868 && index <= 870) {
    if (index == 870) *kAnimationStart870 = 1;
    p = args.RawWord();
    mode = index == 870 ? 0 : index - 867;
  }
  const uint32_t restart = index == 78 ? 1 : 0;
  const uint8_t ok = static_cast<uint8_t>(
      motion::animation::kStartAnimation(target, animation, restart, 0, 0, p, 0, mode, s));
  if (ok == 0) {
    interpreter::kSetProcedureStatus(kRefusedStatus);
  } else {
    HandOverMotion(target, animation);
  }
  *kAnimationStart870 = 0;
  return args.next();
}
VDK_GUEST_FUNCTION(kProcStartTargetAnimation, ProcStartTargetAnimation);

}  // namespace tavo::script::typed_values
