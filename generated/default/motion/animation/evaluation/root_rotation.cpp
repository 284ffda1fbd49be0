// The root rotation of the frames an object's position crossed, composed in frame order into the
// engine's one root-rotation accumulator.
#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "motion/animation/actions/action_control_records.h"
#include "motion/animation/clips/clips_records.h"
#include "motion/animation/evaluation/channel_nodes_api.h"
#include "motion/animation/channel_nodes_internal.h"
#include "motion/animation/animation_api.h"

namespace tavo::motion::animation {
namespace {

using engine::transform::Matrix3;
using namespace channels;

// The frames one accumulation visits at most: a position is a frame of a clip of at most 65535.
constexpr int32_t kMaxFramesCrossed = 0x10000;

void SetAccumulatorIdentity() {
  const uint32_t one = vdk::guest::At<vdk::be_u32>(image::kOne.address());
  const uint32_t zero = vdk::guest::At<vdk::be_u32>(image::kZero.address());
  for (int i = 0; i < 9; ++i) {
    vdk::guest::At<vdk::be_u32>(kRootRotationAccumulator.address() + 4 * i) =
        (i % 4 == 0) ? one : zero;
  }
}

// m = r x m, each element r[i][1]·m[1][j], then + r[i][2]·m[2][j], then + r[i][0]·m[0][j], fused.
void ComposeInto(Matrix3& m, const Matrix3& r) {
  float old[9];
  for (int k = 0; k < 9; ++k) old[k] = m.m[k];
  for (int i = 0; i < 3; ++i) {
    const float r0 = r.m[3 * i], r1 = r.m[3 * i + 1], r2 = r.m[3 * i + 2];
    for (int j = 0; j < 3; ++j) {
      float v = r1 * old[3 + j];
      v = vdk::ppc::Fmadd(r2, old[6 + j], v);
      v = vdk::ppc::Fmadd(r0, old[j], v);
      m.m[3 * i + j] = v;
    }
  }
}

}  // namespace

uint32_t AccumulateRootRotation(uint32_t node, float previous) {
  vdk::guest::Enter(kAccumulateRootRotation);
  const StatePtr state = StateOf(node);
  const vdk::GuestPtr<AnimationAction> action(uint32_t{state->current_action});
  const uint32_t clip = action.address() == 0 ? 0 : uint32_t{action->clip};
  const uint32_t first =
      static_cast<uint32_t>(vdk::ppc::ConvertToInt32TowardZero(previous)) & 0xFFFF;
  if (clip == 0 || first == 0xFFFF) return 0;
  Matrix3& m = *kRootRotationAccumulator;
  SetAccumulatorIdentity();
  const int32_t last = vdk::ppc::ConvertToInt32TowardZero(float{state->position});
  vdk::guest::StackLocal<Matrix3> r;
  uint32_t applied = 0;
  const int32_t start = static_cast<int32_t>(first) + 1;
  // The frame is passed in 16 bits: a clip has no frame past 65535.
  // The difference in 64 bits: a position that is not a number or far below zero truncates to the
  // lowest 32-bit value, from which no frame is crossed.
  const int32_t end = static_cast<int64_t>(last) - start >= kMaxFramesCrossed
                          ? start + kMaxFramesCrossed - 1
                          : last;
  for (int32_t k = start; k <= end; ++k) {
    if (kGetFrameRootRotation(vdk::GuestPtr<AnimationClip>{clip}, static_cast<uint32_t>(k), r.address()) == 0) continue;
    ComposeInto(m, *r);
    applied = 1;
  }
  return applied;
}
VDK_GUEST_FUNCTION(kAccumulateRootRotation, AccumulateRootRotation);

}  // namespace tavo::motion::animation
