// Position records (three floats and a reference scene node, 0 for world space) moved and
// transformed in world space and stored back in their own space; and two small transform writers.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdkruntime/crt/memory_string.h>

#include "engine/scene/scene_records.h"
#include "engine/transform/transform_api.h"
#include "engine/transform/transform_records.h"
#include "motion/animation/placement/node_placement_api.h"
#include "motion/animation/placement/node_placement_internal.h"
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_position_records.h"

namespace tavo::motion::animation {

namespace {

using placement::Transform;
using placement::TransformPtr;
using placement::Vector3;
using Vector3Ptr = vdk::GuestPtr<Vector3>;

}  // namespace

// A reference node without its global transform counts as world space.
void SetPositionRecordWorld(uint32_t record, uint32_t world) {
  vdk::guest::Enter(kSetPositionRecordWorld);
  const uint32_t node = vdk::guest::At<script::interpreter::PositionRecord>(record).node;
  const TransformPtr frame =
      node == 0 ? TransformPtr(0) : vdk::guest::At<engine::scene::SceneNode>(node).global.get();
  // A node of 0 and a node whose global transform is null both end here, so the world vector is
  // stored as it is, with no change of space.
  if (frame.address() == 0) {
    script::interpreter::kSetPositionVector(record, world);
    return;
  }
  const vdk::guest::StackLocal<Transform> inverse;
  // The node's global transform takes its own space to world space, so the inverse is needed for
  // the way back. With an unrotated, unscaled node at (10, 0, 0), world (12, 0, 0) is stored as
  // (2, 0, 0).
  engine::transform::kInvertTransform(inverse.ptr(), frame);
  engine::transform::kTransformPoint(Vector3Ptr(record), inverse.ptr(), Vector3Ptr(world));
}
VDK_GUEST_FUNCTION(kSetPositionRecordWorld, SetPositionRecordWorld);

// The delta is added along world axes, so a rotated reference node does not turn it. The sum is
// built in a local, and the record is written once, by the conversion back to its own space.
void MovePositionRecordBy(uint32_t record, uint32_t delta) {
  vdk::guest::Enter(kMovePositionRecordBy);
  const vdk::guest::StackLocal<Vector3> world;
  script::interpreter::kResolveWorldPosition(record, world.address());
  const Vector3& v = vdk::guest::At<Vector3>(delta);
  world->x = world->x + v.x;
  world->y = world->y + v.y;
  world->z = world->z + v.z;
  SetPositionRecordWorld(record, world.address());
}
VDK_GUEST_FUNCTION(kMovePositionRecordBy, MovePositionRecordBy);

void TransformPositionRecord(uint32_t record, uint32_t transform) {
  vdk::guest::Enter<"TransformPositionRecord">();
  const vdk::guest::StackLocal<Vector3> world;
  script::interpreter::kResolveWorldPosition(record, world.address());
  const vdk::guest::StackLocal<Transform> t;
  // PlaceAt writes just the translation row and raises the kind from identity to translation, so
  // the other rows and the starting kind must be set first.
  engine::transform::kSetTransformIdentity(t.ptr());
  placement::PlaceAt(t.ptr(), world.address());
  // The local transform is both an operand and the destination; the moved point is then read from
  // its translation row.
  engine::transform::kMultiplyTransforms(t.ptr(), TransformPtr(transform), t.ptr());
  SetPositionRecordWorld(
      record, engine::transform::TranslationRowOf(engine::transform::MatrixOf(t.ptr())).address());
}

// Writes a - b: (5, 2, 0) and (1, 2, 3) give (4, 0, -3). The difference is complete before the
// transform is written, so either input may lie in its translation row.
void SetTranslationFromDifference(uint32_t transform, uint32_t a, uint32_t b) {
  vdk::guest::Enter<"SetTranslationFromDifference">();
  const Vector3& p = vdk::guest::At<Vector3>(a);
  const Vector3& q = vdk::guest::At<Vector3>(b);
  const vdk::guest::StackLocal<Vector3> difference;
  difference->x = p.x - q.x;
  difference->y = p.y - q.y;
  difference->z = p.z - q.z;
  placement::PlaceAt(TransformPtr(transform), difference.address());
}

// The address is taken as a scene node here, not as a position record.
void StampRecordFrame(uint32_t record) {
  vdk::guest::Enter<"StampRecordFrame">();
  vdk::guest::At<engine::scene::SceneNode>(record).stamp =
      int32_t{*engine::scene::kGlobalUpdateStamp};
}

}  // namespace tavo::motion::animation
