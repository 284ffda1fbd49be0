// Plane constraints of the moving-object update: the displacement kept off a stored plane's
// normal between two collision moves, and the object stopped at up to three axis-aligned
// barrier planes.
#include <cmath>
#include <cstdint>

#include <vdk/guest/guest.h>

#include "image_constants.h"
#include "motion/camera/camera_records.h"
#include "motion/camera/steps/steps_api.h"
#include "motion/camera/steps/steps_internal.h"

namespace tavo::motion::camera {

namespace {

using namespace step_math;

// behaviourFlags: the barrier planes of x, y, z.
constexpr uint32_t kBarrierBits[3] = {0x4000000, 0x8000000, 0x10000000};

}  // namespace

void CountdownBehaviour20(uint32_t record, float dt) {
  vdk::guest::Enter(kCountdownBehaviour20);
  MotionRecord& r = RecordAt(record);
  if (!HasExtendedPart(r)) return;
  const HostVec n = Load(r.floor_normal);
  // A zero normal leaves the displacement and velocity untouched, and returning here keeps the
  // division by length below away from zero.
  if (IsZeroBits(n)) return;
  const HostVec d = StepDisplacement(r);
  const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
  const float k = Dot(d, n);
  const float inverse = *image::kOne / length;
  const HostVec p = {k * (n.x * inverse), k * (n.y * inverse), k * (n.z * inverse)};
  PlaceStep(r, d - p);
  // Comes after PlaceStep, because the velocity has to follow the displacement just changed.
  kComputeVelocityFromDisplacement(record, dt);
}
VDK_GUEST_FUNCTION(kCountdownBehaviour20, CountdownBehaviour20);

void StopAtAxisPlanes(uint32_t record, uint32_t start_position) {
  vdk::guest::Enter(kStopAtAxisPlanes);
  MotionRecord& r = RecordAt(record);
  if (!HasExtendedPart(r)) return;
  const Vector3& s = VectorAt(start_position);
  const vdk::be_f32* start = &r.previous.matrix.m[12];
  vdk::be_f32* current = &r.current.matrix.m[12];
  // Indexed by axis like the matrix translation, so x, y and z must lie next to each other in the
  // record.
  const vdk::be_f32* barrier = &r.barrier_planes.x;
  const vdk::be_f32* reset[3] = {&s.x, &s.y, &s.z};
  for (int axis = 0; axis < 3; ++axis) {
    if ((r.behaviour_flags & kBarrierBits[axis]) == 0) continue;
    const float a = start[axis];
    const float b = current[axis];
    const float lo = a < b ? a : b;
    const float hi = a < b ? b : a;
    const float plane = barrier[axis];
    // The range includes its lower end but not its upper one. With a plane at 2, moves from 2 to 5
    // and from 5 to 2 both count; with a plane at 5 neither does. An axis without movement gives
    // an empty range and is never reset.
    if (lo <= plane && plane < hi) {
      if (r.current.kind == engine::transform::kKindIdentity) {
        r.current.kind = engine::transform::kKindTranslation;
      }
      // The axis returns to the caller's start position, not to the plane; the other axes keep
      // their movement unless their own barriers are crossed.
      current[axis] = *reset[axis];
    }
  }
}
VDK_GUEST_FUNCTION(kStopAtAxisPlanes, StopAtAxisPlanes);

}  // namespace tavo::motion::camera
