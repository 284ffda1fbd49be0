// The placement commands the script built-ins give a moving object through its motion record: a
// move towards a point at the next update, an immediate placement, a turn to face a direction
// and the height above the node that carries it.
#include <cmath>
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/scene/scene_api.h"
#include "engine/transform/transform_api.h"
#include "engine/transform/transform_axes_api.h"
#include "engine/transform/transform_ops_api.h"
#include "image_constants.h"
#include "motion/camera/camera_api.h"
#include "motion/camera/camera_records.h"
#include "motion/camera/steps/steps_api.h"
#include "motion/camera/steps/steps_internal.h"
#include "motion/camera/support/support_internal.h"

namespace tavo::motion::camera {

namespace {

using namespace step_math;
using engine::transform::TransformPtr;
using support_detail::PlacedGlobalTransform;
using support_detail::Holds;
using support_detail::NodePtr;
using Vector3Ptr = vdk::GuestPtr<Vector3>;

// stateFlags: the record is rebuilt from its node at the next update (it ignores requests).
constexpr uint32_t kRebuildFromNode = 0x80;
// behaviourFlags: apply the pending offset at the next update.
constexpr uint32_t kApplyPendingOffset = 0x80000000u;

HostVec Cross(HostVec a, HostVec b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

}  // namespace

void RequestObjectMoveTo(uint32_t record, uint32_t point) {
  vdk::guest::Enter(kRequestObjectMoveTo);
  // A record word (an object's, from level data) naming no whole record in guest memory takes no
  // request.
  if (!MotionRecordInMemory(record)) return;
  MotionRecord& r = RecordAt(record);
  if ((r.state_flags & kRebuildFromNode) != 0) return;
  r.behaviour_flags = r.behaviour_flags | kApplyPendingOffset;
  Store(r.pending_offset, Load(VectorAt(point)) - TranslationValue(r.current));
  Store(r.velocity, Zero());
}
VDK_GUEST_FUNCTION(kRequestObjectMoveTo, RequestObjectMoveTo);

// A node without a global transform in guest memory is not written.
void PlaceObjectAt(uint32_t record, uint32_t node, uint32_t point) {
  vdk::guest::Enter(kPlaceObjectAt);
  if (!MotionRecordInMemory(record)) return;  // as for a move request
  MotionRecord& r = RecordAt(record);
  const Vector3 p = VectorAt(point);
  const uint32_t global = PlacedGlobalTransform(node);
  if ((r.state_flags & kRebuildFromNode) != 0) {
    if (global != 0) PlaceTranslationRaw(vdk::guest::At<Transform>(global), p);
  } else {
    PlaceTranslationRaw(r.current, p);
    PlaceTranslationRaw(r.previous, p);
    if (global != 0) vdk::guest::At<Transform>(global) = r.current;
    if (HasFullPart(r)) {
      PlaceTranslationRaw(r.last_current, p);
      PlaceTranslationRaw(r.last_previous, p);
    }
  }
  if (Holds<engine::scene::SceneNode>(node)) engine::scene::kDeriveLocalTransform(NodePtr(node));
  Store(r.velocity, Zero());
  Store(r.pending_offset, Zero());
  if ((r.state_flags & kMotionExtended) != 0) Store(r.frame_offset, Zero());
}
VDK_GUEST_FUNCTION(kPlaceObjectAt, PlaceObjectAt);

void TurnObjectToFace(uint32_t record, uint32_t direction) {
  vdk::guest::Enter(kTurnObjectToFace);
  MotionRecord& r = RecordAt(record);
  if ((r.state_flags & kRebuildFromNode) != 0) return;
  const HostVec d = Load(VectorAt(direction));
  if (IsZeroBits(d)) return;
  const TransformPtr current(AddressOf(r.current));
  vdk::guest::StackLocal<engine::transform::Matrix3> rows;
  engine::transform::kGetTransformRotation3x3(current, rows.ptr());
  const HostVec z0 = {rows->m[6], rows->m[7], rows->m[8]};
  const HostVec u = d * (*image::kOne / std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z));
  const HostVec back = {-u.x, -u.y, -u.z};
  const HostVec x = Cross(back, z0);
  const HostVec y = Cross(z0, x);
  vdk::guest::StackLocal<Vector3> axes[3];
  Store(*axes[0].ptr(), x);
  Store(*axes[1].ptr(), y);
  Store(*axes[2].ptr(), z0);
  const Vector3Ptr translation(vdk::guest::AddressOf(&TranslationOf(r.current)));
  engine::transform::kSetTransformFromAxes(current, engine::transform::kKindRotation, axes[0].ptr(),
                                           axes[1].ptr(), axes[2].ptr(), translation);
  engine::transform::kSetTransformScale(current, Vector3Ptr(vdk::guest::AddressOf(&r.scale)));
  if (HasFullPart(r)) kApplyPendingTurn(record);
}
VDK_GUEST_FUNCTION(kTurnObjectToFace, TurnObjectToFace);

// Only a full record has the height and the support; a support without a global transform in
// guest memory counts as none.
void SetHeightAboveSupport(uint32_t record, float height) {
  vdk::guest::Enter(kSetHeightAboveSupport);
  MotionRecord& r = RecordAt(record);
  if (!HasFullPart(r)) return;
  const uint32_t support = r.support_node;
  const uint32_t global = PlacedGlobalTransform(support);
  if (global == 0) {
    r.support_height = height;
    return;
  }
  r.support_height = height - vdk::guest::At<Transform>(global).matrix.m[14];
}
VDK_GUEST_FUNCTION(kSetHeightAboveSupport, SetHeightAboveSupport);

}  // namespace tavo::motion::camera
