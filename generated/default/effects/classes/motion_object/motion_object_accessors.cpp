// The motion-object accessors other subsystems call: new axes and rotations (refused while the
// record takes its placement from its node), the first velocity component, two plain words, the
// item count test, the position from a transform and a transform's scale from the record.
#include <cstddef>
#include <cstdint>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>

#include "effects/classes/classes_api.h"
#include "effects/classes/motion_object/motion_object_api.h"
#include "engine/transform/transform_api.h"
#include "engine/transform/transform_axes_api.h"
#include "engine/transform/transform_ops_api.h"
#include "motion/camera/camera_records.h"
#include "motion/camera/steps/steps_api.h"

namespace tavo::effects::classes {

namespace {

using engine::transform::Transform;
using engine::transform::Vector3;
using motion::camera::MotionRecord;

// The kind of a transform built from three rows with no translation.
constexpr uint32_t kRowsTransformKind = 5;
// state: the value SetMotionSpeedX moves on from, and the one it moves to.
constexpr int32_t kMotionStateWaiting = 1;
constexpr int32_t kMotionStateMoving = 2;

// The record up to its axes (or up to its transform) and the vectors given lie in committed
// memory: the record's address comes from object data and the vectors from the caller.
constexpr uint32_t kRecordToAxes = offsetof(MotionRecord, orientation) + 36;
constexpr uint32_t kRecordToTransform = offsetof(MotionRecord, current) + sizeof(Transform);

bool TakesNoChanges(const MotionRecord& record) {
  return (record.state_flags & motion::camera::kMotionResetFromNode) != 0;
}

}  // namespace

void SetMotionAxes(uint32_t motion, uint32_t x, uint32_t y, uint32_t z) {
  vdk::guest::Enter(kSetMotionAxes);
  const uint32_t rows[3] = {x, y, z};
  if (!vdk::guest::HoldsBytes(motion, kRecordToAxes)) return;
  for (const uint32_t row : rows) {
    if (!vdk::guest::Holds<Vector3>(row)) return;
  }
  MotionRecord& record = vdk::guest::At<MotionRecord>(motion);
  if (TakesNoChanges(record)) return;
  for (uint32_t row = 0; row < 3; ++row) {
    const Vector3& axis = vdk::guest::At<Vector3>(rows[row]);
    record.orientation.m[3 * row] = float(axis.x);
    record.orientation.m[3 * row + 1] = float(axis.y);
    record.orientation.m[3 * row + 2] = float(axis.z);
  }
  record.behaviour_flags = record.behaviour_flags | motion::camera::kMotionMoveRequested;
}
VDK_GUEST_FUNCTION(kSetMotionAxes, SetMotionAxes);

void RotateMotionObject(uint32_t motion, uint32_t rotation) {
  vdk::guest::Enter(kRotateMotionObject);
  if (!vdk::guest::HoldsBytes(motion, kRecordToTransform)) return;
  if (!vdk::guest::HoldsBytes(rotation, 36)) return;
  if (TakesNoChanges(vdk::guest::At<MotionRecord>(motion))) return;
  vdk::guest::StackFrame frame(sizeof(Transform));
  const vdk::GuestPtr<Transform> turn(frame.locals());
  engine::transform::kSetTransformFromAxes(
      turn, kRowsTransformKind, vdk::GuestPtr<Vector3>(rotation),
      vdk::GuestPtr<Vector3>(rotation + 12), vdk::GuestPtr<Vector3>(rotation + 24),
      vdk::GuestPtr<Vector3>(0));
  const engine::transform::TransformPtr own(motion + offsetof(MotionRecord, current));
  engine::transform::kMultiplyTransforms(own, own, turn);
  if ((vdk::guest::At<MotionRecord>(motion).state_flags & motion::camera::kMotionFull) != 0) {
    motion::camera::kApplyMotionPivotTurn(motion);
  }
}
VDK_GUEST_FUNCTION(motion::camera::kApplyMotionRotation, RotateMotionObject);

void SetMotionSpeedX(uint32_t motion, float speed) {
  vdk::guest::Enter(kSetMotionSpeedX);
  MotionRecord& record = vdk::guest::At<MotionRecord>(motion);
  record.velocity.x = speed;
  const int32_t state = static_cast<int32_t>(uint32_t(record.word_0));
  if (state == kMotionStateWaiting) record.word_0 = static_cast<uint32_t>(kMotionStateMoving);
}
VDK_GUEST_FUNCTION(kSetMotionSpeedX, SetMotionSpeedX);

uint32_t GetMotionWordAt4(uint32_t motion) {
  vdk::guest::Enter(kGetMotionWordAt4);
  return vdk::guest::At<MotionRecord>(motion).descriptor;
}
VDK_GUEST_FUNCTION(kGetMotionWordAt4, GetMotionWordAt4);

uint32_t GetMotionWordAt24(uint32_t motion) {
  vdk::guest::Enter(kGetMotionWordAt24);
  return vdk::guest::At<vdk::be_u32>(motion + offsetof(MotionRecord, velocity_override));
}
VDK_GUEST_FUNCTION(kGetMotionWordAt24, GetMotionWordAt24);

uint32_t HasMotionItems(uint32_t motion) {
  vdk::guest::Enter(kHasMotionItems);
  return vdk::guest::At<MotionRecord>(motion).support_node != 0 ? 1 : 0;
}
VDK_GUEST_FUNCTION(kHasMotionItems, HasMotionItems);

void StoreMotionPosition(uint32_t motion, uint32_t transform) {
  vdk::guest::Enter(kStoreMotionPosition);
  const Transform& source = vdk::guest::At<Transform>(transform);
  MotionRecord& record = vdk::guest::At<MotionRecord>(motion);
  record.saved_position.x = float(source.matrix.m[engine::transform::MatrixIndex(3, 0)]);
  record.saved_position.y = float(source.matrix.m[engine::transform::MatrixIndex(3, 1)]);
  record.saved_position.z = float(source.matrix.m[engine::transform::MatrixIndex(3, 2)]);
}
VDK_GUEST_FUNCTION(kStoreMotionPosition, StoreMotionPosition);

void ApplyMotionScale(uint32_t motion, uint32_t transform) {
  vdk::guest::Enter(kApplyMotionScale);
  engine::transform::kSetTransformScale(
      vdk::GuestPtr<Transform>(transform),
      vdk::GuestPtr<Vector3>(motion + offsetof(MotionRecord, scale)));
}
VDK_GUEST_FUNCTION(kApplyMotionScale, ApplyMotionScale);

}  // namespace tavo::effects::classes
