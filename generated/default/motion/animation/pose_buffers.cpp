// The pose buffer services that script built-ins call: the channel count, the rest elements and
// the reset of the current elements to the rest pose.
#include <vdk/guest/guest.h>
#include <vdkruntime/crt/memory_string.h>

#include "motion/animation/animation_api.h"
#include "motion/animation/animation_records.h"

namespace tavo::motion::animation {
namespace {

using PosePtr = vdk::GuestPtr<PoseBuffer>;

}  // namespace

// 0 for no buffer.
uint16_t GetPoseChannelCount(uint32_t pose) {
  vdk::guest::Enter(kGetPoseChannelCount);
  if (pose == 0) return 0;
  return PosePtr(pose)->channel_count;
}
VDK_GUEST_FUNCTION(kGetPoseChannelCount, GetPoseChannelCount);

uint32_t GetPoseRestElements(uint32_t pose) {
  vdk::guest::Enter(kGetPoseRestElements);
  return PosePtr(pose)->rest_elements;
}
VDK_GUEST_FUNCTION(kGetPoseRestElements, GetPoseRestElements);

void ResetPoseToRest(uint32_t pose) {
  vdk::guest::Enter(kResetPoseToRest);
  const PosePtr p(pose);
  vdk::crt::Memcpy(p->current_elements, p->rest_elements, p->channel_count * kPoseElementSize);
}
VDK_GUEST_FUNCTION(kResetPoseToRest, ResetPoseToRest);

}  // namespace tavo::motion::animation
