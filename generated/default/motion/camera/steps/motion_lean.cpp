// The lean of a moving object: an angle that follows its speed and the turn of its axes during
// the update, smoothed over time, applied as a turn about (0, 1, 0) through a pivot on the
// object's Z axis.
#include <cmath>
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "engine/transform/transform_axes_api.h"
#include "engine/transform/transform_ops_api.h"
#include "image_constants.h"
#include "motion/camera/camera_records.h"
#include "motion/camera/steps/steps_api.h"
#include "motion/camera/steps/steps_internal.h"

namespace tavo::motion::camera {

namespace {

using namespace step_math;
using engine::transform::TransformPtr;

// The lean settings of a full record (+468 gain, +472 smoothing, +476 pivot distance).
struct LeanSettings {
  float gain;
  float smoothing;
  float pivot_distance;
};
LeanSettings LeanOf(MotionRecord& r) {
  const Vector3& v = r.full_settings_vector;
  return {v.x, v.y, v.z};
}

float Length(HostVec v) {
  return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

}  // namespace

void ApplyTurnStep(uint32_t record, float /*dt*/) {
  vdk::guest::Enter(kApplyTurnStep);
  MotionRecord& r = RecordAt(record);
  if (!HasFullPart(r)) return;
  const TransformPtr current(AddressOf(r.current));
  vdk::guest::StackLocal<Vector3> x_axis;
  vdk::guest::StackLocal<Vector3> y_axis;
  vdk::guest::StackLocal<Vector3> z_axis;
  engine::transform::kGetTransformAxisX(TransformPtr(AddressOf(r.previous)), x_axis.ptr());
  engine::transform::kGetTransformAxisY(current, y_axis.ptr());
  engine::transform::kGetTransformAxisZ(current, z_axis.ptr());
  const HostVec x = Load(*x_axis.ptr());
  const HostVec y = Load(*y_axis.ptr());
  const LeanSettings lean = LeanOf(r);

  const float speed = Length(Load(r.velocity));
  const float turn = x.x * y.x + x.y * y.y + x.z * y.z;
  const float target = speed * (turn * lean.gain) * kLeanFactor;
  const float old_angle = r.pending_turn;
  const float new_angle = static_cast<float>(vdk::ppc::MultiplyAddSingle(
      target, *image::kOne - lean.smoothing, old_angle * lean.smoothing));
  const float delta = new_angle - old_angle;
  if (delta == *image::kZero) return;  // a NaN change goes on
  r.pending_turn = new_angle;

  // Turned about the axis through the pivot: moved so that the pivot is at the origin, turned,
  // and moved back.
  const HostVec offset = Load(*z_axis.ptr()) * lean.pivot_distance;
  const HostVec kept = TranslationValue(r.current);
  PlaceTranslation(r.current, offset);
  vdk::guest::StackLocal<Vector3> axis;
  Store(*axis.ptr(), {*image::kZero, *image::kOne, *image::kZero});
  engine::transform::kRotateTransformAxisAngleWithTranslation(current, axis.ptr(), delta);
  PlaceTranslation(r.current, kept + (TranslationValue(r.current) - offset));
}
VDK_GUEST_FUNCTION(kApplyTurnStep, ApplyTurnStep);

}  // namespace tavo::motion::camera
