// The pose buffer services that script built-ins call: the channel count, the rest elements, the
// reset of the current elements to the rest pose and the copy of one channel element.
#include <vdk/guest/guest.h>
#include <vdkruntime/crt/memory_string.h>

#include "motion/animation/actions/action_control_records.h"
#include "motion/animation/animation_api.h"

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

// Element from of the source's current elements over element channel of the destination's, as
// five words; nothing when either buffer is 0. No range test.
void CopyPoseChannel(uint32_t destination, uint32_t source, uint32_t channel, uint32_t from) {
  vdk::guest::Enter(kCopyPoseChannel);
  if (destination == 0 || source == 0) return;
  const vdk::GuestPtr<vdk::be_u32> to(PosePtr(destination)->current_elements +
                                      channel * kPoseElementSize);
  const vdk::GuestPtr<vdk::be_u32> of(PosePtr(source)->current_elements + from * kPoseElementSize);
  for (uint32_t w = 0; w < kPoseElementSize / 4; ++w)
    to[w] = uint32_t{of[w]};
}
VDK_GUEST_FUNCTION(kCopyPoseChannel, CopyPoseChannel);

}  // namespace tavo::motion::animation
