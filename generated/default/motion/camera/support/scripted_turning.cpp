// Scripted turning: a record's current transform turned about the vertical by an angle, and a
// wanted facing a script stored in the record's status turned into the signed angle from the
// present facing.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdkruntime/crt/math.h>

#include "engine/objects/objects_component_api.h"
#include "engine/transform/transform_api.h"
#include "engine/transform/transform_axes_api.h"
#include "engine/transform/transform_ops_api.h"
#include "image_constants.h"
#include "motion/camera/camera_api.h"
#include "motion/camera/camera_records.h"
#include "motion/camera/steps/steps_internal.h"
#include "motion/camera/support/support_api.h"
#include "motion/camera/support/support_internal.h"

namespace tavo::motion::camera {

namespace {

using namespace step_math;
using engine::transform::TransformPtr;
using support_detail::NodePtr;

// stateFlags: the record is rebuilt from its node at the next update (no turning).
constexpr uint32_t kRebuildFromNode = 0x80;
// behaviourFlags: turn by a built rotation (else about the image's vertical axis).
constexpr uint32_t kTurnByRotation = 0x8;

}  // namespace

void TurnMotionRecord(uint32_t record, float angle) {
  vdk::guest::Enter(kTurnMotionRecord);
  MotionRecord& r = RecordAt(record);
  if ((r.state_flags & kRebuildFromNode) != 0 || angle == 0.0f) return;
  const Vector3 kept = TranslationOf(r.current);
  const TransformPtr current(AddressOf(r.current));
  const float zero = *image::kZero;
  const float one = *image::kOne;
  if ((r.behaviour_flags & kTurnByRotation) != 0) {
    const float c = vdk::crt::Cosf(angle);
    const float s = vdk::crt::Sinf(angle);
    vdk::guest::StackLocal<Transform> rotation;
    vdk::guest::StackLocal<Vector3> rows[3];
    Store(*rows[0].ptr(), {c, s, zero});
    Store(*rows[1].ptr(), {-s, c, zero});
    Store(*rows[2].ptr(), {zero, zero, one});
    engine::transform::kSetTransformIdentity(rotation.ptr());
    engine::transform::kSetTransformAxes(rotation.ptr(), rows[0].ptr(), rows[1].ptr(),
                                         rows[2].ptr());
    engine::transform::kMultiplyTransforms(current, rotation.ptr(), current);
  } else {
    vdk::guest::StackLocal<Vector3> axis;
    Store(*axis.ptr(), {zero, zero, *image::kMinusOne});
    engine::transform::kRotateTransformAxisAngleWithTranslation(current, axis.ptr(), angle);
  }
  PlaceTranslationRaw(r.current, kept);
}
VDK_GUEST_FUNCTION(kTurnMotionRecord, TurnMotionRecord);

// A record whose status pointer is 0 or leads outside guest memory is passed over like one
// without a status.
void ConvertFacingToTurn(uint32_t node) {
  vdk::guest::Enter(kConvertFacingToTurn);
  const uint32_t record = engine::objects::kGetNodeMotionRecord(NodePtr(node));
  if (!support_detail::HoldsMotionRecord(record)) return;
  MotionRecord& r = RecordAt(record);
  constexpr uint32_t kNeeded = kMotionFull | kMotionHasStatus;
  if ((r.state_flags & kNeeded) != kNeeded ||
      !support_detail::Holds<MotionStatus>(r.status)) {
    return;
  }
  MotionStatus& status = vdk::guest::At<MotionStatus>(r.status);
  vdk::guest::StackLocal<Vector3> y_axis;
  engine::transform::kGetTransformAxisY(TransformPtr(AddressOf(r.previous)), y_axis.ptr());
  const HostVec y = Load(*y_axis.ptr());
  // +292 holds the wanted facing until it becomes the turn axis; +288 takes the turn angle.
  const HostVec wanted = Load(status.y_axis);
  const float lower = *image::kMinusOne;
  const float one = *image::kOne;
  const float zero = *image::kZero;
  float d = Dot(y, wanted);
  if (d <= lower) {
    d = lower;
  } else if (d >= one) {
    d = one;
  }
  const float cz = y.y * wanted.x - y.x * wanted.y;
  float angle = vdk::crt::Acosf(d);
  if (!(cz > zero)) angle = -angle;
  status.one = angle;
  Store(status.y_axis, {zero, zero, one});
}
VDK_GUEST_FUNCTION(kConvertFacingToTurn, ConvertFacingToTurn);

}  // namespace tavo::motion::camera
