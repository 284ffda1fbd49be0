// A game object's motion record following its node: the same change applied to each of the
// record's stored transforms, so that the next motion update keeps the object where it was put.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/transform/transform_api.h"
#include "engine/transform/transform_axes_api.h"
#include "engine/transform/transform_ops_api.h"
#include "motion/animation/placement/node_placement_api.h"
#include "motion/animation/placement/node_placement_internal.h"
#include "motion/camera/camera_records.h"

namespace tavo::motion::animation {

namespace {

using camera::MotionRecord;
using placement::TransformPtr;
using placement::Vector3;
using Vector3Ptr = vdk::GuestPtr<Vector3>;

// stateFlags: the record ignores outside changes (a full record keeps two more copies).
inline constexpr uint32_t kIgnoresOutsideChanges = 0x80;

// Calls change(T) for each stored transform in order: current, previous, and the large record's
// two copies (+640, +724); none for a record that ignores outside changes.
template <typename Change>
void ForEachStoredTransform(uint32_t motion, Change change) {
  MotionRecord& record = vdk::guest::At<MotionRecord>(motion);
  const uint32_t flags = record.state_flags;
  if ((flags & kIgnoresOutsideChanges) != 0) return;
  change(TransformPtr(vdk::guest::AddressOf(&record.current)));
  change(TransformPtr(vdk::guest::AddressOf(&record.previous)));
  if ((flags & camera::kMotionFull) == 0) return;
  change(TransformPtr(vdk::guest::AddressOf(&record.last_current)));
  change(TransformPtr(vdk::guest::AddressOf(&record.last_previous)));
}

}  // namespace

void SetMotionRecordAxes(uint32_t motion, uint32_t /*node*/, uint32_t x, uint32_t y, uint32_t z) {
  vdk::guest::Enter(kSetMotionRecordAxes);
  ForEachStoredTransform(motion, [&](TransformPtr t) {
    engine::transform::kSetTransformAxes(t, Vector3Ptr(x), Vector3Ptr(y), Vector3Ptr(z));
  });
}
VDK_GUEST_FUNCTION(kSetMotionRecordAxes, SetMotionRecordAxes);

void TransformMotionRecord(uint32_t motion, uint32_t transform) {
  vdk::guest::Enter(kTransformMotionRecord);
  ForEachStoredTransform(motion, [&](TransformPtr t) {
    engine::transform::kMultiplyTransforms(t, TransformPtr(transform), t);
    engine::transform::kOrthonormalizeTransform(t);
  });
}
VDK_GUEST_FUNCTION(kTransformMotionRecord, TransformMotionRecord);

void TranslateMotionRecord(uint32_t motion, uint32_t delta) {
  vdk::guest::Enter(kTranslateMotionRecord);
  const Vector3& v = vdk::guest::At<Vector3>(delta);
  ForEachStoredTransform(motion, [&](TransformPtr t) { placement::TranslateBy(t, v); });
}
VDK_GUEST_FUNCTION(kTranslateMotionRecord, TranslateMotionRecord);

void MoveMotionRecordTo(uint32_t motion, uint32_t /*node*/, uint32_t position) {
  vdk::guest::Enter(kMoveMotionRecordTo);
  const auto current = engine::transform::TranslationRowOf(engine::transform::MatrixOf(
      TransformPtr(vdk::guest::AddressOf(&vdk::guest::At<MotionRecord>(motion).current))));
  const Vector3& p = vdk::guest::At<Vector3>(position);
  const vdk::guest::StackLocal<Vector3> delta;
  delta->x = p.x - current->x;
  delta->y = p.y - current->y;
  delta->z = p.z - current->z;
  TranslateMotionRecord(motion, delta.address());
}
VDK_GUEST_FUNCTION(kMoveMotionRecordTo, MoveMotionRecordTo);

}  // namespace tavo::motion::animation
