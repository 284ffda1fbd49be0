// Accessors of an animation action the object layer and the script built-ins call.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "motion/animation/animation_api.h"

namespace tavo::motion::animation {

namespace {

// The field of an animation action the accessor reads.
struct ActionMotionField {
  vdk::Pad<116> unused_00;
  vdk::be_u32 motion_descriptor;  // the action's motion descriptor
};
VDK_RECORD_OFFSET(ActionMotionField, motion_descriptor, 116);

}  // namespace

// Also GetActionMotionDescriptor, GetAnimationMotion.
uint32_t GetActionMotionDescriptor(uint32_t action) {
  vdk::guest::Enter(kGetControllerWord116);
  return vdk::GuestPtr<ActionMotionField>(action)->motion_descriptor;
}
VDK_GUEST_FUNCTION(kGetControllerWord116, GetActionMotionDescriptor);

}  // namespace tavo::motion::animation
