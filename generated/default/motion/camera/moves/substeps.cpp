// The move cut into equal sub-steps: the count, the first and the next sub-step, the restore
// after the last, and the two sub-stepped moves.
#include <cmath>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "engine/game/engine_state_records.h"
#include "engine/game/game_records.h"
#include "engine/objects/objects_component_api.h"
#include "engine/transform/transform_api.h"
#include "image_constants.h"
#include "motion/camera/camera_api.h"
#include "motion/camera/moves/moves_api.h"
#include "motion/camera/moves/moves_internal.h"
#include "motion/camera/moves/moves_records.h"

namespace tavo::motion::camera {

using moves::PlaceTransform;

namespace {

// Bit 31 of the object's type flags: a fast mover.
inline constexpr uint32_t kObjectTypeFastMover = 0x80000000;
// Frame periods from which a long move takes two sub-steps.
inline constexpr int32_t kLongUpdatePeriods = 5;

}  // namespace

// Cuts the move from previous to current into 1 to kMaxMoveSubsteps parts. A fast mover is judged
// by length and factor alone; any other object by dt and length, and it gets at most 2.
int32_t CountMoveSubsteps(RecordPtr r, uint32_t node, float dt, float factor) {
  vdk::guest::Enter(kCountMoveSubsteps);
  const HostVec d = TranslationOf(r->current) - TranslationOf(r->previous);
  const float length = moves::Length(d);
  int32_t n;
  if ((engine::objects::kGetNodeBehaviourFlags(engine::objects::component::NodeRef(node)) &
       kObjectTypeFastMover) != 0) {
    // The added one gives a short move one sub-step: a scaled product of 2.6 becomes 3.6 and is
    // cut to 3.
    const float scaled = length * *moves::kSubstepLengthScale;
    n = vdk::ppc::ConvertToInt32TowardZero(
        vdk::ppc::MultiplyAddSingle(scaled, factor, *image::kOne));
  } else {
    // Periods round up before the test, so 4.2 counts as 5 and may split, while exactly 4 does
    // not.
    const float periods = dt / *engine::game::kFrameTickLength;
    const int32_t m = vdk::ppc::ConvertToInt32TowardZero(std::ceil(periods));
    n = (m >= kLongUpdatePeriods && length > *image::kHalf) ? 2 : 1;
  }
  // Unbounded for a long fast move and below 1 from a NaN length: held to [1, the maximum].
  if (n < 1) return 1;
  if (n > kMaxMoveSubsteps) return kMaxMoveSubsteps;
  return n;
}
VDK_GUEST_FUNCTION(kCountMoveSubsteps, CountMoveSubsteps);

// Leaves the first nth of the move in the record: from 0 to 6 with n = 3, current becomes 2. The
// velocity is divided too, so callers pass dt undivided. n must be at least 1.
void BeginMoveSubsteps(RecordPtr r, int32_t n) {
  vdk::guest::Enter(kBeginMoveSubsteps);
  const float s = *image::kOne / static_cast<float>(n);
  const HostVec start = TranslationOf(r->previous);
  PlaceTransform(r->current, start + (TranslationOf(r->current) - start) * s);
  Store(r->velocity, Load(r->velocity) * s);
}
VDK_GUEST_FUNCTION(kBeginMoveSubsteps, BeginMoveSubsteps);

void AdvanceMoveSubstep(RecordPtr r) {
  vdk::guest::Enter(kAdvanceMoveSubstep);
  vdk::guest::StackLocal<Vector3> delta;
  // Both uses of the old previous come before it is overwritten; afterwards the difference would
  // be zero. The step repeated is the one just resolved, so a bend carries on: 0 to 2 becomes 2 to
  // 4.
  const HostVec current = TranslationOf(r->current);
  Store(*delta, current - TranslationOf(r->previous));
  PlaceTransform(r->previous, current);
  engine::transform::kTranslateTransform(r.Field(&MotionRecord::current), delta.ptr());
}
VDK_GUEST_FUNCTION(kAdvanceMoveSubstep, AdvanceMoveSubstep);

// Keeps current and sets previous n last steps behind it: a last step of 4 to 6 with n = 3 gives
// previous 0. After a bend this is not the true start. Needs the n given to BeginMoveSubsteps.
void EndMoveSubsteps(RecordPtr r, int32_t n) {
  vdk::guest::Enter(kEndMoveSubsteps);
  const float k = static_cast<float>(n);
  const HostVec current = TranslationOf(r->current);
  const HostVec d = current - TranslationOf(r->previous);
  PlaceTransform(r->previous, current - d * k);
  Store(r->velocity, Load(r->velocity) * k);
}
VDK_GUEST_FUNCTION(kEndMoveSubsteps, EndMoveSubsteps);

void MoveObjectInSubsteps(RecordPtr r, uint32_t node, float dt) {
  vdk::guest::Enter(kMoveObjectInSubsteps);
  const int32_t n = CountMoveSubsteps(r, node, dt, *kMotionGlobalFloatC);
  BeginMoveSubsteps(r, n);
  ResolveMoveStep(r, node, dt);
  // The first sub-step is already resolved, so n - 1 remain, each starting with the nesting
  // counter at zero.
  for (int32_t i = 1; i < n; ++i) {
    *kMoveNestingCounter = 0;
    AdvanceMoveSubstep(r);
    ResolveMoveStep(r, node, dt);
  }
  EndMoveSubsteps(r, n);
}
VDK_GUEST_FUNCTION(kMoveObjectInSubsteps, MoveObjectInSubsteps);

// The same sequence around MoveObjectVertically, with its own length factor and the nesting
// counter left alone.
void MoveWithSubstepsSimple(RecordPtr r, uint32_t node, float dt) {
  vdk::guest::Enter(kMoveWithSubstepsSimple);
  const int32_t n = CountMoveSubsteps(r, node, dt, *kMotionGlobalFloatB);
  BeginMoveSubsteps(r, n);
  MoveObjectVertically(r, node, dt);
  for (int32_t i = 1; i < n; ++i) {
    AdvanceMoveSubstep(r);
    MoveObjectVertically(r, node, dt);
  }
  EndMoveSubsteps(r, n);
}
VDK_GUEST_FUNCTION(kMoveWithSubstepsSimple, MoveWithSubstepsSimple);

}  // namespace tavo::motion::camera
