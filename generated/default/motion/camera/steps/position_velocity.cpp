// The motion record's position and velocity routines: the velocity from the last displacement,
// placing the record at a point without losing its displacement, taking the displacement back,
// and a transform's translation set to a sum.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/transform/transform_api.h"
#include "image_constants.h"
#include "motion/camera/camera_records.h"
#include "motion/camera/steps/steps_api.h"
#include "motion/camera/steps/steps_internal.h"

namespace tavo::motion::camera {

namespace {

using namespace step_math;

}  // namespace

void SetTransformTranslationSum(uint32_t transform, uint32_t a, uint32_t b) {
  vdk::guest::Enter(kSetTransformTranslationSum);
  // Every input is read before anything is written: a or b may be the transform's own row.
  const HostVec sum = Load(VectorAt(a)) + Load(VectorAt(b));
  PlaceTranslation(vdk::guest::At<Transform>(transform), sum);
}
VDK_GUEST_FUNCTION(kSetTransformTranslationSum, SetTransformTranslationSum);

void ComputeVelocityFromDisplacement(uint32_t record, float dt) {
  vdk::guest::Enter(kComputeVelocityFromDisplacement);
  MotionRecord& r = RecordAt(record);
  const float k = *image::kOne / dt;
  Store(r.velocity, StepDisplacement(r) * k);
}
VDK_GUEST_FUNCTION(kComputeVelocityFromDisplacement, ComputeVelocityFromDisplacement);

void PlaceMotionRecord(uint32_t record, uint32_t point) {
  vdk::guest::Enter(kPlaceMotionRecord);
  MotionRecord& r = RecordAt(record);
  const Vector3& p = VectorAt(point);
  vdk::guest::StackLocal<Vector3> offset;
  Store(*offset.ptr(), Load(p) - TranslationValue(r.current));
  PlaceTranslationRaw(r.current, Vector3(p));
  engine::transform::kTranslateTransform(engine::transform::TransformPtr(AddressOf(r.previous)),
                                         offset.ptr());
}
VDK_GUEST_FUNCTION(kPlaceMotionRecord, PlaceMotionRecord);

void PlaceMotionRecordAtTransform(uint32_t record, uint32_t transform) {
  vdk::guest::Enter(kPlaceMotionRecordAtTransform);
  PlaceMotionRecord(record,
                    vdk::guest::AddressOf(&vdk::guest::At<Transform>(transform).matrix.m[12]));
}
VDK_GUEST_FUNCTION(kPlaceMotionRecordAtTransform, PlaceMotionRecordAtTransform);

void RewindMotionStep(uint32_t out, uint32_t record, int32_t n) {
  vdk::guest::Enter(kRewindMotionStep);
  MotionRecord& r = RecordAt(record);
  const float count = static_cast<float>(n);
  const HostVec d = StepDisplacement(r);
  Store(VectorAt(out), {d.x / count, d.y / count, d.z / count});
  PlaceTranslationRaw(r.current, Vector3(TranslationOf(r.previous)));
}
VDK_GUEST_FUNCTION(kRewindMotionStep, RewindMotionStep);

}  // namespace tavo::motion::camera
