// The root motion of the frames an object's position crossed: the mean of their root
// translations, times the state's frame rate.
#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "motion/animation/actions/action_control_records.h"
#include "motion/animation/animation_api.h"
#include "motion/animation/clips/clips_records.h"
#include "motion/animation/evaluation/channel_nodes_api.h"
#include "motion/animation/channel_nodes_internal.h"

namespace tavo::motion::animation {
namespace {

using engine::transform::Vector3;
using namespace channels;

// The frames one sample visits at most: frames are 16-bit.
constexpr uint32_t kMaxFramesCrossed = 0x10000;

void Add(Vector3& sum, uint32_t vector) {
  const Vector3& v = vdk::guest::At<Vector3>(vector);
  sum.x = float{sum.x} + float{v.x};
  sum.y = float{sum.y} + float{v.y};
  sum.z = float{sum.z} + float{v.z};
}

}  // namespace

uint32_t EvaluateMotionVector(uint32_t node, float previous) {
  vdk::guest::Enter(kEvaluateMotionVector);
  const StatePtr state = StateOf(node);
  const vdk::GuestPtr<AnimationAction> action(uint32_t{state->current_action});
  const vdk::GuestPtr<AnimationClip> clip(action.address() == 0 ? 0u : uint32_t{action->clip});
  if (clip.address() == 0) return 0;
  const int32_t p0 = static_cast<uint16_t>(vdk::ppc::ConvertToInt32TowardZero(previous));
  const int32_t c = static_cast<uint16_t>(vdk::ppc::ConvertToInt32TowardZero(state->position));
  Vector3& result = *kRootMotionVector;
  const float zero = *image::kZero;
  result.x = zero;
  result.y = zero;
  result.z = zero;
  if (const uint32_t v = GetFrameRootMotion(clip, static_cast<uint16_t>(c)); v != 0) Add(result, v);
  uint32_t n = 1;
  // The frames between: none when the clip wrapped (c at or below p0 + 1).
  for (int32_t f = p0 + 1; f < c && n < kMaxFramesCrossed; ++f, ++n) {
    if (const uint32_t v = GetFrameRootMotion(clip, static_cast<uint16_t>(f)); v != 0)
      Add(result, v);
  }
  const float mean = float{*image::kOne} / static_cast<float>(n);
  const float rate = static_cast<float>(uint32_t{state->frame_rate});
  result.x = float{result.x} * mean * rate;
  result.y = float{result.y} * mean * rate;
  result.z = float{result.z} * mean * rate;
  return kRootMotionVector.address();
}
VDK_GUEST_FUNCTION(kEvaluateMotionVector, EvaluateMotionVector);

}  // namespace tavo::motion::animation
